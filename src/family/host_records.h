// Records the host lays out and hands to the plug-in by address.
// Packed, little-endian, 32-bit pointers and handles. Only the fields
// named here are the plug-in's business; the padding arrays are host data.
#pragma once
#include "family/abi.h"
#include "family/vcl.h"

namespace zarvek {

#pragma pack(push, 1)

struct HostStartInfo {
  int32_t AppHandle;  // host application window
  int32_t HostWnd;    // receives every host message
  int32_t ToolWnd;    // out: the tool window
  int32_t KindId;
  int32_t SubId;
};
ZARVEK_ASSERT_OFFSET(HostStartInfo, AppHandle, 0);
ZARVEK_ASSERT_OFFSET(HostStartInfo, HostWnd, 4);
ZARVEK_ASSERT_OFFSET(HostStartInfo, ToolWnd, 8);
ZARVEK_ASSERT_OFFSET(HostStartInfo, KindId, 12);
ZARVEK_ASSERT_OFFSET(HostStartInfo, SubId, 16);
ZARVEK_ASSERT_SIZE(HostStartInfo, 20);

struct CloseRequest {
  uint8_t Mode;  // 0 normal close; nonzero quiet close
};
ZARVEK_ASSERT_OFFSET(CloseRequest, Mode, 0);

// One header describes a picture: the stored image or the view shown.
struct ImageHeader {
  uint8_t Reserved0[56];
  char KindCode[4];  // not terminated
  uint8_t Reserved1[316 - 60];
  int16_t Magnification;
  float Calibration;
  uint8_t Reserved2[326 - 322];
  float PosX;
  float PosY;
  uint8_t Reserved3[742 - 334];
  int16_t Width;
  int16_t Height;
  uint8_t Reserved4[776 - 746];
  char AltKindCode[4];  // not terminated
  uint8_t Reserved5[2650 - 780];
  int16_t Orientation;  // 0..3 quarter turns, 4..7 the same mirrored
  double FreeAngle;     // degrees, 0 = none
  uint8_t Reserved6[4096 - 2660];
};
ZARVEK_ASSERT_OFFSET(ImageHeader, KindCode, 56);
ZARVEK_ASSERT_OFFSET(ImageHeader, Magnification, 316);
ZARVEK_ASSERT_OFFSET(ImageHeader, Calibration, 318);
ZARVEK_ASSERT_OFFSET(ImageHeader, PosX, 326);
ZARVEK_ASSERT_OFFSET(ImageHeader, PosY, 330);
ZARVEK_ASSERT_OFFSET(ImageHeader, Width, 742);
ZARVEK_ASSERT_OFFSET(ImageHeader, Height, 744);
ZARVEK_ASSERT_OFFSET(ImageHeader, AltKindCode, 776);
ZARVEK_ASSERT_OFFSET(ImageHeader, Orientation, 2650);
ZARVEK_ASSERT_OFFSET(ImageHeader, FreeAngle, 2652);
// The two headers of an image record lie 4096 bytes apart.
ZARVEK_ASSERT_SIZE(ImageHeader, 4096);

struct TextBlockPosEntry {
  int32_t X;
  int32_t Y;
  uint8_t Reserved[8];
};
ZARVEK_ASSERT_SIZE(TextBlockPosEntry, 16);

constexpr int kTextBlockCount = 4;
constexpr int kFileNameLength = 128;

struct ImageRecord {
  uint8_t Reserved0[44];
  vcl::Object* DisplayBitmap;  // a TBitmap
  vcl::ObjectList* Objects;    // a TObjectList owning its items
  int32_t CombiCount;
  uint8_t Reserved1[4];
  TextBlockPosEntry TextBlockPos[kTextBlockCount];
  uint8_t Reserved2[66811 - 124];
  uint8_t HostSelected;
  uint8_t Reserved3[66828 - 66812];
  char FileName[kFileNameLength];  // ended by the first NUL
  uint8_t Reserved4[67084 - 66956];
  ImageHeader ViewHdr;
  ImageHeader ImageHdr;
};
ZARVEK_ASSERT_OFFSET(ImageRecord, DisplayBitmap, 44);
ZARVEK_ASSERT_OFFSET(ImageRecord, Objects, 48);
ZARVEK_ASSERT_OFFSET(ImageRecord, CombiCount, 52);
ZARVEK_ASSERT_OFFSET(ImageRecord, TextBlockPos, 60);
ZARVEK_ASSERT_OFFSET(ImageRecord, HostSelected, 66811);
ZARVEK_ASSERT_OFFSET(ImageRecord, FileName, 66828);
ZARVEK_ASSERT_OFFSET(ImageRecord, ViewHdr, 67084);
ZARVEK_ASSERT_OFFSET(ImageRecord, ImageHdr, 71180);
ZARVEK_ASSERT_OFFSET(ImageRecord, ImageHdr.Width, 71922);
ZARVEK_ASSERT_OFFSET(ImageRecord, ImageHdr.Height, 71924);
ZARVEK_ASSERT_OFFSET(ImageRecord, ViewHdr.Width, 67826);
ZARVEK_ASSERT_OFFSET(ImageRecord, ViewHdr.Height, 67828);

// An image's object list as the library walks it. A host may leave
// Objects nil (an image it has just added): such an image has no
// entries, and nothing can be appended to it.
class ImageObjects {
 public:
  explicit ImageObjects(const ImageRecord* image)
      : list_(image ? image->Objects : nullptr) {}
  int32_t Count() const { return list_ ? list_->Count : 0; }
  void* At(int32_t i) const { return list_->At(i); }
  // The list to append to or delete from; null when the image has none.
  vcl::ObjectList* List() const { return list_; }

