// Measurements for the unit tests: bare ones on a zero-filled image
// record (calculation, result text) and finished ones as they stand in an
// image's list (editing, tool window).
#pragma once
#include <cstring>
#include <initializer_list>
#include <memory>

#include "family/host_records.h"
#include "measure/calc.h"
#include "measure/dist_info.h"

namespace zarvek::testing {

struct DestroyObject {
  void operator()(TAnaBase* obj) const { obj->Destroy(); }
};
using Dist2Ptr = std::unique_ptr<TDist2Info, DestroyObject>;
using Dist3Ptr = std::unique_ptr<TDist3Info, DestroyObject>;

// An image whose calibration gives a pixel length of exactly 1 when
// Width is 1024.
inline std::unique_ptr<ImageRecord> NewImage(int16_t width = 1024,
                                             int16_t height = 768) {
  std::unique_ptr<ImageRecord> image(new ImageRecord());  // zero-filled
  image->ImageHdr.Calibration = 0.5f;
  image->ImageHdr.Magnification = 1000;
  image->ImageHdr.Width = width;
  image->ImageHdr.Height = height;
  return image;
}

// Stores the points of m as given, unclamped, in slot order: x1, y1,
// x2, y2, ...
inline void PutPoints(TDistInfo* m, std::initializer_list<int32_t> xy) {
  const int32_t* v = xy.begin();
  for (int i = 0; i < m->PointCount() && 2 * i + 1 < int(xy.size()); ++i) {
    *m->PointX(i) = v[2 * i];
    *m->PointY(i) = v[2 * i + 1];
  }
}

// A measurement made by the argument-less constructor, on image, labelled
// A, with the points as given.
template <typename T>
std::unique_ptr<T, DestroyObject> NewBare(ImageRecord* image,
                                          std::initializer_list<int32_t> xy) {
  std::unique_ptr<T, DestroyObject> m(new T());
  m->OwnerImage = image;
  m->LabelIndex = 0;
  PutPoints(m.get(), xy);
  return m;
}

inline Dist2Ptr NewDist2(ImageRecord* image, int32_t x1, int32_t y1, int32_t x2,
                         int32_t y2) {
  return NewBare<TDist2Info>(image, {x1, y1, x2, y2});
}

inline Dist3Ptr NewDist3(ImageRecord* image, int32_t x1, int32_t y1, int32_t x2,
                         int32_t y2, int32_t x3, int32_t y3) {
  return NewBare<TDist3Info>(image, {x1, y1, x2, y2, x3, y3});
}

// A finished measurement as the controller leaves one in an image's list:
// made by the CreateWith constructor for the distance kind, PlaceState 0,
// points as given. The caller owns it.
template <typename T>
T* NewFinished(ImageRecord* image, int32_t subId, uint8_t selected,
               std::initializer_list<int32_t> xy) {
  T* m = new T(kKindDistance, subId);
  m->OwnerImage = image;
  m->PlaceState = kPlaceFinished;
  m->Selected = selected;
  PutPoints(m, xy);
  return m;
}

inline Ext80 ToExt(long double v) {
  Ext80 e;
  StoreExt(e, v);
  return e;
}

inline bool SameBits(const Ext80& a, const Ext80& b) {
  return std::memcmp(a.bytes, b.bytes, sizeof a.bytes) == 0;
}

}  // namespace zarvek::testing
