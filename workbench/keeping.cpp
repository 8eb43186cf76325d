// Keeping the work: the measurements of every open image written as a
// readable text file and read back, the question before closing with
// measurements not yet kept, and the whole picture exported with its
// overlay at full resolution.
//
// The file, one record a line ("#" starts a comment):
//
//   zarvek-measurements 1
//   image <path of the picture>
//   page <k>   (a page of a multi-page file; optional, 1 if absent)
//   calibration <figure> <magnification> <unit>
//   two-point <letter> <sub id> <kind> x1 y1 x2 y2 [label=<text>]
//   three-point <letter> <sub id> <kind> x1 y1 x2 y2 x3 y3 [label=<text>]
//
// A label is UTF-8 with blanks, "%" and "#" written as %20, %25, %23.
//
// Points are image pixels from the top left; the calibration line keeps
// the record's figure to the bit (its 32 bits in hex, "0x3e4ccccd"); a
// figure written by hand as a decimal number may use "." or the user's
// decimal separator.
#include <windows.h>
#include <commdlg.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "measurement_records.h"
#include "object_dump.h"
#include "png_file.h"
#include "support/code_page.h"
#include "workbench_internal.h"

namespace workbench {

namespace {

// First word of a measurements file. SaveMeasurements writes it followed by the version 1, and
// ParseFile refuses a file whose first record is anything else.
constexpr char kMagic[] = "zarvek-measurements";

// Gives the label as one field with a leading blank, so it can be appended straight to a
// measurement's line. The reader splits at blanks and cuts at "#", hence the escapes: "a b#1"
// becomes " label=a%20b%231".
std::string LabelField(const std::wstring& label) {
  std::string out = " label=";
  for (char c : Utf8(label)) {
    const auto u = static_cast<unsigned char>(c);
    // The byte is compared unsigned, so control characters and the blank are escaped while the
    // bytes of a multi-byte UTF-8 character, 0x80 and above, pass unchanged.
    if (u <= ' ' || c == '%' || c == '#') {
      char esc[4];
      std::snprintf(esc, sizeof esc, "%%%02X", u);
      out += esc;
    } else {
      out += c;
    }
  }
  return out;
}

// The reverse of LabelField. It returns false, with the label untouched, when the word lacks the
// "label=" prefix; ParseFile then treats the word as surplus text.
bool ReadLabel(const std::string& word, std::wstring* label) {
  if (word.compare(0, 6, "label=") != 0) return false;
  std::string text;
  for (size_t i = 6; i < word.size(); ++i) {
    // A "%" without two hex digits after it stays as it is, so a label typed by hand as "5%" still
    // reads. The digit test also keeps std::stoi from throwing.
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

// Copies the float's bits instead of printing a decimal, so no rounding takes place between saving
// and opening: 0.2f gives "0x3e4ccccd".
std::string HexBits(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08x", bits);
  return buf;
}

// One "image" record with the lines that follow it, held apart from the open pictures until the
// whole file has parsed. The page counts from 0 here but from 1 in the file. While calibrated is
// false, OpenMeasurements leaves the picture's own calibration alone.
struct SavedImage {
  std::wstring path;
  int page = 0;
  bool calibrated = false;
  float calibration = 0;
  int16_t magnification = 0;
  std::wstring unit;
  std::vector<MeasurementRecord> measurements;
};

// Reads line by line and stops at the first bad one. Images are appended as they are met, so after
// a false return the vector may hold part of the file and must not be used.
bool ParseFile(const std::string& text, std::vector<SavedImage>* images,
               std::wstring* error) {
  std::istringstream in(text);
  std::string line;
  int number = 0;
  bool magic = false;
  // Captures the line number by reference, so the message names the line being read at the time of
  // the call. It returns false so that a caller can write "return bad(...)".
  auto bad = [&](const char* why) {
    *error = L"Line " + std::to_wstring(number) + L": " +
             zarvek::ToWide(why, CP_UTF8) + L".";
    return false;
  };
  while (std::getline(in, line)) {
    ++number;
    // The file is read as raw bytes and SaveMeasurements ends its lines with CR LF, so the CR is
    // still there after getline.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A text editor may put a UTF-8 byte order mark before the first word, which would otherwise
    // not match kMagic.
    if (number == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0)
      line.erase(0, 3);
    // Without a "#", find gives npos and substr takes the whole line. Cutting here also drops the
    // pixel-size remark that SaveMeasurements puts after each calibration.
    const size_t hash = line.find('#');
    const std::string body = line.substr(0, hash);
    std::istringstream words(body);
    std::string word;
    // Blank and comment-only lines are skipped before the header check, so comments may stand
    // above the header. They still count in the line number.
    if (!(words >> word)) continue;
    if (!magic) {
      int version = 0;
      if (word != kMagic || !(words >> version) || version != 1)
        return bad("this is no measurements file of this program");
      magic = true;
      continue;
    }
    if (word == "image") {
      // The path is cut from the line and not read as a word, because it may contain blanks. The
      // keyword is the line's first word, so the first match of "image" is the keyword even if the
      // path contains it too.
      const size_t at = body.find("image") + 5;
      std::string path = body.substr(body.find_first_not_of(' ', at));
      while (!path.empty() && path.back() == ' ') path.pop_back();
      if (path.empty()) return bad("an image without a path");
      SavedImage s;
      s.path = zarvek::ToWide(path, CP_UTF8);
      images->push_back(s);
      continue;
    }
    if (images->empty()) return bad("a record before the first image");
    // Each record below belongs to the latest image. The reference is taken afresh for each line,
    // since appending an image can move the vector's elements.
    SavedImage& img = images->back();
    if (word == "page") {
      int page = 0;
      if (!(words >> page) || page < 1) return bad("a page needs its number");
      img.page = page - 1;
      continue;
    }
    if (word == "calibration") {
      std::string bits, unit;
      int mag = 0;
      // The upper bound is the largest int16_t, so the cast to the record's magnification further
      // down loses nothing.
      if (!(words >> bits >> mag >> unit) || mag < 1 || mag > 32767)
        return bad("a calibration needs its figure, magnification and unit");
      bool read = false;
      double typed = 0;
      if (bits.compare(0, 2, "0x") == 0 || bits.compare(0, 2, "0X") == 0) {
        char* end = nullptr;
        const unsigned long u = std::strtoul(bits.c_str(), &end, 16);
        // unsigned long has 32 bits on Windows, the size of the float, so the bits go back exactly
        // as HexBits took them: 0x3e4ccccd is 0.2 again.
        std::memcpy(&img.calibration, &u, 4);
        read = *end == '\0';
      } else if (ParseUserNumber(zarvek::ToWide(bits, CP_UTF8),
                                 UserDecimalSeparator(), &typed)) {
        img.calibration = static_cast<float>(typed);
        read = true;
      }
      // Written as !(x > 0) so that a NaN fails as well, since arbitrary hex bits can spell one.
      // More than 32 bits of hex makes strtoul return 0xffffffff, which is a NaN and ends here
      // too.
      if (!read || !(img.calibration > 0) || !std::isfinite(img.calibration))
        return bad("the calibration figure is no positive number");
      img.magnification = static_cast<int16_t>(mag);
      img.unit = zarvek::ToWide(unit, CP_UTF8);
      img.calibrated = true;
      continue;
    }
    if (word == "two-point" || word == "three-point") {
      MeasurementRecord m;
      m.points = word == "two-point" ? 2 : 3;
      std::string letter;
      if (!(words >> letter >> m.subId >> m.kind) || letter.size() != 1 ||
          letter[0] < 'A' || letter[0] > 'D')
        return bad("a measurement needs a letter A to D, a sub id and a kind");
      // Stored as an index from 0, so "C" becomes 2; SaveMeasurements adds 'A' to get the letter
      // back.
      m.letter = letter[0] - 'A';
      // The coordinates alternate x and y: four figures for two points, six for three.
      for (int k = 0; k < 2 * m.points; ++k)
        if (!(words >> m.xy[k])) return bad("a measurement lacks points");
      if (words >> word && !ReadLabel(word, &m.label))
        return bad("a measurement has more than its points");
      // If there was no label word, the stream has already failed and this read fails too, so the
      // line is accepted. It catches a word after a valid label.
      if (words >> word) return bad("a measurement has more than its points");
      if (img.measurements.size() >= 4)
        return bad("an image holds at most four measurements");
      img.measurements.push_back(m);
      continue;
    }
    return bad("an unknown record");
  }
  // Reached when no line held a word, so a file of nothing but comments is reported as empty as
  // well.
  if (!magic) {
    *error = L"The file is empty.";
    return false;
  }
  return true;
}

// Reads the file in one call and counts a short read as failure. A file above 64 MB is refused
// before memory is taken for it. An empty file succeeds, and ParseFile then reports it.
bool ReadWhole(const std::wstring& path, std::string* out) {
  zarvek::UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file.get(), &size) || size.QuadPart > (64 << 20))
    return false;
  out->resize(static_cast<size_t>(size.QuadPart));
  DWORD got = 0;
  return out->empty() || (ReadFile(file.get(), out->data(),
                                   static_cast<DWORD>(out->size()), &got,
                                   nullptr) &&
                          got == out->size());
}

// Replaces an existing file. A write that stores fewer bytes than asked counts as failure, so
// SaveMeasurements does not mark the work as kept.
bool WriteWhole(const std::wstring& path, const std::string& data) {
  zarvek::UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                      nullptr));
  if (!file) return false;
  DWORD wrote = 0;
  return WriteFile(file.get(), data.data(), static_cast<DWORD>(data.size()),
                   &wrote, nullptr) &&
         wrote == data.size();
}

}  // namespace

