// The measurements file's text: the records parsed and checked whole,
// the fields of a record written, the paths of its pictures.
#include "measurement_file_format.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "calibration_limits.h"
#include "results.h"
#include "support/code_page.h"
#include "support/handles.h"
#include "user_numbers.h"

namespace workbench {

namespace {

// Undoes the escaping of LabelField. Escapes are decoded to bytes first and the whole is converted
// from UTF-8 only at the end, because one escape may be just part of a longer character.
// "label=50%25" gives "50%". A percent sign without two hex digits after it stays as it is. False
// only when the word does not begin with "label=", and then the label is untouched.
bool ReadLabel(const std::string& word, std::wstring* label) {
  if (word.compare(0, 6, "label=") != 0) return false;
  std::string text;
  for (size_t i = 6; i < word.size(); ++i) {
    if (word[i] == '%' && i + 2 < word.size() &&
        std::isxdigit(static_cast<unsigned char>(word[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(word[i + 2]))) {
      text += static_cast<char>(std::stoi(word.substr(i + 1, 2), nullptr, 16));
      // Skips the two digits; the loop's own step then passes the percent sign.
      i += 2;
    } else {
      text += word[i];
    }
  }
  *label = zarvek::ToWide(text, CP_UTF8);
  return true;
}

// The lines of the text, whichever of CR LF, LF or CR ends them.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) {
      lines.push_back(text.substr(at));
      break;
    }
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
    // CR LF counts as one end of line. Taken as two it would add an empty line after each record,
    // and the line numbers in ParseFile's messages would no longer match an editor's.
    if (text[end] == '\r' && at < text.size() && text[at] == '\n') ++at;
  }
  return lines;
}

// The words of a record's line: blanks separate them, "double quotes"
// keep blanks inside one, and "#" outside quotes ends the record. False
// for a quote that is not closed.
bool Words(const std::string& line, std::vector<std::string>* words) {
  words->clear();
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t') {
      ++i;
      continue;
    }
    if (c == '#') break;
    std::string w;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
      // A quote may open in the middle of a word: ab"c d"e is the one word "abc de". An empty pair
      // of quotes still yields a word, an empty one.
      if (line[i] == '"') {
        const size_t close = line.find('"', i + 1);
        if (close == std::string::npos) return false;
        w += line.substr(i + 1, close - i - 1);
        i = close + 1;
      } else if (line[i] == '#') {
        break;
      } else {
        w += line[i++];
      }
    }
    words->push_back(w);
    // The break above leaves only the inner loop, so the word before the "#" is stored first and
    // the line is ended here: 'page 2#x' gives "page" and "2".
    if (i < line.size() && line[i] == '#') break;
  }
  return true;
}

// A whole decimal int32 word.
bool ParseInt32(const std::string& w, int32_t* v) {
  // The longest value, -2147483648, has 11 characters. An empty word must be refused here, since
  // strtoll would return 0 for it and leave end at the terminator, as after a good number.
  if (w.empty() || w.size() > 11) return false;
  char* end = nullptr;
  const long long n = std::strtoll(w.c_str(), &end, 10);
  if (*end || n < INT32_MIN || n > INT32_MAX) return false;
  *v = static_cast<int32_t>(n);
  return true;
}

// Decides whether ReadImageRecord puts the file's folder in front. A path with a drive letter, or
// one starting with a slash (a share or the root of a drive), is left without it.
bool IsAbsolute(const std::wstring& p) {
  return (p.size() >= 2 && p[1] == L':') ||
         (!p.empty() && (p[0] == L'\\' || p[0] == L'/'));
}

