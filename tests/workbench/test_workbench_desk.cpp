// The workbench at the desk: the user's number separators in the results
// pane, the clipboard, the CSV, the calibration dialog and measurement
// files.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "desk_fixture.h"
#include "message_box_answer.h"
#include "resource.h"
#include "view_map.h"
#include "workbench_internal.h"
#include "object_dump.h"
#include "user_numbers.h"
#include "workbench.h"

namespace {

using desk::Bench;
using desk::UserSeparators;

// ---- numbers typed and shown ----

TEST(WorkbenchNumbers, TypedNumbersTakeEitherPoint) {
  struct Case {
    const wchar_t* text;
    wchar_t decimal;
    bool ok;
    double value;
  } cases[] = {
      {L"0.2", L'.', true, 0.2},  {L"0,2", L',', true, 0.2},
      {L"0.2", L',', true, 0.2},  {L" 12,5 ", L',', true, 12.5},
      {L"-3", L',', true, -3},    {L"1e-3", L'.', true, 1e-3},
      {L"0,2", L'.', false, 0},   {L"1.234,5", L',', false, 0},
      {L"1 234", L',', false, 0}, {L"", L',', false, 0},
      {L"abc", L'.', false, 0},   {L"inf", L'.', false, 0},
      {L"0x10", L'.', false, 0},  {L"2,", L',', true, 2},
  };
  for (const Case& c : cases) {
    double v = -1;
    EXPECT_EQ(workbench::ParseUserNumber(c.text, c.decimal, &v), c.ok)
        << workbench::Utf8(c.text) << " with " << static_cast<char>(c.decimal);
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value) << workbench::Utf8(c.text);
    }
  }
}

TEST(WorkbenchNumbers, ShownValuesRoundLikeTheBlocks) {
  struct Case {
    long double v;
    int decimals;
    wchar_t decimal;
    const wchar_t* text;
  } cases[] = {
      {20.19999980926514L, 1, L',', L"20,2"},
      {18.84L, 1, L'.', L"18.8"},
      {18.85001L, 1, L',', L"18,9"},
      {43.71L, 1, L',', L"43,7"},
      {-0.04L, 1, L'.', L"0.0"},
      {-0.06L, 1, L',', L"-0,1"},
      {20200.0L, 1, L',', L"20200,0"},
      {99.96L, 1, L'.', L"100.0"},
      {7.5L, 0, L'.', L"8"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(workbench::FixedNumber(c.v, c.decimals, c.decimal), c.text)
        << static_cast<double>(c.v);
}

// ---- the locales table ----

// Answers the next dialog owned by owner from a thread of its own: fill
// is given the dialog, then OK is pressed; Answered says whether the
// dialog took it.
class DialogAnswer {
 public:
  template <typename Fill>
  DialogAnswer(HWND owner, Fill fill)
      : thread_([this, owner, fill] {
          for (int i = 0; i < 400 && !stop_; ++i) {
            Sleep(10);
            HWND box = nullptr;
            while ((box = FindWindowExW(nullptr, box, L"#32770", nullptr))) {
              if (GetWindow(box, GW_OWNER) != owner || !IsWindowVisible(box))
                continue;
              fill(box);
              PostMessageW(box, WM_COMMAND, IDOK, 0);
              // A dialog that refuses OK is cancelled, so that the test
              // goes on to report it.
              for (int j = 0; j < 200 && IsWindow(box); ++j) Sleep(10);
              if (IsWindow(box))
                PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
              else
                answered_ = true;
              return;
            }
          }
        }) {}
  ~DialogAnswer() { Stop(); }
  bool Answered() {
    Stop();
    return answered_;
  }

 private:
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  std::atomic<bool> stop_{false}, answered_{false};
  std::thread thread_;
};

std::vector<std::string> SplitCsvLine(const std::string& line) {
  std::vector<std::string> cells(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
      cells.back() += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      cells.emplace_back();
    } else {
      cells.back() += c;
    }
  }
  return cells;
}

std::vector<std::vector<std::string>> SplitLines(const std::string& text,
                                                 char sep) {
  std::vector<std::vector<std::string>> rows;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    if (sep == ',') {
      rows.push_back(SplitCsvLine(line));
    } else {
      rows.emplace_back();
      std::istringstream in(line);
      std::string cell;
      while (std::getline(in, cell, sep)) rows.back().push_back(cell);
      if (!line.empty() && line.back() == sep) rows.back().emplace_back();
    }
    at = end + 2;
  }
  return rows;
}

std::string ClipboardText(HWND owner) {
  std::string text;
  if (!OpenClipboard(owner)) return text;
  if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
    if (auto* p = static_cast<const wchar_t*>(GlobalLock(h))) {
      text = workbench::Utf8(p);
      GlobalUnlock(h);
    }
  }
  CloseClipboard();
  return text;
}

