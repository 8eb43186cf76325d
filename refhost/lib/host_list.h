// The host's list and display-bitmap objects in the family's layout.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

#include "family/host_objects.h"
#include "win_owner.h"

namespace refhost {

// A list with the item array's address at +4 and the count at +8. An
// owning list destroys a deleted object through its Destroy slot, so the
// module that made the object frees it.
class RefList final : public zarvek::HostList {
 public:
  explicit RefList(bool owning);
  ~RefList();
  RefList(const RefList&) = delete;
  RefList& operator=(const RefList&) = delete;

  int32_t ZARVEK_STDCALL Add(void* item) noexcept override;
  void ZARVEK_STDCALL Delete(int32_t index) noexcept override;

  // Destroys (owning) or drops every entry, last first.
  void Clear();
  // Delete calls with an index outside the list; they change nothing.
  int BadDeletes() const { return badDeletes_; }

 private:
  void Sync();
  std::vector<void*> store_;
  bool owning_;
  int badDeletes_ = 0;
};

// The canvas state the host keeps selected into every display bitmap.
struct CanvasDefaults {
  COLORREF pen = RGB(255, 255, 0);      // 1-pixel solid pen
  COLORREF brush = RGB(255, 255, 255);  // solid brush: the brush colour
  COLORREF text = RGB(0, 255, 255);
  COLORREF background = RGB(0, 0, 0);
};

// A display bitmap: a 32-bit top-down DIB section selected into a memory
// DC with the host's pen, brush, font, text and background colours.
class RefBitmap final : public zarvek::HostBitmap {
 public:
  RefBitmap(int width, int height, const CanvasDefaults& defaults);
  ~RefBitmap();
  RefBitmap(const RefBitmap&) = delete;
  RefBitmap& operator=(const RefBitmap&) = delete;

  HDC ZARVEK_STDCALL Canvas() noexcept override { return dc_.get(); }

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
  OwnedGdi dib_, pen_, brush_, font_;
  Selection selDib_, selPen_, selBrush_, selFont_;
  CanvasDefaults defaults_;
};

}  // namespace refhost