// An image record: its path, quoted or (version 1) the rest of the line,
// resolved against the file's folder. Why it is wrong, or nothing.
std::string ReadImageRecord(const std::string& line, size_t wordEnd,
                            const std::wstring& folder, SavedImage* image) {
  // Works on the raw line rather than on the output of Words, because an unquoted path may hold
  // blanks, quotes and "#" that Words would take as syntax.
  SavedImage& s = *image;
  size_t at = wordEnd == std::string::npos
                  ? line.size()
                  : line.find_first_not_of(" \t", wordEnd);
  if (at == std::string::npos) at = line.size();
  std::string path;
  if (at < line.size() && line[at] == '"') {
    const size_t close = line.find('"', at + 1);
    if (close == std::string::npos)
      return "the picture's path has no closing quote";
    path = line.substr(at + 1, close - at - 1);
    const size_t rest = line.find_first_not_of(" \t", close + 1);
    // After the closing quote only blanks or a "#" remark may follow.
    if (rest != std::string::npos && line[rest] != '#')
      return "more than a path after \"image\"";
  } else {
    // Unquoted: the rest of the line, "#" included.
    path = line.substr(at);
    while (!path.empty() && (path.back() == ' ' || path.back() == '\t'))
      path.pop_back();
  }
  if (path.empty()) return "an image without a path";
  s.path = zarvek::ToWide(path, CP_UTF8);
  const std::wstring joined = IsAbsolute(s.path) ? s.path : folder + s.path;
  wchar_t full[32768];
  const DWORD n = GetFullPathNameW(joined.c_str(), 32768, full, nullptr);
  // A result of 32768 or more is the size the call would have needed, and 0 is a failure; in both
  // cases the joined path is kept unresolved. NamesEachPictureOnce compares this full form, so
  // that different spellings of one path are seen as the same picture.
  s.full = n > 0 && n < 32768 ? std::wstring(full, n) : joined;
  return std::string();
}

// A calibration record of the image. Why it is wrong, or nothing.
std::string ReadCalibration(const std::vector<std::string>& w, int number,
                            SavedImage* image) {
  SavedImage& img = *image;
  int32_t mag = 0;
  // The upper limit of 32767 is what lets the magnification be narrowed to int16_t below. A unit
  // containing blanks has to be quoted, or the record has more than four words.
  if (w.size() != 4 || !ParseInt32(w[2], &mag) || mag < 1 || mag > 32767)
    return "a calibration needs its figure, magnification and unit";
  // The record's bits in hex as written, or a decimal figure by hand.
  const std::string& figure = w[1];
  if (figure.compare(0, 2, "0x") == 0 || figure.compare(0, 2, "0X") == 0) {
    char* end = nullptr;
    const unsigned long u = std::strtoul(figure.c_str(), &end, 16);
    if (*end || figure.size() == 2)
      return "the calibration figure is no hexadecimal number";
    // Copies the bits instead of converting the number, the reverse of HexBits: 0x3f800000 becomes
    // 1.0, not 1065353216. The figure thus comes back exactly as it was saved.
    std::memcpy(&img.calibration, &u, 4);
  } else {
    double typed = 0;
    if (!ParseUserNumber(zarvek::ToWide(figure, CP_UTF8),
                         UserDecimalSeparator(), &typed))
      return "the calibration figure is no number";
    img.calibration = static_cast<float>(typed);
  }
  // Reached only when the whole record is good. A later calibration record for the same image
  // replaces these values.
  img.magnification = static_cast<int16_t>(mag);
  img.unit = zarvek::ToWide(w[3], CP_UTF8);
  img.calibrated = true;
  img.calibrationLine = number;
  return std::string();
}

// A two- or three-point record, added to the image's measurements. Why it
// is wrong, or nothing.
std::string ReadMeasurement(const std::vector<std::string>& w,
                            SavedImage* image) {
  SavedImage& img = *image;
  MeasurementRecord m;
  m.points = w[0] == "two-point" ? 2 : 3;
  const std::string& letter = w.size() > 1 ? w[1] : std::string();
  if (w.size() < 4 || letter.size() != 1 || letter[0] < 'A' ||
      letter[0] > 'D' || !ParseInt32(w[2], &m.subId) ||
      !ParseInt32(w[3], &m.kind))
    return "a measurement needs a letter A to D, a sub id and a kind";
  m.letter = letter[0] - 'A';
  // Four words come before the coordinates: keyword, letter, sub id and kind. A two-point record
  // therefore has 8 words and a three-point one 10; one more is allowed if it is a label, and that
  // word sits at index points.
  const size_t points = 4u + 2 * m.points;
  if (w.size() < points) return "a measurement lacks points";
  if (w.size() > points + 1 ||
      (w.size() == points + 1 && !ReadLabel(w[points], &m.label)))
    return "a measurement has more than its points";
  for (int k = 0; k < 2 * m.points; ++k)
    if (!ParseInt32(w[4 + k], &m.xy[k])) return "a point is no whole number";
  if (img.measurements.size() >= 4)
    return "an image holds at most four measurements";
  img.measurements.push_back(m);
  return std::string();
}

