// Host-side stand-ins for the unit tests: host lists, a display bitmap
// over a DIB section, a zero-filled image record, another plug-in's
// object, and counters for heap and GDI use.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "family/ana_base.h"
#include "family/host_records.h"
#include "family/vcl_shapes.h"
#include "foreign_object.h"
#include "host_list.h"
#include "support/handles.h"

namespace zarvek::testing {

// A host list, the reference host's: a TObjectList owning its objects
// (an image's object list) or a plain TList (the image list).
class TestList final : public refhost::RefList {
 public:
  explicit TestList(bool owning) : RefList(owning) {}

  template <typename T>
  T* Push(T* item) {
    Add(item);
    return item;
  }
};

// A display bitmap: a 32-bit top-down DIB section selected into a memory
// DC, so tests draw through the real GDI and read the pixels back; the
// plug-in sees it as a TBitmap whose canvas holds that DC.
class DibBitmap final {
 public:
  DibBitmap(int width, int height)
      : width_(width),
        height_(height),
        dc_(CreateCompatibleDC(nullptr)),
        bitmap_(MakeSection(dc_.get(), width, height, &bits_)),
        select_(dc_.get(), bitmap_.get()),
        shape_(dc_.get(), width, height) {}
  DibBitmap(const DibBitmap&) = delete;
  DibBitmap& operator=(const DibBitmap&) = delete;

  HDC Canvas() { return dc_.get(); }
  vcl::Object* AsObject() { return shape_.AsObject(); }

  // False when the memory DC or the section could not be made.
  bool Valid() const { return dc_ && bitmap_ && bits_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  COLORREF Pixel(int x, int y) const {
    GdiFlush();
    uint32_t v = bits_[y * width_ + x];
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  }
  void Fill(COLORREF c) {
    GdiFlush();
    uint32_t v = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    for (int i = 0; i < width_ * height_; ++i) bits_[i] = v;
  }

 private:
  static HBITMAP MakeSection(HDC dc, int width, int height, uint32_t** bits) {
    return CreateTopDownDib(dc, width, height, bits);
  }

  int width_;
  int height_;
  uint32_t* bits_ = nullptr;
  UniqueMemoryDc dc_;
  UniqueBitmap bitmap_;
  SelectGuard select_;
  vcl::BitmapStandIn shape_;
};

// A zero-filled image record with an owning object list and a display
// bitmap; both headers describe a width x height picture shown 1:1.
class TestImage {
 public:
  explicit TestImage(int16_t width = 320, int16_t height = 240)
      : record_(new ImageRecord()),  // value-initialised: all zero
        bitmap_(width, height) {
    record_->Objects = &objects_;
    record_->DisplayBitmap = bitmap_.AsObject();
    for (ImageHeader* h : {&record_->ImageHdr, &record_->ViewHdr}) {
      h->Width = width;
      h->Height = height;
      h->Magnification = 1000;
      h->Calibration = 0.5f;
    }
  }
  TestImage(const TestImage&) = delete;
  TestImage& operator=(const TestImage&) = delete;

  ImageRecord* Record() { return record_.get(); }
  TestList& Objects() { return objects_; }
  DibBitmap& Bitmap() { return bitmap_; }

 private:
  std::unique_ptr<ImageRecord> record_;
  TestList objects_{true};
  DibBitmap bitmap_;
};

// Another plug-in's object as this library meets it in an image's list:
// any kind number and class name, and the layout of a combination block.
class FakeFamilyObject final : public TAnaCombiBase {
 public:
  // destroyed, if given, counts calls of the destructor.
  FakeFamilyObject(int32_t kindId, const char* className,
                   int* destroyed = nullptr)
      : TAnaCombiBase(), destroyed_(destroyed) {
    ClassPtr = refhost::FamilyClass(
        className, sizeof *this, vcl::CodeOf(&DrawEntry),
        vcl::CodeOf(&CreateEntry), vcl::CodeOf(&DestroyEntry));
    KindId = kindId;
    TextPos = LabelIndex = -1;
  }

 private:
  ~FakeFamilyObject() = default;
  static bool ZARVEK_REGISTER DrawEntry(void*, int32_t, int32_t) noexcept {
    return true;
  }
  static void* ZARVEK_REGISTER CreateEntry(const void*, int32_t,
                                           int32_t) noexcept {
    return nullptr;
  }
  static void ZARVEK_REGISTER DestroyEntry(void* self, int32_t outer,
                                           int32_t) noexcept {
    auto* obj = static_cast<FakeFamilyObject*>(static_cast<TAnaBase*>(self));
    if (obj->destroyed_) ++*obj->destroyed_;
    if (vcl::DlSet(outer)) delete obj;
  }

  int* destroyed_;
};

// GDI objects the process holds. Where the system does not report the
// figure (Wine answers 0), it is derived from how many more objects the
// process can still create, which changes exactly as the number held.
inline long GdiObjectsInUse() {
  DWORD n = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  if (n != 0) return static_cast<long>(n);
  constexpr size_t kProbeLimit = 200000;
  std::vector<HGDIOBJ> made;
  made.reserve(kProbeLimit);
  while (made.size() < kProbeLimit) {
    HBRUSH b = CreateSolidBrush(0);
    if (!b) break;
    made.push_back(b);
  }
  for (HGDIOBJ h : made) DeleteObject(h);
  return static_cast<long>(kProbeLimit - made.size());
}

// Heap use of the test process, seen through the replaced global
// operator new and delete (alloc_hooks.cpp).
int64_t AllocationCount();      // calls of operator new so far
void WatchFree(const void* p);  // WatchedFreed() turns true once p is freed
bool WatchedFreed();

}  // namespace zarvek::testing