 private:
  vcl::ObjectList* list_;
};
inline ImageObjects ObjectsOf(const ImageRecord* image) {
  return ImageObjects(image);
}
ZARVEK_ASSERT_SIZE(ImageRecord, 75276);

struct PanelEntry {
  int32_t Slot;  // display slot shown; negative = no image
  uint8_t Reserved[252];
};
ZARVEK_ASSERT_SIZE(PanelEntry, 256);

constexpr int kMaxPanels = 25;

struct ViewState {
  uint8_t Reserved0[1060];
  int32_t PreviewColor;  // colour value (0x00BBGGRR)
  int32_t ToolLeft;
  int32_t ToolTop;
  uint8_t Reserved1[1080 - 1072];
  int32_t PanelCount;
  uint8_t Reserved2[1892 - 1084];
  PanelEntry Panels[kMaxPanels];
};
ZARVEK_ASSERT_OFFSET(ViewState, PreviewColor, 1060);
ZARVEK_ASSERT_OFFSET(ViewState, ToolLeft, 1064);
ZARVEK_ASSERT_OFFSET(ViewState, ToolTop, 1068);
ZARVEK_ASSERT_OFFSET(ViewState, PanelCount, 1080);
ZARVEK_ASSERT_OFFSET(ViewState, Panels, 1892);
ZARVEK_ASSERT_SIZE(ViewState, 1892 + 256 * kMaxPanels);

struct DisplayMap {
  uint8_t Reserved0[8];
  int32_t* SlotImages;  // slot -> image index
};
ZARVEK_ASSERT_OFFSET(DisplayMap, SlotImages, 8);
ZARVEK_ASSERT_SIZE(DisplayMap, 12);

// Event records. Coordinates are view pixels.
struct MouseButtonRecord {
  uint8_t Button;  // 0 left, 1 right, 2 middle
  uint8_t Shift;   // bit 0 = Shift key
  int32_t X;
  int32_t Y;
  int32_t Panel;
};
ZARVEK_ASSERT_OFFSET(MouseButtonRecord, Button, 0);
ZARVEK_ASSERT_OFFSET(MouseButtonRecord, Shift, 1);
ZARVEK_ASSERT_OFFSET(MouseButtonRecord, X, 2);
ZARVEK_ASSERT_OFFSET(MouseButtonRecord, Y, 6);
ZARVEK_ASSERT_OFFSET(MouseButtonRecord, Panel, 10);

struct MouseMoveRecord {
  uint8_t Shift;
  int32_t X;
  int32_t Y;
  int32_t Panel;
};
ZARVEK_ASSERT_OFFSET(MouseMoveRecord, Shift, 0);
ZARVEK_ASSERT_OFFSET(MouseMoveRecord, X, 1);
ZARVEK_ASSERT_OFFSET(MouseMoveRecord, Y, 5);
ZARVEK_ASSERT_OFFSET(MouseMoveRecord, Panel, 9);

struct KeyEventRecord {
  uint16_t Key;  // virtual-key code
  uint8_t Shift;
};
ZARVEK_ASSERT_OFFSET(KeyEventRecord, Key, 0);
ZARVEK_ASSERT_OFFSET(KeyEventRecord, Shift, 2);

struct WheelEventRecord {
  uint8_t Reserved[33];
  uint8_t WheelFlag;
};
ZARVEK_ASSERT_OFFSET(WheelEventRecord, WheelFlag, 33);

// The shift state of the event records, bits in the VCL's order.
namespace shift {
constexpr uint8_t Shift = 0x01;
constexpr uint8_t Alt = 0x02;
constexpr uint8_t Ctrl = 0x04;
constexpr uint8_t Left = 0x08;
constexpr uint8_t Right = 0x10;
constexpr uint8_t Middle = 0x20;
constexpr uint8_t Double = 0x40;
}  // namespace shift
constexpr uint8_t kShiftKeyBit = shift::Shift;
constexpr uint8_t kRightButton = 1;
constexpr uint16_t kVkDelete = 46;

#pragma pack(pop)

namespace shift {
// Shift, Alt and Ctrl as the keyboard holds them now.
inline uint8_t FromKeyboard() {
  uint8_t s = 0;
  if (GetKeyState(VK_SHIFT) < 0) s |= Shift;
  if (GetKeyState(VK_MENU) < 0) s |= Alt;
  if (GetKeyState(VK_CONTROL) < 0) s |= Ctrl;
  return s;
}
// The same from a mouse message's key flags (Alt, which they lack, from
// the keyboard), with the buttons held.
inline uint8_t FromMouse(WPARAM mk) {
  uint8_t s = 0;
  if (mk & MK_SHIFT) s |= Shift;
  if (GetKeyState(VK_MENU) < 0) s |= Alt;
  if (mk & MK_CONTROL) s |= Ctrl;
  if (mk & MK_LBUTTON) s |= Left;
  if (mk & MK_RBUTTON) s |= Right;
  if (mk & MK_MBUTTON) s |= Middle;
  return s;
}
}  // namespace shift

}  // namespace zarvek