// The end record against what the file held before it: its counts of
// pictures and measurements. Why it is wrong, or nothing.
std::string CheckEndRecord(const std::vector<std::string>& w,
                           const SavedFile& file, int measurements) {
  int32_t pictures = 0, count = 0;
  if (w.size() != 3 || !ParseInt32(w[1], &pictures) ||
      !ParseInt32(w[2], &count))
    return "the end line needs the numbers of pictures and measurements";
  // Counting both kinds catches a file that lost records in the middle while its last line
  // survived.
  if (pictures != static_cast<int32_t>(file.images.size()) ||
      count != measurements)
    return "the end line counts " + std::to_string(pictures) +
           " pictures and " + std::to_string(count) +
           " measurements, the file holds " +
           std::to_string(file.images.size()) + " and " +
           std::to_string(measurements) + ": it is incomplete";
  return std::string();
}

// A picture (a page of a file) named twice would lose one entry's
// measurements: false, and the error naming both lines.
bool NamesEachPictureOnce(const SavedFile* file, std::wstring* error) {
  // Quadratic, with j below i, so the message names the earlier line first. Paths are compared
  // without regard to case. Pages are held from 0 and shown from 1; the first page is not
  // mentioned.
  for (size_t i = 0; i < file->images.size(); ++i)
    for (size_t j = 0; j < i; ++j)
      if (file->images[i].page == file->images[j].page &&
          _wcsicmp(file->images[i].full.c_str(),
                   file->images[j].full.c_str()) == 0) {
        *error = L"Lines " + std::to_wstring(file->images[j].line) + L" and " +
                 std::to_wstring(file->images[i].line) +
                 L" name the same picture, " + file->images[i].path +
                 (file->images[i].page > 0
                      ? L" page " + std::to_wstring(file->images[i].page + 1)
                      : std::wstring()) +
                 L".";
        return false;
      }
  return true;
}

}  // namespace

// The leading blank lets the field be appended straight to a record. Blanks, control characters,
// "#" and quotes are escaped because Words would split or end the record at them, and "%" because
// ReadLabel decodes it: "a b" becomes " label=a%20b".
std::string LabelField(const std::wstring& label) {
  std::string out = " label=";
  for (char c : Utf8(label)) {
    // Without the cast, the bytes of non-ASCII characters could be negative and would be escaped
    // as if they were below the blank.
    const auto u = static_cast<unsigned char>(c);
    if (u <= ' ' || c == '%' || c == '#' || c == '"') {
      char esc[4];
      std::snprintf(esc, sizeof esc, "%%%02X", u);
      out += esc;
    } else {
      out += c;
    }
  }
  return out;
}

// Writes the exact bits, so no rounding occurs between saving and reading: 1.0 gives "0x3f800000".
std::string HexBits(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08x", bits);
  return buf;
}

