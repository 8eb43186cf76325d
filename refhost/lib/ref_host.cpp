#include "ref_host.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <thread>

#include "foreign_object.h"
#include "host_guard.h"
#include "host_list.h"
#include "picture.h"
#include "png_file.h"
#include "view_map.h"
#include "support/fpu.h"
#include "support/window_binding.h"
#include "win_owner.h"

namespace refhost {

using zarvek::ImageRecord;

namespace {

const wchar_t kHostClass[] = L"ZarvekRefHost";
const wchar_t kAppClass[] = L"ZarvekRefHostApp";

int32_t Addr(const void* p) {
  return static_cast<int32_t>(reinterpret_cast<intptr_t>(p));
}

bool HasBlock(UINT msg) {
  return msg == zarvek::kMsgHostControls || msg == zarvek::kMsgRedrawPanel ||
         msg == zarvek::kMsgRedrawPanels;
}

// The host's own arithmetic (its view mapping while it repaints) runs with
// every x87 exception masked, whatever control word the caller left: a
// host that runs with exceptions unmasked protects its own code, and the
// caller gets its word back with no flag pending.
class HostFpu {
 public:
  HostFpu() : saved_(zarvek::FpuScope::ControlWord()) {
    zarvek::FpuScope::SetControlWord(saved_ | 0x3F);
  }
  ~HostFpu() { zarvek::FpuScope::SetControlWord(saved_); }
  HostFpu(const HostFpu&) = delete;
  HostFpu& operator=(const HostFpu&) = delete;

 private:
  uint16_t saved_;
};

using Entry7 = uint32_t(__stdcall*)(int32_t, int32_t, int32_t, int32_t, int32_t,
                                    int32_t, int32_t);
using EntryVersion = void(__stdcall*)(int32_t);

void CopyCode(char (&dst)[4], const char (&src)[4]) {
  std::memcpy(dst, src, 4);
}

using Halvings = std::vector<std::shared_ptr<const PictureBuffer>>;

// The copy reduced by area to scale (< 1): made from the smallest halving
// still at least as large as the scale (each halving the mean of 2 x 2
// pixels, made once and added to halvings), so that zooming on a large
// picture does not go through all of its pixels each time.
std::shared_ptr<ReducedPicture> MakeReduced(const PictureBuffer& picture,
                                            Halvings* halvings, double scale) {
  const PictureBuffer* from = &picture;
  double fromFactor = 1;
  for (size_t k = 0; fromFactor / 2 >= scale; ++k) {
    if (k == halvings->size()) {
      if (from->width < 2 || from->height < 2) break;
      halvings->push_back(std::make_shared<const PictureBuffer>(
          ReducePicture(*from, 0.5).pixels));
    }
    from = (*halvings)[k].get();
    fromFactor /= 2;
  }
  auto r = std::make_shared<ReducedPicture>(
      ReducePicture(*from, scale / fromFactor));
  r->factor = scale;
  return r;
}

// Reduced copies of large pictures made on a worker thread of the host's
// own: the pictures are never changed once made, so the worker reads them
// while the window goes on; the results are taken on the window's thread.
class Reducer {
 public:
  struct Job {
    const void* key = nullptr;  // the image entry
    std::shared_ptr<const PictureBuffer> picture;
    Halvings halvings;  // those made so far, and after the job its own too
    size_t halvingsBefore = 0;
    double scale = 1;
    std::shared_ptr<ReducedPicture> reduced;
  };
  ~Reducer() {
    {
      std::lock_guard<std::mutex> lock(mu_);
      stop_ = true;
    }
    cv_.notify_all();
    if (worker_.joinable()) worker_.join();
  }
  void Start(HWND notify, UINT msg) {
    notify_ = notify;
    msg_ = msg;
    if (!worker_.joinable()) worker_ = std::thread([this] { Run(); });
  }
  bool Enabled() const { return notify_ != nullptr; }
  // Queues the copy unless it is on its way; true either way.
  void Request(Job job) {
    std::lock_guard<std::mutex> lock(mu_);
    if (!pending_.insert({job.key, job.scale}).second) return;
    queue_.push_back(std::move(job));
    cv_.notify_one();
  }
  std::vector<Job> TakeDone() {
    std::lock_guard<std::mutex> lock(mu_);
    std::vector<Job> out = std::move(done_);
    done_.clear();
    for (const Job& j : out) pending_.erase({j.key, j.scale});
    return out;
  }

 private:
  void Run() {
    for (;;) {
      Job job;
      {
        std::unique_lock<std::mutex> lock(mu_);
        cv_.wait(lock, [&] { return stop_ || !queue_.empty(); });
        if (stop_) return;
        job = std::move(queue_.front());
        queue_.pop_front();
      }
      job.halvingsBefore = job.halvings.size();
      job.reduced = MakeReduced(*job.picture, &job.halvings, job.scale);
      {
        std::lock_guard<std::mutex> lock(mu_);
        done_.push_back(std::move(job));
      }
      PostMessageW(notify_, msg_, 0, 0);
    }
  }