// ---- saving and opening ----

bool Workbench::SaveMeasurements(const std::wstring& path,
                                 std::wstring* error) {
  std::string s = std::string(kMagic) + " 1\r\n";
  for (int i = 0; i < ImageCount(); ++i) {
    const zarvek::ImageRecord& rec = *host_->Image(i);
    s += "image " + Utf8(images_[i].path) + "\r\n";
    // Left out for a single-page file, where SavedImage's default page 0 gives the same result on
    // reading.
    if (images_[i].pages > 1)
      s += "page " + std::to_string(images_[i].page + 1) + "\r\n";
    char comment[96];
    std::snprintf(comment, sizeof comment, "  # one pixel is %.9g ",
                  PixelLength(rec.ImageHdr.Calibration,
                              rec.ImageHdr.Magnification, rec.ImageHdr.Width));
    s += "calibration " + HexBits(rec.ImageHdr.Calibration) + " " +
         std::to_string(rec.ImageHdr.Magnification) + " " +
         Utf8(images_[i].unit) + comment + Utf8(images_[i].unit) + "\r\n";
    // The list may be null, in which case the image gets its path and calibration lines but no
    // measurements.
    refhost::RefList* list = host_->Objects(i);
    for (int32_t j = 0; list && j < list->Count; ++j) {
      auto* obj = static_cast<zarvek::TAnaBase*>(list->At(j));
      const refhost::ObjectInfo info = refhost::ReadObject(obj);
      // Only finished measurements: one still being placed is not work yet.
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
    }
  }
  if (!WriteWhole(path, s)) {
    *error = L"Cannot write " + path;
    return false;
  }
  // Comes after the write has succeeded; after a failure the rows still count as unsaved.
  MarkKept();
  return true;
}