// The file must come in with version 0 and no images: version 0 means that the first record is
// still awaited, and the end record is checked against all images held. On failure it keeps what
// was read up to the bad line.
bool ParseFile(const std::string& text, const std::wstring& folder,
               SavedFile* file, std::wstring* error) {
  const std::vector<std::string> lines = SplitLines(text);
  int number = 0;
  // Takes number by reference, so the message names the line reached when it is called. It adds
  // the full stop itself.
  auto bad = [&](const std::string& why) {
    *error = L"Line " + std::to_wstring(number) + L": " +
             zarvek::ToWide(why, CP_UTF8) + L".";
    return false;
  };
  bool ended = false;
  int measurements = 0;
  std::vector<std::string> w;
  for (std::string line : lines) {
    ++number;
    if (number == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0)
      line.erase(0, 3);
    const size_t first = line.find_first_not_of(" \t");
    // Skipped lines have already been counted, so numbers in messages are those of the text. This
    // also guarantees that Words finds at least one word below, which makes w[0] valid.
    if (first == std::string::npos || line[first] == '#') continue;
    if (ended) return bad("a record after the end line");
    const size_t wordEnd = line.find_first_of(" \t", first);
    const std::string keyword = line.substr(first, wordEnd - first);
    if (file->version == 0) {
      if (!Words(line, &w) || w.size() != 2 || w[0] != kMagic ||
          (w[1] != "1" && w[1] != "2"))
        return bad("this is no measurements file of this program");
      file->version = w[1][0] - '0';
      continue;
    }
    // Handled before Words is called, since an unquoted path may contain a lone quote.
    if (keyword == "image") {
      SavedImage s;
      s.line = number;
      const std::string why = ReadImageRecord(line, wordEnd, folder, &s);
      if (!why.empty()) return bad(why);
      file->images.push_back(s);
      continue;
    }
    if (!Words(line, &w)) return bad("a quote that is not closed");
    if (w[0] == "end") {
      const std::string why = CheckEndRecord(w, *file, measurements);
      if (!why.empty()) return bad(why);
      ended = true;
      continue;
    }
    if (file->images.empty()) return bad("a record before the first image");
    // Page, calibration and measurement records belong to the image record last read.
    SavedImage& img = file->images.back();
    if (w[0] == "page") {
      int32_t page = 0;
      if (w.size() != 2 || !ParseInt32(w[1], &page) || page < 1)
        return bad("a page needs its number");
      img.page = page - 1;
      continue;
    }
    if (w[0] == "calibration") {
      const std::string why = ReadCalibration(w, number, &img);
      if (!why.empty()) return bad(why);
      continue;
    }
    if (w[0] == "two-point" || w[0] == "three-point") {
      const std::string why = ReadMeasurement(w, &img);
      if (!why.empty()) return bad(why);
      ++measurements;
      continue;
    }
    return bad("an unknown record");
  }
  if (file->version == 0) {
    number = std::max(number, 1);
    return bad("the file holds no measurements file's first line; it is empty");
  }
  // A version 1 file may lack the end line; if it has one, it is checked all the same.
  if (file->version >= 2 && !ended) {
    number = std::max(number, 1);
    return bad("the file ends here without its end line: it was cut short");
  }
  // Has to wait until all lines are read, because an image's page comes in a record after it.
  return NamesEachPictureOnce(file, error);
}

DWORD ReadWhole(const std::wstring& path, std::string* out) {
  zarvek::UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return GetLastError();
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file.get(), &size)) return GetLastError();
  // 64 MiB is the largest size accepted.
  if (size.QuadPart > (64 << 20)) return ERROR_FILE_TOO_LARGE;
  out->resize(static_cast<size_t>(size.QuadPart));
  DWORD got = 0;
  if (!out->empty() &&
      !ReadFile(file.get(), out->data(), static_cast<DWORD>(out->size()), &got,
                nullptr))
    return GetLastError();
  // Keeps only the bytes actually read, in case there were fewer than the size announced.
  out->resize(out->empty() ? 0 : got);
  return ERROR_SUCCESS;
}

std::wstring FullPath(const std::wstring& path) {
  wchar_t full[32768];
  const DWORD n = GetFullPathNameW(path.c_str(), 32768, full, nullptr);
  return n > 0 && n < 32768 ? std::wstring(full, n) : path;
}

// The closing slash is kept: ReadImageRecord joins folder and path without adding one, and
// PathInFile needs it to match whole folder names.
std::wstring FolderOf(const std::wstring& full) {
  const size_t slash = full.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring()
                                     : full.substr(0, slash + 1);
}

std::wstring PathInFile(const std::wstring& picture,
                        const std::wstring& folder) {
  const std::wstring full = FullPath(picture);
  if (!folder.empty() && full.size() > folder.size() &&
      _wcsnicmp(full.c_str(), folder.c_str(), folder.size()) == 0)
    return full.substr(folder.size());
  return full;
}

}  // namespace workbench
