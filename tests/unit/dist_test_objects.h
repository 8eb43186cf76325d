// Measurements on a zero-filled image record, for the calculation and
// result text tests.
#pragma once
#include <cstring>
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

inline Dist2Ptr NewDist2(ImageRecord* image, int32_t x1, int32_t y1,
                         int32_t x2, int32_t y2) {
  Dist2Ptr m(new TDist2Info());
  m->OwnerImage = image;
  m->LabelIndex = 0;
  m->X1 = x1;
  m->Y1 = y1;
  m->X2 = x2;
  m->Y2 = y2;
  return m;
}

inline Dist3Ptr NewDist3(ImageRecord* image, int32_t x1, int32_t y1,
                         int32_t x2, int32_t y2, int32_t x3, int32_t y3) {
  Dist3Ptr m(new TDist3Info());
  m->OwnerImage = image;
  m->LabelIndex = 0;
  m->X1 = x1;
  m->Y1 = y1;
  m->X2 = x2;
  m->Y2 = y2;
  m->X3 = x3;
  m->Y3 = y3;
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
