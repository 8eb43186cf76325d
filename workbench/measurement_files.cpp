// Keeping the work: the measurements of every open image written as a
// readable text file and read back, the question before closing with
// measurements not yet kept, and the whole picture exported with its
// overlay at full resolution.
#include <windows.h>
#include <commdlg.h>

#include <algorithm>
#include <cstdio>
#include <new>
#include <sstream>

#include "calibration_limits.h"
#include "image_file.h"
#include "measurement_file_format.h"
#include "measurement_records.h"
#include "object_dump.h"
#include "png_file.h"
#include "support/code_page.h"
#include "support/whole_file.h"
#include "workbench_internal.h"

namespace workbench {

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

// What opening a measurements file does, worked out before anything
// changes. A picture is a page of a file: the same full path and the same
// page. The pages to add are read first: a file not yet open comes with
// all its pages, a page missing from a file whose other pages are open
// comes alone.
struct Workbench::OpenPlan {
  struct Pending {
    std::wstring full;
    int page = 0;
    refhost::DecodedFile decoded;
    int image = -1;
  };
  std::vector<Pending> pending;
  // For each picture of the file, the open image it goes to, or the
  // pending page it comes with (-1 when not).
  std::vector<int> target;
  std::vector<int> fromPending;
};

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
  OpenPlan plan;
  std::vector<std::wstring> problems;
  PlanOpening(file, &plan, &problems);
  if (!problems.empty()) {
    *message = L"Nothing was opened:\n\n" + FileList(problems);
    return false;
  }
  std::vector<bool> replace;
  if (!AskReplaceUnsaved(file, plan, &replace)) return false;
  ApplyOpening(file, classes, &plan, replace);
  measurementsFile_ = path;
  if (file.version < 2)
    *message =
        L"This file was saved by an earlier version, which marks no "
        L"end: its completeness cannot be checked.";
  return true;
}

// Each picture of the file matched to an open image or to pages read
// for it, and checked against it; what is wrong goes to problems.
void Workbench::PlanOpening(const SavedFile& file, OpenPlan* plan,
                            std::vector<std::wstring>* problemsOut) {
  using Pending = OpenPlan::Pending;
  std::vector<std::wstring>& problems = *problemsOut;
  auto samePath = [](const std::wstring& a, const std::wstring& b) {
    return _wcsicmp(a.c_str(), b.c_str()) == 0;
  };
  std::vector<Pending>& pending = plan->pending;
  std::vector<int>& target = plan->target;
  std::vector<int>& fromPending = plan->fromPending;
  target.assign(file.images.size(), -1);
  fromPending.assign(file.images.size(), -1);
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
}

// Pictures already open whose measurements no file holds: the user
// decides whether the file's replace them. False when the user cancels.
bool Workbench::AskReplaceUnsaved(const SavedFile& file, const OpenPlan& plan,
                                  std::vector<bool>* replaceIt) {
  std::vector<bool>& replace = *replaceIt;
  replace.assign(file.images.size(), true);
  std::vector<std::wstring> unsavedNames;
  std::vector<size_t> unsaved;
  const std::vector<int>& target = plan.target;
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
  return true;
}

// The pages read added, the file's measurements and calibrations put on
// the pictures they replace, and what the file holds marked as kept.
void Workbench::ApplyOpening(const SavedFile& file,
                             const MeasurementClasses& classes, OpenPlan* plan,
                             const std::vector<bool>& replace) {
  // The plug-in's controller keeps its own view of the lists while an
  // analysis is open; the lists change under it only once it is closed.
  CloseAnalysis();
  std::vector<OpenPlan::Pending>& pending = plan->pending;
  const std::vector<int>& target = plan->target;
  const std::vector<int>& fromPending = plan->fromPending;
  for (OpenPlan::Pending& p : pending) {
    p.image = AddDecodedImage(p.full, p.page, p.decoded, true);
    p.decoded = refhost::DecodedFile();
  }
  // The pages added hold what the file holds of them (nothing, for a
  // page it does not name).
  std::vector<bool> heldByFile(images_.size(), false);
  for (const OpenPlan::Pending& p : pending) heldByFile[p.image] = true;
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
