// The reference host's inside, shared by the files that implement Host:
// its owner of everything (Host::Impl), the image entries with their
// rendering and reduced copies, and the worker that reduces large
// pictures. Only refhost/lib's own sources include this header.
//
// Where Host's members live:
//   ref_host.cpp             construction and destruction, the two windows
//   host_message_window.cpp  the host window's procedure, the five
//                            messages, the log, Pump and the host state
//   plugin_calls.cpp         Load, the exports and the entry points
//   host_images.cpp          images, lists, panels, slots, bitmaps,
//                            another plug-in's objects
//   host_drawing.cpp         repaints, the render cache, reduced copies,
//                            PNG files of bitmaps
//   image_entry.cpp          ImageEntry and Reducer below
//   plugin_windows.cpp       the plug-in's tool and paste windows
//   logged_message.cpp       LoggedMessage and Describe
#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "host_list.h"
#include "picture.h"
#include "ref_host.h"
#include "support/fpu.h"
#include "view_map.h"
#include "win_owner.h"

namespace refhost {
namespace detail {

inline int32_t Addr(const void* p) {
  return static_cast<int32_t>(reinterpret_cast<intptr_t>(p));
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

using Halvings = std::vector<std::shared_ptr<const PictureBuffer>>;

// The copy reduced by area to scale (< 1): made from the smallest halving
// still at least as large as the scale (each halving the mean of 2 x 2
// pixels, made once and added to halvings), so that zooming on a large
// picture does not go through all of its pixels each time.
std::shared_ptr<ReducedPicture> MakeReduced(const PictureBuffer& picture,
                                            Halvings* halvings, double scale);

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
  Reducer() = default;
  ~Reducer();
  Reducer(const Reducer&) = delete;
  Reducer& operator=(const Reducer&) = delete;
  void Start(HWND notify, UINT msg);
  bool Enabled() const { return notify_ != nullptr; }
  // Queues the copy unless it is on its way; true either way.
  void Request(Job job);
  std::vector<Job> TakeDone();

 private:
  void Run();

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

struct ImageEntry {
  std::unique_ptr<zarvek::ImageRecord> rec;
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
  void Render(bool area, Reducer* reducer = nullptr);
  // The copy for scale among those kept, now the latest; null if none.
  std::shared_ptr<const ReducedPicture> Kept(double scale);
  std::shared_ptr<const ReducedPicture> Keep(
      std::shared_ptr<const ReducedPicture> r);
  // A copy the reducer made: kept, with its halvings if none were made
  // here meanwhile; the view is drawn anew at the next repaint.
  void Adopt(Reducer::Job& job);
  // Render, or with cache set a copy of the last rendering when the
  // mapping has not changed since.
  void RenderView(bool cache, bool area, Reducer* reducer);
  static bool SameMap(const ViewMap& a, const ViewMap& b);
};

}  // namespace detail

struct Host::Impl {
  OwnedWindow appWnd;
  OwnedWindow hostWnd;
  HWND externalApp = nullptr;
  bool logging = true;
  bool renderCache = false;
  bool areaDownscale = false;
  std::function<void(const LoggedMessage&)> observer;
  RefList images{false};
  std::vector<std::unique_ptr<detail::ImageEntry>> entries;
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
  detail::Reducer reducer;

  static LRESULT CALLBACK WndProc(HWND h, UINT msg, WPARAM wp,
                                  LPARAM lp) noexcept;
  LRESULT OnHostMessage(UINT msg, WPARAM wp, LPARAM lp);
  uint8_t Call(const char* name, int32_t a1, int32_t a2 = 0, int32_t a3 = 0,
               int32_t a4 = 0, int32_t a5 = 0, int32_t a6 = 0, int32_t a7 = 0);
  detail::ImageEntry* EntryOf(int image) const {
    if (image < 0 || image >= static_cast<int>(entries.size())) return nullptr;
    return entries[image].get();
  }
  int PanelImage(int panel) const;
  void Repaint(int panel, bool objects);
};

}  // namespace refhost
