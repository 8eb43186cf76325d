#include "host_list.h"

#include "family/ana_base.h"

namespace refhost {

RefList::RefList(bool owning) : owning_(owning) { Sync(); }

RefList::~RefList() { Clear(); }

void RefList::Sync() {
  Items = store_.empty() ? nullptr : store_.data();
  Count = static_cast<int32_t>(store_.size());
}

int32_t ZARVEK_STDCALL RefList::Add(void* item) noexcept {
  try {
    store_.push_back(item);
  } catch (...) {
    return -1;
  }
  Sync();
  return Count - 1;
}

void ZARVEK_STDCALL RefList::Delete(int32_t index) noexcept {
  if (index < 0 || index >= Count) {
    ++badDeletes_;
    return;
  }
  void* item = store_[index];
  store_.erase(store_.begin() + index);
  Sync();
  // The entry is gone before its object is destroyed, as with the host's
  // own lists.
  if (owning_ && item) static_cast<zarvek::TAnaBase*>(item)->Destroy();
}

void RefList::Clear() {
  while (!store_.empty()) Delete(static_cast<int32_t>(store_.size()) - 1);
}

RefBitmap::RefBitmap(int width, int height, const CanvasDefaults& defaults)
    : width_(width), height_(height), defaults_(defaults) {
  dc_.reset(CreateCompatibleDC(nullptr));
  if (!dc_ || width <= 0 || height <= 0) return;
  uint32_t* bits = nullptr;
  dib_.reset(zarvek::CreateTopDownDib(dc_.get(), width, height, &bits));
  if (!dib_) return;
  bits_ = bits;
  pen_.reset(CreatePen(PS_SOLID, 1, defaults.pen));
  brush_.reset(CreateSolidBrush(defaults.brush));
  font_.reset(CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                          ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                          NONANTIALIASED_QUALITY, FIXED_PITCH | FF_MODERN,
                          L"Courier New"));
  HDC dc = dc_.get();
  selDib_.select(dc, dib_.get());
  selPen_.select(dc, pen_.get());
  selBrush_.select(dc, brush_.get());
  if (font_) selFont_.select(dc, font_.get());
  SetTextColor(dc, defaults.text);
  SetBkColor(dc, defaults.background);
  SetBkMode(dc, OPAQUE);
}

RefBitmap::~RefBitmap() {
  // Put the DC's own objects back before ours are deleted.
  selFont_.restore();
  selBrush_.restore();
  selPen_.restore();
  selDib_.restore();
}

bool RefBitmap::StateAsSet() const {
  HDC dc = dc_.get();
  if (!dc) return false;
  return GetCurrentObject(dc, OBJ_PEN) == pen_.get() &&
         GetCurrentObject(dc, OBJ_BRUSH) == brush_.get() &&
         (!font_ || GetCurrentObject(dc, OBJ_FONT) == font_.get()) &&
         GetCurrentObject(dc, OBJ_BITMAP) == dib_.get() &&
         GetTextColor(dc) == defaults_.text &&
         GetBkColor(dc) == defaults_.background && GetBkMode(dc) == OPAQUE;
}

}  // namespace refhost
