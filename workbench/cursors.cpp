#include "cursors.h"

#include <cstring>

namespace workbench {

namespace {

constexpr int kSize = 32;

// A 32 x 32 monochrome cursor built pixel by pixel: black lines with a
// white edge, transparent elsewhere.
class CursorBits {
 public:
  CursorBits() {
    std::memset(and_, 0xFF, sizeof and_);
    std::memset(xor_, 0x00, sizeof xor_);
  }
  void Set(int x, int y, bool white) {
    if (x < 0 || y < 0 || x >= kSize || y >= kSize) return;
    const int byte = y * (kSize / 8) + x / 8;
    const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
    and_[byte] &= static_cast<uint8_t>(~bit);
    if (white)
      xor_[byte] |= bit;
    else
      xor_[byte] &= static_cast<uint8_t>(~bit);
  }
  bool IsLine(int x, int y) const {
    if (x < 0 || y < 0 || x >= kSize || y >= kSize) return false;
    const int byte = y * (kSize / 8) + x / 8;
    const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
    return !(and_[byte] & bit) && !(xor_[byte] & bit);
  }
  // A black line with a one-pixel white edge around it.
  void Line(int x0, int y0, int x1, int y1) {
    for (int y = y0 - 1; y <= y1 + 1; ++y)
      for (int x = x0 - 1; x <= x1 + 1; ++x)
        if (!IsLine(x, y)) Set(x, y, true);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) Set(x, y, false);
  }
  HCURSOR Make(int hotX, int hotY) const {
    return CreateCursor(GetModuleHandleW(nullptr), hotX, hotY, kSize, kSize,
                        and_, xor_);
  }

 private:
  uint8_t and_[kSize * kSize / 8];
  uint8_t xor_[kSize * kSize / 8];
};

// A cross-hair centred at (15, 15) with a gap around the hot spot.
void DrawCrossHair(CursorBits& b) {
  b.Line(15, 2, 15, 12);
  b.Line(15, 18, 15, 28);
  b.Line(2, 15, 12, 15);
  b.Line(18, 15, 28, 15);
}

}  // namespace

LPCWSTR StandardCursorName(int32_t number) {
  switch (number) {
    case 0:
    case -2:
      return IDC_ARROW;  // default, arrow
    case -3:
      return IDC_CROSS;
    case -4:
      return IDC_IBEAM;
    case -5:
    case -22:
      return IDC_SIZEALL;
    case -6:
      return IDC_SIZENESW;
    case -7:
    case -14:
      return IDC_SIZENS;  // size N-S, horizontal split
    case -8:
      return IDC_SIZENWSE;
    case -9:
    case -15:
      return IDC_SIZEWE;  // size W-E, vertical split
    case -10:
      return IDC_UPARROW;
    case -11:
    case -17:
      return IDC_WAIT;  // hour-glass, database wait
    case -12:
    case -16:
      return IDC_ARROW;  // drag, multi-drag
    case -13:
    case -18:
      return IDC_NO;  // no-drop, no
    case -19:
      return IDC_APPSTARTING;
    case -20:
      return IDC_HELP;
    case -21:
      return IDC_HAND;
    default:
      return nullptr;
  }
}

HostCursors::HostCursors() {
  CursorBits cross;
  DrawCrossHair(cross);
  cross_.reset(cross.Make(15, 15));
  // 38: the cross-hair with a small ruler below and to the right of it.
  CursorBits ruler;
  DrawCrossHair(ruler);
  ruler.Line(19, 25, 31, 26);
  for (int x = 19; x <= 31; x += 3) ruler.Line(x, 22, x, 24);
  ruler_.reset(ruler.Make(15, 15));
}

HCURSOR HostCursors::For(int32_t number) const {
  if (number == -1) return nullptr;
  if (number == 37) return cross_.get();
  if (number == 38) return ruler_.get();
  LPCWSTR name = StandardCursorName(number);
  return LoadCursorW(nullptr, name ? name : IDC_ARROW);
}

}  // namespace workbench
