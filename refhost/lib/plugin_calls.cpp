// Calls into the plug-in: loading it, its exports, and the entry points
// called with the records this host owns (start record, mouse, key and
// wheel records, the image list, the display state and the display map).
#include "ref_host_internal.h"

namespace refhost {

using detail::Addr;

namespace {

using Entry7 = uint32_t(__stdcall*)(int32_t, int32_t, int32_t, int32_t, int32_t,
                                    int32_t, int32_t);
using EntryVersion = void(__stdcall*)(int32_t);

// The shift-state bit of a button: left 0, right 1, middle 2.
uint8_t ButtonBit(uint8_t button) {
  // Gives 0x08 for button 0, 0x10 for 1 and 0x20 for 2. A higher number gives 0, so pressing or
  // releasing it leaves buttonsHeld as it was.
  return button <= 2 ? static_cast<uint8_t>(0x08 << button) : 0;
}

}  // namespace

// One seven-argument stdcall signature serves every entry called through here. The export is
// looked up afresh each time, so no pointer outlives an Unload or a second Load. A missing module
// or export gives 0, which a caller cannot tell from a plug-in answering 0.
uint8_t Host::Impl::Call(const char* name, int32_t a1, int32_t a2, int32_t a3,
                         int32_t a4, int32_t a5, int32_t a6, int32_t a7) {
  if (!module) return 0;
  auto fn = reinterpret_cast<Entry7>(
      reinterpret_cast<void*>(GetProcAddress(module.get(), name)));
  if (!fn) return 0;
  // A function returning a one-byte boolean leaves the rest of the register undefined: 0x12340001
  // must read as 1.
  return static_cast<uint8_t>(fn(a1, a2, a3, a4, a5, a6, a7) & 0xFF);
}

bool Host::Load(const std::wstring& path) {
  // LoadLibraryW runs before reset lets go of the module held so far. A failed load leaves no
  // module, even if one was loaded before.
  impl_->module.reset(LoadLibraryW(path.c_str()));
  return static_cast<bool>(impl_->module);
}

HMODULE Host::Module() const { return impl_->module.get(); }

void Host::Unload() { impl_->module.reset(); }

FARPROC Host::Export(const char* name) const {
  return impl_->module ? GetProcAddress(impl_->module.get(), name) : nullptr;
}

FARPROC Host::ExportAt(int ordinal) const {
  // MAKEINTRESOURCEA puts the ordinal in the low word of the name pointer, where GetProcAddress
  // looks for it; only 16 bits count.
  return impl_->module
             ? GetProcAddress(impl_->module.get(), MAKEINTRESOURCEA(ordinal))
             : nullptr;
}

uint8_t Host::Open(int32_t kindId, int32_t subId) {
  return OpenWith(impl_->images.AsList(), kindId, subId);
}

uint8_t Host::OpenWith(const void* imageList, int32_t kindId, int32_t subId) {
  Impl& d = *impl_;
  // The record is cleared first so that ToolWnd from an earlier analysis cannot be taken for this
  // one's. The record lives in Impl, so what the plug-in writes there can still be read after the
  // call.
  d.start = {};
  d.start.AppHandle = Addr(AppWindow());
  d.start.HostWnd = Addr(d.hostWnd.get());
  d.start.KindId = kindId;
  d.start.SubId = subId;
  // Cleared before the call, so that an ended message handled after this point belongs to the new
  // analysis.
  d.analysisEnded = false;
  uint8_t r = d.Call("OpenAnalysis", Addr(&d.start), Addr(imageList),
                     Addr(d.view.get()), 0, 0, Addr(&d.map), 0);
  // Set whatever the entry returned, so even after an answer of 0 the destructor closes the
  // analysis if the module is loaded.
  d.open = true;
  return r;
}

uint8_t Host::Start() { return impl_->Call("StartAnalysis", 0); }

uint8_t Host::Close(uint8_t mode) {
  Impl& d = *impl_;
  // The request record is larger than the one byte read, as a host's is.
  uint8_t request[16] = {};
  request[0] = mode;
  // Counted before the call, so the count already stands when a message sent from inside
  // CloseAnalysis reaches the host window. Only mode 0 on an open analysis adds one; the
  // destructor's Close(1) does not.
  if (d.open && mode == 0) ++d.endsAwaited;
  uint8_t r = d.Call("CloseAnalysis", Addr(request));
  d.open = false;
  return r;
}

uint8_t Host::MouseDown(int panel, int x, int y, uint8_t button,
                        uint8_t shift) {
  Impl& d = *impl_;
  // Remembered for the moves that follow. The press record itself carries only the caller's shift,
  // without this bit.
  d.buttonsHeld |= ButtonBit(button);
  zarvek::MouseButtonRecord rec{button, shift, x, y, panel};
  return d.Call("ImageMouseOn", Addr(&rec), Addr(d.images.AsList()),
                Addr(d.view.get()), 0, 0, Addr(&d.map), 0);
}

void Host::MovesCarryButtons(bool carry) { impl_->movesCarryButtons = carry; }

// With the left button held and shift 0x01, the record carries 0x08 | 0x01 = 0x09. The record is a
// local and lasts only for the call.
uint8_t Host::MouseMove(int panel, int x, int y, uint8_t shift) {
  Impl& d = *impl_;
  const uint8_t held = d.movesCarryButtons ? d.buttonsHeld : 0;
  zarvek::MouseMoveRecord rec{static_cast<uint8_t>(shift | held), x, y, panel};
  return d.Call("ImageMouseMove", Addr(&rec), Addr(d.images.AsList()),
                Addr(d.view.get()), 0, 0, Addr(&d.map), 0);
}

uint8_t Host::MouseUp(int panel, int x, int y, uint8_t button, uint8_t shift) {
  Impl& d = *impl_;
  // Clears just this button: with left and right held (0x18), releasing left leaves 0x10. This
  // comes before the call, so the button no longer counts as held while the plug-in handles the
  // release.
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

// The record goes in and comes back through the same field. If the export is missing, flag keeps
// its value because nothing has changed the record.
uint8_t Host::Wheel(uint8_t& flag) {
  zarvek::WheelEventRecord rec = {};
  rec.WheelFlag = flag;
  uint8_t r = impl_->Call("ImageWheel", Addr(&rec));
  flag = rec.WheelFlag;
  return r;
}

// Bypasses Impl::Call because this export takes a single argument and returns nothing. Without the
// export the buffer stays untouched, so the caller should initialise it.
void Host::GetVersionNo(void* buffer) {
  auto fn = reinterpret_cast<EntryVersion>(
      reinterpret_cast<void*>(Export("GetVersionNo")));
  if (fn) fn(Addr(buffer));
}

zarvek::HostStartInfo& Host::StartInfo() { return impl_->start; }

// Null until the plug-in has written a handle. The record keeps the value after the window is
// destroyed, so readers test it with IsWindow.
HWND Host::ToolWnd() const {
  return reinterpret_cast<HWND>(static_cast<intptr_t>(impl_->start.ToolWnd));
}

}  // namespace refhost