  HWND notify_ = nullptr;
  UINT msg_ = 0;
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<Job> queue_;
  std::vector<Job> done_;
  std::set<std::pair<const void*, double>> pending_;
  bool stop_ = false;
  std::thread worker_;
};

// Pictures of more pixels than this are reduced on the worker when it runs.
constexpr size_t kBackgroundPixels = 4u << 20;

struct ImageEntry {
  std::unique_ptr<ImageRecord> rec;
  std::unique_ptr<RefList> objects;
  std::unique_ptr<RefBitmap> bitmap;
  std::shared_ptr<const PictureBuffer> picture;
  uint32_t outside = 0;
  // The picture as last rendered into the view, and the mapping it was
  // rendered with: a repaint whose mapping is unchanged copies it instead
  // of mapping every pixel again.
  std::vector<uint32_t> rendered;
  ViewMap renderedWith;
  // Copies reduced by area for the zoom steps below 1:1 shown lately,
  // the latest last.
  std::vector<std::shared_ptr<const ReducedPicture>> reduced;
  // The picture halved once, twice, ... as zooming out has needed.
  std::vector<std::shared_ptr<const PictureBuffer>> halvings;

  // The picture through the view headers into the bitmap: pixel by pixel
  // (nearest) at and above 1:1, and below it, with area set, from a copy
  // reduced by area to the view's scale. A large picture's copy not made
  // yet is asked of the reducer when it runs, and the view is drawn pixel
  // by pixel until it is there.
  void Render(bool area, Reducer* reducer = nullptr) {
    const int w = bitmap->Width(), h = bitmap->Height();
    const double scale = MapOf(*rec).scale;
    if (!area || !(scale < 1)) {
      RenderPicture(*rec, *picture, bitmap->Bits(), w, h, outside);
      return;
    }
    std::shared_ptr<const ReducedPicture> copy = Kept(scale);
    if (!copy && reducer && reducer->Enabled() &&
        picture->pixels.size() > kBackgroundPixels) {
      Reducer::Job job;
      job.key = this;
      job.picture = picture;
      job.halvings = halvings;
      job.scale = scale;
      reducer->Request(std::move(job));
      RenderPicture(*rec, *picture, bitmap->Bits(), w, h, outside);
      return;
    }
    if (!copy) copy = Keep(MakeReduced(*picture, &halvings, scale));
    RenderReduced(*rec, *picture, *copy, bitmap->Bits(), w, h, outside);
  }
  // The copy for scale among those kept, now the latest; null if none.
  std::shared_ptr<const ReducedPicture> Kept(double scale) {
    for (size_t i = 0; i < reduced.size(); ++i)
      if (reduced[i]->factor == scale) {
        auto hit = reduced[i];
        reduced.erase(reduced.begin() + static_cast<std::ptrdiff_t>(i));
        reduced.push_back(hit);
        return hit;
      }
    return nullptr;
  }
  std::shared_ptr<const ReducedPicture> Keep(
      std::shared_ptr<const ReducedPicture> r) {
    constexpr size_t kKept = 4;
    if (reduced.size() >= kKept) reduced.erase(reduced.begin());
    reduced.push_back(r);
    return r;
  }
  // A copy the reducer made: kept, with its halvings if none were made
  // here meanwhile; the view is drawn anew at the next repaint.
  void Adopt(Reducer::Job& job) {
    if (halvings.size() == job.halvingsBefore)
      halvings = std::move(job.halvings);
    if (!Kept(job.scale)) Keep(job.reduced);
    rendered.clear();
  }

  void RenderView(bool cache, bool area, Reducer* reducer) {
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
  static bool SameMap(const ViewMap& a, const ViewMap& b) {
    return a.imageW == b.imageW && a.imageH == b.imageH && a.viewW == b.viewW &&
           a.viewH == b.viewH && a.scale == b.scale && a.centreX == b.centreX &&
           a.centreY == b.centreY && a.mirror == b.mirror && a.cosA == b.cosA &&
           a.sinA == b.sinA;
  }
};

}  // namespace

struct Host::Impl {
  OwnedWindow appWnd;
  OwnedWindow hostWnd;
  HWND externalApp = nullptr;
  bool logging = true;
  bool renderCache = false;
  bool areaDownscale = false;
  std::function<void(const LoggedMessage&)> observer;
  RefList images{false};
  std::vector<std::unique_ptr<ImageEntry>> entries;
  // The display state with room past its table of 25 panels: a host that
  // names more panels than the table holds (SetRawPanelCount) finds
  // there what looks like more panels showing slot 0.
  struct ViewStateBlock : zarvek::ViewState {
    zarvek::PanelEntry beyond[16];
  };
  std::unique_ptr<ViewStateBlock> view{new ViewStateBlock()};
  zarvek::DisplayMap map{};
  std::vector<int32_t> slotImages;
  OwnedModule module;
  zarvek::HostStartInfo start{};
  bool open = false;
  std::vector<LoggedMessage> log;
  // The posted message Pump is dispatching, until the host window's
  // procedure has taken it.
  const MSG* dispatching = nullptr;
  bool controlsEnabled = true;
  // Shift-state bits of the buttons pressed and not released yet.
  uint8_t buttonsHeld = 0;
  bool movesCarryButtons = true;
  int32_t lastCursor = 0;
  bool analysisEnded = false;
  // Analysis-ended messages still to come for the analyses this host
  // closed itself (CloseAnalysis with a zero byte posts one).
  int endsAwaited = 0;
  int repaints = 0;
  int64_t hostTicks = 0;  // performance counter ticks in OnHostMessage
  CanvasDefaults defaults;
  // Declared last: it goes first, its worker stopped before the images.
  Reducer reducer;

