// Host-side stand-ins for the unit tests: host lists, a display bitmap
// over a DIB section, a zero-filled image record, another plug-in's
// object, and counters for heap and GDI use.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "family/ana_base.h"
#include "family/host_records.h"
#include "support/handles.h"

namespace zarvek::testing {

// A host list. An owning one destroys an object through its Destroy slot
// when its entry is deleted and when the list goes, like an image's
// object list; a plain one (the image list) only holds addresses.
class TestList final : public HostList {
 public:
  explicit TestList(bool owning) : owning_(owning) {}
  ~TestList() {
    while (Count > 0) Delete(Count - 1);
  }
  TestList(const TestList&) = delete;
  TestList& operator=(const TestList&) = delete;

  int32_t ZARVEK_STDCALL Add(void* item) override {
    items_.push_back(item);
    Sync();
    return Count - 1;
  }
  void ZARVEK_STDCALL Delete(int32_t index) override {
    void* item = items_.at(static_cast<size_t>(index));
    items_.erase(items_.begin() + index);
    Sync();
    if (owning_ && item) static_cast<TAnaBase*>(item)->Destroy();
  }

  template <typename T>
  T* Push(T* item) {
    Add(item);
    return item;
  }

 private:
  void Sync() {
    Items = items_.data();
    Count = static_cast<int32_t>(items_.size());
  }

  bool owning_;
  std::vector<void*> items_;
};

// A display bitmap: a 32-bit top-down DIB section selected into a memory
// DC, so tests draw through the real GDI and read the pixels back.
class DibBitmap final : public HostBitmap {
 public:
  DibBitmap(int width, int height)
      : width_(width),
        height_(height),
        dc_(CreateCompatibleDC(nullptr)),
        bitmap_(MakeSection(dc_.get(), width, height, &bits_)),
        select_(dc_.get(), bitmap_.get()) {}
  DibBitmap(const DibBitmap&) = delete;
  DibBitmap& operator=(const DibBitmap&) = delete;

  HDC ZARVEK_STDCALL Canvas() override { return dc_.get(); }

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
  static HGDIOBJ MakeSection(HDC dc, int width, int height, uint32_t** bits) {
    return CreateTopDownDib(dc, width, height, bits);
  }

  int width_;
  int height_;
  uint32_t* bits_ = nullptr;
  UniqueMemoryDc dc_;
  UniqueGdiObject bitmap_;
  SelectGuard select_;
};

// A zero-filled image record with an owning object list and a display
// bitmap; both headers describe a width x height picture shown 1:1.
class TestImage {
 public:
  explicit TestImage(int16_t width = 320, int16_t height = 240)
      : record_(new ImageRecord()),  // value-initialised: all zero
        bitmap_(width, height) {
    record_->Objects = &objects_;
    record_->DisplayBitmap = &bitmap_;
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
  // destroyed, if given, counts calls of Destroy.
  FakeFamilyObject(int32_t kindId, const char* className,
                   int* destroyed = nullptr)
      : name_(className), destroyed_(destroyed) {
    KindId = kindId;
  }

  void ZARVEK_STDCALL Destroy() override {
    if (destroyed_) ++*destroyed_;
    delete this;
  }
  const char* ZARVEK_STDCALL ClassName() override { return name_; }
  int32_t ZARVEK_STDCALL Reserved0() override { return 0; }
  int32_t ZARVEK_STDCALL Reserved1() override { return 0; }
  int32_t ZARVEK_STDCALL Reserved2() override { return 0; }
  int32_t ZARVEK_STDCALL Reserved3() override { return 0; }
  int32_t ZARVEK_STDCALL Reserved4() override { return 0; }
  bool ZARVEK_STDCALL Draw() override { return true; }
  TAnaCombiBase* ZARVEK_STDCALL Create() override { return nullptr; }
  void ZARVEK_STDCALL BuildText() override {}

 private:
  ~FakeFamilyObject() = default;
  const char* name_;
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
