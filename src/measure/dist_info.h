// The two measurement classes: TDist2Info (distance between two points)
// and TDist3Info (angle at point 1 between two legs). Their layout and
// slot order are shared with the host, which keeps, draws and destroys
// these objects after the plug-in has closed.
#pragma once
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

class TDistInfo : public TAnaCombiBase {
 public:
  // The family's reserved slots 0-4: no behaviour, they only keep the
  // numbering of the slots above them.
  int32_t ZARVEK_STDCALL Reserved0() override;
  int32_t ZARVEK_STDCALL Reserved1() override;
  int32_t ZARVEK_STDCALL Reserved2() override;
  int32_t ZARVEK_STDCALL Reserved3() override;
  int32_t ZARVEK_STDCALL Reserved4() override;
  // Slot 8: action for a hit part: 0 none, 1 move all, 3 move one point.
  virtual int32_t ZARVEK_STDCALL PartAction(int32_t part) = 0;
  // Slot 9: a new measurement of the same class as this one.
  virtual TDistInfo* ZARVEK_STDCALL CreateWith(int32_t kindId,
                                               int32_t subId) = 0;
  // Slot 10: thumbnail into an image control.
  virtual void ZARVEK_STDCALL DrawPreview(PreviewImage* image) = 0;
  // Slot 11: copies state, points and results from source.
  virtual void ZARVEK_STDCALL Assign(TAnaBase* source) = 0;
  // Slot 12: hit test at a view point; 1 on a hit.
  virtual int32_t ZARVEK_STDCALL HitTest(int32_t mode, int32_t x, int32_t y,
                                         int16_t* cursor, int32_t* part) = 0;
  // Slot 13: begin, move, end a drag, or set one coordinate.
  virtual void ZARVEK_STDCALL Edit(int32_t op, int32_t part, int32_t x,
                                   int32_t downX, int32_t y,
                                   int32_t downY) = 0;
  // Slot 14: distances and angle from the points.
  virtual void ZARVEK_STDCALL Calculate() = 0;

  int32_t PlaceState = 0;
  TDistInfo* EditCopy = nullptr;  // owned; only during a drag
  int32_t MeasureKind = 0;
  int32_t UpdateState = 0;

  // The points as (x, y) pairs in slot order: 2 or 3 of them.
  int PointCount() const;
  int32_t* PointX(int i);
  int32_t* PointY(int i);
  bool IsDist3() const { return MeasureKindOfClass() == kMeasureDist3; }
  int32_t MeasureKindOfClass() const;
  // Frees EditCopy, if any.
  void ReleaseEditCopy();

 protected:
  TDistInfo() = default;
  ~TDistInfo();
  // Shared part of Assign: MeasureKind, PlaceState, UpdateState.
  void AssignDistInfo(TAnaBase* source);
};
ZARVEK_ASSERT_OFFSET(TDistInfo, PlaceState, 232);
ZARVEK_ASSERT_OFFSET(TDistInfo, EditCopy, 236);
ZARVEK_ASSERT_OFFSET(TDistInfo, MeasureKind, 240);
ZARVEK_ASSERT_OFFSET(TDistInfo, UpdateState, 244);
ZARVEK_ASSERT_SIZE(TDistInfo, 248);

class TDist2Info final : public TDistInfo {
 public:
  // Argument-less constructor (slot 6): PlaceState 0, coordinates 0.
  TDist2Info();
  // CreateWith: PlaceState -1, MeasureKind 10, coordinates absent.
  TDist2Info(int32_t kindId, int32_t subId);

  void ZARVEK_STDCALL Destroy() override;
  const char* ZARVEK_STDCALL ClassName() override;
  bool ZARVEK_STDCALL Draw() override;
  TAnaCombiBase* ZARVEK_STDCALL Create() override;
  void ZARVEK_STDCALL BuildText() override;
  int32_t ZARVEK_STDCALL PartAction(int32_t part) override;
  TDistInfo* ZARVEK_STDCALL CreateWith(int32_t kindId, int32_t subId) override;
  void ZARVEK_STDCALL DrawPreview(PreviewImage* image) override;
  void ZARVEK_STDCALL Assign(TAnaBase* source) override;
  int32_t ZARVEK_STDCALL HitTest(int32_t mode, int32_t x, int32_t y,
                                 int16_t* cursor, int32_t* part) override;
  void ZARVEK_STDCALL Edit(int32_t op, int32_t part, int32_t x, int32_t downX,
                           int32_t y, int32_t downY) override;
  void ZARVEK_STDCALL Calculate() override;

