// Reading pictures from files through the Windows imaging component
// (PNG, TIFF, JPEG, BMP, GIF, whatever decoders the system has), into the
// host's pixel buffers, and the physical pixel size a TIFF file records.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "picture.h"

namespace refhost {

// What a TIFF file says of the size of its pixels.
struct FilePixelSize {
  enum Kind {
    None,        // nothing
    Calibrated,  // a length: per centimetre, per inch, ImageJ's or OME's
    Default,     // 72 or 96 per inch, what programs write for a screen
    NoUnit,      // a resolution whose unit is "none"
  } kind = None;
  double micrometres = 0;  // Calibrated, Default: the length of a pixel
  double perUnit = 0;      // the resolution as written (pixels per unit)
  std::string from;        // "resolution", "ImageJ" or "OME"
};

struct DecodedFile {
  std::shared_ptr<PictureBuffer> picture;  // first frame, 0x00RRGGBB
  // The file states the physical size of a pixel: a TIFF with
  // XResolution per centimetre or per inch (other than the 72 or 96 a
  // program writes for a screen), or ImageJ's or OME's description.
  bool hasPixelSize = false;
  double pixelMicrometres = 0;  // length of one pixel in micrometres
  FilePixelSize fileSize;       // all the file says, calibration or not
  // The picture's own values: grey pictures (any depth) are grey, and a
  // 16-bit grey picture keeps its raw values, row by row (up to 40 Mi
  // pixels; none for a larger one).
  bool grey = false;
  std::shared_ptr<const std::vector<uint16_t>> grey16;
  int frames = 1;  // pages of a multi-page file (a TIFF's), frames of a GIF
};

// Reads one frame (the first by default) and counts them. Grey pictures
// of 16 bits are stretched from their darkest to their brightest value
// for display. On failure returns false and a sentence for the user in
// *error.
bool ReadImageFile(const std::wstring& path, DecodedFile* out,
                   std::wstring* error, int frame = 0);

// The length of one pixel in micrometres from the first directory of TIFF
// file bytes (XResolution, ResolutionUnit; the unit defaults to inch);
// false for another format, no resolution, unit "none" or a bad file.
bool TiffPixelMicrometres(const uint8_t* data, size_t size, double* um);

// The first directory's resolution and description read as a calibration
// or not: ImageJ's "unit=" with the resolution, then OME's PhysicalSizeX
// (micrometres unless its unit says otherwise), then the resolution tags.
FilePixelSize TiffPixelSize(const uint8_t* data, size_t size);

}  // namespace refhost
