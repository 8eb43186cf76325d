// The host's list and display-bitmap objects, VCL-shaped: a TList of
// images, a TObjectList of objects per image, and a TBitmap whose canvas
// holds the display bitmap's memory DC.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

#include "family/vcl.h"
#include "family/vcl_shapes.h"
#include "win_owner.h"

namespace refhost {

// A TList (the image list) or a TObjectList owning its objects (an
// image's object list). The plug-in appends and deletes in place, as
// TList's own code does, and calls Grow and Notify through the list's
// class table; an owning list frees a deleted object as Free does, in
// the module that made it. The item array belongs to this host: only
// Grow changes it, growing as the VCL's lists do.
class RefList : public zarvek::vcl::ObjectList {
 public:
  explicit RefList(bool owning);
  ~RefList();
  RefList(const RefList&) = delete;
  RefList& operator=(const RefList&) = delete;

  zarvek::vcl::List* AsList() { return this; }
  zarvek::vcl::ObjectList* AsObjectList() { return this; }

  // The host's own adding and deleting, the same way; a bad index
  // changes nothing and is counted, as the list's range check would
  // refuse it.
  int32_t Add(void* item);
  void Delete(int32_t index);
  // Deletes every entry, last first.
  void Clear();
  // Bad indices given to Delete, and notifications that did not match
  // the list (an added item not at the end, an unknown action).
  int Errors() const { return badIndices_ + badNotifications_; }
  // Calls of Grow so far.
  int Grows() const { return grows_; }

 private:
  static RefList* Of(zarvek::vcl::List* list);
  static void ZARVEK_REGISTER Grow(zarvek::vcl::List* list, int32_t,
                                   int32_t) noexcept;
  static void ZARVEK_REGISTER Notify(zarvek::vcl::List* list, void* item,
                                     int32_t action) noexcept;
  static const zarvek::vcl::StandInClass<2>& ListClass();
  static const zarvek::vcl::StandInClass<2>& ObjectListClass();

  std::vector<void*> store_;
  int badIndices_ = 0;
  int badNotifications_ = 0;
  int grows_ = 0;
};

// The canvas state the host keeps selected into every display bitmap.
struct CanvasDefaults {
  COLORREF pen = RGB(255, 255, 0);      // 1-pixel solid pen
  COLORREF brush = RGB(255, 255, 255);  // solid brush: the brush colour
  COLORREF text = RGB(0, 255, 255);
  COLORREF background = RGB(0, 0, 0);
};

// A display bitmap: a 32-bit top-down DIB section selected into a memory
// DC with the host's pen, brush, font, text and background colours,
// handed to the plug-in as a TBitmap with its canvas.
class RefBitmap final {
 public:
  RefBitmap(int width, int height, const CanvasDefaults& defaults);
  ~RefBitmap();
  RefBitmap(const RefBitmap&) = delete;
  RefBitmap& operator=(const RefBitmap&) = delete;

  HDC Canvas() const { return dc_.get(); }
  zarvek::vcl::Object* AsObject() { return shape_.AsObject(); }

  bool Valid() const { return bits_ != nullptr; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // 0x00RRGGBB, rows top-down.
  uint32_t* Bits() { return bits_; }
  const uint32_t* Bits() const { return bits_; }

  // True when the DC holds exactly the host's pen, brush, font, colours
  // and the opaque background mode.
  bool StateAsSet() const;

 private:
  int width_, height_;
  uint32_t* bits_ = nullptr;
  OwnedDc dc_;
  OwnedBitmap dib_;
  OwnedPen pen_;
  OwnedBrush brush_;
  OwnedFont font_;
  Selection selDib_, selPen_, selBrush_, selFont_;
  CanvasDefaults defaults_;
  zarvek::vcl::BitmapStandIn shape_{nullptr, 0, 0};
};

}  // namespace refhost
