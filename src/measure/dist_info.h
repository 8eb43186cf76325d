// The two measurement classes: TDist2Info (distance between two points)
// and TDist3Info (angle at point 1 between two legs). Their layout and
// slot order are shared with the host, which keeps, draws and destroys
// these objects after the plug-in has closed.
#pragma once
#include <cstddef>
#include <new>

#include "family/abi.h"
#include "family/ana_base.h"
#include "family/host_records.h"

namespace zarvek {

constexpr int32_t kAbsent = -9999;  // coordinate not set

// PlaceState values.
constexpr int32_t kPlaceNew = -1;
constexpr int32_t kPlaceFinished = 0;
constexpr int32_t kPlaceFirstLeg = 1;
constexpr int32_t kPlaceThirdPoint = 2;

// MeasureKind values (the same numbers as the tool modes).
constexpr int32_t kMeasureDist2 = 10;
constexpr int32_t kMeasureDist3 = 20;

// Hit parts and edit operations.
constexpr int32_t kPartNone = 0;
constexpr int32_t kPartLeg = 1;
constexpr int32_t kPartPoint1 = 2;
constexpr int32_t kPartPoint2 = 3;
constexpr int32_t kPartPoint3 = 4;
constexpr int32_t kEditBegin = 0;
constexpr int32_t kEditMove = 1;
constexpr int32_t kEditEnd = 2;
constexpr int32_t kEditSetCoord = 3;

// The points of one measurement as an indexed view over its named
// fields: point i (0 first) is (X(i), Y(i)); coordinate k counts x of
// point 1, y of point 1, x of point 2, ... The fields lie in that order
// (pinned below each class). Point 3 of a three-point measurement is
// absent while its x is -9999; points 1 and 2 are always there.
class PointView {
 public:
  PointView(int32_t* first, int count) : xy_(first), count_(count) {}
  int Count() const { return count_; }
  int32_t& X(int i) const { return xy_[2 * i]; }
  int32_t& Y(int i) const { return xy_[2 * i + 1]; }
  int32_t& Coord(int k) const { return xy_[k]; }
  bool Present(int i) const { return i < 2 || X(i) != kAbsent; }

 private:
  int32_t* xy_;
  int count_;
};

// The measurement base: the fields TDist2Info and TDist3Info share. It
// declares no slot of its own; code that holds a TDistInfo of either
// class calls its slots through the object's class table, by the free
// functions of zarvek::call (family/ana_base.h), as the host does.
//
// Where the slots are written (the tables: measure/class_tables.cpp):
//   slot  5 Draw          TDist2Info, TDist3Info     measure/draw.cpp
//   slot  6 Create        TAnaCombiBase              family/object_classes.cpp
//   slot  7 BuildText     TDist2Info, TDist3Info     measure/result_text.cpp
//   slot  8 PartAction    TDistShape (both)          measure/dist_info.cpp
//   slot  9 CreateWith    TDistShape (both)          measure/class_tables.cpp
//   slot 10 DrawPreview   TDist2Info, TDist3Info     measure/preview.cpp
//   slot 11 Assign        TDistShape (both)          measure/dist_info.cpp
//   slot 12 HitTest       TDistShape (both)          measure/dist_info.cpp,
//                                                    measure/hit_test_edit.cpp
//   slot 13 Edit          TDistShape (both)          measure/dist_info.cpp,
//                                                    measure/hit_test_edit.cpp
//   slot 14 Calculate     TDist2Info, TDist3Info     measure/calc.cpp
//   Destroy (at -4)       TDistInfo                  measure/class_tables.cpp
class TDistInfo : public TAnaCombiBase {
 public:
  int32_t PlaceState;
  TDistInfo* EditCopy;  // owned; only during a drag
  int32_t MeasureKind;
  int32_t UpdateState;  // an UpdateStateValue

  // The points of this measurement's class (2 or 3); an object of
  // neither class has none.
  PointView Points();
  // The same, one point or count at a time; null past the last point.
  int PointCount() const;
  int32_t* PointX(int i);
  int32_t* PointY(int i);
  bool IsDist3() const { return PointCount() == 3; }
  // Frees EditCopy, if any.
  void ReleaseEditCopy();