bool Workbench::OpenMeasurements(const std::wstring& path,
                                 std::wstring* error) {
  std::string text;
  if (!ReadWhole(path, &text)) {
    *error = L"Cannot read " + path;
    return false;
  }
  std::vector<SavedImage> saved;
  // Reading, parsing and finding the classes all come before the first change, so a failure in any
  // of them leaves the open pictures and the analysis as they were.
  if (!ParseFile(text, &saved, error)) return false;
  const MeasurementClasses classes = FindMeasurementClasses(host_->Module());
  if (!classes.Found()) {
    *error = L"The plug-in offers no measurement classes.";
    return false;
  }
  // The plug-in's controller keeps its own view of the lists while an
  // analysis is open; the lists change under it only once it is closed.
  CloseAnalysis();
  std::wstring missing;
  for (const SavedImage& s : saved) {
    // An open picture is reused when path and page both match; case is ignored, as Windows file
    // names do. Otherwise the file is opened, and the search goes on among the images added from
    // index first.
    int image = -1;
    for (int i = 0; i < ImageCount() && image < 0; ++i)
      if (_wcsicmp(images_[i].path.c_str(), s.path.c_str()) == 0 &&
          images_[i].page == s.page)
        image = i;
    if (image < 0) {
      std::wstring why;
      const int first = ImageCount();
      if (!AddImageFile(s.path, &why)) {
        missing += L"\n" + s.path + L": " + why;
        continue;
      }
      // Every page of the file opened: the one named.
      for (int i = first; i < ImageCount() && image < 0; ++i)
        if (images_[i].page == s.page) image = i;
      if (image < 0) {
        missing += L"\n" + s.path + L": the file has no page " +
                   std::to_wstring(s.page + 1);
        continue;
      }
    }
    zarvek::ImageRecord* rec = host_->Image(image);
    // Each point must lie in the image.
    bool fits = true;
    // Even k is an x and odd k a y. In a picture 640 wide, x may run from 0 to 639. One point
    // outside leaves out all measurements of this image, while the other images go on.
    for (const MeasurementRecord& m : s.measurements)
      for (int k = 0; k < 2 * m.points; ++k)
        fits = fits && m.xy[k] >= 0 &&
               m.xy[k] < (k % 2 ? rec->ImageHdr.Height : rec->ImageHdr.Width);
    if (!fits) {
      missing += L"\n" + s.path + L": a point lies outside the picture";
      continue;
    }
    RecreateMeasurements(classes, rec, host_->Objects(image), s.measurements,
                         &labels_);
    if (s.calibrated) {
      // The unit is set first because SetCalibration updates the status line, which shows it. The
      // call also comes after RecreateMeasurements, so that the new objects are among those it
      // marks for recalculation. It repaints by itself, which the other branch must do explicitly.
      images_[image].unit = s.unit;
      SetCalibration(image, s.calibration, s.magnification);
    } else {
      RepaintImage(image);
    }
  }
  RefreshResults();
  MarkKept();
  if (!missing.empty()) {
    *error = L"Some images were left out:" + missing;
    return false;
  }
  return true;
}

