// Keeping the work safe: every save all or nothing on a full volume,
// measurements files that know their end and are checked whole before
// anything changes, paths that come back as they were saved, unsaved
// work never replaced without a question, and exports a spreadsheet
// cannot turn into formulas.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../unit/scratch_folder.h"
#include "calibration_limits.h"
#include "message_box_answer.h"
#include "picture.h"
#include "png_file.h"
#include "results.h"
#include "support/whole_file.h"
#include "view_setup.h"
#include "window_input.h"
#include "workbench.h"

namespace {

using zarvek::FullVolumeForTesting;

std::string ReadAll(const std::wstring& path) {
  return scratch::ReadBytes(path);
}

void WriteAll(const std::wstring& path, const std::string& bytes) {
  ASSERT_EQ(zarvek::WriteWholeFile(path, bytes), DWORD{ERROR_SUCCESS});
}

// Every file of a folder tree, relative to it.
void FilesBelow(const std::wstring& dir, const std::wstring& prefix,
                std::vector<std::wstring>* out) {
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((dir + L"\\*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring n = fd.cFileName;
    if (n == L"." || n == L"..") continue;
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      FilesBelow(dir + L"\\" + n, prefix + n + L"\\", out);
    else
      out->push_back(prefix + n);
  } while (FindNextFileW(h, &fd));
  FindClose(h);
  std::sort(out->begin(), out->end());
}

// A spreadsheet's reading of CSV text: fields split at commas outside
// quotes, doubled quotes inside them, records at line ends.
std::vector<std::vector<std::string>> ReadCsv(const std::string& text) {
  std::vector<std::vector<std::string>> rows(1);
  std::string field;
  bool quoted = false, any = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      rows.back().push_back(field);
      field.clear();
    } else if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      rows.back().push_back(field);
      field.clear();
      rows.emplace_back();
    } else {
      field += c;
    }
    any = true;
  }
  if (!field.empty() || (any && !rows.back().empty()))
    rows.back().push_back(field);
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

// What a spreadsheet would evaluate: a cell that begins with a formula's
// first character.
bool WouldBeFormula(const std::string& cell) {
  return !cell.empty() &&
         std::string("=+-@\t\r").find(cell[0]) != std::string::npos;
}

bool IsNumber(const std::string& cell) {
  if (cell.empty()) return false;
  char* end = nullptr;
  std::strtod(cell.c_str(), &end);
  return *end == '\0';
}

// A workbench in a folder of its own, with a picture below it and one
// outside it, each measured the same way.
class Keeping : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = scratch::MakeFolder(L"zarvek_keep_");
    ASSERT_FALSE(dir_.empty());
    ASSERT_TRUE(CreateDirectoryW((dir_ + L"\\pics").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((dir_ + L"\\elsewhere").c_str(), nullptr));
    picture_ = dir_ + L"\\pics\\cells.png";
    MakePicture(picture_);
    bench_ = NewBench();
    std::wstring error;
    ASSERT_TRUE(bench_->AddImageFile(picture_, &error));
  }
  void TearDown() override {
    bench_.reset();
    scratch::RemoveTree(dir_);
  }
  std::unique_ptr<workbench::Workbench> NewBench() {
    workbench::Options o;
    o.layout = 2;
    auto b = std::make_unique<workbench::Workbench>(o);
    std::wstring error;
    EXPECT_TRUE(b->Create(false, &error));
    ShowWindow(b->Window(), SW_SHOWNA);
    return b;
  }
  static void MakePicture(const std::wstring& path) {
    refhost::PictureBuffer p = refhost::MakeSamplePicture(400, 300);
    ASSERT_TRUE(refhost::WritePng(path, p.pixels.data(), 400, 300));
  }
  static void Pump() { wbtest::PumpMessages(); }
  void Mouse(workbench::Workbench& b, int panel, UINT msg, int x, int y,
             WPARAM keys) {
    wbtest::PanelMouse(b, panel, msg, x, y, keys);
  }
  // A two-point measurement dragged on the panel's picture.
  void Measure(workbench::Workbench& b, int panel, int x1, int y1, int x2,
               int y2) {
    ASSERT_TRUE(b.OpenAnalysis());
    Mouse(b, panel, WM_LBUTTONDOWN, x1, y1, MK_LBUTTON);
    Mouse(b, panel, WM_MOUSEMOVE, (x1 + x2) / 2, (y1 + y2) / 2, MK_LBUTTON);
    Mouse(b, panel, WM_MOUSEMOVE, x2, y2, MK_LBUTTON);
    Mouse(b, panel, WM_LBUTTONUP, x2, y2, 0);
    b.CloseAnalysis();
    Pump();
  }
  std::vector<std::wstring> Files() const {
    std::vector<std::wstring> f;
    FilesBelow(dir_, L"", &f);
    return f;
  }
  // The rows that carry measurements, without the image's index.
  static std::vector<std::vector<int32_t>> Points(workbench::Workbench& b) {
    std::vector<std::vector<int32_t>> out;
    for (const workbench::ResultRow& r : b.Results())
      out.emplace_back(r.points, r.points + 2 * r.pointCount);
    return out;
  }

  std::wstring dir_, picture_;
  std::unique_ptr<workbench::Workbench> bench_;
};

