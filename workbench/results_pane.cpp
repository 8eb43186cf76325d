// The workbench's results pane and its export: the rows of every image's
// result blocks, shown in the pane (only the rows that changed are
// written), copied to the clipboard as text and written as CSV.
#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <iterator>
#include <new>
#include <set>

#include "object_dump.h"
#include "support/whole_file.h"
#include "workbench_internal.h"

namespace workbench {

// ---- results ----

std::vector<std::wstring> PaneCells(const ResultRow& r, wchar_t decimal) {
  std::vector<std::wstring> cells(kPaneColumns);
  cells[0] = std::to_wstring(r.image + 1) + L" " + BaseName(r.file);
  cells[1] = std::wstring(1, static_cast<wchar_t>(r.letter));
  cells[kLabelColumn] = r.label;
  if (r.pointCount == 0) {
    cells[2] = Wide(r.kind);
    for (const std::string& l : r.lines) {
      if (l.empty()) continue;
      if (!cells[3].empty()) cells[3] += L"   ";
      cells[3] += Wide(l);
    }
    return cells;
  }
  cells[2] = Wide(r.kind);
  // The values themselves, to the decimal the blocks show on the
  // workbench's pictures, in the user's separator.
  auto length = [&](int k) {
    return FixedNumber(r.values[k], kPaneDecimals, decimal) + L" " + r.unit;
  };
  auto angle = [&](int k) {
    const std::wstring n = FixedNumber(r.values[k], kPaneDecimals, decimal);
    return (n[0] == L'-' ? n : L"+" + n) + L"\u00b0";
  };
  if (r.valueCount >= 1) cells[3] = length(0);
  if (r.valueCount == 2) cells[5] = angle(1);
  if (r.valueCount == 3) {
    cells[4] = length(1);
    cells[5] = angle(2);
  }
  return cells;
}

std::vector<ResultRow> Workbench::Results() {
  std::vector<ResultRow> rows;
  for (int i = 0; i < ImageCount(); ++i) {
    const zarvek::ImageRecord& rec = *host_->Image(i);
    ImageFrame frame;
    frame.unit = images_[i].unit;
    frame.pixelSize =
        PixelLength(rec.ImageHdr.Calibration, rec.ImageHdr.Magnification,
                    rec.ImageHdr.Width);
    frame.width = rec.ImageHdr.Width;
    frame.height = rec.ImageHdr.Height;
    AppendImageResults(
        i, PictureName(images_[i]), frame, host_->Objects(i),
        [&](const void* obj) {
          const auto at = labels_.find(obj);
          return at == labels_.end() ? std::wstring() : at->second;
        },
        &rows);
  }
  return rows;
}

void Workbench::RefreshResults() {
  resultsPending_ = false;
  // Labels of objects no list holds any more go.
  if (!labels_.empty()) {
    std::set<const void*> live;
    for (int i = 0; i < ImageCount(); ++i)
      for (int32_t j = 0; j < host_->Objects(i)->Count; ++j)
        live.insert(host_->Objects(i)->At(j));
    for (auto at = labels_.begin(); at != labels_.end();)
      at = live.count(at->first) ? std::next(at) : labels_.erase(at);
  }
  ObserveMeasurements();
  std::vector<ResultRow> rows = Results();
  ShowPaneSelection(rows);
  if (rows == shownRows_) return;
  const wchar_t decimal = UserDecimalSeparator();
  // Only cells that changed are written; the list view repaints just
  // those (a placement changes one or two values per move).
  const int have = ListView_GetItemCount(results_);
  for (int i = have - 1; i >= static_cast<int>(rows.size()); --i)
    ListView_DeleteItem(results_, i);
  // A row the pane did not hold has no cells yet: all are written.
  shownCells_.resize(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i < shownRows_.size() && rows[i] == shownRows_[i]) continue;
    std::vector<std::wstring> cells = PaneCells(rows[i], decimal);
    if (static_cast<int>(i) >= ListView_GetItemCount(results_)) {
      LVITEMW item = {};
      item.mask = LVIF_TEXT;
      item.iItem = static_cast<int>(i);
      item.pszText = const_cast<wchar_t*>(cells[0].c_str());
      ListView_InsertItem(results_, &item);
    }
    const std::vector<std::wstring>& shown = shownCells_[i];
    for (int c = 0; c < kPaneColumns; ++c) {
      if (static_cast<size_t>(c) < shown.size() && shown[c] == cells[c])
        continue;
      settingPane_ = true;
      ListView_SetItemText(results_, static_cast<int>(i), c,
                           const_cast<wchar_t*>(cells[c].c_str()));
      settingPane_ = false;
      // A column grows to its widest value, so none is cut; the pane
      // scrolls sideways instead.
      const int want =
          ListView_GetStringWidth(results_, cells[c].c_str()) + kCellPadding;
      if (ListView_GetColumnWidth(results_, c) < want)
        ListView_SetColumnWidth(results_, c, want);
    }
    shownCells_[i] = std::move(cells);
  }
  shownRows_ = std::move(rows);
  paneSelected_.assign(shownRows_.size(), false);
  ShowPaneSelection(shownRows_);
}

