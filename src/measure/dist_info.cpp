// Construction, copying and destruction of the measurement objects, and
// recognising them among the objects of the whole plug-in family.
#include "measure/dist_info.h"

#include <new>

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

// Clamps v into 0 .. max; an empty range gives 0.
int32_t ClampCoord(int32_t v, int32_t max) {
  if (v > max) v = max;
  if (v < 0) v = 0;
  return v;
}

// The image's last pixel column and row; false without an image.
bool ImageLimits(const ImageRecord* image, int32_t* maxX, int32_t* maxY) {
  if (!image) return false;
  *maxX = int32_t{image->ImageHdr.Width} - 1;
  *maxY = int32_t{image->ImageHdr.Height} - 1;
  return true;
}

}  // namespace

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
  KindId = kindId;
  SubId = subId;
  PlaceState = kPlaceNew;
  MeasureKind = kMeasureDist2;
  X1 = Y1 = X2 = Y2 = kAbsent;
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
  X1 = src->X1;
  Y1 = src->Y1;
  X2 = src->X2;
  Y2 = src->Y2;
  Distance = src->Distance;
  LineAngle = src->LineAngle;
}

void TDist2Info::SetPoints(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  X1 = x1;
  Y1 = y1;
  X2 = x2;
  Y2 = y2;
  int32_t maxX = 0, maxY = 0;
  if (!ImageLimits(OwnerImage, &maxX, &maxY)) return;
  X1 = ClampCoord(X1, maxX);
  Y1 = ClampCoord(Y1, maxY);
  X2 = ClampCoord(X2, maxX);
  Y2 = ClampCoord(Y2, maxY);
}

// ---- TDist3Info ----

TDist3Info::TDist3Info() = default;

TDist3Info::TDist3Info(int32_t kindId, int32_t subId) {
  KindId = kindId;
  SubId = subId;
  PlaceState = kPlaceNew;
  MeasureKind = kMeasureDist3;
  X1 = Y1 = X2 = Y2 = X3 = Y3 = kAbsent;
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
  X1 = src->X1;
  Y1 = src->Y1;
  X2 = src->X2;
  Y2 = src->Y2;
  X3 = src->X3;
  Y3 = src->Y3;
  Distance12 = src->Distance12;
  Distance13 = src->Distance13;
  VertexAngle = src->VertexAngle;
}

void TDist3Info::SetPoints(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                           int32_t x3, int32_t y3) {
  X1 = x1;
  Y1 = y1;
  X2 = x2;
  Y2 = y2;
  X3 = x3;
  Y3 = y3;
  int32_t maxX = 0, maxY = 0;
  if (!ImageLimits(OwnerImage, &maxX, &maxY)) return;
  X1 = ClampCoord(X1, maxX);
  Y1 = ClampCoord(Y1, maxY);
  X2 = ClampCoord(X2, maxX);
  Y2 = ClampCoord(Y2, maxY);
  if (X3 == kAbsent) return;  // point 3 not placed yet
  X3 = ClampCoord(X3, maxX);
  Y3 = ClampCoord(Y3, maxY);
}

}  // namespace zarvek
