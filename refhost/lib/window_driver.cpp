/*
 * Acts on controls through their handles and reads back what they show. Clicking, focusing and
 * typing first go through Reachable, so a hidden or disabled control yields a UiResult and
 * receives no input. For reading, a window's pixels are drawn into a Surface and copied out as
 * Pixels, which SpeedButtonDown and CountLit interpret. The focus calls and FindOwnedWindow see
 * only the calling thread's windows, so this code has to run on the thread that owns them.
 */
#include "window_driver.h"

#include "win_owner.h"

namespace refhost {

namespace {

// Carries the search through the enumeration callback: owner and caption go in, and found stays
// null unless a window matches both.
struct OwnedState {
  HWND owner;
  const wchar_t* caption;
  HWND found;
};

BOOL CALLBACK FindOwned(HWND h, LPARAM lp) {
  auto* st = reinterpret_cast<OwnedState*>(lp);
  // TRUE goes on to the next window; FALSE ends the enumeration at the first match.
  if (GetWindow(h, GW_OWNER) != st->owner) return TRUE;
  if (WindowText(h) != st->caption) return TRUE;
  st->found = h;
  return FALSE;
}

// Top-down 32-bit DIB section in a memory DC of its own.
class Surface {
 public:
  Surface(int w, int h) : dc_(CreateCompatibleDC(nullptr)) {
    if (!dc_) return;
    uint32_t* raw = nullptr;
    dib_.reset(zarvek::CreateTopDownDib(dc_.get(), w, h, &raw));
    if (!dib_ || !raw) return;
    // Set only once both the DC and the DIB exist, so Valid() answers for the whole constructor.
    bits_ = raw;
    select_.select(dc_.get(), dib_.get());
  }
  bool Valid() const { return bits_ != nullptr; }
  HDC Dc() const { return dc_.get(); }
  void CopyTo(Pixels* out, int w, int h) const {
    // GDI may batch drawing calls; without the flush the bits could be read before the drawing has
    // reached them.
    GdiFlush();
    out->w = w;
    out->h = h;
    out->px.resize(static_cast<size_t>(w) * h);
    // The top byte is no part of the colour. Clearing it makes black exactly 0, which CountLit
    // tests for, and lets pixels compare equal to SysPixel values.
    for (size_t i = 0; i < out->px.size(); ++i)
      out->px[i] = bits_[i] & 0x00FFFFFF;
  }

