// Pictures in and out of the workbench: a file read into an image
// record and shown in a free panel, the Open dialog, and a panel saved as
// a PNG picture.
#include <windows.h>
#include <commdlg.h>

#include <cstring>
#include <new>
#include <vector>

#include "image_file.h"
#include "support/code_page.h"
#include "workbench_internal.h"

namespace workbench {

namespace {

// The file name as the image record holds it (ANSI, at most 127 bytes):
// the path as given when it fits, else the file's own name, else its
// last 127 bytes, so the extension always stays at the end.
std::string RecordFileName(const std::wstring& path) {
  auto ansi = [](const std::wstring& w) { return zarvek::FromWide(w, CP_ACP); };
  const size_t limit = zarvek::kFileNameLength - 1;
  std::string full = ansi(path);
  if (full.size() <= limit) return full;
  std::string base = ansi(BaseName(path));
  if (base.size() <= limit) return base;
  return base.substr(base.size() - limit);
}

}  // namespace

void Workbench::RememberOpenFolder(const std::wstring& path) {
  wchar_t full[MAX_PATH] = {};
  wchar_t* name = nullptr;
  const DWORD n = GetFullPathNameW(path.c_str(), MAX_PATH, full, &name);
  if (n == 0 || n >= MAX_PATH || !name || name == full) return;
  openFolder_.assign(full, name - full);
}

bool AskSavePath(HWND owner, const wchar_t* filter, const wchar_t* ext,
                 const wchar_t* title, wchar_t (&name)[MAX_PATH]) {
  OPENFILENAMEW ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter;
  ofn.lpstrFile = name;
  ofn.nMaxFile = MAX_PATH;
  ofn.lpstrDefExt = ext;
  ofn.lpstrTitle = title;
  // The process's working folder is where the tool window keeps its
  // settings file: no dialog may move it.
  ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY |
              OFN_NOCHANGEDIR;
  return GetSaveFileNameW(&ofn) != FALSE;
}

void WriteStdError(const std::wstring& text) {
  HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  if (!err || err == INVALID_HANDLE_VALUE) return;
  const std::string bytes = zarvek::FromWide(text, CP_UTF8);
  DWORD wrote = 0;
  WriteFile(err, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote,
            nullptr);
}

// ---- images ----

std::wstring PictureName(const OpenImage& o) {
  if (o.pages <= 1) return o.path;
  return o.path + L" [page " + std::to_wstring(o.page + 1) + L" of " +
         std::to_wstring(o.pages) + L"]";
}

bool Workbench::AddImageFile(const std::wstring& path, std::wstring* error,
                             bool grow) {
  try {
    int pages = 1;
    if (!AddImage(path, 0, error, grow, &pages)) return false;
    for (int page = 1; page < pages; ++page)
      if (!AddImage(path, page, error, grow, &pages)) return false;
    return true;
  } catch (const std::bad_alloc&) {
    *error = L"There is not enough memory for this picture.";
    return false;
  }
}

bool Workbench::AddImage(const std::wstring& path, int page,
                         std::wstring* error, bool grow, int* pages) {
  refhost::DecodedFile file;
  if (!refhost::ReadImageFile(path, &file, error, page)) return false;
  *pages = file.frames;
  AddDecodedImage(path, page, file, grow);
  return true;
}

int Workbench::AddDecodedImage(const std::wstring& path, int page,
                               const refhost::DecodedFile& file, bool grow) {
  refhost::ImageSetup setup;
  setup.fileName = RecordFileName(path);
  setup.width = file.picture->width;
  setup.height = file.picture->height;
  setup.viewWidth = viewW_ > 0 ? viewW_ : setup.width;
  setup.viewHeight = viewH_ > 0 ? viewH_ : setup.height;
  setup.picture = refhost::Picture::Decoded;
  setup.decoded = file.picture;
  setup.fillColor = kOutside;
  std::memcpy(setup.kindCode, "IMG ", 4);
  std::memcpy(setup.altKindCode, "IMG ", 4);
  // Calibrated from the file where it records a pixel size (micrometres),
  // else one pixel is one unit.
  setup.magnification = 1000;
  setup.calibration = NearestCalibration(
      file.hasPixelSize ? file.pixelMicrometres : 1.0, 1000, setup.width);
  const int image = host_->AddImage(setup);
  OpenImage o;
  o.path = path;
  o.hasPixelSize = file.hasPixelSize;
  o.pixelMicrometres = file.pixelMicrometres;
  o.fileSize = file.fileSize;
  o.picture = file.picture;
  o.grey = file.grey;
  o.grey16 = file.grey16;
  o.page = page;
  o.pages = file.frames;
  o.unit = file.hasPixelSize ? kLengthUnits[kMicrometres].name : kPixelUnit;
  o.view = CentredView(*host_->Image(image));
  images_.push_back(o);
  RememberOpenFolder(path);
  // The first panel without an image takes it; with none free, the grid
  // grows when it may and can.
  int panel = -1;
  for (int p = 0; p < layout_ && panel < 0; ++p)
    if (panelImage_[p] < 0) panel = p;
  if (panel < 0 && grow && layout_ < zarvek::kMaxPanels) {
    panel = layout_;
    panelImage_[panel] = image;
    SetLayout(LayoutFor(layout_ + 1));
  }
  ApplyImageView(image);
  if (panel >= 0) ShowInPanel(panel, image);
  UpdateMenuChecks();
  UpdateStatus();
  return image;
}

bool Workbench::SavePanel(int panel, const std::wstring& pngPath,
                          std::wstring* error) {
  unsigned long code = ERROR_INVALID_PARAMETER;
  if (PanelImage(panel) >= 0 && host_->SavePanelPng(panel, pngPath, &code))
    return true;
  if (error)
    *error = PanelImage(panel) < 0 ? L"The panel shows no picture."
                                   : CannotWriteText(pngPath, code);
  return false;
}

void Workbench::TellUnreadPictures(const std::vector<std::wstring>& unread) {
  if (unread.empty()) return;
  MessageBoxW(
      main_,
      (L"These pictures could not be opened:\n\n" + FileList(unread)).c_str(),
      kUnreadTitle, MB_OK | MB_ICONWARNING);
}

void Workbench::OpenFilesDialog() {
  std::vector<wchar_t> buf(65536, L'\0');
  OPENFILENAMEW ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = main_;
  ofn.lpstrFilter =
      L"Pictures\0*.png;*.tif;*.tiff;*.jpg;*.jpeg;*.bmp;*.gif\0All "
      L"files\0*.*\0";
  ofn.lpstrFile = buf.data();
  ofn.nMaxFile = static_cast<DWORD>(buf.size());
  ofn.lpstrTitle = L"Open images";
  ofn.lpstrInitialDir = openFolder_.empty() ? nullptr : openFolder_.c_str();
  ofn.Flags = OFN_ALLOWMULTISELECT | OFN_EXPLORER | OFN_FILEMUSTEXIST |
              OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (!GetOpenFileNameW(&ofn)) return;
  // One name: the whole path. Several: the folder, then each name.
  std::vector<std::wstring> parts;
  for (const wchar_t* p = buf.data(); *p; p += wcslen(p) + 1)
    parts.push_back(p);
  std::vector<std::wstring> files;
  if (parts.size() == 1) {
    files = parts;
  } else {
    std::wstring dir = parts[0];
    if (!dir.empty() && dir.back() != L'\\') dir += L'\\';
    for (size_t i = 1; i < parts.size(); ++i) files.push_back(dir + parts[i]);
  }
  OpenFiles(files);
}

void Workbench::OpenFiles(const std::vector<std::wstring>& files) {
  // One message for all that could not be read, however many.
  std::vector<std::wstring> unread;
  for (size_t k = 0; k < files.size(); ++k) {
    if (files.size() > 1) {
      // Where the opening is; Esc stops it after the picture at hand.
      statusHead_ = L"Opening " + std::to_wstring(k + 1) + L" of " +
                    std::to_wstring(files.size()) + L": " + BaseName(files[k]) +
                    L"  (Esc stops)";
      ShowStatusText();
      MSG m;
      bool stop = false;
      while (PeekMessageW(&m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE))
        stop = stop || m.wParam == VK_ESCAPE;
      while (PeekMessageW(&m, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE))
        DispatchMessageW(&m);
      if (stop) break;
    }
    std::wstring error;
    if (!AddImageFile(files[k], &error))
      unread.push_back(files[k] + L"\n    " + error);
  }
  UpdateStatus();
  TellUnreadPictures(unread);
}

void Workbench::SavePanelDialog() {
  const int image = ActiveImage();
  if (image < 0) return;
  std::wstring base = BaseName(PictureName(images_[image]));
  size_t dot = base.rfind(L'.');
  if (dot != std::wstring::npos) base.resize(dot);
  base += L"-panel" + std::to_wstring(active_ + 1) + L".png";
  wchar_t name[MAX_PATH] = {};
  wcsncpy(name, base.c_str(), MAX_PATH - 1);
  if (!AskSavePath(main_, L"PNG pictures\0*.png\0", L"png", L"Save panel",
                   name))
    return;
  std::wstring error;
  if (!SavePanel(active_, name, &error))
    MessageBoxW(main_, error.c_str(), kTitle, MB_OK | MB_ICONWARNING);
}

}  // namespace workbench
