// Keeping the work with the real plug-in: measurement files naming the
// pages of a picture, saving and opening, the question before closing,
// calibrating and the picture exported whole.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "message_box_answer.h"
#include "object_dump.h"
#include "plugin_fixture.h"
#include "workbench.h"

namespace {

using namespace wbtest;

using workbench::Options;

// In a measurements file a picture is a file and a page: two pages of one
// file are two pictures, one page named twice is an error naming both
// lines, a page the file lacks is an error naming its line, and an error
// opens nothing. A file not yet open comes with all its pages, each with
// its own measurements and labels, and one Undo takes the opening back.
TEST_F(WorkbenchWithPlugin, MeasurementFilesNamePagesThatExist) {
  const std::wstring tif = TempPath(L"zarvek_wb_pages_named.tif");
  ASSERT_TRUE(WriteBytes(tif, Tiff16Pages(40, 30, 3)));
  const std::wstring file = TempPath(L"zarvek_wb_pages_named.txt");
  const std::string image = "image \"" + workbench::Utf8(tif) + "\"\r\n";
  const std::string two = "two-point A 0 10 1 2 30 20\r\n";
  const std::string head = "zarvek-measurements 2\r\n" + image;
  auto open = [&](const std::string& text, std::wstring* message) {
    std::ofstream(workbench::Utf8(file), std::ios::binary) << text;
    return bench_->OpenMeasurements(file, message);
  };
  const struct {
    const char* what;
    std::string text;
    const wchar_t* why;
  } bad[] = {
      {"a page the file lacks", head + "page 4\r\n" + two + "end 1 1\r\n",
       L"Line 2: "},
      {"one page twice",
       head + "page 2\r\n" + two + image + "page 2\r\nend 2 1\r\n",
       L"Lines 2 and 5 name the same picture"},
      {"no page line is the first page",
       head + two + image + "page 1\r\nend 2 1\r\n",
       L"Lines 2 and 4 name the same picture"},
      {"page 0", head + "page 0\r\nend 1 0\r\n",
       L"Line 3: a page needs its number"},
  };
  const int before = bench_->ImageCount();
  for (const auto& c : bad) {
    SCOPED_TRACE(c.what);
    std::wstring message;
    EXPECT_FALSE(open(c.text, &message));
    EXPECT_NE(message.find(c.why), std::wstring::npos)
        << workbench::Utf8(message);
    EXPECT_EQ(bench_->ImageCount(), before) << "nothing opened";
  }
  std::wstring message;
  ASSERT_TRUE(open(head + "page 3\r\n" + two + image +
                       "two-point A 0 10 5 5 20 20 label=first%20page\r\n"
                       "end 2 2\r\n",
                   &message))
      << workbench::Utf8(message);
  ASSERT_EQ(bench_->ImageCount(), before + 3) << "every page of the file";
  EXPECT_EQ(bench_->Host().Objects(before)->Count, 1);
  EXPECT_EQ(bench_->Host().Objects(before + 1)->Count, 0);
  EXPECT_EQ(bench_->Host().Objects(before + 2)->Count, 1);
  std::vector<workbench::ResultRow> rows = bench_->Results();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].file, tif + L" [page 1 of 3]");
  EXPECT_EQ(rows[0].label, L"first page");
  EXPECT_EQ(rows[1].file, tif + L" [page 3 of 3]");
  EXPECT_FALSE(bench_->Unsaved()) << "the pages hold what the file holds";
  // The same file again names the pages now open: nothing more opens.
  ASSERT_TRUE(open(head + "page 3\r\nend 1 0\r\n", &message));
  EXPECT_EQ(bench_->ImageCount(), before + 3);
  EXPECT_EQ(bench_->Host().Objects(before + 2)->Count, 0);
  // Each opening is one step back.
  ASSERT_TRUE(bench_->Undo());
  EXPECT_EQ(bench_->Host().Objects(before + 2)->Count, 1);
  ASSERT_TRUE(bench_->Undo());
  EXPECT_EQ(bench_->Host().Objects(before)->Count, 0);
  EXPECT_EQ(bench_->Host().Objects(before + 2)->Count, 0);
  DeleteFileW(tif.c_str());
  DeleteFileW(file.c_str());
}

// ---- keeping the work ----