 private:
  OwnedDc dc_;
  OwnedBitmap dib_;
  Selection select_;  // goes first: the DIB is deselected before it is deleted
  const uint32_t* bits_ = nullptr;
};

// A system colour as a pixel value (0x00RRGGBB).
uint32_t SysPixel(int index) {
  // A COLORREF keeps red in its lowest byte and a DIB pixel keeps blue there, so 0x00112233
  // becomes 0x00332211.
  COLORREF c = GetSysColor(index);
  return (static_cast<uint32_t>(GetRValue(c)) << 16) |
         (static_cast<uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}

// Key messages carry the repeat count 1 and the key's scan code; a key-up
// also has the previous-state and transition bits.
constexpr LPARAM kEnterDown = 0x001C0001;
constexpr LPARAM kEnterUp = static_cast<LPARAM>(0xC01C0001u);

}  // namespace

const char* UiResultText(UiResult r) {
  switch (r) {
    case UiResult::Done:
      return "done";
    case UiResult::NoControl:
      return "no control";
    case UiResult::Hidden:
      return "hidden";
    case UiResult::Disabled:
      return "disabled";
    case UiResult::NoFocus:
      return "no focus";
  }
  return "?";
}

UiResult Reachable(HWND control) {
  if (!control || !IsWindow(control)) return UiResult::NoControl;
  // Hidden wins over disabled: what the user cannot see, they cannot try.
  bool disabled = false;
  // GA_PARENT gives the parent and never the owner, so a disabled owner window does not count. The
  // break keeps the walk from going on to the desktop.
  for (HWND w = control; w; w = GetAncestor(w, GA_PARENT)) {
    const LONG style = GetWindowLongW(w, GWL_STYLE);
    if (!(style & WS_VISIBLE)) return UiResult::Hidden;
    if (style & WS_DISABLED) disabled = true;
    if (GetAncestor(w, GA_ROOT) == w) break;  // the top-level window
  }
  return disabled ? UiResult::Disabled : UiResult::Done;
}

UiResult ClickControl(HWND control) {
  const UiResult r = Reachable(control);
  if (r != UiResult::Done) return r;
  // SendMessageW returns after the button has handled the click, so its effects can be read
  // straight away. Done means that the click was sent, not that it changed anything.
  SendMessageW(control, BM_CLICK, 0, 0);
  return UiResult::Done;
}

UiResult FocusControl(HWND control) {
  const UiResult r = Reachable(control);
  if (r != UiResult::Done) return r;
  SetFocus(control);
  // A focus handler may pass the focus on, so the outcome is read back instead of assumed.
  return GetFocus() == control ? UiResult::Done : UiResult::NoFocus;
}

UiResult TypeInto(HWND edit, const std::wstring& text, TypeEnd end,
                  HWND leaveTo) {
  const UiResult r = FocusControl(edit);
  if (r != UiResult::Done) return r;
  SendMessageW(edit, EM_SETSEL, 0, -1);
  if (text.empty()) {
    // The backspace deletes the selection; sending nothing would leave the old text in place.
    SendMessageW(GetFocus(), WM_CHAR, VK_BACK, 1);
  } else {
    // The focus is asked for again for each character, because handling one may move it.
    for (wchar_t c : text) SendMessageW(GetFocus(), WM_CHAR, c, 1);
  }
  switch (end) {
    case TypeEnd::None:
      return UiResult::Done;
    case TypeEnd::Enter: {
      HWND f = GetFocus();
      SendMessageW(f, WM_KEYDOWN, VK_RETURN, kEnterDown);
      SendMessageW(GetFocus(), WM_CHAR, L'\r', kEnterDown);
      SendMessageW(GetFocus(), WM_KEYUP, VK_RETURN, kEnterUp);
      return UiResult::Done;
    }
    case TypeEnd::Leave:
      // The text has already been typed here, so a result other than Done tells only that the
      // focus could not move on.
      return FocusControl(leaveTo);
  }
  return UiResult::Done;
}

bool ShownFlag(HWND w) {
  return w && IsWindow(w) && (GetWindowLongW(w, GWL_STYLE) & WS_VISIBLE);
}

std::wstring WindowText(HWND w) {
  if (!w) return L"";
  // Holds 255 characters and the terminator; a longer text is cut, so FindOwned cannot match a
  // longer caption.
  wchar_t buf[256] = {};
  GetWindowTextW(w, buf, 256);
  return buf;
}

bool Checked(HWND button) {
  return button && SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

bool ScreenPixels(HWND w, Pixels* out) {
  if (!w || !IsWindowVisible(w)) return false;
  RECT wr;
  if (!GetWindowRect(w, &wr)) return false;
  const int width = wr.right - wr.left, height = wr.bottom - wr.top;
  if (width <= 0 || height <= 0) return false;
  Surface s(width, height);
  if (!s.Valid()) return false;
  BOOL copied = FALSE;
  {
    // The DC of the whole window has its origin at the corner of the frame, matching the size
    // taken from GetWindowRect. The block releases it as soon as the copy is done.
    zarvek::UniqueWindowDc window(w, zarvek::DcArea::WholeWindow);
    if (!window.get()) return false;
    copied = BitBlt(s.Dc(), 0, 0, width, height, window.get(), 0, 0, SRCCOPY);
  }
  if (!copied) return false;
  s.CopyTo(out, width, height);
  return true;
}

bool CaptureWindow(HWND w, Pixels* out) {
  if (!w || !IsWindowVisible(w)) return false;
  // The window's own pixels as they are on the screen: printing through
  // WM_PRINT would depend on every control printing its children.
  RedrawWindow(w, nullptr, nullptr,
               RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  // RDW_UPDATENOW has the painting done before RedrawWindow returns, so the copy shows the fresh
  // picture.
  return ScreenPixels(w, out);
}

bool PrintClient(HWND control, Pixels* out) {
  if (!control || !IsWindow(control)) return false;
  RECT rc;
  if (!GetClientRect(control, &rc) || rc.right <= 0 || rc.bottom <= 0)
    return false;
  Surface s(rc.right, rc.bottom);
  if (!s.Valid()) return false;
  SendMessageW(control, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(s.Dc()),
               PRF_CLIENT);
  s.CopyTo(out, rc.right, rc.bottom);
  return true;
}

bool SpeedButtonDown(HWND button) {
  Pixels p;
  if (!PrintClient(button, &p) || p.w < 6 || p.h < 3) return false;
  const uint32_t face = SysPixel(COLOR_BTNFACE);
  const uint32_t light = SysPixel(COLOR_BTNHIGHLIGHT);
  // With equal colours a checkered face looks plain, so the button is reported as up.
  if (face == light) return false;
  // Row 1 lies inside the one-pixel edge and above the glyph.
  auto ofFace = [&](uint32_t c) { return c == face || c == light; };
  int changes = 0;
  const int last = p.w - 2;  // the right edge is column w - 1
  for (int x = 1; x < last; ++x) {
    const uint32_t a = p.At(x, 1), b = p.At(x + 1, 1);
    if (ofFace(a) && ofFace(b) && a != b) ++changes;
  }
  // There are last - 1 neighbouring pairs, and at least half must alternate. A width of 24 gives
  // 21 pairs, so 11 changes mean down and 10 mean up.
  return 2 * changes >= last - 1;
}

LitPixels CountLit(const Pixels& p) {
  LitPixels lit;
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) {
      if (p.At(x, y) == 0) continue;
      if (lit.count == 0) {
        // The first lit pixel sets the box; growing it from zeros would pin its left and top to 0.
        lit.box = {x, y, x, y};
      } else {
        if (x < lit.box.left) lit.box.left = x;
        if (x > lit.box.right) lit.box.right = x;
        if (y < lit.box.top) lit.box.top = y;
        if (y > lit.box.bottom) lit.box.bottom = y;
      }
      ++lit.count;
    }
  return lit;
}

HWND FindOwnedWindow(HWND owner, const wchar_t* caption) {
  if (!owner) return nullptr;
  OwnedState st = {owner, caption, nullptr};
  // The enumeration finishes before the call returns, so st can live on the stack. The return
  // value says nothing useful, as a match also ends it with FALSE.
  EnumThreadWindows(GetCurrentThreadId(), &FindOwned,
                    reinterpret_cast<LPARAM>(&st));
  return st.found;
}

}  // namespace refhost