// The volume fills at every byte of a save in turn: each save short of
// the whole fails with the reason, the earlier file stays byte for byte
// and no temporary is left; the first that fits writes the whole file.
TEST_F(Keeping, ASaveOnAFullVolumeLeavesTheEarlierFile) {
  Measure(*bench_, 0, 100, 200, 200, 260);
  const std::wstring kept = dir_ + L"\\work.txt";
  const std::wstring csv = dir_ + L"\\results.csv";
  std::wstring error;
  ASSERT_TRUE(bench_->SaveMeasurements(kept, &error));
  ASSERT_TRUE(bench_->WriteResults(csv, &error));
  const std::string keptBefore = ReadAll(kept), csvBefore = ReadAll(csv);
  // New work, so every save has other bytes to write.
  ASSERT_TRUE(bench_->SetPixelSize(0, 0.05, L"mm"));
  Measure(*bench_, 0, 50, 50, 120, 80);
  const std::vector<std::wstring> files = Files();
  const struct {
    const char* what;
    std::wstring path;
    std::string before;
    std::function<bool(std::wstring*)> save;
  } saves[] = {
      {"measurements", kept, keptBefore,
       [&](std::wstring* e) { return bench_->SaveMeasurements(kept, e); }},
      {"CSV", csv, csvBefore,
       [&](std::wstring* e) { return bench_->WriteResults(csv, e); }},
  };
  for (const auto& s : saves) {
    size_t room = 0;
    for (;; ++room) {
      SCOPED_TRACE(std::string(s.what) + " room " + std::to_string(room));
      bool ok;
      {
        FullVolumeForTesting full(room);
        ok = s.save(&error);
      }
      if (ok) break;
      ASSERT_EQ(ReadAll(s.path), s.before);
      ASSERT_NE(error.find(L"the disk is full"), std::wstring::npos);
      ASSERT_EQ(Files(), files) << "a temporary was left";
    }
    EXPECT_GT(room, s.before.size() / 2) << s.what;
    EXPECT_NE(ReadAll(s.path), s.before) << s.what << ": saved whole at last";
    EXPECT_EQ(ReadAll(s.path).size(), room) << s.what;
    EXPECT_EQ(Files(), files) << s.what;
  }
  EXPECT_FALSE(bench_->Unsaved());

  // Pictures are larger: the volume fills at their first byte, half way
  // and at their last.
  const std::wstring png = dir_ + L"\\exported.png";
  const std::wstring panel = dir_ + L"\\panel.png";
  ASSERT_TRUE(bench_->ExportPicture(0, png, &error));
  ASSERT_TRUE(bench_->SavePanel(0, panel, &error));
  Measure(*bench_, 0, 60, 60, 300, 100);
  const std::string pngBefore = ReadAll(png), panelBefore = ReadAll(panel);
  for (size_t room : {size_t{0}, pngBefore.size() / 2, pngBefore.size() - 1}) {
    SCOPED_TRACE(room);
    FullVolumeForTesting full(room);
    EXPECT_FALSE(bench_->ExportPicture(0, png, &error));
    EXPECT_NE(error.find(L"the disk is full"), std::wstring::npos);
  }
  for (size_t room : {size_t{0}, panelBefore.size() / 2}) {
    FullVolumeForTesting full(room);
    EXPECT_FALSE(bench_->SavePanel(0, panel, &error));
    EXPECT_NE(error.find(L"the disk is full"), std::wstring::npos);
  }
  EXPECT_EQ(ReadAll(png), pngBefore);
  EXPECT_EQ(ReadAll(panel), panelBefore);
  EXPECT_EQ(Files().size(), files.size() + 2);
}

