/*
 * Backs two VCL-shaped objects with the host's own storage: pointer lists and a memory DC with a
 * DIB section selected into it. A list gets its class pointer at construction, and through that
 * class's slots Grow and Notify are reached when entries are added or deleted, so storage,
 * ownership and error counts stay in one place. The bitmap selects its GDI objects once, and
 * StateAsSet later compares the DC with them.
 */
#include "host_list.h"

namespace refhost {

namespace vcl = zarvek::vcl;

namespace {

// A list class with the two virtual methods the plug-in calls. Built
// once and kept for the process: objects may outlive any host.
const vcl::StandInClass<2>* MakeListClass(const char* name, int32_t size,
                                          const void* const* parent,
                                          const void* grow,
                                          const void* notify) {
  auto* c = new vcl::StandInClass<2>(name, size, parent);
  c->SetSlot(vcl::list_slot::Grow, grow);
  c->SetSlot(vcl::list_slot::Notify, notify);
  return c;
}

}  // namespace

const vcl::StandInClass<2>& RefList::ListClass() {
  // Built on the first call. Both classes carry the same Grow and Notify; only name, instance size
  // and parent differ.
  static const vcl::StandInClass<2>* c =
      MakeListClass("TList", sizeof(vcl::List), vcl::ObjectStandIn().Ref(),
                    vcl::CodeOf(&Grow), vcl::CodeOf(&Notify));
  return *c;
}

const vcl::StandInClass<2>& RefList::ObjectListClass() {
  static const vcl::StandInClass<2>* c =
      MakeListClass("TObjectList", sizeof(vcl::ObjectList), ListClass().Ref(),
                    vcl::CodeOf(&Grow), vcl::CodeOf(&Notify));
  return *c;
}

RefList::RefList(bool owning) : zarvek::vcl::ObjectList() {
  // Both kinds have the ObjectList layout, so just the class pointer and OwnsObjects tell them
  // apart.
  ClassPtr = owning ? ObjectListClass().Class() : ListClass().Class();
  OwnsObjects = owning ? 1 : 0;
}

// Clear must run while store_ and the counters still exist, because each deletion can come back
// through Notify.
RefList::~RefList() { Clear(); }

// The casts are unchecked: the list must be the base part of a RefList.
RefList* RefList::Of(vcl::List* list) {
  return static_cast<RefList*>(static_cast<vcl::ObjectList*>(list));
}

// As the VCL's lists grow: by 4 up to 8 entries, by 16 up to 64, then by
// a quarter.
void ZARVEK_REGISTER RefList::Grow(vcl::List* list, int32_t, int32_t) noexcept {
  RefList* self = Of(list);
  const int32_t cap = list->Capacity;
  // From empty the capacities run 4, 8, 12, 28, 44, 60, 76, and then 76 + 76 / 4 = 95.
  const int32_t delta = cap > 64 ? cap / 4 : cap > 8 ? 16 : 4;
  try {
    self->store_.resize(static_cast<size_t>(cap + delta), nullptr);
  } catch (...) {
    // No exception may leave a noexcept function. A failed resize leaves the vector as it was, so
    // Items and Capacity still describe it.
    return;
  }
  // The resize may have moved the array, so Items must be taken afresh.
  list->Items = self->store_.data();
  list->Capacity = cap + delta;
  ++self->grows_;
}

void ZARVEK_REGISTER RefList::Notify(vcl::List* list, void* item,
                                     int32_t action) noexcept {
  RefList* self = Of(list);
  switch (action) {
    case vcl::lnAdded:
      // The test expects Count to include the new item already.
      if (list->Count <= 0 || list->Items[list->Count - 1] != item)
        ++self->badNotifications_;
      return;
    case vcl::lnDeleted:
      if (self->OwnsObjects) vcl::FreeObject(item);
      return;
    case vcl::lnExtracted:
      return;
    default:
      ++self->badNotifications_;
  }
}

int32_t RefList::Add(void* item) { return vcl::ListAppend(this, item); }

void RefList::Delete(int32_t index) {
  if (!vcl::ListDelete(this, index)) ++badIndices_;
}

void RefList::Clear() {
  while (Count > 0) Delete(Count - 1);
}

RefBitmap::RefBitmap(int width, int height, const CanvasDefaults& defaults)
    : width_(width), height_(height), defaults_(defaults) {
  dc_.reset(CreateCompatibleDC(nullptr));
  // An early return leaves bits_ null, which is what Valid reports.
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
  // The font is optional; StateAsSet skips its check too when there is none.
  if (font_) selFont_.select(dc, font_.get());
  SetTextColor(dc, defaults.text);
  SetBkColor(dc, defaults.background);
  SetBkMode(dc, OPAQUE);
  shape_.Shape().Width = width;
  shape_.Shape().Height = height;
  shape_.SetDc(dc);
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
  // Handles are compared, so another pen of the same colour counts as a change.
  return GetCurrentObject(dc, OBJ_PEN) == pen_.get() &&
         GetCurrentObject(dc, OBJ_BRUSH) == brush_.get() &&
         (!font_ || GetCurrentObject(dc, OBJ_FONT) == font_.get()) &&
         GetCurrentObject(dc, OBJ_BITMAP) == dib_.get() &&
         GetTextColor(dc) == defaults_.text &&
         GetBkColor(dc) == defaults_.background && GetBkMode(dc) == OPAQUE;
}

}  // namespace refhost
