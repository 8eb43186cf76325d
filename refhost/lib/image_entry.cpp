// The host's image entries: the picture rendered through the view
// headers into the display bitmap, the copies reduced by area for the
// zoom steps below 1:1, and the worker thread that makes them for large
// pictures.
#include <cstring>

#include "ref_host_internal.h"

namespace refhost {
namespace detail {

namespace {
// Pictures of more pixels than this are reduced on the worker when it runs.
constexpr size_t kBackgroundPixels = 4u << 20;
}  // namespace

// Reduces the picture to scale, starting from the smallest halving that is not below it, and adds
// missing halvings to the caller's list for reuse. Item k is the picture halved k + 1 times. For
// scale 0.3 it takes the 0.5 copy, as 0.25 would be too small, and reduces that by 0.6.
std::shared_ptr<ReducedPicture> MakeReduced(const PictureBuffer& picture,
                                            Halvings* halvings, double scale) {
  const PictureBuffer* from = &picture;
  double fromFactor = 1;
  for (size_t k = 0; fromFactor / 2 >= scale; ++k) {
    if (k == halvings->size()) {
      // A side of one pixel is not halved further; the last reduction covers the rest.
      if (from->width < 2 || from->height < 2) break;
      halvings->push_back(std::make_shared<const PictureBuffer>(
          ReducePicture(*from, 0.5).pixels));
    }
    from = (*halvings)[k].get();
    fromFactor /= 2;
  }
  auto r = std::make_shared<ReducedPicture>(
      ReducePicture(*from, scale / fromFactor));
  // The factor is the whole scale, not the last step's, because Kept looks copies up by it.
  r->factor = scale;
  return r;
}

// ---- Reducer ----

Reducer::~Reducer() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    // Set under the lock, so the worker cannot miss it between testing its condition and going to
    // sleep. The join then waits for the job in hand, while queued ones are dropped.
    stop_ = true;
  }
  cv_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void Reducer::Start(HWND notify, UINT msg) {
  notify_ = notify;
  msg_ = msg;
  // A second call starts no second thread.
  if (!worker_.joinable()) worker_ = std::thread([this] { Run(); });
}

void Reducer::Request(Job job) {
  std::lock_guard<std::mutex> lock(mu_);
  // A key and scale stay in pending_ until TakeDone fetches the result, so repaints in the
  // meantime do not queue the same work again.
  if (!pending_.insert({job.key, job.scale}).second) return;
  queue_.push_back(std::move(job));
  cv_.notify_one();
}

std::vector<Reducer::Job> Reducer::TakeDone() {
  std::lock_guard<std::mutex> lock(mu_);
  std::vector<Job> out = std::move(done_);
  done_.clear();
  for (const Job& j : out) pending_.erase({j.key, j.scale});
  return out;
}

void Reducer::Run() {
  for (;;) {
    Job job;
    {
      std::unique_lock<std::mutex> lock(mu_);
      cv_.wait(lock, [&] { return stop_ || !queue_.empty(); });
      if (stop_) return;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    // Lets Adopt tell whether the entry's own halvings have grown since the request. The reduction
    // itself runs without the lock, so Request and TakeDone do not wait for it.
    job.halvingsBefore = job.halvings.size();
    job.reduced = MakeReduced(*job.picture, &job.halvings, job.scale);
    {
      std::lock_guard<std::mutex> lock(mu_);
      done_.push_back(std::move(job));
    }
    // Posted after the job is in done_, so whoever handles the message finds it there.
    PostMessageW(notify_, msg_, 0, 0);
  }
}

// ---- ImageEntry ----

void ImageEntry::Render(bool area, Reducer* reducer) {
  const int w = bitmap->Width(), h = bitmap->Height();
  const double scale = MapOf(*rec).scale;
  // At 1:1 and above nothing is reduced; the negated test also sends a scale that is not a number
  // this way.
  if (!area || !(scale < 1)) {
    RenderPicture(*rec, *picture, bitmap->Bits(), w, h, outside);
    return;
  }
  std::shared_ptr<const ReducedPicture> copy = Kept(scale);
  if (!copy && reducer && reducer->Enabled() &&
      picture->pixels.size() > kBackgroundPixels) {
    Reducer::Job job;
    // The worker never follows the key. It uses the job's own shared pointers, so the entry may be
    // removed while the job runs.
    job.key = this;
    job.picture = picture;
    job.halvings = halvings;
    job.scale = scale;
    reducer->Request(std::move(job));
    // Until the reduced copy is adopted, the view shows the picture rendered without it.
    RenderPicture(*rec, *picture, bitmap->Bits(), w, h, outside);
    return;
  }
  if (!copy) copy = Keep(MakeReduced(*picture, &halvings, scale));
  RenderReduced(*rec, *picture, *copy, bitmap->Bits(), w, h, outside);
}

// A hit moves to the end of the list, which leaves the least recently used copy in front for Keep
// to drop.
std::shared_ptr<const ReducedPicture> ImageEntry::Kept(double scale) {
  for (size_t i = 0; i < reduced.size(); ++i)
    if (reduced[i]->factor == scale) {
      auto hit = reduced[i];
      reduced.erase(reduced.begin() + static_cast<std::ptrdiff_t>(i));
      reduced.push_back(hit);
      return hit;
    }
  return nullptr;
}

std::shared_ptr<const ReducedPicture> ImageEntry::Keep(
    std::shared_ptr<const ReducedPicture> r) {
  constexpr size_t kKept = 4;
  if (reduced.size() >= kKept) reduced.erase(reduced.begin());
  reduced.push_back(r);
  return r;
}

void ImageEntry::Adopt(Reducer::Job& job) {
  // If the entry has made further halvings itself meanwhile, it keeps its own list.
  if (halvings.size() == job.halvingsBefore) halvings = std::move(job.halvings);
  if (!Kept(job.scale)) Keep(job.reduced);
  // The view map has not changed, so without this RenderView would go on copying back the pixels
  // rendered before the reduction.
  rendered.clear();
}

// With the cache on, an unchanged view is copied back instead of rendered. The cached pixels are
// taken straight after Render, before any object draws, so they hold the bare picture.
void ImageEntry::RenderView(bool cache, bool area, Reducer* reducer) {
  const int w = bitmap->Width(), h = bitmap->Height();
  if (!cache) {
    rendered.clear();
    Render(area, reducer);
    return;
  }
  const ViewMap m = MapOf(*rec);
  const size_t n = static_cast<size_t>(w) * h;
  if (rendered.size() == n && SameMap(m, renderedWith)) {
    std::memcpy(bitmap->Bits(), rendered.data(), n * sizeof(uint32_t));
    return;
  }
  Render(area, reducer);
  rendered.assign(bitmap->Bits(), bitmap->Bits() + n);
  renderedWith = m;
}

// Compares exactly, without tolerance: the slightest change of the view renders anew.
bool ImageEntry::SameMap(const ViewMap& a, const ViewMap& b) {
  return a.imageW == b.imageW && a.imageH == b.imageH && a.viewW == b.viewW &&
         a.viewH == b.viewH && a.scale == b.scale && a.centreX == b.centreX &&
         a.centreY == b.centreY && a.mirror == b.mirror && a.cosA == b.cosA &&
         a.sinA == b.sinA;
}

}  // namespace detail
}  // namespace refhost