// A measurements file cut at any line boundary is refused, naming the
// line, and changes nothing; so is one whose end line counts otherwise.
TEST_F(Keeping, AFileCutShortIsRefusedAndChangesNothing) {
  MakePicture(dir_ + L"\\pics\\second.png");
  std::wstring error;
  ASSERT_TRUE(bench_->AddImageFile(dir_ + L"\\pics\\second.png", &error));
  Measure(*bench_, 0, 100, 200, 200, 260);
  Measure(*bench_, 0, 20, 20, 90, 40);
  Measure(*bench_, 1, 30, 30, 150, 150);
  const std::wstring file = dir_ + L"\\work.txt";
  ASSERT_TRUE(bench_->SaveMeasurements(file, &error));
  const std::string whole = ReadAll(file);
  ASSERT_EQ(whole.compare(0, 22, "zarvek-measurements 2\r"), 0);
  ASSERT_NE(whole.find("\r\nend 2 3\r\n"), std::string::npos);

  auto other = NewBench();
  const std::wstring cut = dir_ + L"\\cut.txt";
  int cuts = 0;
  for (size_t at = whole.find('\n'); at + 1 < whole.size();
       at = whole.find('\n', at + 1)) {
    SCOPED_TRACE(whole.substr(0, at + 1));
    WriteAll(cut, whole.substr(0, at + 1));
    EXPECT_FALSE(other->OpenMeasurements(cut, &error));
    EXPECT_EQ(error.find(L"Line "), 0u) << workbench::Utf8(error);
    EXPECT_EQ(other->ImageCount(), 0);
    ++cuts;
  }
  EXPECT_EQ(cuts, 8);
  std::string miscounted = whole;
  miscounted.replace(miscounted.find("end 2 3"), 7, "end 2 4");
  WriteAll(cut, miscounted);
  EXPECT_FALSE(other->OpenMeasurements(cut, &error));
  EXPECT_NE(error.find(L"Line 9: the end line counts 2 pictures and 4"),
            std::wstring::npos)
      << workbench::Utf8(error);
  WriteAll(cut, whole + "image \"x.png\"\r\n");
  EXPECT_FALSE(other->OpenMeasurements(cut, &error));
  EXPECT_NE(error.find(L"Line 10: a record after the end line"),
            std::wstring::npos);
  EXPECT_EQ(other->ImageCount(), 0);

  // The whole file opens, with nothing to say.
  ASSERT_TRUE(other->OpenMeasurements(file, &error)) << workbench::Utf8(error);
  EXPECT_EQ(error, L"");
  EXPECT_EQ(Points(*other), Points(*bench_));
}

// A file of the earlier version has no end: it opens, with a note that
// its completeness cannot be checked.
TEST_F(Keeping, AnEarlierVersionsFileOpensWithANote) {
  const std::wstring file = dir_ + L"\\old.txt";
  WriteAll(file, "zarvek-measurements 1\r\nimage " + workbench::Utf8(picture_) +
                     "\r\ncalibration 0x3f800000 1000 pixel  # one pixel\r\n"
                     "two-point A 77 10 10 20 110 20\r\n");
  auto other = NewBench();
  std::wstring note;
  ASSERT_TRUE(other->OpenMeasurements(file, &note)) << workbench::Utf8(note);
  EXPECT_NE(note.find(L"completeness cannot be checked"), std::wstring::npos);
  ASSERT_EQ(other->Results().size(), 1u);
  EXPECT_EQ(other->Results()[0].points[2], 110);
}

