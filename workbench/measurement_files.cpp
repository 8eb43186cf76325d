// Keeping the work: the measurements of every open image written as a
// readable text file and read back, the question before closing with
// measurements not yet kept, and the whole picture exported with its
// overlay at full resolution.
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
#include <windows.h>
#include <commdlg.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sstream>

#include "calibration_limits.h"
#include "image_file.h"
#include "measurement_records.h"
#include "object_dump.h"
#include "png_file.h"
#include "support/code_page.h"
#include "support/whole_file.h"
#include "workbench_internal.h"

namespace workbench {

namespace {

constexpr char kMagic[] = "zarvek-measurements";

std::string LabelField(const std::wstring& label) {
  std::string out = " label=";
  for (char c : Utf8(label)) {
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

bool ReadLabel(const std::string& word, std::wstring* label) {
  if (word.compare(0, 6, "label=") != 0) return false;
  std::string text;
  for (size_t i = 6; i < word.size(); ++i) {
    if (word[i] == '%' && i + 2 < word.size() &&
        std::isxdigit(static_cast<unsigned char>(word[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(word[i + 2]))) {
      text += static_cast<char>(std::stoi(word.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      text += word[i];
    }
  }
  *label = zarvek::ToWide(text, CP_UTF8);
  return true;
}

std::string HexBits(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08x", bits);
  return buf;
}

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
    if (i < line.size() && line[i] == '#') break;
  }
  return true;
}

// A whole decimal int32 word.
bool ParseInt32(const std::string& w, int32_t* v) {
  if (w.empty() || w.size() > 11) return false;
  char* end = nullptr;
  const long long n = std::strtoll(w.c_str(), &end, 10);
  if (*end || n < INT32_MIN || n > INT32_MAX) return false;
  *v = static_cast<int32_t>(n);
  return true;
}

// The folder of a file's full path, with its trailing separator.
std::wstring FolderOf(const std::wstring& full) {
  const size_t slash = full.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring()
                                     : full.substr(0, slash + 1);
}

bool IsAbsolute(const std::wstring& p) {
  return (p.size() >= 2 && p[1] == L':') ||
         (!p.empty() && (p[0] == L'\\' || p[0] == L'/'));
}

// Parses the whole file; nothing is looked up yet. The folder resolves
// relative picture paths.
bool ParseFile(const std::string& text, const std::wstring& folder,
               SavedFile* file, std::wstring* error) {
  const std::vector<std::string> lines = SplitLines(text);
  int number = 0;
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
    if (keyword == "image") {
      SavedImage s;
      s.line = number;
      size_t at = wordEnd == std::string::npos
                      ? line.size()
                      : line.find_first_not_of(" \t", wordEnd);
      if (at == std::string::npos) at = line.size();
      std::string path;
      if (at < line.size() && line[at] == '"') {
        const size_t close = line.find('"', at + 1);
        if (close == std::string::npos)
          return bad("the picture's path has no closing quote");
        path = line.substr(at + 1, close - at - 1);
        const size_t rest = line.find_first_not_of(" \t", close + 1);
        if (rest != std::string::npos && line[rest] != '#')
          return bad("more than a path after \"image\"");
      } else {
        // Unquoted: the rest of the line, "#" included.
        path = line.substr(at);
        while (!path.empty() && (path.back() == ' ' || path.back() == '\t'))
          path.pop_back();
      }
      if (path.empty()) return bad("an image without a path");
      s.path = zarvek::ToWide(path, CP_UTF8);
      const std::wstring joined = IsAbsolute(s.path) ? s.path : folder + s.path;
      wchar_t full[32768];
      const DWORD n = GetFullPathNameW(joined.c_str(), 32768, full, nullptr);
      s.full = n > 0 && n < 32768 ? std::wstring(full, n) : joined;
      file->images.push_back(s);
      continue;
    }
    if (!Words(line, &w)) return bad("a quote that is not closed");
    if (w[0] == "end") {
      int32_t pictures = 0, count = 0;
      if (w.size() != 3 || !ParseInt32(w[1], &pictures) ||
          !ParseInt32(w[2], &count))
        return bad(
            "the end line needs the numbers of pictures and "
            "measurements");
      if (pictures != static_cast<int32_t>(file->images.size()) ||
          count != measurements)
        return bad("the end line counts " + std::to_string(pictures) +
                   " pictures and " + std::to_string(count) +
                   " measurements, the file holds " +
                   std::to_string(file->images.size()) + " and " +
                   std::to_string(measurements) + ": it is incomplete");
      ended = true;
      continue;
    }
    if (file->images.empty()) return bad("a record before the first image");
    SavedImage& img = file->images.back();
    if (w[0] == "page") {
      int32_t page = 0;
      if (w.size() != 2 || !ParseInt32(w[1], &page) || page < 1)
        return bad("a page needs its number");
      img.page = page - 1;
      continue;
    }
    if (w[0] == "calibration") {
      int32_t mag = 0;
      if (w.size() != 4 || !ParseInt32(w[2], &mag) || mag < 1 || mag > 32767)
        return bad("a calibration needs its figure, magnification and unit");
      // The record's bits in hex as written, or a decimal figure by hand.
      const std::string& figure = w[1];
      if (figure.compare(0, 2, "0x") == 0 || figure.compare(0, 2, "0X") == 0) {
        char* end = nullptr;
        const unsigned long u = std::strtoul(figure.c_str(), &end, 16);
        if (*end || figure.size() == 2)
          return bad("the calibration figure is no hexadecimal number");
        std::memcpy(&img.calibration, &u, 4);
      } else {
        double typed = 0;
        if (!ParseUserNumber(zarvek::ToWide(figure, CP_UTF8),
                             UserDecimalSeparator(), &typed))
          return bad("the calibration figure is no number");
        img.calibration = static_cast<float>(typed);
      }
      img.magnification = static_cast<int16_t>(mag);
      img.unit = zarvek::ToWide(w[3], CP_UTF8);
      img.calibrated = true;
      img.calibrationLine = number;
      continue;
    }
    if (w[0] == "two-point" || w[0] == "three-point") {
      MeasurementRecord m;
      m.points = w[0] == "two-point" ? 2 : 3;
      const std::string& letter = w.size() > 1 ? w[1] : std::string();
      if (w.size() < 4 || letter.size() != 1 || letter[0] < 'A' ||
          letter[0] > 'D' || !ParseInt32(w[2], &m.subId) ||
          !ParseInt32(w[3], &m.kind))
        return bad("a measurement needs a letter A to D, a sub id and a kind");
      m.letter = letter[0] - 'A';
      const size_t points = 4u + 2 * m.points;
      if (w.size() < points) return bad("a measurement lacks points");
      if (w.size() > points + 1 ||
          (w.size() == points + 1 && !ReadLabel(w[points], &m.label)))
        return bad("a measurement has more than its points");
      for (int k = 0; k < 2 * m.points; ++k)
        if (!ParseInt32(w[4 + k], &m.xy[k]))
          return bad("a point is no whole number");
      if (img.measurements.size() >= 4)
        return bad("an image holds at most four measurements");
      img.measurements.push_back(m);
      ++measurements;
      continue;
    }
    return bad("an unknown record");
  }
  if (file->version == 0) {
    number = std::max(number, 1);
    return bad("the file holds no measurements file's first line; it is empty");
  }
  if (file->version >= 2 && !ended) {
    number = std::max(number, 1);
    return bad("the file ends here without its end line: it was cut short");
  }
  // A picture (a page of a file) named twice would lose one entry's
  // measurements.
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

// Reads the whole file: 0 or the error code.
DWORD ReadWhole(const std::wstring& path, std::string* out) {
  zarvek::UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return GetLastError();
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file.get(), &size)) return GetLastError();
  if (size.QuadPart > (64 << 20)) return ERROR_FILE_TOO_LARGE;
  out->resize(static_cast<size_t>(size.QuadPart));
  DWORD got = 0;
  if (!out->empty() &&
      !ReadFile(file.get(), out->data(), static_cast<DWORD>(out->size()), &got,
                nullptr))
    return GetLastError();
  out->resize(out->empty() ? 0 : got);
  return ERROR_SUCCESS;
}

std::wstring FullPath(const std::wstring& path) {
  wchar_t full[32768];
  const DWORD n = GetFullPathNameW(path.c_str(), 32768, full, nullptr);
  return n > 0 && n < 32768 ? std::wstring(full, n) : path;
}

// How the file names a picture: relative to the file's folder when the
// picture lies in it or below, else its full path.
std::wstring PathInFile(const std::wstring& picture,
                        const std::wstring& folder) {
  const std::wstring full = FullPath(picture);
  if (!folder.empty() && full.size() > folder.size() &&
      _wcsnicmp(full.c_str(), folder.c_str(), folder.size()) == 0)
    return full.substr(folder.size());
  return full;
}

}  // namespace

std::wstring FileList(const std::vector<std::wstring>& items) {
  for (const std::wstring& item : items)
    WriteStdError(L"zarvek_host: " + item + L"\n");
  return ShortList(items);
}

std::wstring ShortList(const std::vector<std::wstring>& items) {
  std::wstring text;
  const size_t shown = std::min(items.size(), kListedFiles);
  for (size_t i = 0; i < shown; ++i) text += items[i] + L"\n";
  if (items.size() > shown)
    text += L"... and " + std::to_wstring(items.size() - shown) + L" more\n";
  return text;
}

std::wstring CannotWriteText(const std::wstring& path, DWORD code) {
  return L"Cannot write " + path + L": " + zarvek::WriteErrorText(code) + L".";
}

// ---- saving and opening ----

bool Workbench::SaveMeasurements(const std::wstring& path,
                                 std::wstring* error) {
  DWORD code = ERROR_SUCCESS;
  try {
    const std::wstring folder = FolderOf(FullPath(path));
    std::string s = std::string(kMagic) + " 2\r\n";
    int pictures = 0, measurements = 0;
    for (int i = 0; i < ImageCount(); ++i) {
      const zarvek::ImageRecord& rec = *host_->Image(i);
      s += "image \"" + Utf8(PathInFile(images_[i].path, folder)) + "\"\r\n";
      if (images_[i].pages > 1)
        s += "page " + std::to_string(images_[i].page + 1) + "\r\n";
      ++pictures;
      char comment[96];
      std::snprintf(
          comment, sizeof comment, "  # one pixel is %.9g ",
          PixelLength(rec.ImageHdr.Calibration, rec.ImageHdr.Magnification,
                      rec.ImageHdr.Width));
      // A unit read from a file may hold blanks or "#": quoted then.
      const std::string unit = Utf8(images_[i].unit);
      const bool plain =
          !unit.empty() && unit.find_first_of(" \t#") == std::string::npos;
      s += "calibration " + HexBits(rec.ImageHdr.Calibration) + " " +
           std::to_string(rec.ImageHdr.Magnification) + " " +
           (plain ? unit : "\"" + unit + "\"") + comment + unit + "\r\n";
      refhost::RefList* list = host_->Objects(i);
      for (int32_t j = 0; list && j < list->Count; ++j) {
        auto* obj = static_cast<zarvek::TAnaBase*>(list->At(j));
        const refhost::ObjectInfo info = refhost::ReadObject(obj);
        // Only finished measurements: one still being placed is not work
        // yet.
        if (info.measure == 0 || info.placeState != 0 || info.labelIndex < 0 ||
            info.labelIndex > 3)
          continue;
        s += info.measure == 2 ? "two-point " : "three-point ";
        s += static_cast<char>('A' + info.labelIndex);
        s += " " + std::to_string(info.subId) + " " +
             std::to_string(info.measureKind);
        for (int k = 0; k < 2 * info.measure; ++k)
          s += " " + std::to_string(info.points[k]);
        const auto label = labels_.find(obj);
        if (label != labels_.end() && !label->second.empty())
          s += LabelField(label->second);
        s += "\r\n";
        ++measurements;
      }
    }
    s += "end " + std::to_string(pictures) + " " +
         std::to_string(measurements) + "\r\n";
    code = zarvek::WriteWholeFile(path, s);
  } catch (const std::bad_alloc&) {
    code = ERROR_NOT_ENOUGH_MEMORY;
  }
  if (code != ERROR_SUCCESS) {
    *error = CannotWriteText(path, code);
    return false;
  }
  MarkKept();
  measurementsFile_ = path;
  return true;
}

bool Workbench::OpenMeasurements(const std::wstring& path,
                                 std::wstring* message) {
  message->clear();
  try {
    return OpenMeasurementsChecked(path, message);
  } catch (const std::bad_alloc&) {
    *message = L"There is not enough memory to open " + path + L".";
    return false;
  }
}

bool Workbench::OpenMeasurementsChecked(const std::wstring& path,
                                        std::wstring* message) {
  std::string text;
  if (DWORD code = ReadWhole(path, &text)) {
    *message =
        L"Cannot read " + path + L": " + zarvek::WriteErrorText(code) + L".";
    return false;
  }
  // Everything is read, checked and resolved before anything changes.
  SavedFile file;
  if (!ParseFile(text, FolderOf(FullPath(path)), &file, message)) return false;
  const MeasurementClasses classes = FindMeasurementClasses(host_->Module());
  if (!classes.Found()) {
    *message = L"The plug-in offers no measurement classes.";
    return false;
  }
  // A picture is a page of a file: the same full path and the same page.
  // The pages to add are read here, before anything changes: a file not
  // yet open comes with all its pages, a page missing from a file whose
  // other pages are open comes alone.
  struct Pending {
    std::wstring full;
    int page = 0;
    refhost::DecodedFile decoded;
    int image = -1;
  };
  auto samePath = [](const std::wstring& a, const std::wstring& b) {
    return _wcsicmp(a.c_str(), b.c_str()) == 0;
  };
  std::vector<Pending> pending;
  std::vector<int> target(file.images.size(), -1);
  std::vector<int> fromPending(file.images.size(), -1);
  std::vector<std::wstring> problems;
  for (size_t n = 0; n < file.images.size(); ++n) {
    const SavedImage& s = file.images[n];
    const std::wstring where = L"Line " + std::to_wstring(s.line) + L": ";
    bool fileOpen = false;
    for (int i = 0; i < ImageCount() && target[n] < 0; ++i) {
      if (!samePath(FullPath(images_[i].path), s.full)) continue;
      fileOpen = true;
      if (images_[i].page == s.page) target[n] = i;
    }
    bool fileRead = false;
    for (size_t k = 0; k < pending.size() && fromPending[n] < 0; ++k) {
      if (!samePath(pending[k].full, s.full)) continue;
      fileRead = true;
      if (pending[k].page == s.page) fromPending[n] = static_cast<int>(k);
    }
    std::wstring why;
    if (target[n] < 0 && fromPending[n] < 0 && (fileOpen || !fileRead)) {
      const size_t first = pending.size();
      const int from = fileOpen ? s.page : 0;
      int frames = from + 1;
      for (int page = from; page < frames; ++page) {
        Pending p;
        p.full = s.full;
        p.page = page;
        if (!refhost::ReadImageFile(s.full, &p.decoded, &why, page)) break;
        if (!fileOpen) frames = p.decoded.frames;
        pending.push_back(std::move(p));
      }
      if (!why.empty()) {
        pending.resize(first);
        problems.push_back(where + s.full + L": " + why);
        continue;
      }
      for (size_t k = first; k < pending.size() && fromPending[n] < 0; ++k)
        if (pending[k].page == s.page) fromPending[n] = static_cast<int>(k);
    }
    if (target[n] < 0 && fromPending[n] < 0) {
      problems.push_back(where + s.full + L": the file has no page " +
                         std::to_wstring(s.page + 1));
      continue;
    }
    int32_t w = 0, h = 0;
    if (target[n] >= 0) {
      w = host_->Image(target[n])->ImageHdr.Width;
      h = host_->Image(target[n])->ImageHdr.Height;
    } else {
      w = pending[fromPending[n]].decoded.picture->width;
      h = pending[fromPending[n]].decoded.picture->height;
    }
    if (s.calibrated &&
        !CalibrationUsable(s.calibration, s.magnification, w, &why))
      problems.push_back(L"Line " + std::to_wstring(s.calibrationLine) + L": " +
                         why);
    bool fits = true;
    for (const MeasurementRecord& m : s.measurements)
      for (int k = 0; k < 2 * m.points; ++k)
        fits = fits && m.xy[k] >= 0 && m.xy[k] < (k % 2 ? h : w);
    if (!fits)
      problems.push_back(where + s.path +
                         L": a point lies outside the picture");
  }
  if (!problems.empty()) {
    *message = L"Nothing was opened:\n\n" + FileList(problems);
    return false;
  }
  // Pictures already open whose measurements no file holds: the user
  // decides whether the file's replace them.
  std::vector<bool> replace(file.images.size(), true);
  std::vector<std::wstring> unsavedNames;
  std::vector<size_t> unsaved;
  for (size_t n = 0; n < file.images.size(); ++n)
    if (target[n] >= 0 && ImageUnsaved(target[n])) {
      unsaved.push_back(n);
      unsavedNames.push_back(BaseName(PictureName(images_[target[n]])));
    }
  if (!unsaved.empty()) {
    const int answer = MessageBoxW(
        main_,
        (L"These pictures hold measurements that are not saved:\n\n" +
         ShortList(unsavedNames) +
         L"\nReplace them with the measurements of the file?\n\nYes: "
         L"replace them. No: keep the open ones. Cancel: open nothing.")
            .c_str(),
        kTitle, MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL) return false;
    if (answer == IDNO)
      for (size_t n : unsaved) replace[n] = false;
  }

  // The plug-in's controller keeps its own view of the lists while an
  // analysis is open; the lists change under it only once it is closed.
  CloseAnalysis();
  for (Pending& p : pending) {
    p.image = AddDecodedImage(p.full, p.page, p.decoded, true);
    p.decoded = refhost::DecodedFile();
  }
  // The pages added hold what the file holds of them (nothing, for a
  // page it does not name).
  std::vector<bool> heldByFile(images_.size(), false);
  for (const Pending& p : pending) heldByFile[p.image] = true;
  for (size_t n = 0; n < file.images.size(); ++n) {
    const SavedImage& s = file.images[n];
    const int image =
        target[n] >= 0 ? target[n] : pending[fromPending[n]].image;
    if (!replace[n]) continue;
    heldByFile[image] = true;
    RecreateMeasurements(classes, host_->Image(image), host_->Objects(image),
                         s.measurements, &labels_);
    if (s.calibrated) {
      images_[image].unit = s.unit;
      SetCalibration(image, s.calibration, s.magnification);
    } else {
      RepaintImage(image);
    }
  }
  RefreshResults();
  MarkKept(heldByFile);
  measurementsFile_ = path;
  if (file.version < 2)
    *message =
        L"This file was saved by an earlier version, which marks no "
        L"end: its completeness cannot be checked.";
  return true;
}

void Workbench::MarkKept() { keptRows_ = Results(); }

void Workbench::MarkKept(const std::vector<bool>& images) {
  // The rows of the images named keep what they now show; the others keep
  // what was last kept of them.
  std::vector<ResultRow> kept;
  for (ResultRow& r : Results())
    if (r.image < static_cast<int>(images.size()) && images[r.image])
      kept.push_back(std::move(r));
  for (const ResultRow& r : keptRows_)
    if (r.image >= static_cast<int>(images.size()) || !images[r.image])
      kept.push_back(r);
  std::stable_sort(
      kept.begin(), kept.end(),
      [](const ResultRow& a, const ResultRow& b) { return a.image < b.image; });
  keptRows_ = std::move(kept);
}

bool Workbench::ClosePicture(int image, bool ask) {
  if (image < 0 || image >= ImageCount() || locked_) return false;
  if (ask && options_.results.empty() && ImageUnsaved(image)) {
    const std::wstring text =
        L"The measurements of " + BaseName(PictureName(images_[image])) +
        L" are in no measurements file (an exported CSV or picture cannot "
        L"be opened again).\n\nSave the measurements before closing the "
        L"picture?";
    const int answer = MessageBoxW(main_, text.c_str(), kTitle,
                                   MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL || (answer == IDYES && !SaveMeasurementsToFile()))
      return false;
  }
  // The plug-in's controller keeps its own view of the lists while an
  // analysis is open: it is closed for the change and opened again.
  const bool open = AnalysisOpen();
  if (open) {
    CloseAnalysis();
  }
  // Its objects go with it: no label may stay on their addresses.
  refhost::RefList* list = host_->Objects(image);
  for (int32_t j = 0; list && j < list->Count; ++j) labels_.erase(list->At(j));
  host_->RemoveImage(image);
  images_.erase(images_.begin() + image);
  history_.ImageRemoved(image);
  for (int p = 0; p < zarvek::kMaxPanels; ++p) {
    if (panelImage_[p] == image) panelImage_[p] = -1;
    if (panelImage_[p] > image) --panelImage_[p];
  }
  // The rows kept: the picture's go, the later pictures move up.
  std::vector<ResultRow> kept;
  for (ResultRow& r : keptRows_) {
    if (r.image == image) continue;
    if (r.image > image) --r.image;
    kept.push_back(std::move(r));
  }
  keptRows_ = std::move(kept);
  ApplyPanels();
  UpdatePanelImageMenu();
  UpdateMenuChecks();
  RepaintAll();
  if (open) OpenAnalysis();
  RefreshResults();
  UpdateStatus();
  return true;
}

bool Workbench::Unsaved() { return Results() != keptRows_; }

bool Workbench::ImageUnsaved(int image) {
  std::vector<ResultRow> now, kept;
  for (ResultRow& r : Results())
    if (r.image == image) now.push_back(std::move(r));
  for (const ResultRow& r : keptRows_)
    if (r.image == image) kept.push_back(r);
  bool measured = false;
  for (const ResultRow& r : now) measured = measured || r.pointCount > 0;
  return measured && now != kept;
}

bool Workbench::AskBeforeClosing() {
  // With --results the rows are written as the program ends.
  if (!options_.results.empty() || !Unsaved()) return true;
  const int answer = MessageBoxW(
      main_,
      L"Some measurements are in no measurements file (an exported CSV "
      L"or picture cannot be opened again).\n\nSave them before closing?",
      kTitle, MB_YESNOCANCEL | MB_ICONQUESTION);
  if (answer == IDCANCEL) return false;
  if (answer == IDNO) return true;
  return SaveMeasurementsToFile();
}

bool Workbench::SaveMeasurementsToFile() {
  if (measurementsFile_.empty()) return SaveMeasurementsDialog();
  std::wstring error;
  if (SaveMeasurements(measurementsFile_, &error)) return true;
  MessageBoxW(main_, error.c_str(), kTitle, MB_OK | MB_ICONWARNING);
  return false;
}

bool Workbench::SaveMeasurementsDialog() {
  // Where they were last saved, else beside the first picture, named
  // after it.
  wchar_t name[MAX_PATH] = L"measurements.txt";
  std::wstring p = measurementsFile_;
  if (p.empty() && ImageCount() > 0) {
    p = images_[0].path;
    const size_t slash = p.find_last_of(L"\\/");
    const size_t dot = p.rfind(L'.');
    if (dot != std::wstring::npos &&
        (slash == std::wstring::npos || dot > slash))
      p.resize(dot);
    p += L".measurements.txt";
  }
  if (!p.empty() && p.size() < MAX_PATH) wcscpy(name, p.c_str());
  if (!AskSavePath(main_, L"Measurements\0*.txt\0All files\0*.*\0", L"txt",
                   L"Save measurements", name))
    return false;
  std::wstring error;
  if (!SaveMeasurements(name, &error)) {
    MessageBoxW(main_, error.c_str(), kTitle, MB_OK | MB_ICONWARNING);
    return false;
  }
  return true;
}

void Workbench::OpenMeasurementsDialog() {
  wchar_t name[MAX_PATH] = {};
  OPENFILENAMEW ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = main_;
  ofn.lpstrFilter = L"Measurements\0*.txt\0All files\0*.*\0";
  ofn.lpstrFile = name;
  ofn.nMaxFile = MAX_PATH;
  ofn.lpstrTitle = L"Open measurements";
  ofn.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (!GetOpenFileNameW(&ofn)) return;
  std::wstring message;
  const bool opened = OpenMeasurements(name, &message);
  if (message.empty()) return;  // opened whole, or the user cancelled
  if (opened)
    MessageBoxW(main_, (std::wstring(name) + L"\n\n" + message).c_str(), kTitle,
                MB_OK | MB_ICONINFORMATION);
  else
    MessageBoxW(
        main_,
        (L"Cannot open " + std::wstring(name) + L"\n\n" + message).c_str(),
        kTitle, MB_OK | MB_ICONWARNING);
}

// ---- the whole picture ----

bool Workbench::ExportPicture(int image, const std::wstring& pngPath,
                              std::wstring* error) {
  zarvek::ImageRecord* rec = host_->Image(image);
  int panel = -1;
  for (int p = 0; p < layout_ && panel < 0; ++p)
    if (panelImage_[p] == image) panel = p;
  if (!rec || panel < 0) {
    if (error) *error = L"The picture is on no panel.";
    return false;
  }
  const int w = rec->ImageHdr.Width, h = rec->ImageHdr.Height;
  // The image's own view at 1:1, upright, the size of the picture; the
  // objects draw themselves into it as into any view.
  const ImageView kept = images_[image].view;
  DWORD code = ERROR_NOT_ENOUGH_MEMORY;  // the view's bitmap could not be had
  if (host_->ResizeView(image, w, h)) {
    ImageView whole = CentredView(*rec);
    whole.fit = false;
    images_[image].view = whole;
    ApplyImageView(image);
    host_->Repaint(panel);
    GdiFlush();
    if (host_->BitmapWidth(image) == w && host_->BitmapHeight(image) == h)
      code = refhost::WritePngFile(pngPath, host_->Pixels(image), w, h);
  }
  images_[image].view = kept;
  host_->ResizeView(image, viewW_ > 0 ? viewW_ : w, viewH_ > 0 ? viewH_ : h);
  ApplyImageView(image);
  RepaintImage(image);
  // A picture cannot be opened again as measurements: nothing is kept.
  if (code != ERROR_SUCCESS && error) *error = CannotWriteText(pngPath, code);
  return code == ERROR_SUCCESS;
}

void Workbench::ExportPictureDialog() {
  const int image = ActiveImage();
  if (image < 0) return;
  std::wstring base = BaseName(images_[image].path);
  const size_t dot = base.rfind(L'.');
  if (dot != std::wstring::npos) base.resize(dot);
  base += L"-measured.png";
  wchar_t name[MAX_PATH] = {};
  wcsncpy(name, base.c_str(), MAX_PATH - 1);
  if (!AskSavePath(main_, L"PNG pictures\0*.png\0", L"png", L"Export picture",
                   name))
    return;
  std::wstring error;
  if (!ExportPicture(image, name, &error))
    MessageBoxW(main_, error.c_str(), kTitle, MB_OK | MB_ICONWARNING);
}

}  // namespace workbench
