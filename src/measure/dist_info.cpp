// Construction, copying and destruction of the measurement objects, and
// recognising them among the objects of the whole plug-in family.
#include "measure/dist_info.h"

#include <new>

#include "family/combi.h"

namespace zarvek {
namespace {

const void* VtableOf(const void* object) {
  return *static_cast<const void* const*>(object);
}

// The virtual table of class T, taken once from an instance built in
// static storage (never destroyed, never allocated).
template <typename T>
const void* VtableOfClass() {
  alignas(T) static unsigned char storage[sizeof(T)];
  static const void* const vtable = VtableOf(new (storage) T());
  return vtable;
}

// What CreateWith gives: the controller's identifiers, not placed yet,
// every point absent.
void InitNew(TDistInfo* m, int32_t kindId, int32_t subId, int32_t kind) {
  m->KindId = kindId;
  m->SubId = subId;
  m->PlaceState = kPlaceNew;
  m->MeasureKind = kind;
  for (int i = 0; i < m->PointCount(); ++i)
    *m->PointX(i) = *m->PointY(i) = kAbsent;
}

// Copies the points of src, a measurement of the same class as m.
void CopyPoints(TDistInfo* m, TDistInfo* src) {
  for (int i = 0; i < m->PointCount(); ++i) {
    *m->PointX(i) = *src->PointX(i);
    *m->PointY(i) = *src->PointY(i);
  }
}

// Stores the (x, y) pairs of xy as the points of m, then clamps the
// first `clamped` of them into the owner image, if there is one.
void StorePoints(TDistInfo* m, const int32_t* xy, int clamped) {
  for (int i = 0; i < m->PointCount(); ++i) {
    *m->PointX(i) = xy[2 * i];
    *m->PointY(i) = xy[2 * i + 1];
  }
  int32_t maxX = 0, maxY = 0;
  if (!ImageLimits(m->OwnerImage, &maxX, &maxY)) return;
  for (int i = 0; i < clamped; ++i) {
    *m->PointX(i) = ClampCoord(*m->PointX(i), maxX);
    *m->PointY(i) = ClampCoord(*m->PointY(i), maxY);
  }
}

}  // namespace

int32_t ClampCoord(int64_t v, int32_t max) {
  if (v > max) v = max;
  if (v < 0) v = 0;
  return static_cast<int32_t>(v);
}

bool ImageLimits(const ImageRecord* image, int32_t* maxX, int32_t* maxY) {
  if (!image) return false;
  *maxX = int32_t{image->ImageHdr.Width} - 1;
  *maxY = int32_t{image->ImageHdr.Height} - 1;
  return true;
}

// ---- recognising our classes ----

TDist2Info* AsDist2(void* object) {
  if (!object || VtableOf(object) != VtableOfClass<TDist2Info>()) return nullptr;
  return static_cast<TDist2Info*>(static_cast<TAnaBase*>(object));
}

TDist3Info* AsDist3(void* object) {
  if (!object || VtableOf(object) != VtableOfClass<TDist3Info>()) return nullptr;
  return static_cast<TDist3Info*>(static_cast<TAnaBase*>(object));
}

TDistInfo* AsDistInfo(void* object) {
  if (TDist2Info* d2 = AsDist2(object)) return d2;
  return AsDist3(object);
}

void RemoveMeasurement(ImageRecord* image, int32_t index) {
  HostList* objects = image ? image->Objects : nullptr;
  if (!objects || index < 0 || index >= objects->Count) return;
  TDistInfo* m = AsDistInfo(objects->At(index));
  if (!m) return;
  if (IsCombiObject(m)) {
    RemoveFromImage(image, index);
    return;
  }
  objects->Delete(index);
}

// ---- TDistInfo ----

TDistInfo::~TDistInfo() { ReleaseEditCopy(); }

void TDistInfo::ReleaseEditCopy() {
  TDistInfo* copy = EditCopy;
  EditCopy = nullptr;
  if (copy && copy != this) copy->Destroy();
}

int32_t TDistInfo::MeasureKindOfClass() const {
  void* self = const_cast<TDistInfo*>(this);
  if (AsDist2(self)) return kMeasureDist2;
  if (AsDist3(self)) return kMeasureDist3;
  return 0;
}

int TDistInfo::PointCount() const { return IsDist3() ? 3 : 2; }

int32_t* TDistInfo::PointX(int i) {
  if (TDist2Info* d2 = AsDist2(this)) {
    int32_t* xs[] = {&d2->X1, &d2->X2};
    return i >= 0 && i < 2 ? xs[i] : nullptr;
  }
  if (TDist3Info* d3 = AsDist3(this)) {
    int32_t* xs[] = {&d3->X1, &d3->X2, &d3->X3};
    return i >= 0 && i < 3 ? xs[i] : nullptr;
  }
  return nullptr;
}

int32_t* TDistInfo::PointY(int i) {
  if (TDist2Info* d2 = AsDist2(this)) {
    int32_t* ys[] = {&d2->Y1, &d2->Y2};
    return i >= 0 && i < 2 ? ys[i] : nullptr;
  }
  if (TDist3Info* d3 = AsDist3(this)) {
    int32_t* ys[] = {&d3->Y1, &d3->Y2, &d3->Y3};
    return i >= 0 && i < 3 ? ys[i] : nullptr;
  }
  return nullptr;
}

void TDistInfo::AssignDistInfo(TAnaBase* source) {
  TDistInfo* src = AsDistInfo(source);
  if (!src) return;
  MeasureKind = src->MeasureKind;
  PlaceState = src->PlaceState;
  UpdateState = src->UpdateState;
}

int32_t ZARVEK_STDCALL TDistInfo::Reserved0() { return 0; }
int32_t ZARVEK_STDCALL TDistInfo::Reserved1() { return 0; }
int32_t ZARVEK_STDCALL TDistInfo::Reserved2() { return 0; }
int32_t ZARVEK_STDCALL TDistInfo::Reserved3() { return 0; }
int32_t ZARVEK_STDCALL TDistInfo::Reserved4() { return 0; }

// ---- TDist2Info ----

// The argument-less constructor leaves every field at its zero or -1
// default: PlaceState 0, MeasureKind 0, coordinates 0.
TDist2Info::TDist2Info() = default;

TDist2Info::TDist2Info(int32_t kindId, int32_t subId) {
  InitNew(this, kindId, subId, kMeasureDist2);
}

void ZARVEK_STDCALL TDist2Info::Destroy() { delete this; }
const char* ZARVEK_STDCALL TDist2Info::ClassName() { return "TDist2Info"; }

TAnaCombiBase* ZARVEK_STDCALL TDist2Info::Create() {
  return new (std::nothrow) TDist2Info();
}

TDistInfo* ZARVEK_STDCALL TDist2Info::CreateWith(int32_t kindId,
                                                 int32_t subId) {
  return new (std::nothrow) TDist2Info(kindId, subId);
}

void ZARVEK_STDCALL TDist2Info::Assign(TAnaBase* source) {
  AssignDistInfo(source);
  TDist2Info* src = AsDist2(source);
  if (!src || src == this) return;
  CopyPoints(this, src);
  Distance = src->Distance;
  LineAngle = src->LineAngle;
}

void TDist2Info::SetPoints(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const int32_t xy[] = {x1, y1, x2, y2};
  StorePoints(this, xy, 2);
}

// ---- TDist3Info ----

TDist3Info::TDist3Info() = default;

TDist3Info::TDist3Info(int32_t kindId, int32_t subId) {
  InitNew(this, kindId, subId, kMeasureDist3);
}

void ZARVEK_STDCALL TDist3Info::Destroy() { delete this; }
const char* ZARVEK_STDCALL TDist3Info::ClassName() { return "TDist3Info"; }

TAnaCombiBase* ZARVEK_STDCALL TDist3Info::Create() {
  return new (std::nothrow) TDist3Info();
}

TDistInfo* ZARVEK_STDCALL TDist3Info::CreateWith(int32_t kindId,
                                                 int32_t subId) {
  return new (std::nothrow) TDist3Info(kindId, subId);
}

void ZARVEK_STDCALL TDist3Info::Assign(TAnaBase* source) {
  AssignDistInfo(source);
  TDist3Info* src = AsDist3(source);
  if (!src || src == this) return;
  CopyPoints(this, src);
  Distance12 = src->Distance12;
  Distance13 = src->Distance13;
  VertexAngle = src->VertexAngle;
}

void TDist3Info::SetPoints(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                           int32_t x3, int32_t y3) {
  const int32_t xy[] = {x1, y1, x2, y2, x3, y3};
  // Point 3 not placed yet stays absent.
  StorePoints(this, xy, x3 == kAbsent ? 2 : 3);
}

}  // namespace zarvek