// Takes a copy of the present result rows. Unsaved and ClosePicture compare against it, so a
// change that is undone again no longer counts as unsaved.
void Workbench::MarkKept() { keptRows_ = Results(); }

// Returns true once the picture is gone. False means nothing was closed: a bad index, a locked
// workbench, Cancel, or a save that was cancelled or failed.
bool Workbench::ClosePicture(int image, bool ask) {
  if (image < 0 || image >= ImageCount() || locked_) return false;
  // Its measurements as they were last kept, and as they are.
  auto of = [image](std::vector<ResultRow> rows) {
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [&](const ResultRow& r) {
                                return r.image != image;
                              }),
               rows.end());
    return rows;
  };
  // Compares this picture's rows alone, so changes in other pictures raise no question here. With
  // a results option set, the question is skipped.
  if (ask && options_.results.empty() && of(Results()) != of(keptRows_)) {
    const std::wstring text =
        L"The measurements of " + BaseName(PictureName(images_[image])) +
        L" have changed since they were last saved or exported.\n\nSave "
        L"them before closing the picture?";
    const int answer = MessageBoxW(main_, text.c_str(), kTitle,
                                   MB_YESNOCANCEL | MB_ICONQUESTION);
    // "No" falls through and closes the picture without saving.
    if (answer == IDCANCEL || (answer == IDYES && !SaveMeasurementsDialog()))
      return false;
  }
  // The plug-in's controller keeps its own view of the lists while an
  // analysis is open: it is closed for the change and opened again.
  const bool open = AnalysisOpen();
  if (open) {
    CloseAnalysis();
    // The closed analysis's window goes with its queued messages.
    host_->Pump();
  }
  // Images are known by index, so the host, images_, history_, panelImage_ and keptRows_ must all
  // drop the same one before anything is repainted or looked up again.
  host_->RemoveImage(image);
  images_.erase(images_.begin() + image);
  history_.ImageRemoved(image);
  // Closing image 1 turns panels showing 0, 1, 2, 3 into 0, -1, 1, 2. The -1 just set is not
  // lowered again, because image is at least 0.
  for (int p = 0; p < zarvek::kMaxPanels; ++p) {
    if (panelImage_[p] == image) panelImage_[p] = -1;
    if (panelImage_[p] > image) --panelImage_[p];
  }
  // The rows kept: the picture's go, the later pictures move up.
  std::vector<ResultRow> kept;
  // Without this renumbering, the rows of later pictures would differ from Results() in their
  // index alone and count as unsaved.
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

// True means the program may close. After "Yes" that depends on the save, so cancelling the save
// dialog keeps the program open.
bool Workbench::AskBeforeClosing() {
  // With --results the rows are written as the program ends.
  if (!options_.results.empty() || !Unsaved()) return true;
  const int answer = MessageBoxW(
      main_,
      L"The measurements have changed since they were last saved or "
      L"exported.\n\nSave them before closing?",
      kTitle, MB_YESNOCANCEL | MB_ICONQUESTION);
  if (answer == IDCANCEL) return false;
  if (answer == IDNO) return true;
  return SaveMeasurementsDialog();
}

