// The Host's life: its hidden windows made at construction, and the order
// in which it lets go of the plug-in's analysis, windows, objects and code.
#include "ref_host_internal.h"
#include "support/window_binding.h"

namespace refhost {

namespace {

const wchar_t kHostClass[] = L"ZarvekRefHost";
const wchar_t kAppClass[] = L"ZarvekRefHostApp";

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

Host::Host() : impl_(new Impl) {
  Impl& d = *impl_;
  // Slot 0 is a real slot, so a panel that shows nothing needs -1 and not the zero of a fresh
  // record.
  for (int p = 0; p < zarvek::kMaxPanels; ++p) d.view->Panels[p].Slot = -1;
  d.view->ToolLeft = 40;
  d.view->ToolTop = 40;
  d.view->PreviewColor = 0x0000FF00;  // green thumbnails
  // Slot s shows image s until the tests say otherwise.
  for (int s = 0; s < zarvek::kMaxPanels; ++s) d.slotImages.push_back(s);
  d.map.SlotImages = d.slotImages.data();
  // Without its classes the Host is left with no windows of its own.
  if (!RegisterClasses()) return;
  HINSTANCE inst = GetModuleHandleW(nullptr);
  d.appWnd.reset(CreateWindowExW(0, kAppClass, L"Reference host",
                                 WS_OVERLAPPEDWINDOW, 0, 0, 320, 200, nullptr,
                                 nullptr, inst, nullptr));
  // The Impl travels as the creation parameter, which reaches WndProc with the window's creation
  // messages. Neither window has the visible style, so both stay hidden.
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
  // The host window is a member of Impl and is destroyed with it, after the members declared below
  // it. Its last messages must not find the Impl any more.
  zarvek::Unbind(d.hostWnd.get());
}

HWND Host::HostWindow() const { return impl_->hostWnd.get(); }
HWND Host::AppWindow() const {
  return impl_->externalApp ? impl_->externalApp : impl_->appWnd.get();
}
// Null goes back to the Host's own window. OpenWith copies the handle into the start record, so a
// change takes effect at the next open. The window given here is not destroyed by the Host.
void Host::UseAppWindow(HWND app) { impl_->externalApp = app; }

}  // namespace refhost
