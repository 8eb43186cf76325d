// The host window: receives the five host messages, logs them (sent or
// posted, with a copy of their blocks) and handles them as the host does
// (the redraw requests repaint panels); the message loop and the host
// state the messages leave.
#include <cstring>

#include "host_guard.h"
#include "ref_host_internal.h"
#include "support/window_binding.h"

namespace refhost {

namespace {

bool HasBlock(UINT msg) {
  return msg == zarvek::kMsgHostControls || msg == zarvek::kMsgRedrawPanel ||
         msg == zarvek::kMsgRedrawPanels;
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
void Host::SetMessageObserver(
    std::function<void(const LoggedMessage&)> observer) {
  impl_->observer = std::move(observer);
}

double Host::HostMessageSeconds() const {
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  return static_cast<double>(impl_->hostTicks) / f.QuadPart;
}

}  // namespace refhost