  // Stores the points and clamps them into the owner image.
  void SetPoints(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

  Ext80 Distance = {};
  uint8_t Padding2[6] = {};
  Ext80 LineAngle = {};
  uint8_t Padding3[2] = {};
  int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;

 private:
  ~TDist2Info() = default;
};
ZARVEK_ASSERT_OFFSET(TDist2Info, Distance, 248);
ZARVEK_ASSERT_OFFSET(TDist2Info, LineAngle, 264);
ZARVEK_ASSERT_OFFSET(TDist2Info, X1, 276);
ZARVEK_ASSERT_OFFSET(TDist2Info, Y1, 280);
ZARVEK_ASSERT_OFFSET(TDist2Info, X2, 284);
ZARVEK_ASSERT_OFFSET(TDist2Info, Y2, 288);
ZARVEK_ASSERT_SIZE(TDist2Info, 292);

class TDist3Info final : public TDistInfo {
 public:
  TDist3Info();
  TDist3Info(int32_t kindId, int32_t subId);

  void ZARVEK_STDCALL Destroy() override;
  const char* ZARVEK_STDCALL ClassName() override;
  bool ZARVEK_STDCALL Draw() override;
  TAnaCombiBase* ZARVEK_STDCALL Create() override;
  void ZARVEK_STDCALL BuildText() override;
  int32_t ZARVEK_STDCALL PartAction(int32_t part) override;
  TDistInfo* ZARVEK_STDCALL CreateWith(int32_t kindId, int32_t subId) override;
  void ZARVEK_STDCALL DrawPreview(PreviewImage* image) override;
  void ZARVEK_STDCALL Assign(TAnaBase* source) override;
  int32_t ZARVEK_STDCALL HitTest(int32_t mode, int32_t x, int32_t y,
                                 int16_t* cursor, int32_t* part) override;
  void ZARVEK_STDCALL Edit(int32_t op, int32_t part, int32_t x, int32_t downX,
                           int32_t y, int32_t downY) override;
  void ZARVEK_STDCALL Calculate() override;

  // Stores the points and clamps them; an absent point 3 (x3 -9999)
  // stays absent.
  void SetPoints(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3,
                 int32_t y3);

  Ext80 Distance12 = {};
  uint8_t Padding2[6] = {};
  Ext80 Distance13 = {};
  uint8_t Padding3[6] = {};
  Ext80 VertexAngle = {};
  uint8_t Padding4[2] = {};
  int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0, X3 = 0, Y3 = 0;

 private:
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

// v clamped into the pixel range 0 .. max; an empty range gives 0.
int32_t ClampCoord(int64_t v, int32_t max);
// The image's last pixel column and row; false without an image.
bool ImageLimits(const ImageRecord* image, int32_t* maxX, int32_t* maxY);

// This library's measurement behind an object of any plug-in, or null.
// Recognises our classes by their virtual table, never by name, so
// another plug-in's object is never taken for ours.
TDistInfo* AsDistInfo(void* object);
TDist2Info* AsDist2(void* object);
TDist3Info* AsDist3(void* object);

// Deletes (destroys) entry index of image when it holds one of this
// library's measurements, whatever kind number the host gave it. A
// combination object goes through RemoveFromImage (renumbered, counted
// down); one the family does not count only leaves the list.
void RemoveMeasurement(ImageRecord* image, int32_t index);

// Slot numbers of the measurement classes.
namespace slot {
constexpr int Draw = 5, Create = 6, BuildText = 7, PartAction = 8,
              CreateWith = 9, DrawPreview = 10, Assign = 11, HitTest = 12,
              Edit = 13, Calculate = 14;
}

}  // namespace zarvek