  // C++ allocation of a measurement goes where the class table's
  // NewInstance allocates, and is freed by Destroy (FreeInstance).
  static void* operator new(size_t size);
  static void* operator new(size_t size, const std::nothrow_t&) noexcept;
  static void operator delete(void* p) noexcept;

  // TDistInfo's own Assign: MeasureKind, PlaceState, UpdateState from
  // any measurement.
  void AssignDistInfo(TAnaBase* source);

 protected:
  TDistInfo() = default;
  ~TDistInfo() = default;
};

// The slots both measurement classes have in common, written once over
// the class and its number of points. Self's own slots (drawing, text,
// thumbnail, calculation) stay with Self.
template <typename Self, int N>
class TDistShape : public TDistInfo {
 public:
  static constexpr int kPoints = N;

  int32_t PartAction(int32_t part);
  void Assign(TAnaBase* source);
  int32_t HitTest(int32_t mode, int32_t x, int32_t y, int16_t* cursor,
                  int32_t* part);
  void Edit(int32_t op, int32_t part, int32_t x, int32_t downX, int32_t y,
            int32_t downY);

  // The points of Self, taken from the static class: a slot may run on
  // an object whose table another module derived from ours.
  PointView OwnPoints();
  // Stores the (x, y) pairs of xy as the points, then clamps the first
  // `clamped` of them into the owner image, if there is one.
  void StorePoints(const int32_t* xy, int clamped);

 protected:
  TDistShape() = default;
  ~TDistShape() = default;
};
ZARVEK_ASSERT_OFFSET(TDistInfo, PlaceState, 232);
ZARVEK_ASSERT_OFFSET(TDistInfo, EditCopy, 236);
ZARVEK_ASSERT_OFFSET(TDistInfo, MeasureKind, 240);
ZARVEK_ASSERT_OFFSET(TDistInfo, UpdateState, 244);
ZARVEK_ASSERT_SIZE(TDistInfo, 248);

class TDist2Info final : public TDistShape<TDist2Info, 2> {
 public:
  // The class pointer of TDist2Info.
  static const void* Class();
  // Argument-less constructor (slot 6): PlaceState 0, coordinates 0.
  TDist2Info();
  // CreateWith: PlaceState -1, MeasureKind 10, coordinates absent.
  TDist2Info(int32_t kindId, int32_t subId);

  bool Draw();
  void BuildText();
  void DrawPreview(vcl::Object* image);
  void Calculate();

  // Stores the points and clamps them into the owner image.
  void SetPoints(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  // Assign's own part: the results.
  void CopyResults(const TDist2Info& source);

  Ext80 Distance;
  uint8_t Padding2[6];
  Ext80 LineAngle;
  uint8_t Padding3[2];
  int32_t X1, Y1, X2, Y2;

 private:
  friend class TDistShape<TDist2Info, 2>;
  ~TDist2Info() = default;
};
ZARVEK_ASSERT_OFFSET(TDist2Info, Distance, 248);
ZARVEK_ASSERT_OFFSET(TDist2Info, LineAngle, 264);
ZARVEK_ASSERT_OFFSET(TDist2Info, X1, 276);
ZARVEK_ASSERT_OFFSET(TDist2Info, Y1, 280);
ZARVEK_ASSERT_OFFSET(TDist2Info, X2, 284);
ZARVEK_ASSERT_OFFSET(TDist2Info, Y2, 288);
ZARVEK_ASSERT_SIZE(TDist2Info, 292);

class TDist3Info final : public TDistShape<TDist3Info, 3> {
 public:
  static const void* Class();
  TDist3Info();
  TDist3Info(int32_t kindId, int32_t subId);

  bool Draw();
  void BuildText();
  void DrawPreview(vcl::Object* image);
  void Calculate();

  // Stores the points and clamps them; an absent point 3 (x3 -9999)
  // stays absent.
  void SetPoints(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3,
                 int32_t y3);
  void CopyResults(const TDist3Info& source);

  Ext80 Distance12;
  uint8_t Padding2[6];
  Ext80 Distance13;
  uint8_t Padding3[6];
  Ext80 VertexAngle;
  uint8_t Padding4[2];
  int32_t X1, Y1, X2, Y2, X3, Y3;