std::string ReadFile(const std::wstring& path) {
  std::ifstream in(workbench::Utf8(path), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::wstring PaneText(HWND pane, int row, int col) {
  wchar_t text[128] = {};
  ListView_GetItemText(pane, row, col, text, 128);
  return text;
}

// The same two-point and three-point measurement under the user's
// separators: the pane shows the values in the user's decimal separator
// (no grouping, as the blocks on the picture), the clipboard's and the
// CSV's numeric columns are plain numbers with ".", their shown columns
// the plug-in's lines whole; a measurements file's figure and the
// calibration dialog take the user's separator.
TEST_F(Bench, NumbersAreRightUnderEverySeparator) {
  struct Locale {
    const wchar_t* decimal;
    const wchar_t* grouping;
  } locales[] = {{L".", L","}, {L",", L"."}, {L",", L" "}};
  for (const Locale& l : locales) {
    SCOPED_TRACE(workbench::Utf8(l.decimal) + " and " +
                 workbench::Utf8(l.grouping));
    UserSeparators separators(l.decimal, l.grouping);
    ASSERT_TRUE(separators.Set());
    const std::string d = workbench::Utf8(l.decimal);
    const std::wstring wd = l.decimal;
    // A 101-pixel line (20 across, 99 down) and an angle at (100, 100)
    // with legs of 100 and 92.2 pixels; 0.256 is the figure of 0.2 units
    // a pixel for this width.
    {
      // From the second round on, the last round's calibration is work no
      // file holds: the file's measurements replace it when asked.
      refhost::MessageBoxAnswer replace(bench_->Window(), IDYES);
      OpenRecords("calibration 0" + d +
                  "256 1000 mm\n"
                  "two-point A 0 10 100 50 120 149\n"
                  "three-point B 0 20 100 100 200 100 170 40\n");
      EXPECT_EQ(replace.Boxes(), &l == locales ? 0 : 1);
    }
    std::vector<workbench::ResultRow> rows = bench_->Results();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NEAR(rows[0].pixelSize, 0.2, 1e-7);

    // The calibration dialog: another unit first, then 0.2 mm typed in
    // the user's separator.
    for (const std::wstring& size : {std::wstring(L"3"), L"0" + wd + L"2"}) {
      DialogAnswer answer(bench_->Window(), [&](HWND dlg) {
        SetDlgItemTextW(dlg, IDC_CAL_SIZE, size.c_str());
        const LRESULT mm =
            SendDlgItemMessageW(dlg, IDC_CAL_UNIT, CB_FINDSTRINGEXACT, -1,
                                reinterpret_cast<LPARAM>(L"mm"));
        SendDlgItemMessageW(dlg, IDC_CAL_UNIT, CB_SETCURSEL, mm, 0);
      });
      SendMessageW(bench_->Window(), WM_COMMAND, workbench::cmd::Calibration,
                   0);
      EXPECT_TRUE(answer.Answered());
      Pump();
    }
    rows = bench_->Results();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NEAR(rows[0].pixelSize, 0.2, 1e-7) << "0" << d << "2 calibrates";

    // The pane.
    HWND pane = GetDlgItem(bench_->Window(), workbench::kResultsId);
    ASSERT_EQ(ListView_GetItemCount(pane), 2);
    EXPECT_EQ(PaneText(pane, 0, 3), L"20" + wd + L"2 mm");
    EXPECT_EQ(PaneText(pane, 0, 5), L"-78" + wd + L"6\u00b0");
    EXPECT_EQ(PaneText(pane, 1, 3), L"20" + wd + L"0 mm");
    EXPECT_EQ(PaneText(pane, 1, 4), L"18" + wd + L"4 mm");
    EXPECT_EQ(PaneText(pane, 1, 5), L"+40" + wd + L"6\u00b0");

    // The clipboard's and the CSV's tables.
    bench_->CopyResults();
    const std::wstring csvPath = Temp(L"zarvek_desk.csv");
    ASSERT_TRUE(bench_->WriteResults(csvPath));
    std::string csv = ReadFile(csvPath);
    ASSERT_EQ(csv.compare(0, 3, "\xEF\xBB\xBF"), 0);
    const std::pair<const char*, std::vector<std::vector<std::string>>>
        tables[] = {
            {"clipboard", SplitLines(ClipboardText(bench_->Window()), '\t')},
            {"CSV", SplitLines(csv.substr(3), ',')}};
    for (const auto& [name, t] : tables) {
      SCOPED_TRACE(name);
      ASSERT_EQ(t.size(), 3u);
      auto cell = [&](size_t row, const std::string& head) {
        for (size_t c = 0; c < t[0].size(); ++c)
          if (t[0][c] == head)
            return c < t[row].size() ? t[row][c] : std::string("(none)");
        return std::string("(no column)");
      };
      struct Want {
        size_t row;
        const char* column;
        double value;
        std::string shown;
      } wants[] = {{1, "distance12", 20.2, "A1-A2=20" + d + "2"},
                   {1, "angle", -78.58, "<=-78" + d + "6"},
                   {2, "distance12", 20.0, "B1-B2=20" + d + "0"},
                   {2, "distance13", 18.439, "B1-B3=18" + d + "4"},
                   {2, "angle", 40.60, "<B1=+40" + d + "6"}};
      for (const Want& w : wants) {
        SCOPED_TRACE(w.column);
        const std::string number = cell(w.row, w.column);
        char* end = nullptr;
        const double v = std::strtod(number.c_str(), &end);
        EXPECT_TRUE(!number.empty() && *end == '\0')
            << "not a plain number: " << number;
        EXPECT_NEAR(v, w.value, 0.01);
        EXPECT_EQ(cell(w.row, std::string(w.column) + " shown"), w.shown);
      }
    }

    // Large values take no grouping separator.
    DialogAnswer answer(bench_->Window(), [&](HWND dlg) {
      SetDlgItemTextW(dlg, IDC_CAL_SIZE, L"200");
    });
    SendMessageW(bench_->Window(), WM_COMMAND, workbench::cmd::Calibration, 0);
    EXPECT_TRUE(answer.Answered());
    Pump();
    EXPECT_EQ(PaneText(pane, 0, 3), L"20200" + wd + L"0 mm");
  }
}

// ---- clicks that choose a panel ----

class TwoPanels : public Bench {
 protected:
  void SetUp() override {
    layout_ = 2;
    Bench::SetUp();
    std::wstring error;
    ASSERT_TRUE(bench_->AddImageFile(png_, &error)) << workbench::Utf8(error);
    ASSERT_TRUE(bench_->OpenAnalysis());
    Pump();
  }
  // The two-point tool, chosen with its button unless it is.
  void ChooseTwoPoint() {
    if (!refhost::SpeedButtonDown(
            bench_->Host().ToolControl(refhost::toolctl::Dist2SpeedButton)))
      bench_->Host().ClickTool(refhost::toolctl::Dist2SpeedButton);
    Pump();
    ASSERT_TRUE(refhost::SpeedButtonDown(
        bench_->Host().ToolControl(refhost::toolctl::Dist2SpeedButton)));
  }
  int Placed() {
    return bench_->Host().Objects(0)->Count + bench_->Host().Objects(1)->Count;
  }
  refhost::Pt ImagePoint(int image, int x, int y) {
    return refhost::ViewToImage(refhost::MapOf(*bench_->Host().Image(image)), x,
                                y);
  }
};

// With a tool chosen, a press on a panel that is not the active one
// makes it active; it reaches the plug-in, at its own position, only when
// the mouse moves beyond the drag distance before the release. On the
// active panel everything is passed on.
TEST_F(TwoPanels, ClicksThatChooseAPanelPlaceNothing) {
  const int cx = GetSystemMetrics(SM_CXDRAG), cy = GetSystemMetrics(SM_CYDRAG);
  struct Step {
    const char* what;
    int panel;
    int dx, dy;  // the move between press and release
    bool places;
  } steps[] = {
      {"a click on the other panel", 1, 0, 0, false},
      {"a click on the first, now the other", 0, 0, 0, false},
      {"a move within the drag distance", 1, cx, cy, false},
      {"a drag across x", 0, cx + 1, 0, true},
      {"a drag across y", 1, 0, -(cy + 1), true},
      {"a long drag", 0, 60, 40, true},
      {"a click on the active panel, the plug-in's own rule", 0, 0, 0, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    ChooseTwoPoint();
    const int before = Placed();
    RECT r;
    GetClientRect(bench_->Panel(s.panel), &r);
    const int x = r.right / 2, y = r.bottom / 2;
    Mouse(s.panel, WM_LBUTTONDOWN, x, y, MK_LBUTTON);
    EXPECT_EQ(bench_->ActivePanel(), s.panel);
    Mouse(s.panel, WM_MOUSEMOVE, x + s.dx, y + s.dy, MK_LBUTTON);
    Mouse(s.panel, WM_LBUTTONUP, x + s.dx, y + s.dy, 0);
    const int image = bench_->PanelImage(s.panel);
    refhost::RefList* list = bench_->Host().Objects(image);
    ASSERT_EQ(Placed(), before + (s.places ? 1 : 0));
    EXPECT_TRUE(bench_->MenusEnabled()) << "nothing left locked";
    if (!s.places) continue;
    const refhost::ObjectInfo o = refhost::ReadObject(
        static_cast<zarvek::TAnaBase*>(list->At(list->Count - 1)));
    const refhost::Pt press = ImagePoint(image, x, y);
    const refhost::Pt release = ImagePoint(image, x + s.dx, y + s.dy);
    EXPECT_EQ(o.points[0], press.x) << "the press at its own position";
    EXPECT_EQ(o.points[1], press.y);
    EXPECT_EQ(o.points[2], release.x);
    EXPECT_EQ(o.points[3], release.y);
  }
}

// A double click whose first click chose the panel reaches the plug-in
// as one press of its own.
TEST_F(TwoPanels, TheDoubleClickAfterChoosingIsOnePress) {
  ChooseTwoPoint();
  bench_->Host().SetLogging(true);
  RECT r;
  GetClientRect(bench_->Panel(1), &r);
  const int x = r.right / 2, y = r.bottom / 2;
  Mouse(1, WM_LBUTTONDOWN, x, y, MK_LBUTTON);
  Mouse(1, WM_LBUTTONUP, x, y, 0);
  EXPECT_TRUE(bench_->Host().TakeLog().empty()) << "the plug-in saw nothing";
  EXPECT_EQ(Placed(), 0);
  Mouse(1, WM_LBUTTONDBLCLK, x, y, MK_LBUTTON);
  Mouse(1, WM_LBUTTONUP, x, y, 0);
  EXPECT_EQ(Placed(), 1) << "placed by the plug-in's own rule for a click";
}

// ---- pictures the plug-in leaves alone ----

std::wstring StatusText(workbench::Workbench& bench) {
  wchar_t text[512] = {};
  GetDlgItemTextW(bench.Window(), workbench::kStatusId, text, 512);
  return text;
}

// With a tool chosen over a ".bmp" picture (in any case) the status line
// says it cannot be measured, and why; over another picture it invites
// the drag.
TEST_F(TwoPanels, TheStatusLineSaysWhyABmpCannotBeMeasured) {
  const std::wstring bmp = Temp(L"zarvek_desk.BMP");
  ASSERT_TRUE(CopyFileW(png_.c_str(), bmp.c_str(), FALSE));
  std::wstring error;
  ASSERT_TRUE(bench_->AddImageFile(bmp, &error));
  bench_->ShowInPanel(1, 2);
  ChooseTwoPoint();
  const std::wstring why = L"cannot be measured";
  bench_->SetActivePanel(1);
  Pump();
  EXPECT_NE(StatusText(*bench_).find(why), std::wstring::npos)
      << workbench::Utf8(StatusText(*bench_));
  EXPECT_NE(StatusText(*bench_).find(L".bmp"), std::wstring::npos);
  bench_->SetActivePanel(0);
  Pump();
  EXPECT_EQ(StatusText(*bench_).find(why), std::wstring::npos);
  EXPECT_NE(StatusText(*bench_).find(L"drag from one point"),
            std::wstring::npos);
}

// ---- undo and redo ----

// Every object of every image, byte for byte, after a repaint (each has
// drawn itself up to date).
std::vector<std::vector<uint8_t>> ObjectBytes(workbench::Workbench& bench) {
  bench.RepaintAll();
  std::vector<std::vector<uint8_t>> out;
  for (int i = 0; i < bench.ImageCount(); ++i) {
    refhost::RefList* list = bench.Host().Objects(i);
    out.emplace_back();
    for (int32_t j = 0; j < list->Count; ++j) {
      const auto* obj = static_cast<const uint8_t*>(list->At(j));
      uintptr_t cls;
      std::memcpy(&cls, obj, 4);
      int32_t size;
      std::memcpy(
          &size,
          reinterpret_cast<const uint8_t*>(cls) + zarvek::vcl::at::InstanceSize,
          4);
      out.back().insert(out.back().end(), obj, obj + size);
    }
  }
  return out;
}

class UndoBench : public TwoPanels {
 protected:
  void SetUp() override {
    TwoPanels::SetUp();
    // The second panel's picture under a name of its own.
    png2_ = Temp(L"zarvek_desk2.png");
    ASSERT_TRUE(CopyFileW(png_.c_str(), png2_.c_str(), FALSE));
    const std::wstring file = Temp(L"zarvek_desk_undo.txt");
    {
      std::ofstream out(workbench::Utf8(file), std::ios::binary);
      out << "zarvek-measurements 1\nimage " << workbench::Utf8(png_)
          << "\ntwo-point A 0 10 100 50 120 149\n"
             "three-point B 0 20 100 100 200 100 170 40\n"
             "image "
          << workbench::Utf8(png2_) << "\ntwo-point A 0 10 50 60 250 200\n";
    }
    std::wstring error;
    ASSERT_TRUE(bench_->OpenMeasurements(file, &error))
        << workbench::Utf8(error);
    Pump();
    ASSERT_EQ(bench_->ImageCount(), 3);
    bench_->ShowInPanel(1, 2);
    ASSERT_TRUE(bench_->OpenAnalysis());
    Pump();
  }
  // The view position of an image point on the panel showing it.
  POINT ViewOf(int panel, int32_t x, int32_t y) {
    const refhost::Pt p = refhost::ImageToView(
        refhost::MapOf(*bench_->Host().Image(bench_->PanelImage(panel))), x, y);
    return {p.x, p.y};
  }
  POINT LegMiddle(int panel, int object) {
    const refhost::ObjectInfo o =
        refhost::ReadObject(static_cast<zarvek::TAnaBase*>(
            bench_->Host().Objects(bench_->PanelImage(panel))->At(object)));
    return ViewOf(panel, (o.points[0] + o.points[2]) / 2,
                  (o.points[1] + o.points[3]) / 2);
  }
  void Drag(int panel, POINT from, POINT to) {
    Mouse(panel, WM_LBUTTONDOWN, from.x, from.y, MK_LBUTTON);
    Mouse(panel, WM_MOUSEMOVE, (from.x + to.x) / 2, (from.y + to.y) / 2,
          MK_LBUTTON);
    Mouse(panel, WM_MOUSEMOVE, to.x, to.y, MK_LBUTTON);
    Mouse(panel, WM_LBUTTONUP, to.x, to.y, 0);
  }
  void Click(int panel, POINT at) {
    Mouse(panel, WM_LBUTTONDOWN, at.x, at.y, MK_LBUTTON);
    Mouse(panel, WM_LBUTTONUP, at.x, at.y, 0);
  }
  std::wstring png2_;
};

// Each action, undone, gives every object back byte for byte, and redone
// gives the bytes it made; Reset's undo brings every picture's back.
TEST_F(UndoBench, EachActionUndoneAndRedone) {
  struct Action {
    const char* what;
    std::function<void()> act;
    std::function<void()> prepare = [] {};  // not part of the change
  };
  const Action actions[] = {
      {"a two-point measurement placed",
       [&] {
         ChooseTwoPoint();
         Drag(0, ViewOf(0, 250, 220), ViewOf(0, 330, 260));
       }},
      {"the Delete key on it (selected as placed)",
       [&] {
         SendMessageW(bench_->Panel(0), WM_KEYDOWN, VK_DELETE, 0);
         Pump();
       }},
      {"a measurement moved by its leg",
       [&] {
         const POINT at = LegMiddle(0, 0);
         Drag(0, at, {at.x + 12, at.y + 9});
       }},
      {"typed coordinates",
       [&] {
         // The first point's x on the page the moved one shows.
         const bool three =
             bench_->Host().ReadTool().page == refhost::toolctl::Dist3TabSheet;
         ASSERT_EQ(
             bench_->Host().TypeTool(three ? refhost::toolctl::Dist3SX1Edit
                                           : refhost::toolctl::Dist2SXEdit,
                                     L"-50", refhost::TypeEnd::Enter),
             refhost::UiResult::Done);
         Pump();
       }},
      {"the tool window's Delete",
       [&] {
         bench_->Host().ClickTool(refhost::toolctl::DeleteBtn);
         Pump();
       }},
      {"pasted onto the other picture",
       [&] {
         ASSERT_EQ(bench_->Host().ClickTool(refhost::toolctl::P2PasteButton),
                   refhost::UiResult::Done);
         Pump();
         const POINT at = ViewOf(1, 200, 150);
         Click(1, at);  // chooses the panel
         Click(1, at);  // pastes
         bench_->Host().ClosePasteWindow();
         Pump();
       },
       [&] { Click(0, LegMiddle(0, 0)); }},  // the two-point one selected
      {"Reset: every picture's measurements",
       [&] {
         bench_->Host().ClickTool(refhost::toolctl::ResetBtn);
         Pump();
       }},
  };
  for (const Action& a : actions) {
    SCOPED_TRACE(a.what);
    a.prepare();
    Pump();
    const auto before = ObjectBytes(*bench_);
    a.act();
    Pump();
    const auto after = ObjectBytes(*bench_);
    ASSERT_NE(after, before) << "the action changed something";
    ASSERT_TRUE(bench_->Undo());
    EXPECT_EQ(ObjectBytes(*bench_), before);
    ASSERT_TRUE(bench_->Redo());
    EXPECT_EQ(ObjectBytes(*bench_), after);
    EXPECT_FALSE(bench_->Redo()) << "nothing further to redo";
  }
  // All of it, back before the file was opened, then forward again.
  const auto last = ObjectBytes(*bench_);
  int undone = 0;
  while (bench_->Undo()) ++undone;
  EXPECT_EQ(undone, 1 + static_cast<int>(std::size(actions)));
  for (int i = 0; i < bench_->ImageCount(); ++i)
    EXPECT_EQ(bench_->Host().Objects(i)->Count, 0) << "image " << i;
  while (bench_->Redo()) {
  }
  EXPECT_EQ(ObjectBytes(*bench_), last);
}

// A change after an undo drops what was left to redo; a selection alone
// is no change; the history keeps its newest steps within its bounds.
TEST(WorkbenchUndoHistory, StepsAndBounds) {
  using State = workbench::UndoHistory::ImageState;
  workbench::MeasurementRecord a;
  a.points = 2;
  a.letter = 0;
  a.xy[2] = 5;
  workbench::MeasurementRecord selected = a;
  selected.selected = true;
  workbench::UndoHistory h(60, 1u << 20);
  EXPECT_FALSE(h.Observe({State{}, State{}}));
  EXPECT_TRUE(h.Observe({State{a}, State{}}));
  EXPECT_FALSE(h.Observe({State{selected}, State{}})) << "a selection";
  EXPECT_TRUE(h.Observe({State{selected}, State{a}}));
  workbench::UndoHistory::Step step = h.Undo();
  ASSERT_EQ(step.size(), 1u);
  EXPECT_EQ(step[0].first, 1);
  EXPECT_TRUE(step[0].second.empty());
  EXPECT_TRUE(h.CanRedo());
  EXPECT_TRUE(h.Observe({State{}, State{}}));
  EXPECT_FALSE(h.CanRedo());
  // Far more changes than it keeps: the newest 60 stay.
  for (int i = 0; i < 500; ++i) {
    a.xy[0] = i + 1;
    h.Observe({State{a}, State{}});
  }
  EXPECT_EQ(h.Steps(), 60u);
  int undone = 0;
  while (h.Undo().size()) ++undone;
  EXPECT_EQ(undone, 60);
  // A bound in bytes holds as well.
  workbench::UndoHistory small(1000, 4096);
  for (int i = 0; i < 500; ++i) {
    a.xy[0] = i + 1;
    small.Observe({State(8, a), State{}});
  }
  EXPECT_LE(small.Bytes(), 4096u);
  EXPECT_GT(small.Steps(), 0u);
  // A picture closed: its states go, the later ones move up.
  workbench::UndoHistory c;
  c.Observe({State{}, State{}, State{}});
  c.Observe({State{a}, State{}, State{a}});
  c.ImageRemoved(0);
  step = c.Undo();
  ASSERT_EQ(step.size(), 1u);
  EXPECT_EQ(step[0].first, 1);
}

// ---- closing one picture ----

// File > Close picture closes the active panel's picture: at once when
// its measurements are kept, asking first when they are not (Cancel
// keeps it, No closes it); the others keep theirs, and the analysis stays
// open.
TEST_F(UndoBench, ClosePictureAsksOnlyForUnsavedMeasurements) {
  ASSERT_FALSE(bench_->Unsaved());
  HWND main = bench_->Window();
  auto closeActive = [&](int panel, int button) {
    bench_->SetActivePanel(panel);
    refhost::MessageBoxAnswer answer(main, button);
    SendMessageW(main, WM_COMMAND, workbench::cmd::ClosePicture, 0);
    Pump();
    return answer.Boxes();
  };
  // The picture of panel 1 (the second file, its measurement kept).
  EXPECT_EQ(closeActive(1, IDCANCEL), 0);
  ASSERT_EQ(bench_->ImageCount(), 2);
  EXPECT_EQ(bench_->Image(1).path, png_);
  EXPECT_FALSE(bench_->Unsaved());
  // Something new on the first picture: the question, then No.
  ChooseTwoPoint();
  Drag(0, ViewOf(0, 250, 220), ViewOf(0, 330, 260));
  ASSERT_EQ(bench_->Host().Objects(0)->Count, 3);
  EXPECT_EQ(closeActive(0, IDCANCEL), 1);
  EXPECT_EQ(bench_->ImageCount(), 2) << "Cancel keeps it";
  EXPECT_EQ(closeActive(0, IDNO), 1);
  ASSERT_EQ(bench_->ImageCount(), 1);
  EXPECT_EQ(bench_->Host().Objects(0)->Count, 0) << "the other picture's own";
  EXPECT_FALSE(bench_->Unsaved());
  EXPECT_TRUE(bench_->AnalysisOpen());
  EXPECT_EQ(bench_->Results().size(), 0u);
  // The history forgot the closed pictures: nothing to undo touches the
  // one left.
  while (bench_->Undo()) {
  }
  EXPECT_EQ(bench_->Host().Objects(0)->Count, 0);
}

// ---- the results pane ----

// The pane's selection follows the pictures' and the other way round;
// Delete in the pane deletes through the plug-in's Delete key; the
// splitter left of the pane moves it.
TEST_F(UndoBench, ThePaneFollowsTheSelectionAndDeletes) {
  HWND pane = GetDlgItem(bench_->Window(), workbench::kResultsId);
  ASSERT_EQ(ListView_GetItemCount(pane), 3);
  auto selectedRows = [&] {
    std::vector<int> rows;
    for (int i = 0; i < ListView_GetItemCount(pane); ++i)
      if (ListView_GetItemState(pane, i, LVIS_SELECTED)) rows.push_back(i);
    return rows;
  };
  auto selectedObjects = [&] {
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < bench_->ImageCount(); ++i)
      for (int32_t j = 0; j < bench_->Host().Objects(i)->Count; ++j)
        if (static_cast<zarvek::TAnaBase*>(bench_->Host().Objects(i)->At(j))
                ->Selected)
          out.emplace_back(i, j);
    return out;
  };
  // A measurement selected on the picture: its row in the pane.
  ChooseTwoPoint();
  bench_->Host().ClickTool(refhost::toolctl::Dist2SpeedButton);  // no tool
  Pump();
  Click(0, ViewOf(0, 104, 70));  // on A's leg, away from B's
  EXPECT_EQ(selectedObjects(), (std::vector<std::pair<int, int>>{{0, 0}}));
  EXPECT_EQ(selectedRows(), std::vector<int>{0});
  // The last row chosen in the pane: its measurement alone, in the other
  // picture, and the tool window shows it.
  ListView_SetItemState(pane, 2, LVIS_SELECTED | LVIS_FOCUSED,
                        LVIS_SELECTED | LVIS_FOCUSED);
  Pump();
  EXPECT_EQ(selectedObjects(), (std::vector<std::pair<int, int>>{{2, 0}}));
  EXPECT_EQ(selectedRows(), std::vector<int>{2});
  const refhost::ToolView v = bench_->Host().ReadTool();
  EXPECT_EQ(v.page, refhost::toolctl::Dist2TabSheet);
  ASSERT_EQ(v.edits.size(), 4u);
  EXPECT_EQ(v.edits[0], L"-150");  // x 50 of 400 from the centre
  // Delete in the pane.
  SendMessageW(pane, WM_KEYDOWN, VK_DELETE, 0);
  Pump();
  EXPECT_EQ(bench_->Host().Objects(2)->Count, 0);
  EXPECT_EQ(ListView_GetItemCount(pane), 2);
  EXPECT_TRUE(bench_->Undo()) << "deleted as the Delete key deletes";
  EXPECT_EQ(bench_->Host().Objects(2)->Count, 1);

  // The splitter: dragged 100 pixels left, the pane is 100 wider.
  RECT r;
  GetWindowRect(pane, &r);
  POINT at = {r.left - 2, (r.top + r.bottom) / 2};
  ScreenToClient(bench_->Window(), &at);
  const int width = r.right - r.left;
  HWND main = bench_->Window();
  SendMessageW(main, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  SendMessageW(main, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(at.x - 100, at.y));
  SendMessageW(main, WM_LBUTTONUP, 0, MAKELPARAM(at.x - 100, at.y));
  Pump();
  GetWindowRect(pane, &r);
  EXPECT_NEAR(r.right - r.left, width + 100, 4);
  RECT panel;
  GetWindowRect(bench_->Panel(1), &panel);
  EXPECT_LT(panel.right, r.left) << "the panels make room";
}

// The pane holds, cell for cell, what the results say, however its rows
// changed: a row deleted shifts the rows after it up, its undo shifts
// them back, a placement's moves change its values and nothing else.
TEST_F(UndoBench, ThePaneHoldsTheResultsCellForCell) {
  HWND pane = GetDlgItem(bench_->Window(), workbench::kResultsId);
  auto expectTheResults = [&](const char* after) {
    SCOPED_TRACE(after);
    const std::vector<workbench::ResultRow> rows = bench_->Results();
    ASSERT_EQ(ListView_GetItemCount(pane), static_cast<int>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
      const std::vector<std::wstring> cells =
          workbench::PaneCells(rows[i], workbench::UserDecimalSeparator());
      for (int c = 0; c < workbench::kPaneColumns; ++c)
        EXPECT_EQ(PaneText(pane, static_cast<int>(i), c), cells[c])
            << "row " << i << ", column " << c;
    }
  };
  expectTheResults("opening");
  ListView_SetItemState(pane, 0, LVIS_SELECTED | LVIS_FOCUSED,
                        LVIS_SELECTED | LVIS_FOCUSED);
  Pump();
  SendMessageW(pane, WM_KEYDOWN, VK_DELETE, 0);
  Pump();
  ASSERT_EQ(ListView_GetItemCount(pane), 2);
  expectTheResults("the first row deleted");
  ASSERT_TRUE(bench_->Undo());
  Pump();
  ASSERT_EQ(ListView_GetItemCount(pane), 3);
  expectTheResults("its undo");

  ChooseTwoPoint();
  Mouse(0, WM_LBUTTONDOWN, 300, 300, MK_LBUTTON);
  for (int i = 0; i < 3; ++i) {
    Mouse(0, WM_MOUSEMOVE, 320 + 40 * i, 330 + 9 * i, MK_LBUTTON);
    expectTheResults("a move while placing");
  }
  Mouse(0, WM_LBUTTONUP, 400, 350, 0);
  ASSERT_EQ(ListView_GetItemCount(pane), 4);
  expectTheResults("the placement");
}

// ---- labels ----

// A label typed in the pane (F2, then Enter) shows in its column, goes
// to the CSV and the clipboard, is kept in a measurements file and comes
// back with its measurement through Delete and Undo.
TEST_F(UndoBench, ALabelPerMeasurement) {
  // Each file open once, so that the file read back names each once.
  ASSERT_TRUE(bench_->ClosePicture(1, false));
  HWND pane = GetDlgItem(bench_->Window(), workbench::kResultsId);
  ListView_SetItemState(pane, 1, LVIS_SELECTED | LVIS_FOCUSED,
                        LVIS_SELECTED | LVIS_FOCUSED);
  Pump();
  SendMessageW(pane, WM_KEYDOWN, VK_F2, 0);
  Pump();
  HWND edit = FindWindowExW(pane, nullptr, L"Edit", nullptr);
  ASSERT_NE(edit, nullptr) << "F2 opens the label's editor";
  const std::wstring label = L"nucleus, left #1 \u03bcm";
  SetWindowTextW(edit, label.c_str());
  SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
  Pump();
  EXPECT_FALSE(IsWindow(edit));
  EXPECT_EQ(PaneText(pane, 1, 6), label);
  EXPECT_TRUE(bench_->Unsaved()) << "a new label is new work";
  // Esc drops what was typed.
  SendMessageW(pane, WM_KEYDOWN, VK_F2, 0);
  edit = FindWindowExW(pane, nullptr, L"Edit", nullptr);
  ASSERT_NE(edit, nullptr);
  SetWindowTextW(edit, L"not this");
  SendMessageW(edit, WM_KEYDOWN, VK_ESCAPE, 0);
  Pump();
  EXPECT_EQ(PaneText(pane, 1, 6), label);

  const std::vector<workbench::ResultRow> rows = bench_->Results();
  ASSERT_EQ(rows.size(), 3u);
  const std::string csv = workbench::ResultsCsv(rows);
  EXPECT_NE(csv.find(",\"nucleus, left #1 \xCE\xBCm\"\r\n"), std::string::npos)
      << csv;
  EXPECT_NE(workbench::ResultsTsv(rows).find(L"\t" + label + L"\r\n"),
            std::wstring::npos);

  // Kept in a measurements file and read back by another workbench.
  const std::wstring file = Temp(L"zarvek_desk_labels.txt");
  std::wstring error;
  ASSERT_TRUE(bench_->SaveMeasurements(file, &error));
  workbench::Options o;
  workbench::Workbench other(o);
  ASSERT_TRUE(other.Create(false, &error));
  ASSERT_TRUE(other.OpenMeasurements(file, &error)) << workbench::Utf8(error);
  std::vector<std::wstring> labels;
  for (const workbench::ResultRow& r : other.Results())
    labels.push_back(r.label);
  EXPECT_EQ(labels, (std::vector<std::wstring>{L"", label, L""}));

  // Deleted and undone: the label comes back with it.
  ListView_SetItemState(pane, 1, LVIS_SELECTED, LVIS_SELECTED);
  Pump();
  SendMessageW(pane, WM_KEYDOWN, VK_DELETE, 0);
  Pump();
  ASSERT_EQ(ListView_GetItemCount(pane), 2);
  ASSERT_TRUE(bench_->Undo());
  Pump();
  EXPECT_EQ(PaneText(pane, 1, 6), label);
}

// ---- opening many pictures ----

// Opening several pictures goes one after the other and Esc stops it:
// with Esc pressed before the second, only the first opens.
TEST_F(Bench, OpeningManyPicturesStopsAtEsc) {
  std::vector<std::wstring> files;
  for (const wchar_t* name :
       {L"zarvek_desk_m1.png", L"zarvek_desk_m2.png", L"zarvek_desk_m3.png"}) {
    files.push_back(Temp(name));
    ASSERT_TRUE(CopyFileW(png_.c_str(), files.back().c_str(), FALSE));
  }
  bench_->OpenFiles(files);
  EXPECT_EQ(bench_->ImageCount(), 4);
  // The key waits in the queue, as a key pressed while the first is read.
  PostMessageW(bench_->Panel(0), WM_KEYDOWN, VK_ESCAPE, 0);
  bench_->OpenFiles(files);
  EXPECT_EQ(bench_->ImageCount(), 4) << "Esc stopped it before the first";
  wchar_t status[512] = {};
  GetDlgItemTextW(bench_->Window(), workbench::kStatusId, status, 512);
  EXPECT_EQ(std::wstring(status).find(L"Opening"), std::wstring::npos)
      << "the status line is the picture's again";
}

}  // namespace