TEST_F(WorkbenchKeeping, SavedMeasurementsComeBackThroughTheirOwnSlots) {
  PlaceTwo();
  ASSERT_TRUE(bench_->SetPixelSize(0, 0.05, L"mm"));
  EXPECT_TRUE(bench_->Unsaved());
  const std::wstring file = Temp(L"zarvek_wb_saved.txt");
  std::wstring error;
  ASSERT_TRUE(bench_->SaveMeasurements(file, &error)) << workbench::Utf8(error);
  EXPECT_FALSE(bench_->Unsaved());
  const std::vector<workbench::ResultRow> before = bench_->Results();
  const zarvek::ImageRecord rec = *bench_->Host().Image(0);

  // A second workbench opens the file: the picture is opened, and the
  // objects are the plug-in's own, with the same points and results.
  Options o;
  workbench::Workbench other(o);
  ASSERT_TRUE(other.Create(false, &error)) << workbench::Utf8(error);
  ASSERT_TRUE(other.OpenMeasurements(file, &error)) << workbench::Utf8(error);
  ASSERT_EQ(other.ImageCount(), 2);
  std::vector<workbench::ResultRow> after = other.Results();
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(after[i], before[i]);
    EXPECT_EQ(after[i].unit, L"mm");
  }
  EXPECT_EQ(std::memcmp(&other.Host().Image(0)->ImageHdr.Calibration,
                        &rec.ImageHdr.Calibration, 4),
            0);
  EXPECT_EQ(other.Host().Image(0)->CombiCount, 2);
  auto* obj = static_cast<zarvek::TAnaBase*>(other.Host().Objects(0)->At(0));
  EXPECT_EQ(obj->ClassName().length, 10);
  EXPECT_EQ(std::string(obj->ClassName().chars, 10), "TDist2Info");
  EXPECT_FALSE(other.Unsaved());
  // They are drawn and answer the host's hit test as placed ones do.
  other.RepaintPanel(0);
  int16_t cursor = 0;
  int32_t part = -1;
  const refhost::ViewMap m = refhost::MapOf(*other.Host().Image(0));
  const refhost::Pt p1 =
      refhost::ImageToView(m, after[0].points[0], after[0].points[1]);
  zarvek::call::HitTest(obj, 0, p1.x, p1.y, &cursor, &part);
  EXPECT_GE(part, 0);
}

// Closing with measurements not saved or exported asks first: Cancel
// keeps the window, No closes it; with nothing new it closes at once.
TEST_F(WorkbenchKeeping, ClosingWithUnsavedMeasurementsAsksFirst) {
  PlaceTwo();
  ASSERT_TRUE(bench_->Unsaved());
  HWND main = bench_->Window();
  {
    refhost::MessageBoxAnswer answer(main, IDCANCEL);
    SendMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(answer.Boxes(), 1) << "the question was asked";
  }
  EXPECT_TRUE(IsWindow(main)) << "Cancel keeps the window";
  {
    refhost::MessageBoxAnswer answer(main, IDNO);
    SendMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(answer.Boxes(), 1);
  }
  EXPECT_FALSE(IsWindow(main)) << "No closes without saving";
  Pump();  // the quit message the closing posted
}

TEST_F(WorkbenchKeeping, ClosingWithNothingNewAsksNothing) {
  PlaceTwo();
  std::wstring error;
  ASSERT_TRUE(bench_->SaveMeasurements(Temp(L"zarvek_wb_kept.txt"), &error));
  HWND main = bench_->Window();
  refhost::MessageBoxAnswer answer(main, IDCANCEL);
  SendMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(answer.Boxes(), 0);
  EXPECT_FALSE(IsWindow(main));
  Pump();
}

TEST_F(WorkbenchKeeping, BadFilesSayWhereAndChangeNothing) {
  const std::pair<const char*, const char*> cases[] = {
      {"something else\r\n", "Line 1"},
      {"zarvek-measurements 1\r\ntwo-point A 0 10 1 2 3 4\r\n", "Line 2"},
      {"zarvek-measurements 1\r\nimage x.png\r\ntwo-point E 0 10 1 2 3 4\r\n",
       "Line 3"},
      {"zarvek-measurements 1\r\nimage x.png\r\nthree-point A 0 20 1 2 3 4\r\n",
       "Line 3"},
  };
  const std::wstring file = Temp(L"zarvek_wb_bad.txt");
  for (const auto& [text, where] : cases) {
    { std::ofstream(workbench::Utf8(file), std::ios::binary) << text; }
    std::wstring error;
    EXPECT_FALSE(bench_->OpenMeasurements(file, &error)) << text;
    EXPECT_NE(workbench::Utf8(error).find(where), std::string::npos)
        << workbench::Utf8(error);
    EXPECT_EQ(bench_->ImageCount(), 2);
  }
}