// Everything is checked before anything changes: a picture that cannot be
// read, a point outside its picture, a picture named twice, a calibration
// that cannot be calculated with, a line that cannot be read.
TEST_F(Keeping, AnErrorAnywhereChangesNothing) {
  Measure(*bench_, 0, 100, 200, 200, 260);
  const std::vector<std::vector<int32_t>> before = Points(*bench_);
  const std::string pic = "\"" + workbench::Utf8(picture_) + "\"";
  const std::string head = "zarvek-measurements 2\r\nimage " + pic +
                           "\r\ntwo-point A 0 10 1 2 3 4\r\n";
  const struct {
    std::string text;
    const wchar_t* why;
  } cases[] = {
      {head + "image \"pics\\\\missing.png\"\r\nend 2 1\r\n", L"Line 4: "},
      {head + "image \"elsewhere\"\r\ntwo-point A 0 10 1 2 3 4\r\nend 2 2\r\n",
       L"Line 4: "},
      {head + "image \"pics\\cells.png\"\r\nend 2 1\r\n",
       L"Lines 2 and 4 name the same picture"},
      {head + "image \"pics/../pics/CELLS.png\"\r\nend 2 1\r\n",
       L"Lines 2 and 4 name the same picture"},
      {head + "two-point B 0 10 1 2 3 900\r\nend 1 2\r\n",
       L"a point lies outside the picture"},
      {head + "calibration 0x00000001 1000 mm\r\nend 1 1\r\n",
       L"Line 4: the calibration figure is too small"},
      {head + "calibration 0x00000000 1000 mm\r\nend 1 1\r\n",
       L"Line 4: the calibration figure is not above zero"},
      {head + "calibration 0x7f800000 1000 mm\r\nend 1 1\r\n",
       L"Line 4: the calibration figure is not a finite number"},
      {head + "calibration 0x7f7fffff 1000 mm\r\nend 1 1\r\n",
       L"Line 4: one pixel would be"},
      {head + "image\r\nend 2 1\r\n", L"Line 4: an image without a path"},
      {head + "image \"open\r\nend 2 1\r\n", L"Line 4: the picture's path has"},
      {head + "two-point A 0 10 1 2 3 99999999999\r\nend 1 2\r\n",
       L"Line 4: a point is no whole number"},
  };
  const std::wstring file = dir_ + L"\\bad.txt";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    WriteAll(file, c.text);
    std::wstring error;
    EXPECT_FALSE(bench_->OpenMeasurements(file, &error));
    EXPECT_NE(error.find(c.why), std::wstring::npos) << workbench::Utf8(error);
    EXPECT_EQ(bench_->ImageCount(), 1);
    EXPECT_EQ(Points(*bench_), before);
    EXPECT_TRUE(bench_->Unsaved());
  }
}