void Workbench::ShowPaneSelection(const std::vector<ResultRow>& rows) {
  // Only rows whose state changed are written: the pane follows every
  // refresh, also those of a placement's mouse moves.
  const int count = ListView_GetItemCount(results_);
  paneSelected_.resize(static_cast<size_t>(count), false);
  for (int i = 0; i < count && i < static_cast<int>(rows.size()); ++i) {
    if (paneSelected_[i] == rows[i].selected) continue;
    paneSelected_[i] = rows[i].selected;
    settingPane_ = true;
    ListView_SetItemState(results_, i, rows[i].selected ? LVIS_SELECTED : 0,
                          LVIS_SELECTED);
    settingPane_ = false;
  }
}

void Workbench::SelectFromPane(int row) {
  if (locked_ || row < 0 || row >= static_cast<int>(shownRows_.size())) return;
  const ResultRow& want = shownRows_[row];
  // The plug-in's measurements are selected one at a time: every other
  // one lets go, in every picture.
  for (int i = 0; i < ImageCount(); ++i) {
    refhost::RefList* list = host_->Objects(i);
    bool changed = false;
    for (int32_t j = 0; j < list->Count; ++j) {
      auto* obj = static_cast<zarvek::TAnaBase*>(list->At(j));
      if (refhost::ReadObject(obj).measure == 0) continue;
      const uint8_t now = i == want.image && j == want.object ? 1 : 0;
      if (obj->Selected == now) continue;
      obj->Selected = now;
      changed = true;
    }
    if (changed) RepaintImage(i);
  }
  // The tool window shows the selected measurement.
  if (AnalysisOpen()) host_->Start();
  ScheduleResults();
}

void Workbench::SetLabel(int image, int object, const std::wstring& label) {
  refhost::RefList* list = host_->Objects(image);
  if (!list || object < 0 || object >= list->Count) return;
  if (label.empty())
    labels_.erase(list->At(object));
  else
    labels_[list->At(object)] = label;
  RefreshResults();
}

// The label of a row is typed into an edit over its cell: Enter keeps
// it and so does leaving the edit; Esc drops what was typed.
void Workbench::EditLabel(int row) {
  if (labelEdit_ || row < 0 || row >= static_cast<int>(shownRows_.size()) ||
      shownRows_[row].pointCount == 0)
    return;
  ListView_EnsureVisible(results_, row, FALSE);
  RECT cell;
  if (!ListView_GetSubItemRect(results_, row, kLabelColumn, LVIR_LABEL, &cell))
    return;
  labelRow_ = row;
  labelEdit_ = CreateWindowExW(
      0, L"EDIT", shownRows_[row].label.c_str(),
      WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, cell.left, cell.top,
      std::max<LONG>(cell.right - cell.left, 120), cell.bottom - cell.top,
      results_, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!labelEdit_) return;
  if (font_)
    SendMessageW(labelEdit_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()),
                 FALSE);
  SetWindowSubclass(labelEdit_, &Workbench::LabelEditProc, 1,
                    reinterpret_cast<DWORD_PTR>(this));
  SendMessageW(labelEdit_, EM_SETSEL, 0, -1);
  SetFocus(labelEdit_);
}

void Workbench::EndLabelEdit(bool keep) {
  HWND edit = labelEdit_;
  if (!edit) return;
  labelEdit_ = nullptr;  // leaving the edit below ends nothing twice
  if (keep && labelRow_ >= 0 &&
      labelRow_ < static_cast<int>(shownRows_.size())) {
    std::vector<wchar_t> text(GetWindowTextLengthW(edit) + 1, L'\0');
    GetWindowTextW(edit, text.data(), static_cast<int>(text.size()));
    const ResultRow& r = shownRows_[labelRow_];
    SetLabel(r.image, r.object, text.data());
  }
  RemoveWindowSubclass(edit, &Workbench::LabelEditProc, 1);
  DestroyWindow(edit);
  SetFocus(results_);
}

