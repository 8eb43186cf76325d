// Reading pictures from files through the Windows imaging component
// (PNG, TIFF, JPEG, BMP, GIF, whatever decoders the system has), into the
// host's pixel buffers, and the physical pixel size a TIFF file records.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "picture.h"

namespace refhost {

struct DecodedFile {
  std::shared_ptr<PictureBuffer> picture;  // first frame, 0x00RRGGBB
  // The file states the physical size of a pixel (a TIFF with
  // XResolution and a ResolutionUnit of inch or centimetre).
  bool hasPixelSize = false;
  double pixelMicrometres = 0;  // length of one pixel in micrometres
};

// Reads the first frame. Grey pictures of 16 bits are stretched from their
// darkest to their brightest value for display. On failure returns false
// and a sentence for the user in *error.
bool ReadImageFile(const std::wstring& path, DecodedFile* out,
                   std::wstring* error);

// The length of one pixel in micrometres from the first directory of TIFF
// file bytes (XResolution, ResolutionUnit; the unit defaults to inch);
// false for another format, no resolution, unit "none" or a bad file.
bool TiffPixelMicrometres(const uint8_t* data, size_t size, double* um);

}  // namespace refhost
