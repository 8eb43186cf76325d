// How the workbench shows an image: zoom, pan, turn, mirror and free
// angle kept per image and written into the image record's view header,
// and the calibration arithmetic of the image header.
#pragma once
#include <cstdint>
#include <cwchar>

#include "family/host_records.h"

namespace workbench {

struct ImageView {
  double zoom = 1;                  // view pixels per image pixel
  bool fit = true;                  // the zoom follows the panel size
  double centreX = 0, centreY = 0;  // image point at the view centre
  int16_t orientation = 0;          // 0-3 quarter turns clockwise, 4-7 mirrored
  double freeAngle = 0;             // degrees
};

// Physical length of one image pixel, as the plug-in computes it:
// calibration x 1000 x width / (magnification x 512).
double PixelLength(float calibration, int16_t magnification, int width);
// The calibration figure that gives one pixel that length.
float CalibrationFor(double pixelLength, int16_t magnification, int width);
// Of the 32-bit calibration figures, the one whose pixel length is
// closest to pixelLength (CalibrationFor rounds twice, through the double
// quotient, and may miss it by one step).
float NearestCalibration(double pixelLength, int16_t magnification, int width);

// The units a pixel size is entered in; results are in the unit chosen.
// Micrometres are written with the Greek small mu (U+03BC), which the
// Japanese UI faces have, where the micro sign (U+00B5) is missing from
// some of them and shows as a box.
struct LengthUnit {
  const wchar_t* name;
  double micrometres;
};
inline constexpr LengthUnit kLengthUnits[] = {{L"nm", 0.001},
                                              {L"\u03bcm", 1},
                                              {L"mm", 1000},
                                              {L"cm", 10000},
                                              {L"in", 25400}};
inline constexpr int kLengthUnitCount = 5;
inline constexpr int kMicrometres = 1;  // index of the file's unit
// The unit of an image without a pixel size: one pixel is one unit.
inline constexpr wchar_t kPixelUnit[] = L"pixel";

// The largest zoom that shows the whole image in the view.
double FitZoom(int imageW, int imageH, int viewW, int viewH);

// A view centred on the image.
ImageView CentredView(const zarvek::ImageRecord& rec);

// Writes the view into the record's view header (magnification, position,
// orientation, free angle, calibration from the image header); the image
// header itself keeps orientation 0 and position 0. The zoom is limited to
// what the 16-bit magnification can carry.
void ApplyView(const ImageView& view, zarvek::ImageRecord* rec);

// Clockwise (+1) or counter-clockwise (-1) quarter turn; mirroring keeps
// the turn.
int16_t Turned(int16_t orientation, int quarters);
int16_t Mirrored(int16_t orientation);
// The orientation that shows the view flipped left and right on the
// screen, whatever its turn.
int16_t MirroredOnScreen(int16_t orientation);

}  // namespace workbench
