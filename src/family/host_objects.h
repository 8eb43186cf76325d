// The host's list and bitmap objects as the plug-in family sees them.
//
// Every object crossing the boundary has one virtual table laid out the
// COM way: single inheritance, functions in slot order, all stdcall, no
// virtual destructor. GCC and MSVC build identical tables for that, so a
// host or plug-in built by another compiler calls the same slots.
#pragma once
#include <windows.h>

#include "family/abi.h"

namespace zarvek {

// A host list. Data layout as the family expects: the item array's
// address at +4 and the element count at +8, read directly by plug-ins.
// Appending and deleting are the host's code, reached through the slots.
// For an image's object list, Delete destroys the object through its
// own Destroy slot, so the module that made an object frees it.
class HostList {
 public:
  // Appends item, returns its index.
  virtual int32_t ZARVEK_STDCALL Add(void* item) = 0;
  // Removes the entry at index; an owning list destroys the object.
  virtual void ZARVEK_STDCALL Delete(int32_t index) = 0;

  void** Items;
  int32_t Count;

  void* At(int32_t i) const { return Items[i]; }

 protected:
  HostList() : Items(nullptr), Count(0) {}
  ~HostList() = default;
};
ZARVEK_ASSERT_OFFSET(HostList, Items, 4);
ZARVEK_ASSERT_OFFSET(HostList, Count, 8);

// A display bitmap. Canvas() yields the device context with the pen,
// brush, font, text colour and background the host has selected into it.
class HostBitmap {
 public:
  virtual HDC ZARVEK_STDCALL Canvas() = 0;

 protected:
  ~HostBitmap() = default;
};

// A thumbnail image control handed to a measurement's DrawPreview slot.
class PreviewImage {
 public:
  virtual HDC ZARVEK_STDCALL Canvas() = 0;
  virtual int32_t ZARVEK_STDCALL Width() = 0;
  virtual int32_t ZARVEK_STDCALL Height() = 0;
  // Shows what was drawn on the canvas.
  virtual void ZARVEK_STDCALL Repaint() = 0;

 protected:
  ~PreviewImage() = default;
};

}  // namespace zarvek