  static LRESULT CALLBACK WndProc(HWND h, UINT msg, WPARAM wp,
                                  LPARAM lp) noexcept;
  LRESULT OnHostMessage(UINT msg, WPARAM wp, LPARAM lp);
  uint8_t Call(const char* name, int32_t a1, int32_t a2 = 0, int32_t a3 = 0,
               int32_t a4 = 0, int32_t a5 = 0, int32_t a6 = 0, int32_t a7 = 0);
  ImageEntry* EntryOf(int image) const {
    if (image < 0 || image >= static_cast<int>(entries.size())) return nullptr;
    return entries[image].get();
  }
  int PanelImage(int panel) const;
  void Repaint(int panel, bool objects);
};

namespace {
bool RegisterClasses() {
  static bool done = false;
  if (done) return true;
  HINSTANCE inst = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &Host::Impl::WndProc;
  wc.hInstance = inst;
  wc.lpszClassName = kHostClass;
  bool a = RegisterClassExW(&wc) != 0 ||
           GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = kAppClass;
  bool b = RegisterClassExW(&wc) != 0 ||
           GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  done = a && b;
  return done;
}
}  // namespace

LRESULT CALLBACK Host::Impl::WndProc(HWND h, UINT msg, WPARAM wp,
                                     LPARAM lp) noexcept {
  auto* self = zarvek::BoundObject<Impl>(h, msg, lp);
  if (self && msg >= zarvek::kMsgAnalysisEnded &&
      msg <= zarvek::kMsgRedrawPanels) {
    LARGE_INTEGER t0, t1;
    QueryPerformanceCounter(&t0);
    const LRESULT r = GuardedProc(
        "reference host window",
        [&] { return self->OnHostMessage(msg, wp, lp); },
        [] { return LRESULT{0}; });
    QueryPerformanceCounter(&t1);
    self->hostTicks += t1.QuadPart - t0.QuadPart;
    return r;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

LRESULT Host::Impl::OnHostMessage(UINT msg, WPARAM wp, LPARAM lp) {
  using namespace zarvek;
  if (msg != kMsgAnalysisEnded && msg != kMsgHostControls &&
      msg != kMsgRedrawPanel && msg != kMsgSetCursor && msg != kMsgRedrawPanels)
    return DefWindowProcW(hostWnd.get(), msg, wp, lp);
  LoggedMessage m;
  m.msg = msg;
  m.wParam = wp;
  m.lParam = lp;
  // InSendMessage tells only a message sent from another thread; one sent
  // on this thread reaches the procedure directly, outside the loop's
  // dispatch of a posted message.
  const MSG* d = dispatching;
  m.posted = d && d->hwnd == hostWnd.get() && d->message == msg &&
             d->wParam == wp && d->lParam == lp && !InSendMessage();
  dispatching = nullptr;
  if (HasBlock(msg) && lp)
    std::memcpy(m.block.data(), reinterpret_cast<const void*>(lp),
                m.block.size());
  if (logging) log.push_back(m);
  switch (msg) {
    case kMsgAnalysisEnded:
      if (endsAwaited > 0) {
        --endsAwaited;
        // The end of an analysis this host closed itself, arriving after
        // it opened the next one: that one goes on.
        if (open) break;
      }
      analysisEnded = true;
      open = false;
      break;
    case kMsgHostControls:
      controlsEnabled = wp == 0;
      break;
    case kMsgSetCursor:
      lastCursor = static_cast<int32_t>(wp);
      break;
    case kMsgRedrawPanel: {
      int32_t panel = m.As<zarvek::RedrawPanelRequest>().Panel;
      if (panel >= 0 && panel < view->PanelCount && panel < kMaxPanels)
        Repaint(panel, true);
      break;
    }
    case kMsgRedrawPanels: {
      const auto r = m.As<zarvek::RedrawPanelsRequest>();
      for (int32_t panel : r.Panels)
        if (panel >= 0 && panel < view->PanelCount && panel < kMaxPanels)
          Repaint(panel, true);
      break;
    }
  }
  if (observer) observer(m);
  return 0;
}

uint8_t Host::Impl::Call(const char* name, int32_t a1, int32_t a2, int32_t a3,
                         int32_t a4, int32_t a5, int32_t a6, int32_t a7) {
  if (!module) return 0;
  auto fn = reinterpret_cast<Entry7>(
      reinterpret_cast<void*>(GetProcAddress(module.get(), name)));
  if (!fn) return 0;
  return static_cast<uint8_t>(fn(a1, a2, a3, a4, a5, a6, a7) & 0xFF);
}

int Host::Impl::PanelImage(int panel) const {
  if (panel < 0 || panel >= zarvek::kMaxPanels) return -1;
  int32_t s = view->Panels[panel].Slot;
  if (s < 0 || s >= static_cast<int32_t>(slotImages.size())) return -1;
  int image = slotImages[s];
  return EntryOf(image) ? image : -1;
}

void Host::Impl::Repaint(int panel, bool objects) {
  int image = PanelImage(panel);
  ImageEntry* e = EntryOf(image);
  if (!e || !e->bitmap->Valid()) return;
  ++repaints;
  GdiFlush();
  {
    HostFpu fpu;
    e->RenderView(renderCache, areaDownscale, &reducer);
  }
  if (!objects) return;
  RefList& list = *e->objects;
  for (int32_t i = 0; i < list.Count; ++i)
    if (void* obj = list.At(i)) zarvek::call::Draw(obj);
  GdiFlush();
}

// ---- LoggedMessage ----

int32_t LoggedMessage::I32(int offset) const {
  int32_t v = 0;
  if (offset >= 0 && offset + 4 <= static_cast<int>(block.size()))
    std::memcpy(&v, block.data() + offset, 4);
  return v;
}

int16_t LoggedMessage::I16(int offset) const {
  int16_t v = 0;
  if (offset >= 0 && offset + 2 <= static_cast<int>(block.size()))
    std::memcpy(&v, block.data() + offset, 2);
  return v;
}

std::string Describe(const LoggedMessage& m) {
  using namespace zarvek;
  char buf[512];
  auto flags = [&](const uint8_t(&f)[kRedrawFlagCount]) {
    std::string s;
    for (int i = 0; i < kRedrawFlagCount; ++i) {
      if (i) s += ',';
      s += std::to_string(f[i]);
    }
    return s;
  };
  switch (m.msg) {
    case kMsgAnalysisEnded:
      std::snprintf(buf, sizeof buf,
                    "0x1400 AnalysisEnded wParam=%ld lParam=%ld",
                    static_cast<long>(m.wParam), static_cast<long>(m.lParam));
      return buf;
    case kMsgHostControls: {
      const auto b = m.As<HostControlStates>();
      std::string states;
      for (int i = 0; i < 8; ++i) {
        if (i) states += ',';
        states += std::to_string(b.States[i]);
      }
      std::snprintf(buf, sizeof buf, "0x1402 HostControls wParam=%ld states=%s",
                    static_cast<long>(m.wParam), states.c_str());
      return buf;
    }
    case kMsgRedrawPanel: {
      const auto b = m.As<RedrawPanelRequest>();
      std::snprintf(buf, sizeof buf,
                    "0x1410 RedrawPanel panel=%d reserved=%d codes=%d,%d,%d,%d "
                    "flags=%s",
                    b.Panel, b.Reserved, b.Code1, b.Code2, b.Code3, b.Code4,
                    flags(b.Flags).c_str());
      return buf;
    }
    case kMsgSetCursor:
      std::snprintf(buf, sizeof buf, "0x1415 SetCursor cursor=%d",
                    static_cast<int32_t>(m.wParam));
      return buf;
    case kMsgRedrawPanels: {
      const auto b = m.As<RedrawPanelsRequest>();
      // The panel list with its run of trailing -1 entries folded.
      int last = kMaxPanels - 1;
      while (last >= 0 && b.Panels[last] == -1) --last;
      std::string list;
      for (int p = 0; p <= last; ++p) {
        if (p) list += ',';
        list += std::to_string(b.Panels[p]);
      }
      int rest = kMaxPanels - 1 - last;
      if (rest > 0) {
        if (!list.empty()) list += ',';
        list += "-1x" + std::to_string(rest);
      }
      std::snprintf(buf, sizeof buf,
                    "0x1416 RedrawPanels panels=%s codes=%d,%d,%d,%d flags=%s",
                    list.c_str(), b.Code1, b.Code2, b.Code3, b.Code4,
                    flags(b.Flags).c_str());
      return buf;
    }
    default:
      std::snprintf(buf, sizeof buf, "0x%04X wParam=%ld lParam=%ld", m.msg,
                    static_cast<long>(m.wParam), static_cast<long>(m.lParam));
      return buf;
  }
}

// ---- Host ----

Host::Host() : impl_(new Impl) {
  Impl& d = *impl_;
  for (int p = 0; p < zarvek::kMaxPanels; ++p) d.view->Panels[p].Slot = -1;
  d.view->ToolLeft = 40;
  d.view->ToolTop = 40;
  d.view->PreviewColor = 0x0000FF00;  // green thumbnails
  // Slot s shows image s until the tests say otherwise.
  for (int s = 0; s < zarvek::kMaxPanels; ++s) d.slotImages.push_back(s);
  d.map.SlotImages = d.slotImages.data();
  if (!RegisterClasses()) return;
  HINSTANCE inst = GetModuleHandleW(nullptr);
  d.appWnd.reset(CreateWindowExW(0, kAppClass, L"Reference host",
                                 WS_OVERLAPPEDWINDOW, 0, 0, 320, 200, nullptr,
                                 nullptr, inst, nullptr));
  d.hostWnd.reset(CreateWindowExW(0, kHostClass, L"Reference host window",
                                  WS_OVERLAPPEDWINDOW, 0, 0, 320, 200, nullptr,
                                  nullptr, inst, &d));
}

Host::~Host() {
  Impl& d = *impl_;
  // An analysis still open is closed quietly, and the plug-in's windows
  // get their queued messages, before its code goes away.
  if (d.module && d.open) Close(1);
  Pump();
  // The plug-in's objects are destroyed by its own code: empty the lists
  // while the module is still loaded.
  for (auto& e : d.entries) e->objects->Clear();
  // A window the plug-in left behind belongs to the application window:
  // it goes with it while the plug-in's code is still there.
  d.appWnd.reset();
  Pump();
  d.module.reset();
  zarvek::Unbind(d.hostWnd.get());
}

HWND Host::HostWindow() const { return impl_->hostWnd.get(); }
HWND Host::AppWindow() const {
  return impl_->externalApp ? impl_->externalApp : impl_->appWnd.get();
}
void Host::UseAppWindow(HWND app) { impl_->externalApp = app; }

int Host::AddImage(const ImageSetup& setup) {
  Impl& d = *impl_;
  auto e = std::make_unique<ImageEntry>();
  e->rec.reset(new ImageRecord());  // zero-filled
  ImageRecord& r = *e->rec;
  const int vw = setup.viewWidth < 0 ? setup.width : setup.viewWidth;
  const int vh = setup.viewHeight < 0 ? setup.height : setup.viewHeight;
  zarvek::ImageHeader& a = r.ImageHdr;
  zarvek::ImageHeader& v = r.ViewHdr;
  a.Width = static_cast<int16_t>(setup.width);
  a.Height = static_cast<int16_t>(setup.height);
  v.Width = static_cast<int16_t>(vw);
  v.Height = static_cast<int16_t>(vh);
  a.Magnification = setup.magnification;
  v.Magnification = setup.viewMagnification;
  a.Calibration = v.Calibration = setup.calibration;
  a.PosX = setup.posX;
  a.PosY = setup.posY;
  v.PosX = setup.viewPosX;
  v.PosY = setup.viewPosY;
  a.Orientation = setup.orientation;
  v.Orientation = setup.viewOrientation;
  a.FreeAngle = setup.freeAngle;
  v.FreeAngle = setup.viewFreeAngle;
  CopyCode(a.KindCode, setup.kindCode);
  CopyCode(v.KindCode, setup.kindCode);
  CopyCode(a.AltKindCode, setup.altKindCode);
  CopyCode(v.AltKindCode, setup.altKindCode);
  r.HostSelected = setup.hostSelected ? 1 : 0;
  std::strncpy(r.FileName, setup.fileName.c_str(), zarvek::kFileNameLength - 1);
  for (int k = 0; k < zarvek::kTextBlockCount; ++k) {
    r.TextBlockPos[k].X = 4;
    r.TextBlockPos[k].Y = 4 + 80 * k;
  }
  e->objects = std::make_unique<RefList>(true);
  e->bitmap = std::make_unique<RefBitmap>(vw, vh, d.defaults);
  r.Objects = setup.objectList ? e->objects->AsObjectList() : nullptr;
  r.DisplayBitmap = e->bitmap->AsObject();
  e->outside = PixelOf(setup.fillColor);
  switch (setup.picture) {
    case Picture::Sample:
      e->picture = std::make_shared<PictureBuffer>(
          MakeSamplePicture(setup.width, setup.height));
      e->outside = 0x000000;
      break;
    case Picture::Decoded:
      if (setup.decoded && setup.decoded->width == setup.width &&
          setup.decoded->height == setup.height) {
        e->picture = setup.decoded;
        break;
      }
      [[fallthrough]];  // no pixels of that size: an even grey
    case Picture::Fill:
      e->picture = std::make_shared<PictureBuffer>(
          MakeFillPicture(setup.width, setup.height, e->outside));
      break;
  }
  HostFpu fpu;
  if (e->bitmap->Valid()) e->Render(d.areaDownscale, &d.reducer);
  d.entries.push_back(std::move(e));
  d.images.Add(&r);
  return static_cast<int>(d.entries.size()) - 1;
}

bool Host::RemoveImage(int image) {
  Impl& d = *impl_;
  if (!d.EntryOf(image)) return false;
  d.entries[image]->objects->Clear();
  d.images.Delete(image);
  d.entries.erase(d.entries.begin() + image);
  return true;
}

int Host::ImageCount() const { return static_cast<int>(impl_->entries.size()); }

ImageRecord* Host::Image(int image) {
  ImageEntry* e = impl_->EntryOf(image);
  return e ? e->rec.get() : nullptr;
}

RefList* Host::Images() { return &impl_->images; }

RefList* Host::Objects(int image) {
  ImageEntry* e = impl_->EntryOf(image);
  return e ? e->objects.get() : nullptr;
}

void Host::SetPanels(std::vector<int> slots) {
  zarvek::ViewState& v = *impl_->view;
  const int n =
      std::min<int>(static_cast<int>(slots.size()), zarvek::kMaxPanels);
  v.PanelCount = n;
  for (int p = 0; p < zarvek::kMaxPanels; ++p)
    v.Panels[p].Slot = p < n ? slots[p] : -1;
}

void Host::SetSlotImages(std::vector<int> images) {
  Impl& d = *impl_;
  d.slotImages.assign(images.begin(), images.end());
  // Slots beyond the list show nothing; keep room so that any slot a panel
  // names can be read.
  if (d.slotImages.size() < static_cast<size_t>(zarvek::kMaxPanels))
    d.slotImages.resize(zarvek::kMaxPanels, -1);
  d.map.SlotImages = d.slotImages.data();
}

bool Host::ResizeView(int image, int viewWidth, int viewHeight) {
  ImageEntry* e = impl_->EntryOf(image);
  if (!e || viewWidth <= 0 || viewHeight <= 0 || viewWidth > 32767 ||
      viewHeight > 32767)
    return false;
  auto bitmap =
      std::make_unique<RefBitmap>(viewWidth, viewHeight, impl_->defaults);
  if (!bitmap->Valid()) return false;
  ImageRecord& r = *e->rec;
  r.ViewHdr.Width = static_cast<int16_t>(viewWidth);
  r.ViewHdr.Height = static_cast<int16_t>(viewHeight);
  r.DisplayBitmap = bitmap->AsObject();
  e->bitmap = std::move(bitmap);
  HostFpu fpu;
  e->Render(impl_->areaDownscale, &impl_->reducer);
  return true;
}

zarvek::ViewState* Host::View() { return impl_->view.get(); }

void Host::SetRawPanelCount(int32_t count) { impl_->view->PanelCount = count; }
zarvek::DisplayMap* Host::Map() { return &impl_->map; }
int Host::PanelImage(int panel) const { return impl_->PanelImage(panel); }

HDC Host::Canvas(int image) {
  ImageEntry* e = impl_->EntryOf(image);
  return e ? e->bitmap->Canvas() : nullptr;
}

int Host::BitmapWidth(int image) const {
  ImageEntry* e = impl_->EntryOf(image);
  return e ? e->bitmap->Width() : 0;
}

int Host::BitmapHeight(int image) const {
  ImageEntry* e = impl_->EntryOf(image);
  return e ? e->bitmap->Height() : 0;
}

uint32_t Host::Pixel(int image, int x, int y) const {
  ImageEntry* e = impl_->EntryOf(image);
  if (!e || !e->bitmap->Valid() || x < 0 || y < 0 || x >= e->bitmap->Width() ||
      y >= e->bitmap->Height())
    return 0xFFFFFFFF;
  GdiFlush();
  return e->bitmap->Bits()[static_cast<size_t>(y) * e->bitmap->Width() + x] &
         0x00FFFFFF;
}

const uint32_t* Host::Pixels(int image) const {
  ImageEntry* e = impl_->EntryOf(image);
  if (!e || !e->bitmap->Valid()) return nullptr;
  GdiFlush();
  return e->bitmap->Bits();
}

bool Host::CanvasAsSet(int image) const {
  ImageEntry* e = impl_->EntryOf(image);
  return e && e->bitmap->StateAsSet();
}

int Host::ListErrors() const {
  int n = impl_->images.Errors();
  for (auto& e : impl_->entries) n += e->objects->Errors();
  return n;
}

zarvek::TAnaCombiBase* Host::AddForeignObject(int image, int32_t kindId,
                                              const char* className,
                                              bool selected, int32_t label) {
  ImageEntry* e = impl_->EntryOf(image);
  if (!e) return nullptr;
  ImageRecord& r = *e->rec;
  RefList& list = *e->objects;
  ForeignObject* obj = ForeignObject::New(kindId, className);
  obj->OwnerImage = &r;
  obj->Selected = selected ? 1 : 0;
  if (!IsFamilyCombi(obj)) {
    list.Add(obj);
    return obj;
  }
  // Added the way the family's plug-ins add a result block: the oldest
  // block goes when four are present, the new one takes the lowest free
  // letter, then the blocks are ranked in list order.
  auto combis = [&] {
    std::vector<int32_t> at;
    for (int32_t i = 0; i < list.Count; ++i)
      if (IsFamilyCombi(static_cast<zarvek::TAnaBase*>(list.At(i))))
        at.push_back(i);
    return at;
  };
  std::vector<int32_t> before = combis();
  if (before.size() >= 4) list.Delete(before.front());
  if (label == kAutoLabel) {
    auto taken = [&](int32_t n) {
      for (int32_t i : combis())
        if (static_cast<zarvek::TAnaCombiBase*>(list.At(i))->LabelIndex == n)
          return true;
      return false;
    };
    label = 0;
    while (taken(label)) ++label;
  }
  obj->LabelIndex = label;
  list.Add(obj);
  int32_t rank = 0;
  for (int32_t i : combis())
    static_cast<zarvek::TAnaCombiBase*>(list.At(i))->TextPos = rank++;
  r.CombiCount =
      before.size() >= 4 ? 4 : static_cast<int32_t>(before.size()) + 1;
  if (label >= 0 && label < 26)
    obj->SetLine(
        0, std::string(1, static_cast<char>('A' + label)) + " " +
               std::string(obj->ClassName().chars, obj->ClassName().length));
  return obj;
}

int Host::ForeignAlive() { return ForeignObject::Alive(); }

int Host::ForeignDraws(const zarvek::TAnaBase* obj) {
  ForeignObject* f = ForeignObject::Find(obj);
  return f ? f->Draws() : -1;
}

bool Host::Load(const std::wstring& path) {
  impl_->module.reset(LoadLibraryW(path.c_str()));
  return static_cast<bool>(impl_->module);
}

HMODULE Host::Module() const { return impl_->module.get(); }

void Host::Unload() { impl_->module.reset(); }

FARPROC Host::Export(const char* name) const {
  return impl_->module ? GetProcAddress(impl_->module.get(), name) : nullptr;
}

FARPROC Host::ExportAt(int ordinal) const {
  return impl_->module
             ? GetProcAddress(impl_->module.get(), MAKEINTRESOURCEA(ordinal))
             : nullptr;
}

uint8_t Host::Open(int32_t kindId, int32_t subId) {
  return OpenWith(impl_->images.AsList(), kindId, subId);
}

uint8_t Host::OpenWith(const void* imageList, int32_t kindId, int32_t subId) {
  Impl& d = *impl_;
  d.start = {};
  d.start.AppHandle = Addr(AppWindow());
  d.start.HostWnd = Addr(d.hostWnd.get());
  d.start.KindId = kindId;
  d.start.SubId = subId;
  d.analysisEnded = false;
  uint8_t r = d.Call("OpenAnalysis", Addr(&d.start), Addr(imageList),
                     Addr(d.view.get()), 0, 0, Addr(&d.map), 0);
  d.open = true;
  return r;
}

uint8_t Host::Start() { return impl_->Call("StartAnalysis", 0); }

uint8_t Host::Close(uint8_t mode) {
  Impl& d = *impl_;
  // The request record is larger than the one byte read, as a host's is.
  uint8_t request[16] = {};
  request[0] = mode;
  if (d.open && mode == 0) ++d.endsAwaited;
  uint8_t r = d.Call("CloseAnalysis", Addr(request));
  d.open = false;
  return r;
}

namespace {
// The shift-state bit of a button: left 0, right 1, middle 2.
uint8_t ButtonBit(uint8_t button) {
  return button <= 2 ? static_cast<uint8_t>(0x08 << button) : 0;
}
}  // namespace

uint8_t Host::MouseDown(int panel, int x, int y, uint8_t button,
                        uint8_t shift) {
  Impl& d = *impl_;
  d.buttonsHeld |= ButtonBit(button);
  zarvek::MouseButtonRecord rec{button, shift, x, y, panel};
  return d.Call("ImageMouseOn", Addr(&rec), Addr(d.images.AsList()),
                Addr(d.view.get()), 0, 0, Addr(&d.map), 0);
}

void Host::MovesCarryButtons(bool carry) { impl_->movesCarryButtons = carry; }

uint8_t Host::MouseMove(int panel, int x, int y, uint8_t shift) {
  Impl& d = *impl_;
  const uint8_t held = d.movesCarryButtons ? d.buttonsHeld : 0;
  zarvek::MouseMoveRecord rec{static_cast<uint8_t>(shift | held), x, y, panel};
  return d.Call("ImageMouseMove", Addr(&rec), Addr(d.images.AsList()),
                Addr(d.view.get()), 0, 0, Addr(&d.map), 0);
}

uint8_t Host::MouseUp(int panel, int x, int y, uint8_t button, uint8_t shift) {
  Impl& d = *impl_;
  d.buttonsHeld &= static_cast<uint8_t>(~ButtonBit(button));
  zarvek::MouseButtonRecord rec{button, shift, x, y, panel};
  return d.Call("ImageMouseOff", Addr(&rec), Addr(d.images.AsList()),
                Addr(d.view.get()), 0, 0, Addr(&d.map), 0);
}

void Host::ReleaseOutside(uint8_t button) {
  impl_->buttonsHeld &= static_cast<uint8_t>(~ButtonBit(button));
}

uint8_t Host::KeyDown(uint16_t vk, uint8_t shift) {
  zarvek::KeyEventRecord rec{vk, shift};
  return impl_->Call("KeyDown", Addr(&rec));
}

uint8_t Host::KeyUp(uint16_t vk, uint8_t shift) {
  zarvek::KeyEventRecord rec{vk, shift};
  return impl_->Call("KeyUp", Addr(&rec));
}

uint8_t Host::KeyPress(uint16_t ch, uint8_t shift) {
  zarvek::KeyEventRecord rec{ch, shift};
  return impl_->Call("KeyPress", Addr(&rec));
}

uint8_t Host::Click(int panel, int x, int y, uint8_t shift) {
  Impl& d = *impl_;
  zarvek::MouseButtonRecord rec{0, shift, x, y, panel};
  return d.Call("ImageClick", Addr(&rec), Addr(d.images.AsList()),
                Addr(d.view.get()), 0, 0, Addr(&d.map), 0);
}

uint8_t Host::DblClick(int panel, int x, int y, uint8_t shift) {
  Impl& d = *impl_;
  zarvek::MouseButtonRecord rec{0, shift, x, y, panel};
  return d.Call("ImageDblClick", Addr(&rec), Addr(d.images.AsList()),
                Addr(d.view.get()), 0, 0, Addr(&d.map), 0);
}

uint8_t Host::Wheel(uint8_t& flag) {
  zarvek::WheelEventRecord rec = {};
  rec.WheelFlag = flag;
  uint8_t r = impl_->Call("ImageWheel", Addr(&rec));
  flag = rec.WheelFlag;
  return r;
}

void Host::GetVersionNo(void* buffer) {
  auto fn = reinterpret_cast<EntryVersion>(
      reinterpret_cast<void*>(Export("GetVersionNo")));
  if (fn) fn(Addr(buffer));
}

zarvek::HostStartInfo& Host::StartInfo() { return impl_->start; }

HWND Host::ToolWnd() const {
  return reinterpret_cast<HWND>(static_cast<intptr_t>(impl_->start.ToolWnd));
}

std::string Host::ReadoutText() const {
  HWND tool = ToolWnd();
  if (!tool || !IsWindow(tool)) return "";
  HWND panel = GetDlgItem(tool, toolctl::PosPanel);
  if (!panel) return "";
  char buf[128] = {};
  GetWindowTextA(panel, buf, sizeof buf);
  return buf;
}

std::vector<LoggedMessage> Host::TakeLog() {
  std::vector<LoggedMessage> out;
  out.swap(impl_->log);
  return out;
}

const std::vector<LoggedMessage>& Host::Log() const { return impl_->log; }

void Host::Pump() {
  MSG m;
  // Dispatching may post more; a bounded number of rounds keeps a window
  // that re-posts forever from hanging the host.
  for (int round = 0; round < 1000; ++round) {
    if (!PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) break;
    TranslateMessage(&m);
    const MSG* outer = impl_->dispatching;
    impl_->dispatching = &m;
    DispatchMessageW(&m);
    impl_->dispatching = outer;
  }
}

bool Host::ControlsEnabled() const { return impl_->controlsEnabled; }
int32_t Host::LastCursor() const { return impl_->lastCursor; }
bool Host::AnalysisEnded() const { return impl_->analysisEnded; }
bool Host::AnalysisOpen() const { return impl_->open; }
void Host::SetLogging(bool on) {
  impl_->logging = on;
  if (!on) impl_->log.clear();
}
void Host::SetRenderCache(bool on) { impl_->renderCache = on; }
void Host::SetAreaDownscale(bool on) { impl_->areaDownscale = on; }
void Host::SetBackgroundReduction(HWND notify, UINT msg) {
  impl_->reducer.Start(notify, msg);
}
std::vector<int> Host::AdoptReductions() {
  Impl& d = *impl_;
  std::vector<int> images;
  for (Reducer::Job& job : d.reducer.TakeDone())
    for (size_t i = 0; i < d.entries.size(); ++i)
      if (d.entries[i].get() == job.key &&
          d.entries[i]->picture == job.picture) {
        d.entries[i]->Adopt(job);
        if (std::find(images.begin(), images.end(), static_cast<int>(i)) ==
            images.end())
          images.push_back(static_cast<int>(i));
      }
  return images;
}
void Host::SetMessageObserver(
    std::function<void(const LoggedMessage&)> observer) {
  impl_->observer = std::move(observer);
}

void Host::Repaint(int panel) { impl_->Repaint(panel, true); }
void Host::RepaintBare(int panel) { impl_->Repaint(panel, false); }
int Host::RepaintCount() const { return impl_->repaints; }

double Host::HostMessageSeconds() const {
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  return static_cast<double>(impl_->hostTicks) / f.QuadPart;
}

bool Host::SaveImagePng(int image, const std::wstring& path,
                        unsigned long* error) {
  ImageEntry* e = impl_->EntryOf(image);
  DWORD code = ERROR_INVALID_PARAMETER;
  if (e && e->bitmap->Valid()) {
    GdiFlush();
    code = WritePngFile(path, e->bitmap->Bits(), e->bitmap->Width(),
                        e->bitmap->Height());
  }
  if (error) *error = code;
  return code == ERROR_SUCCESS;
}

bool Host::SavePanelPng(int panel, const std::wstring& path,
                        unsigned long* error) {
  return SaveImagePng(PanelImage(panel), path, error);
}

}  // namespace refhost