// Measurements that no file holds are not replaced without a question:
// Cancel opens nothing, No keeps them, Yes takes the file's. Saved ones
// are replaced without one.
TEST_F(Keeping, UnsavedWorkIsReplacedOnlyWhenTheUserSays) {
  Measure(*bench_, 0, 100, 200, 200, 260);
  const std::wstring file = dir_ + L"\\work.txt";
  std::wstring message;
  ASSERT_TRUE(bench_->SaveMeasurements(file, &message));
  const std::vector<std::vector<int32_t>> saved = Points(*bench_);
  Measure(*bench_, 0, 20, 20, 90, 40);
  const std::vector<std::vector<int32_t>> unsaved = Points(*bench_);
  ASSERT_NE(unsaved, saved);
  const struct {
    int answer;
    bool opened;
    bool replaced;
  } cases[] = {
      {IDCANCEL, false, false}, {IDNO, true, false}, {IDYES, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    refhost::MessageBoxAnswer answer(bench_->Window(), c.answer);
    EXPECT_EQ(bench_->OpenMeasurements(file, &message), c.opened);
    EXPECT_EQ(answer.Boxes(), 1);
    EXPECT_NE(answer.Text().find(L"cells.png"), std::wstring::npos);
    EXPECT_EQ(Points(*bench_), c.replaced ? saved : unsaved);
    EXPECT_EQ(bench_->Unsaved(), !c.replaced);
  }
  // Now the open ones are the file's: no question.
  {
    refhost::MessageBoxAnswer answer(bench_->Window(), IDCANCEL);
    EXPECT_TRUE(bench_->OpenMeasurements(file, &message));
    EXPECT_EQ(answer.Boxes(), 0);
  }
  EXPECT_EQ(Points(*bench_), saved);
  EXPECT_FALSE(bench_->Unsaved());
  // Work on a picture the file does not name stays unsaved through it.
  MakePicture(dir_ + L"\\pics\\second.png");
  ASSERT_TRUE(bench_->AddImageFile(dir_ + L"\\pics\\second.png", &message));
  Measure(*bench_, 1, 30, 30, 150, 150);
  {
    refhost::MessageBoxAnswer answer(bench_->Window(), IDCANCEL);
    EXPECT_TRUE(bench_->OpenMeasurements(file, &message));
    EXPECT_EQ(answer.Boxes(), 0);
  }
  EXPECT_TRUE(bench_->Unsaved());
}

// Pictures whose names hold "#", blanks and non-ASCII characters, below
// the file's folder (named relative to it) and elsewhere (named whole),
// come back with the same measurements, whatever the line ends.
TEST_F(Keeping, PathsComeBackAsTheyWereSaved) {
  const std::wstring name = L"#1 gr\u00fcn \u6e2c\u5b9a.png";
  const std::wstring below = dir_ + L"\\pics\\" + name;
  const std::wstring outside = dir_ + L"\\elsewhere\\a # b.png";
  MakePicture(below);
  MakePicture(outside);
  auto b = NewBench();
  std::wstring message;
  ASSERT_TRUE(b->AddImageFile(below, &message));
  ASSERT_TRUE(b->AddImageFile(outside, &message));
  Measure(*b, 0, 100, 200, 200, 260);
  Measure(*b, 1, 30, 40, 300, 90);
  ASSERT_TRUE(CreateDirectoryW((dir_ + L"\\files").c_str(), nullptr));
  // The file beside the first picture: it is named relative, the other
  // whole; from a folder of its own, both whole.
  const std::wstring file = dir_ + L"\\pics\\kept.txt";
  ASSERT_TRUE(b->SaveMeasurements(file, &message));
  const std::string text = ReadAll(file);
  EXPECT_NE(text.find("image \"" + workbench::Utf8(name) + "\"\r\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("image \"" + workbench::Utf8(outside) + "\"\r\n"),
            std::string::npos)
      << text;
  const std::wstring elsewhere = dir_ + L"\\files\\kept.txt";
  ASSERT_TRUE(b->SaveMeasurements(elsewhere, &message));
  EXPECT_NE(ReadAll(elsewhere).find("image \"" + workbench::Utf8(below) + "\""),
            std::string::npos);

  const std::vector<std::vector<int32_t>> want = Points(*b);
  for (const char* eol : {"\r\n", "\n", "\r"}) {
    SCOPED_TRACE(eol[1] ? "CR LF" : eol[0] == '\n' ? "LF" : "CR");
    std::string t;
    for (char c : text)
      if (c == '\n')
        t += eol;
      else if (c != '\r')
        t += c;
    const std::wstring copy = dir_ + L"\\pics\\copy.txt";
    WriteAll(copy, t);
    auto other = NewBench();
    ASSERT_TRUE(other->OpenMeasurements(copy, &message))
        << workbench::Utf8(message);
    ASSERT_EQ(other->ImageCount(), 2);
    EXPECT_EQ(_wcsicmp(other->Image(0).path.c_str(), below.c_str()), 0)
        << workbench::Utf8(other->Image(0).path);
    EXPECT_EQ(Points(*other), want);
  }
}

// Saving is saving measurements: exports leave closing to ask, Save goes
// to the file they came from without a dialog.
// A unit from a file, with blanks and "#" in it, is saved so that it
// comes back.
TEST_F(Keeping, UnitsComeBackAsTheyWere) {
  const std::wstring file = dir_ + L"\\units.txt";
  WriteAll(file,
           "zarvek-measurements 2\r\nimage \"pics\\cells.png\"\r\n"
           "calibration 0x3f800000 1000 \"my # unit\"\r\nend 1 0\r\n");
  auto other = NewBench();
  std::wstring message;
  ASSERT_TRUE(other->OpenMeasurements(file, &message))
      << workbench::Utf8(message);
  EXPECT_EQ(other->Image(0).unit, L"my # unit");
  ASSERT_TRUE(other->SaveMeasurements(file, &message));
  auto third = NewBench();
  ASSERT_TRUE(third->OpenMeasurements(file, &message))
      << workbench::Utf8(message);
  EXPECT_EQ(third->Image(0).unit, L"my # unit");
}

TEST_F(Keeping, ExportsAreNotSavesAndSaveKnowsItsFile) {
  Measure(*bench_, 0, 100, 200, 200, 260);
  std::wstring error;
  ASSERT_TRUE(bench_->WriteResults(dir_ + L"\\r.csv", &error));
  ASSERT_TRUE(bench_->ExportPicture(0, dir_ + L"\\p.png", &error));
  EXPECT_TRUE(bench_->Unsaved());
  EXPECT_EQ(bench_->MeasurementsFile(), L"");
  {
    // Closing the picture asks too; Cancel keeps it.
    refhost::MessageBoxAnswer answer(bench_->Window(), IDCANCEL);
    EXPECT_FALSE(bench_->ClosePicture(0));
    EXPECT_EQ(answer.Boxes(), 1);
    EXPECT_EQ(bench_->ImageCount(), 1);
  }
  const std::wstring file = dir_ + L"\\work.txt";
  ASSERT_TRUE(bench_->SaveMeasurements(file, &error));
  EXPECT_EQ(bench_->MeasurementsFile(), file);
  Measure(*bench_, 0, 20, 20, 90, 40);
  ASSERT_TRUE(bench_->Unsaved());
  // File > Save: no dialog, the file rewritten with both.
  SendMessageW(bench_->Window(), WM_COMMAND, workbench::cmd::SaveMeasurements,
               0);
  EXPECT_FALSE(bench_->Unsaved());
  EXPECT_NE(ReadAll(file).find("end 1 2"), std::string::npos);
  // Opened from another file, Save goes there.
  auto other = NewBench();
  ASSERT_TRUE(other->OpenMeasurements(file, &error));
  EXPECT_EQ(other->MeasurementsFile(), file);
}

// Names and units that begin as formulas reach the CSV and the clipboard
// with an apostrophe before them; numbers, negative ones too, stay plain.
TEST(KeepingExports, TextCellsCannotBecomeFormulas) {
  const struct {
    const wchar_t* file;
    const wchar_t* unit;
    const char* kind;
  } cases[] = {
      {L"=HYPERLINK(\"http://x\",\"y\").png", L"=HYPERLINK(\"http://x\")",
       "two-point"},
      {L"+1.png", L"+mm", "three-point"},
      {L"-2+3.png", L"-", "TCrossScale"},
      {L"@SUM(A1).png", L"@", "=cmd"},
      {L"\tname.png", L"\rmm", "+kind"},
      {L"C:\\plain, name.png", L"mm", "two-point"},
  };
  std::vector<workbench::ResultRow> rows;
  for (const auto& c : cases) {
    workbench::ResultRow r;
    r.image = static_cast<int>(rows.size());
    r.file = c.file;
    r.letter = 'A';
    r.kind = c.kind;
    r.unit = c.unit;
    r.pixelSize = 0.5;
    r.width = 400;
    r.height = 300;
    r.pointCount = 2;
    const int32_t pts[4] = {10, 290, 390, 5};  // far left and right: -190, +190
    std::copy(pts, pts + 4, r.points);
    r.valueCount = 2;
    r.values[0] = 211.5L;
    r.values[1] = -45.25L;
    r.shown[0] = "211.5";
    r.shown[1] = "-45.3";
    r.label = c.unit;
    rows.push_back(r);
  }
  std::string csv = workbench::ResultsCsv(rows);
  ASSERT_EQ(csv.compare(0, 3, "\xEF\xBB\xBF"), 0);
  const auto table = ReadCsv(csv.substr(3));
  ASSERT_EQ(table.size(), rows.size() + 1);
  std::wstring tsv = workbench::ResultsTsv(rows);
  std::vector<std::vector<std::wstring>> clip;
  for (size_t at = 0; at < tsv.size();) {
    const size_t end = tsv.find(L"\r\n", at);
    std::vector<std::wstring> cells;
    const std::wstring line = tsv.substr(at, end - at);
    for (size_t b = 0;;) {
      const size_t t = line.find(L'\t', b);
      cells.push_back(line.substr(b, t - b));
      if (t == std::wstring::npos) break;
      b = t + 1;
    }
    clip.push_back(cells);
    at = end + 2;
  }
  ASSERT_EQ(clip.size(), table.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(workbench::Utf8(cases[i].file));
    const std::vector<std::string>& row = table[i + 1];
    for (size_t col = 0; col < row.size(); ++col) {
      EXPECT_FALSE(WouldBeFormula(row[col]) && !IsNumber(row[col]))
          << "column " << col << ": " << row[col];
      std::string pasted = row[col];
      std::replace_if(
          pasted.begin(), pasted.end(),
          [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
      EXPECT_EQ(workbench::Utf8(clip[i + 1][col]), pasted) << col;
    }
    const std::string file = workbench::Utf8(cases[i].file);
    const std::string unit = workbench::Utf8(cases[i].unit);
    EXPECT_EQ(row[0], WouldBeFormula(file) ? "'" + file : file);
    EXPECT_EQ(row[2], WouldBeFormula(cases[i].kind)
                          ? std::string("'") + cases[i].kind
                          : std::string(cases[i].kind));
    EXPECT_EQ(row[3], WouldBeFormula(unit) ? "'" + unit : unit);
    // The numbers: centred x of point 1 is negative, the angle too.
    EXPECT_EQ(row[5], "-190");
    EXPECT_EQ(row[9], "190");
    EXPECT_TRUE(IsNumber(row[4]));
    EXPECT_TRUE(IsNumber(row[21])) << row[21];
    EXPECT_EQ(row[21].substr(0, 3), "-45");
    // The shown column carries the plug-in's line as text: a text cell.
    EXPECT_EQ(row[22], "'-45.3");
    EXPECT_EQ(row[23], WouldBeFormula(unit) ? "'" + unit : unit) << "label";
  }
}

TEST(KeepingLimits, CalibrationsThatCannotBeCalculatedWithAreRefused) {
  const struct {
    float figure;
    int16_t magnification;
    bool usable;
  } cases[] = {
      {1.0f, 1000, true},     // one pixel, 0.78 units at width 400
      {0.0f, 1000, false},    // every result 0.0
      {1e-45f, 1000, false},  // denormal
      {-1.0f, 1000, false},   {INFINITY, 1000, false}, {NAN, 1000, false},
      {3.4e38f, 1000, false},  // the largest: a pixel of 1e38 units
      {1e-9f, 1000, false},    // a pixel below 1e-6 units
      {1.0f, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.figure);
    std::wstring why;
    EXPECT_EQ(
        workbench::CalibrationUsable(c.figure, c.magnification, 400, &why),
        c.usable);
    EXPECT_EQ(why.empty(), c.usable);
  }
  // The edges of the range, in the unit of the pixel.
  for (double pixel :
       {workbench::kMinPixel * 1.01, workbench::kMaxPixel * 0.99})
    EXPECT_TRUE(workbench::CalibrationUsable(
        workbench::NearestCalibration(pixel, 1000, 400), 1000, 400, nullptr));
}

// Pictures that cannot be read, however many, make one message box with
// a list a screen can show.
TEST_F(Keeping, UnreadPicturesMakeOneShortMessage) {
  std::vector<std::wstring> unread;
  for (int i = 0; i < 25; ++i)
    unread.push_back(L"p" + std::to_wstring(i) + L".png\n    missing");
  refhost::MessageBoxAnswer answer(bench_->Window(), IDOK);
  bench_->TellUnreadPictures(unread);
  ASSERT_EQ(answer.Boxes(), 1);
  const std::wstring text = answer.Text();
  EXPECT_NE(text.find(L"p19.png"), std::wstring::npos);
  EXPECT_EQ(text.find(L"p20.png"), std::wstring::npos);
  EXPECT_NE(text.find(L"5 more"), std::wstring::npos);
  EXPECT_LT(std::count(text.begin(), text.end(), L'\n'), 50);
}

// The workbench takes no pixel size the limits refuse, and keeps the
// calibration it had.
TEST_F(Keeping, PixelSizesOutsideTheLimitsAreRefused) {
  const float before = bench_->Host().Image(0)->ImageHdr.Calibration;
  for (double size : {1e-45, 1e-7, 2e9, 0.0, -1.0})
    EXPECT_FALSE(bench_->SetPixelSize(0, size, L"mm")) << size;
  EXPECT_EQ(bench_->Host().Image(0)->ImageHdr.Calibration, before);
  EXPECT_EQ(bench_->Image(0).unit, workbench::kPixelUnit);
  EXPECT_TRUE(bench_->SetPixelSize(0, 1e-5, L"mm"));
}

// A message box lists at most 20 files and says how many more.
TEST(KeepingLimits, LongListsAreCut) {
  std::vector<std::wstring> items;
  for (int i = 0; i < 2000; ++i) items.push_back(L"p" + std::to_wstring(i));
  const std::wstring text = workbench::ShortList(items);
  EXPECT_EQ(std::count(text.begin(), text.end(), L'\n'), 21);
  EXPECT_NE(text.find(L"p19\n"), std::wstring::npos);
  EXPECT_EQ(text.find(L"p20\n"), std::wstring::npos);
  EXPECT_NE(text.find(L"1980 more"), std::wstring::npos);
  EXPECT_EQ(workbench::FileList({L"a", L"b"}), L"a\nb\n");
}

}  // namespace
