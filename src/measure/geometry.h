// Conversion between an image's own pixels and the view pixels of its
// display bitmap, and the small geometry helpers shared by drawing, hit
// testing, placing and moving.
#pragma once
#include <windows.h>

#include "family/host_records.h"

namespace zarvek {

struct IntPoint {
  int32_t x;
  int32_t y;
  bool operator==(const IntPoint& o) const { return x == o.x && y == o.y; }
};

struct ViewTransform {
  int32_t ImageW, ImageH;
  int32_t ViewW, ViewH;
  double Scale;    // view pixels per image pixel
  double CentreX;  // image point shown at the view centre
  double CentreY;
  double Angle;    // degrees, image to view
  int32_t Mirror;  // +1, or -1 when the x axis is mirrored
};

// The first step of every conversion on a host image: a free angle on
// the image header (any value but 0, a NaN included) clears the
// FreeAngle fields of both headers in the host's record.
void ClearFreeAngle(ImageRecord* image);
// Builds the transform from the image's two headers and writes nothing.
// A free angle still on the image header is taken as ClearFreeAngle
// leaves it, so the transform is the same before and after that step.
ViewTransform BuildViewTransform(const ImageRecord* image);
IntPoint ImageToView(int32_t x, int32_t y, const ViewTransform& vt);
IntPoint ViewToImage(int32_t X, int32_t Y, const ViewTransform& vt);
IntPoint RotateAboutViewCentre(int32_t X, int32_t Y, const ViewTransform& vt);
// Distance from p to segment ab, truncated toward zero.
int32_t DistanceToSegment(IntPoint p, IntPoint a, IntPoint b);
// 7 x 7 square outline centred on (X, Y) with the DC's pen.
void DrawHandle(HDC dc, int32_t X, int32_t Y);
// |X - HX| <= 3 and |Y - HY| <= 3.
bool PointInHandle(int32_t X, int32_t Y, int32_t HX, int32_t HY);
// Top-left corners of the W x H labels of image points p1 and p2.
void PlaceEndLabels(int32_t W, int32_t H, IntPoint p1, IntPoint p2,
                    const ViewTransform& vt, IntPoint* q1, IntPoint* q2);

}  // namespace zarvek