bool Workbench::SaveMeasurementsDialog() {
  // Beside the first picture, named after it.
  wchar_t name[MAX_PATH] = L"measurements.txt";
  if (ImageCount() > 0) {
    std::wstring p = images_[0].path;
    const size_t slash = p.find_last_of(L"\\/");
    const size_t dot = p.rfind(L'.');
    // A dot counts as the start of an extension just when it follows the last slash. "C:\a.b\pic"
    // stays whole, while "C:\a.b\pic.tif" loses ".tif" and suggests "C:\a.b\pic.measurements.txt".
    if (dot != std::wstring::npos &&
        (slash == std::wstring::npos || dot > slash))
      p.resize(dot);
    p += L".measurements.txt";
    // A path that would not fit with its terminator leaves the plain "measurements.txt" as the
    // suggestion.
    if (p.size() < MAX_PATH) wcscpy(name, p.c_str());
  }
  if (!AskSavePath(main_, L"Measurements\0*.txt\0All files\0*.*\0", L"txt",
                   L"Save measurements", name))
    return false;
  std::wstring error;
  if (!SaveMeasurements(name, &error)) {
    TellCannotWrite(main_, name);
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
  std::wstring error;
  // False can also mean that part of the file was opened, with the error listing the images left
  // out; hence the wording "all of".
  if (!OpenMeasurements(name, &error))
    MessageBoxW(main_, (L"Cannot open all of " + std::wstring(name) +
                        L"\n\n" + error)
                           .c_str(),
                kTitle, MB_OK | MB_ICONWARNING);
}

// ---- the whole picture ----

bool Workbench::ExportPicture(int image, const std::wstring& pngPath) {
  zarvek::ImageRecord* rec = host_->Image(image);
  int panel = -1;
  // The host repaints by panel, so the image must be on one in the present grid; otherwise the
  // export fails before anything is changed.
  for (int p = 0; p < layout_ && panel < 0; ++p)
    if (panelImage_[p] == image) panel = p;
  if (!rec || panel < 0) return false;
  const int w = rec->ImageHdr.Width, h = rec->ImageHdr.Height;
  // The image's own view at 1:1, upright, the size of the picture; the
  // objects draw themselves into it as into any view.
  const ImageView kept = images_[image].view;
  bool ok = host_->ResizeView(image, w, h);
  if (ok) {
    ImageView whole = CentredView(*rec);
    // With fit left on, ApplyImageView would replace the zoom with one computed from the view's
    // size.
    whole.fit = false;
    images_[image].view = whole;
    ApplyImageView(image);
    host_->Repaint(panel);
    // GDI may hold drawing calls back in a batch; they must reach the bitmap before its pixels are
    // read directly.
    GdiFlush();
    // WritePng is told w by h pixels, so the bitmap must really have that size before it is handed
    // over.
    ok = host_->BitmapWidth(image) == w && host_->BitmapHeight(image) == h &&
         refhost::WritePng(pngPath, host_->Pixels(image), w, h);
  }
  // Runs after success and failure alike. The view's size comes back before ApplyImageView, which
  // works out a fitted zoom from it. Before the panels have been laid out viewW_ and viewH_ are
  // not positive, and the picture's own size stands in.
  images_[image].view = kept;
  host_->ResizeView(image, viewW_ > 0 ? viewW_ : w, viewH_ > 0 ? viewH_ : h);
  ApplyImageView(image);
  RepaintImage(image);
  if (ok) MarkKept();
  return ok;
}

void Workbench::ExportPictureDialog() {
  const int image = ActiveImage();
  if (image < 0) return;
  std::wstring base = BaseName(images_[image].path);
  const size_t dot = base.rfind(L'.');
  if (dot != std::wstring::npos) base.resize(dot);
  base += L"-measured.png";
  wchar_t name[MAX_PATH] = {};
  // The buffer starts zeroed and at most MAX_PATH - 1 characters are copied, so a long name is cut
  // but still terminated.
  wcsncpy(name, base.c_str(), MAX_PATH - 1);
  if (!AskSavePath(main_, L"PNG pictures\0*.png\0", L"png", L"Export picture",
                   name))
    return;
  if (!ExportPicture(image, name)) TellCannotWrite(main_, name);
}

}  // namespace workbench
