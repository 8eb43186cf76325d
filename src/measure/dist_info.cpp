// Construction, copying and destruction of the measurement objects, and
// recognising them among the objects of the whole plug-in family.
#include "measure/dist_info.h"

#include <cstring>
#include <new>

#include "family/result_blocks.h"
#include "family/object_classes.h"
#include "measure/controller.h"

namespace zarvek {
namespace {

// Our object of class T behind object, or null.
template <typename T>
T* AsClass(void* object) {
  if (!object || vcl::ClassOf(object) != T::Class()) return nullptr;
  return static_cast<T*>(static_cast<TAnaBase*>(object));
}

// The C++ constructors start from a zero-filled instance of their class,
// as NewInstance gives one, and run TAnaCombiBase's constructor body.
void StartInstance(TAnaCombiBase* obj, size_t size, const void* cls) {
  std::memset(static_cast<void*>(obj), 0, size);
  obj->ClassPtr = cls;
  classes::CombiCreateBody(obj);
}

}  // namespace

void CreateWithBody(TDistInfo* m, PointView points, int32_t kindId,
                    int32_t subId, int32_t kind) {
  classes::CombiCreateBody(m);
  m->KindId = kindId;
  m->SubId = subId;
  m->AuxFlag1 = m->Selected = m->AuxFlag2 = 0;
  m->OwnerImage = nullptr;
  m->TextBackground = 0;
  m->MeasureKind = kind;
  m->PlaceState = kPlaceNew;
  m->EditCopy = nullptr;
  m->UpdateState = kUpToDate;
  for (int i = 0; i < points.Count(); ++i) points.X(i) = points.Y(i) = kAbsent;
}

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

TDist2Info* AsDist2(void* object) { return AsClass<TDist2Info>(object); }
TDist3Info* AsDist3(void* object) { return AsClass<TDist3Info>(object); }

TDistInfo* AsDistInfo(void* object) {
  if (TDist2Info* d2 = AsDist2(object)) return d2;
  return AsDist3(object);
}

void RemoveMeasurement(ImageRecord* image, int32_t index) {
  const ImageObjects objects = ObjectsOf(image);
  if (index < 0 || index >= objects.Count()) return;
  TDistInfo* m = AsDistInfo(objects.At(index));
  if (!m) return;
  if (IsCombiObject(m)) {
    RemoveFromImage(image, index);
    return;
  }
  vcl::ListDelete(objects.List(), index);
}

// ---- TDistInfo ----

void* TDistInfo::operator new(size_t size) {
  void* p = classes::AllocateInstance(size);
  if (!p) throw std::bad_alloc();
  return p;
}

void* TDistInfo::operator new(size_t size, const std::nothrow_t&) noexcept {
  return classes::AllocateInstance(size);
}

void TDistInfo::operator delete(void* p) noexcept {
  classes::ReleaseInstance(p);
}

void TDistInfo::ReleaseEditCopy() {
  TDistInfo* copy = EditCopy;
  EditCopy = nullptr;
  if (copy && copy != this) vcl::FreeObject(copy);
}

PointView TDistInfo::Points() {
  if (TDist2Info* d2 = AsDist2(this)) return d2->OwnPoints();
  if (TDist3Info* d3 = AsDist3(this)) return d3->OwnPoints();
  return PointView(nullptr, 0);
}

int TDistInfo::PointCount() const {
  return const_cast<TDistInfo*>(this)->Points().Count();
}

int32_t* TDistInfo::PointX(int i) {
  const PointView points = Points();
  return i >= 0 && i < points.Count() ? &points.X(i) : nullptr;
}

int32_t* TDistInfo::PointY(int i) {
  const PointView points = Points();
  return i >= 0 && i < points.Count() ? &points.Y(i) : nullptr;
}

void TDistInfo::AssignDistInfo(TAnaBase* source) {
  TDistInfo* src = AsDistInfo(source);
  if (!src) return;
  MeasureKind = src->MeasureKind;
  PlaceState = src->PlaceState;
  UpdateState = src->UpdateState;
}

// ---- the slots both classes share ----

template <typename Self, int N>
PointView TDistShape<Self, N>::OwnPoints() {
  return PointView(&static_cast<Self*>(this)->X1, N);
}

template <typename Self, int N>
void TDistShape<Self, N>::StorePoints(const int32_t* xy, int clamped) {
  const PointView points = OwnPoints();
  for (int k = 0; k < 2 * N; ++k) points.Coord(k) = xy[k];
  int32_t maxX = 0, maxY = 0;
  if (!ImageLimits(OwnerImage, &maxX, &maxY)) return;
  for (int i = 0; i < clamped; ++i) {
    points.X(i) = ClampCoord(points.X(i), maxX);
    points.Y(i) = ClampCoord(points.Y(i), maxY);
  }
}

template <typename Self, int N>
void TDistShape<Self, N>::Assign(TAnaBase* source) {
  AssignDistInfo(source);
  Self* src = AsClass<Self>(source);
  if (!src || src == this) return;
  const PointView to = OwnPoints(), from = src->OwnPoints();
  for (int k = 0; k < 2 * N; ++k) to.Coord(k) = from.Coord(k);
  static_cast<Self*>(this)->CopyResults(*src);
}

// Slot 8: a point 3 is there to move only on a three-point measurement.
template <typename Self, int N>
int32_t TDistShape<Self, N>::PartAction(int32_t part) {
  return PartActionFor(part, N == 3);
}

template <typename Self, int N>
int32_t TDistShape<Self, N>::HitTest(int32_t mode, int32_t x, int32_t y,
                                     int16_t* cursor, int32_t* part) {
  return HitTestMeasurement(this, OwnPoints(), mode, x, y, cursor, part);
}

// Slot 13: begin, move and end a drag, or set one coordinate.
template <typename Self, int N>
void TDistShape<Self, N>::Edit(int32_t op, int32_t part, int32_t x,
                               int32_t downX, int32_t y, int32_t downY) {
  switch (op) {
    case kEditBegin: {
      ReleaseEditCopy();
      // The copy carries the open analysis's identifiers (zero without
      // one: nothing reads them), this measurement's points and state.
      const AnalysisIdentifiers ids = OpenAnalysisIdentifiers();
      Self* copy = new Self(ids.KindId, ids.SubId);
      copy->Assign(this);
      EditCopy = copy;
      return;
    }
    case kEditEnd:
      ReleaseEditCopy();
      return;
    case kEditSetCoord:
      SetMeasurementCoordinate(OwnPoints(), OwnerImage, part, x);
      return;
    default: {
      // A move without a drag begun has nothing to count from; the
      // copy is of this measurement's own class.
      Self* from = AsClass<Self>(EditCopy);
      if (!from) return;
      MoveMeasurementPoints(OwnPoints(), from->OwnPoints(), OwnerImage, part,
                            int64_t{x} - downX, int64_t{y} - downY);
      return;
    }
  }
}

// ---- TDist2Info ----

// The argument-less constructor leaves every field at its zero or -1
// default: PlaceState 0, MeasureKind 0, coordinates 0.
TDist2Info::TDist2Info() { StartInstance(this, sizeof *this, Class()); }

TDist2Info::TDist2Info(int32_t kindId, int32_t subId) {
  StartInstance(this, sizeof *this, Class());
  CreateWithBody(this, OwnPoints(), kindId, subId, kMeasureDist2);
}

void TDist2Info::CopyResults(const TDist2Info& src) {
  Distance = src.Distance;
  LineAngle = src.LineAngle;
}

void TDist2Info::SetPoints(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const int32_t xy[] = {x1, y1, x2, y2};
  StorePoints(xy, 2);
}

// ---- TDist3Info ----

TDist3Info::TDist3Info() { StartInstance(this, sizeof *this, Class()); }

TDist3Info::TDist3Info(int32_t kindId, int32_t subId) {
  StartInstance(this, sizeof *this, Class());
  CreateWithBody(this, OwnPoints(), kindId, subId, kMeasureDist3);
}

void TDist3Info::CopyResults(const TDist3Info& src) {
  Distance12 = src.Distance12;
  Distance13 = src.Distance13;
  VertexAngle = src.VertexAngle;
}

void TDist3Info::SetPoints(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                           int32_t x3, int32_t y3) {
  const int32_t xy[] = {x1, y1, x2, y2, x3, y3};
  // Point 3 not placed yet stays absent.
  StorePoints(xy, x3 == kAbsent ? 2 : 3);
}

template class TDistShape<TDist2Info, 2>;
template class TDistShape<TDist3Info, 3>;

}  // namespace zarvek