LRESULT CALLBACK Workbench::LabelEditProc(HWND h, UINT msg, WPARAM wp,
                                          LPARAM lp, UINT_PTR,
                                          DWORD_PTR self) noexcept {
  return refhost::GuardedProc(
      "workbench label editor",
      [&]() -> LRESULT {
        auto* bench = reinterpret_cast<Workbench*>(self);
        if (msg == WM_GETDLGCODE) return DLGC_WANTALLKEYS;
        if (msg == WM_KEYDOWN && (wp == VK_RETURN || wp == VK_ESCAPE)) {
          bench->EndLabelEdit(wp == VK_RETURN);
          return 0;
        }
        if (msg == WM_CHAR && (wp == L'\r' || wp == 27 || wp == L'\t'))
          return 0;
        if (msg == WM_KILLFOCUS && bench->labelEdit_ == h) {
          const LRESULT r = DefSubclassProc(h, msg, wp, lp);
          bench->EndLabelEdit(true);
          return r;
        }
        return DefSubclassProc(h, msg, wp, lp);
      },
      [&] { return DefSubclassProc(h, msg, wp, lp); });
}

LRESULT Workbench::OnPaneNotify(const NMHDR& n) {
  if (n.code == LVN_ITEMCHANGED && !settingPane_) {
    const auto& c = reinterpret_cast<const NMLISTVIEW&>(n);
    if ((c.uChanged & LVIF_STATE) && (c.uNewState & LVIS_SELECTED) &&
        !(c.uOldState & LVIS_SELECTED))
      SelectFromPane(c.iItem);
  } else if (n.code == LVN_KEYDOWN) {
    // Delete in the pane deletes as the Delete key on a panel does: the
    // plug-in deletes the selected measurement. F2 types the label.
    const auto& k = reinterpret_cast<const NMLVKEYDOWN&>(n);
    if (k.wVKey == VK_DELETE && AnalysisOpen() && !locked_)
      host_->KeyDown(VK_DELETE, zarvek::shift::FromKeyboard());
    if (k.wVKey == VK_F2)
      EditLabel(ListView_GetNextItem(results_, -1, LVNI_FOCUSED));
  } else if (n.code == NM_DBLCLK) {
    EditLabel(reinterpret_cast<const NMITEMACTIVATE&>(n).iItem);
  }
  return 0;
}

bool Workbench::WriteResults(const std::wstring& csvPath, std::wstring* error) {
  DWORD code = ERROR_SUCCESS;
  try {
    code = zarvek::WriteWholeFile(csvPath, ResultsCsv(Results()));
  } catch (const std::bad_alloc&) {
    code = ERROR_NOT_ENOUGH_MEMORY;
  }
  // A CSV cannot be opened again as measurements: nothing is kept by it.
  if (code != ERROR_SUCCESS && error) *error = CannotWriteText(csvPath, code);
  return code == ERROR_SUCCESS;
}

void Workbench::CopyResults() {
  const std::wstring text = ResultsTsv(Results());
  if (!OpenClipboard(main_)) return;
  EmptyClipboard();
  const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (mem) {
    void* p = GlobalLock(mem);
    std::memcpy(p, text.c_str(), bytes);
    GlobalUnlock(mem);
    // Once the clipboard accepts the block the system owns it; it is freed here only when refused.
    if (!SetClipboardData(CF_UNICODETEXT, mem)) GlobalFree(mem);
  }
  CloseClipboard();
}

void Workbench::ExportDialog() {
  // Beside the pictures: the active panel's, else the first one opened.
  wchar_t name[MAX_PATH] = L"results.csv";
  const int image = ActiveImage() >= 0 ? ActiveImage() : ImageCount() ? 0 : -1;
  if (image >= 0) {
    const std::wstring& path = images_[image].path;
    const size_t slash = path.find_last_of(L"\\/");
    const std::wstring beside =
        slash == std::wstring::npos ? L"" : path.substr(0, slash + 1);
    if (!beside.empty() && beside.size() + 12 < MAX_PATH)
      wcscpy(name, (beside + L"results.csv").c_str());
  }
  if (!AskSavePath(main_, L"CSV files\0*.csv\0All files\0*.*\0", L"csv",
                   L"Export results", name))
    return;
  std::wstring error;
  if (!WriteResults(name, &error))
    MessageBoxW(main_, error.c_str(), kTitle, MB_OK | MB_ICONWARNING);
}

}  // namespace workbench