// 1000 pixels at 50 micrometres are 50000.0, from a file written by hand.
TEST_F(WorkbenchKeeping, AThousandPixelsAtFiftyMicrometres) {
  const std::wstring wide = Temp(L"zarvek_wb_wide.png");
  refhost::PictureBuffer p = refhost::MakeSamplePicture(1001, 40);
  ASSERT_TRUE(refhost::WritePng(wide, p.pixels.data(), 1001, 40));
  const std::wstring file = Temp(L"zarvek_wb_wide.txt");
  {
    std::ofstream out(workbench::Utf8(file), std::ios::binary);
    out << "zarvek-measurements 1\n# by hand\nimage " << workbench::Utf8(wide)
        << "\ntwo-point A 77 10 0 20 1000 20\n";
  }
  std::wstring error;
  ASSERT_TRUE(bench_->OpenMeasurements(file, &error)) << workbench::Utf8(error);
  ASSERT_EQ(bench_->ImageCount(), 3);
  ASSERT_TRUE(bench_->SetPixelSize(2, 50, L"\u00b5m"));
  const std::vector<workbench::ResultRow> rows = bench_->Results();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].shown[0], "A1-A2=50000.0");
  EXPECT_EQ(rows[0].unit, L"\u00b5m");
  EXPECT_NEAR(static_cast<double>(rows[0].values[0]), 50000.0, 0.01);
}

TEST_F(WorkbenchKeeping, KnownDistanceCalibrates) {
  PlaceTwo();
  const auto known = bench_->KnownDistances(0);
  ASSERT_EQ(known.size(), 1u);  // the two-point one; the angle is no length
  EXPECT_FALSE(bench_->CalibrateByDistance(0, known[0].first + 1, 5, L"mm"));
  ASSERT_TRUE(bench_->CalibrateByDistance(0, known[0].first, 12.5, L"mm"));
  const std::vector<workbench::ResultRow> rows = bench_->Results();
  EXPECT_NEAR(static_cast<double>(rows[0].values[0]), 12.5, 1e-5);
  EXPECT_EQ(rows[0].shown[0].substr(0, 10), "A1-A2=12.5");
  EXPECT_EQ(rows[1].unit, L"mm");
  // As closely as the 32-bit figure carries it.
  EXPECT_NEAR(rows[1].pixelSize, 12.5 / known[0].second,
              1e-7 * rows[1].pixelSize);
}

TEST_F(WorkbenchKeeping, ThePaneShowsWholeValuesWithTheirUnit) {
  PlaceTwo();
  ASSERT_TRUE(bench_->SetPixelSize(0, 123.456, L"\u00b5m"));
  Pump();
  HWND pane = GetDlgItem(bench_->Window(), workbench::kResultsId);
  ASSERT_EQ(ListView_GetItemCount(pane), 2);
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 6; ++col) {
      wchar_t text[128] = {};
      ListView_GetItemText(pane, row, col, text, 128);
      EXPECT_GE(ListView_GetColumnWidth(pane, col),
                ListView_GetStringWidth(pane, text))
          << workbench::Utf8(text);
      if (col == 3) {
        EXPECT_NE(std::wstring(text).find(L"\u00b5m"), std::wstring::npos);
      }
    }
}

TEST_F(WorkbenchKeeping, ThePictureIsExportedWholeWithItsOverlay) {
  PlaceTwo();
  const std::wstring out = Temp(L"zarvek_wb_export.png");
  ASSERT_TRUE(bench_->ExportPicture(0, out));
  refhost::DecodedFile f;
  std::wstring error;
  ASSERT_TRUE(refhost::ReadImageFile(out, &f, &error))
      << workbench::Utf8(error);
  ASSERT_EQ(f.picture->width, 400);
  ASSERT_EQ(f.picture->height, 300);
  const refhost::PictureBuffer src = refhost::MakeSamplePicture(400, 300);
  const workbench::ResultRow r = bench_->Results()[0];
  // The leg at 1:1: yellow around the middle of its points.
  const int mx = (r.points[0] + r.points[2]) / 2,
            my = (r.points[1] + r.points[3]) / 2;
  int yellow = 0;
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx)
      if ((f.picture->pixels[(my + dy) * 400 + mx + dx] & 0xFFFFFF) == 0xFFFF00)
        ++yellow;
  EXPECT_GT(yellow, 0);
  // Away from the overlay, the picture's own pixels, unscaled.
  int same = 0;
  for (int y = 280; y < 300; ++y)
    for (int x = 300; x < 400; ++x)
      same += (f.picture->pixels[y * 400 + x] & 0xFFFFFF) ==
              (src.pixels[y * 400 + x] & 0xFFFFFF);
  EXPECT_EQ(same, 20 * 100);
  // The panel is back as it was.
  EXPECT_EQ(bench_->Host().BitmapWidth(0),
            bench_->Host().Image(0)->ViewHdr.Width);
}

}  // namespace