 private:
  friend class TDistShape<TDist3Info, 3>;
  ~TDist3Info() = default;
};
ZARVEK_ASSERT_OFFSET(TDist3Info, Distance12, 248);
ZARVEK_ASSERT_OFFSET(TDist3Info, Distance13, 264);
ZARVEK_ASSERT_OFFSET(TDist3Info, VertexAngle, 280);
ZARVEK_ASSERT_OFFSET(TDist3Info, X1, 292);
ZARVEK_ASSERT_OFFSET(TDist3Info, Y1, 296);
ZARVEK_ASSERT_OFFSET(TDist3Info, X2, 300);
ZARVEK_ASSERT_OFFSET(TDist3Info, Y2, 304);
ZARVEK_ASSERT_OFFSET(TDist3Info, X3, 308);
ZARVEK_ASSERT_OFFSET(TDist3Info, Y3, 312);
ZARVEK_ASSERT_SIZE(TDist3Info, 316);

// The indexed view walks the named fields in order: x, y of point 1,
// then of point 2 (and 3), four bytes apart, the last one ending the
// object.
#define ZARVEK_ASSERT_POINT_ORDER(T, Last)                             \
  static_assert(                                                       \
      offsetof(T, Last) - offsetof(T, X1) == 4 * (2 * T::kPoints - 1), \
      "the points of " #T " are one run of int32 pairs");              \
  static_assert(offsetof(T, Y1) == offsetof(T, X1) + 4 &&              \
                    offsetof(T, X2) == offsetof(T, X1) + 8 &&          \
                    offsetof(T, Y2) == offsetof(T, X1) + 12,           \
                "the points of " #T " go x1, y1, x2, y2");             \
  static_assert(offsetof(T, Last) + 4 == sizeof(T),                    \
                "the points of " #T " end the object")
ZARVEK_PRAGMA(GCC diagnostic push)
ZARVEK_PRAGMA(GCC diagnostic ignored "-Winvalid-offsetof")
ZARVEK_ASSERT_POINT_ORDER(TDist2Info, Y2);
ZARVEK_ASSERT_POINT_ORDER(TDist3Info, Y3);
static_assert(offsetof(TDist3Info, X3) == offsetof(TDist3Info, X1) + 16 &&
                  offsetof(TDist3Info, Y3) == offsetof(TDist3Info, X1) + 20,
              "point 3 follows point 2");
ZARVEK_PRAGMA(GCC diagnostic pop)
#undef ZARVEK_ASSERT_POINT_ORDER

// What CreateWith gives, on an instance of any state: TAnaCombiBase's
// constructor, the identifiers, not placed yet, every point absent, kind
// (0 for TDistInfo's own).
void CreateWithBody(TDistInfo* m, PointView points, int32_t kindId,
                    int32_t subId, int32_t kind);

// v clamped into the pixel range 0 .. max; an empty range gives 0.
int32_t ClampCoord(int64_t v, int32_t max);
// The image's last pixel column and row; false without an image.
bool ImageLimits(const ImageRecord* image, int32_t* maxX, int32_t* maxY);

// This library's measurement behind an object of any plug-in, or null.
// Recognises our classes by their virtual table, never by name, so
// another plug-in's object is never taken for ours.
TDistInfo* AsDistInfo(void* object);
// The class pointer of TDistInfo (never instantiated here).
const void* DistInfoClass();
TDist2Info* AsDist2(void* object);
TDist3Info* AsDist3(void* object);

// Deletes (destroys) entry index of image when it holds one of this
// library's measurements, whatever kind number the host gave it. A
// combination object goes through RemoveFromImage (renumbered, counted
// down); one the family does not count only leaves the list.
void RemoveMeasurement(ImageRecord* image, int32_t index);

// Hit testing and editing over the points of a measurement, shared by
// both classes' slots.
int32_t PartActionFor(int32_t part, bool hasPoint3);
int32_t HitTestMeasurement(TDistInfo* self, const PointView& pts, int32_t mode,
                           int32_t x, int32_t y, int16_t* cursor,
                           int32_t* part);
// Stores value in coordinate number coord and clamps every present point.
void SetMeasurementCoordinate(const PointView& pts, const ImageRecord* owner,
                              int32_t coord, int32_t value);
// The points of part, taken from the drag's copy and moved by (dx, dy),
// clamped into the owner image.
void MoveMeasurementPoints(const PointView& obj, const PointView& from,
                           const ImageRecord* owner, int32_t part, int64_t dx,
                           int64_t dy);

}  // namespace zarvek
