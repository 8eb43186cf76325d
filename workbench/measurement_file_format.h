// The measurements file's text, read and written apart from the
// workbench's commands: the records parsed and checked whole, the fields
// of a record written, and the paths the file names its pictures by.
//
// The file, one record a line (CR LF, LF or CR ends a line; a line that
// begins with "#" is a comment, and so is "#" and what follows it on a
// record's line outside quotes):
//
//   zarvek-measurements 2
//   image "<path of the picture>"
//   page <k>   (only for a page of a multi-page file; 1 if absent)
//   calibration <figure> <magnification> <unit>
//   two-point <letter> <sub id> <kind> x1 y1 x2 y2 [label=<text>]
//   three-point <letter> <sub id> <kind> x1 y1 x2 y2 x3 y3 [label=<text>]
//   end <pictures> <measurements>
//
// Points are image pixels from the top left; the calibration line keeps
// the record's figure to the bit (its 32 bits in hex, "0x3e4ccccd"); a
// figure written by hand as a decimal number may use "." or the user's
// decimal separator. A label is UTF-8 with blanks, control characters,
// "%", "#" and double quotes written as %20, %25, %23, %22 and the like.
// A picture in the file's folder or below it is named relative to that
// folder, any other by its full path. The end line's counts tell a whole
// file from one cut short. Files of version 1 have no end line and name
// their pictures unquoted, the rest of the line being the path.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "measurement_records.h"

namespace workbench {

// The file's first word.
inline constexpr char kMagic[] = "zarvek-measurements";

struct SavedImage {
  int line = 0;       // of its image record
  std::wstring path;  // as written
  std::wstring full;  // resolved against the file's folder
  int page = 0;       // of a multi-page file, 0 = the first
  bool calibrated = false;
  int calibrationLine = 0;
  float calibration = 0;
  int16_t magnification = 0;
  std::wstring unit;
  std::vector<MeasurementRecord> measurements;
};

struct SavedFile {
  int version = 0;
  std::vector<SavedImage> images;
};

// A measurement's label field, " label=" and the label escaped.
std::string LabelField(const std::wstring& label);
// A figure's 32 bits in hex, "0x3e4ccccd".
std::string HexBits(float f);

// Parses the whole file; nothing is looked up yet. The folder resolves
// relative picture paths.
bool ParseFile(const std::string& text, const std::wstring& folder,
               SavedFile* file, std::wstring* error);
// Reads the whole file: 0 or the error code.
DWORD ReadWhole(const std::wstring& path, std::string* out);

std::wstring FullPath(const std::wstring& path);
// The folder of a file's full path, with its trailing separator.
std::wstring FolderOf(const std::wstring& full);
// How the file names a picture: relative to the file's folder when the
// picture lies in it or below, else its full path.
std::wstring PathInFile(const std::wstring& picture,
                        const std::wstring& folder);

}  // namespace workbench
