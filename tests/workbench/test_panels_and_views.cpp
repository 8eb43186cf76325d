// The workbench with the real plug-in, driven through its panel windows'
// mouse messages (the real pointer is the real-input test's business):
// placing and exporting, images on the panels through layout changes, the
// view commands, the status line, mirroring and the pages of a TIFF.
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
#include "view_map.h"
#include "workbench.h"

namespace {

using namespace wbtest;

using workbench::Options;

// ---- the workbench with the real plug-in ----

TEST_F(WorkbenchWithPlugin, PlacesThroughThePanelsLocksTheHostAndExports) {
  ASSERT_TRUE(bench_->OpenAnalysis());
  EXPECT_TRUE(bench_->AnalysisOpen());
  // The two-point tool is active: the host shows its registered cursor 38.
  EXPECT_NE(bench_->Cursor(), nullptr);
  EXPECT_NE(bench_->Cursor(), LoadCursorW(nullptr, IDC_ARROW));
  EXPECT_TRUE(bench_->MenusEnabled());

  Mouse(0, WM_LBUTTONDOWN, 100, 200, MK_LBUTTON);
  Mouse(0, WM_MOUSEMOVE, 200, 260, MK_LBUTTON);
  EXPECT_TRUE(bench_->MenusDisabled());
  EXPECT_TRUE(bench_->ToolbarDisabled());
  // A host command while locked does nothing (the accelerator's way in).
  const int layout = bench_->Layout();
  SendMessageW(bench_->Window(), WM_COMMAND,
               MAKEWPARAM(workbench::cmd::NextLayout, 1), 0);
  EXPECT_EQ(bench_->Layout(), layout);
  Mouse(0, WM_LBUTTONUP, 200, 260, 0);
  EXPECT_TRUE(bench_->MenusEnabled());
  EXPECT_TRUE(bench_->ToolbarEnabled());
  EXPECT_EQ(bench_->ResultsShown(), 1);  // the pane followed the redraws

  std::vector<workbench::ResultRow> rows = bench_->Results();
  ASSERT_EQ(rows.size(), 1u);
  const workbench::ResultRow& r = rows[0];
  EXPECT_EQ(r.kind, "two-point");
  EXPECT_EQ(r.letter, 'A');
  EXPECT_EQ(r.file, png_);
  const refhost::Pt a = ImagePoint(0, 100, 200), b = ImagePoint(0, 200, 260);
  EXPECT_EQ(r.points[0], a.x);
  EXPECT_EQ(r.points[1], a.y);
  EXPECT_EQ(r.points[2], b.x);
  EXPECT_EQ(r.points[3], b.y);

  // The CSV: a byte-order mark, then the row with the unit and the pixel
  // size, each point from the centre (y up) beside its pixel from the top
  // left, and plain numbers.
  const std::string csv = workbench::ResultsCsv(rows);
  ASSERT_EQ(csv.compare(0, 3, "\xEF\xBB\xBF"), 0);
  const std::string head = csv.substr(3, csv.find("\r\n") - 3);
  EXPECT_EQ(head.substr(0, 110),
            "image,letter,kind,unit,pixel size,x1 (from centre y up),"
            "y1 (from centre y up),x1 (pixel from top left),y1 (pix");
  const std::string row = csv.substr(csv.find("\r\n") + 2);
  const int w = bench_->Host().Image(0)->ImageHdr.Width;
  const int h = bench_->Host().Image(0)->ImageHdr.Height;
  char expect[240];
  std::snprintf(
      expect, sizeof expect,
      ",A,two-point,pixel,,%d,%d,%d,%d,%d,%d,%d,%d,,,,,%s,%s,,,%s,%s,"
      "\r\n",
      a.x - w / 2, h / 2 - a.y, a.x, a.y, b.x - w / 2, h / 2 - b.y, b.x, b.y,
      refhost::FormatExtended(r.values[0]).c_str(), r.shown[0].c_str(),
      refhost::FormatExtended(r.values[1]).c_str(), r.shown[1].c_str());
  std::string want = workbench::Utf8(png_) + expect;
  // The pixel size (one unit a pixel, as closely as 32 bits carry it).
  const size_t at = want.find("pixel,") + 6;
  const std::string size = row.substr(at, row.find(',', at) - at);
  EXPECT_NEAR(std::stod(size), 1.0, 1e-6);
  want.insert(at, size);
  EXPECT_EQ(row, want);
  // The shown columns carry the plug-in's lines whole.
  EXPECT_EQ(r.shown[0], r.lines[2]);
  EXPECT_EQ(r.shown[1], r.lines[3]);
  EXPECT_EQ(r.shown[0].substr(0, 6), "A1-A2=");
  // The clipboard's text is the same table, tab-separated.
  const std::wstring tsv = workbench::ResultsTsv(rows);
  EXPECT_EQ(tsv.substr(0, 22), L"image\tletter\tkind\tunit");
  EXPECT_NE(tsv.find(L"\tpixel\t"), std::wstring::npos);

  // Double the pixel length: the measurement recalculates at the next
  // repaint and reads twice as long.
  const zarvek::ImageRecord& rec = *bench_->Host().Image(0);
  const long double before = r.values[0];
  bench_->SetCalibration(0, rec.ImageHdr.Calibration * 2,
                         rec.ImageHdr.Magnification);
  rows = bench_->Results();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_NEAR(static_cast<double>(rows[0].values[0]),
              2 * static_cast<double>(before), 1e-9);

  // The ".bmp" image takes no measurement and locks nothing.
  bench_->Host().ClickTool(refhost::toolctl::Dist2SpeedButton);
  Drag(1, 100, 200, 200, 250);
  EXPECT_EQ(bench_->Host().Objects(1)->Count, 0);
  EXPECT_TRUE(bench_->MenusEnabled());

  // Closed through the menu: the measurement stays and is still drawn.
  SendMessageW(bench_->Window(), WM_COMMAND, workbench::cmd::Analysis, 0);
  Pump();
  EXPECT_FALSE(bench_->AnalysisOpen());
  EXPECT_EQ(bench_->Host().Objects(0)->Count, 1);
  bench_->RepaintPanel(0);
  const refhost::ViewMap m = refhost::MapOf(rec);
  const refhost::Pt mid =
      refhost::ImageToView(m, (rows[0].points[0] + rows[0].points[2]) / 2,
                           (rows[0].points[1] + rows[0].points[3]) / 2);
  int yellow = 0;
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx)
      if (bench_->Host().Pixel(0, mid.x + dx, mid.y + dy) == 0xFFFF00) ++yellow;
  EXPECT_GT(yellow, 0) << "the leg is drawn after the analysis ended";
}

TEST_F(WorkbenchWithPlugin, ImagesFillThePanelsInOrder) {
  // Both panels of the layout are taken: the command line's third image
  // stays open without a panel, File > Open's grows the grid.
  std::wstring error;
  ASSERT_TRUE(bench_->AddImageFile(png_, &error, false));
  EXPECT_EQ(bench_->Layout(), 2);
  EXPECT_EQ(bench_->ImageCount(), 3);
  for (int p = 0; p < 2; ++p) EXPECT_EQ(bench_->PanelImage(p), p);
  ASSERT_TRUE(bench_->AddImageFile(png_, &error, true));
  EXPECT_EQ(bench_->Layout(), 4);
  EXPECT_EQ(bench_->PanelImage(2), 3);
  // The grown grid's free panel takes the image that had none.
  EXPECT_EQ(bench_->PanelImage(3), 2);
  EXPECT_EQ(bench_->Host().View()->PanelCount, 4);
  EXPECT_EQ(bench_->Host().View()->Panels[3].Slot, 3);
  // A file that cannot be read changes nothing.
  EXPECT_FALSE(
      bench_->AddImageFile(TempPath(L"zarvek_wb_missing.png"), &error));
  EXPECT_EQ(bench_->ImageCount(), 4);
  EXPECT_EQ(bench_->Host().ImageCount(), 4);
}

// After any change of layout every open image is on a panel of the grid
// or, when the grid has no room, named in View > Image in this panel as
// on no panel; a smaller grid keeps the selected panel's image in sight.
TEST_F(WorkbenchWithPlugin, EveryImageStaysReachableThroughLayoutChanges) {
  auto reachable = [&](const std::string& when) {
    SCOPED_TRACE(when);
    HMENU menu = GetSubMenu(GetSubMenu(GetMenu(bench_->Window()), 2), 1);
    ASSERT_EQ(GetMenuItemCount(menu), bench_->ImageCount());
    int free = 0;
    std::vector<bool> shown(bench_->ImageCount(), false);
    for (int p = 0; p < bench_->Layout(); ++p) {
      const int image = bench_->PanelImage(p);
      if (image < 0)
        ++free;
      else
        shown[image] = true;
      // The host's panel shows what the workbench says it does.
      EXPECT_EQ(bench_->Host().PanelImage(p), image) << "panel " << p;
    }
    for (int i = 0; i < bench_->ImageCount(); ++i) {
      wchar_t text[256] = {};
      GetMenuStringW(menu, workbench::cmd::PanelImage0 + i, text, 256,
                     MF_BYCOMMAND);
      const bool saysNoPanel =
          std::wstring(text).find(L"no panel") != std::wstring::npos;
      EXPECT_EQ(saysNoPanel, !shown[i]) << "image " << i;
      // A free panel and an image on none do not go together.
      EXPECT_FALSE(!shown[i] && free > 0) << "image " << i << " left out";
    }
  };
  std::wstring error;
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(bench_->AddImageFile(png_, &error));
  ASSERT_EQ(bench_->Layout(), 4);
  reachable("four images in four panels");
  // "1 panel" shows the selected panel's image.
  bench_->SetActivePanel(2);
  bench_->SetLayout(1);
  EXPECT_EQ(bench_->PanelImage(0), 2);
  EXPECT_EQ(bench_->ActivePanel(), 0);
  reachable("one panel");
  // Opening more with the dialog grows the grid again; the images that
  // were on the hidden panels come back into its free panels.
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(bench_->AddImageFile(png_, &error));
  EXPECT_EQ(bench_->Layout(), 4);
  reachable("two more opened after shrinking");
  const struct {
    int layout, active;  // the layout chosen with that panel selected
  } steps[] = {
      {9, 3},  // growing: nothing moves, every image on a panel
      {2, 5},  // the selected panel's image takes the last panel
      {4, 1},
      {1, 0},  // the first panel selected: it stays as it is
  };
  for (const auto& st : steps) {
    bench_->SetActivePanel(st.active);
    const int selected = bench_->PanelImage(bench_->ActivePanel());
    const int firstBefore = bench_->PanelImage(0);
    bench_->SetLayout(st.layout);
    const std::string when = "layout " + std::to_string(st.layout);
    EXPECT_EQ(bench_->PanelImage(bench_->ActivePanel()), selected) << when;
    if (st.active < st.layout) {
      EXPECT_EQ(bench_->PanelImage(0), firstBefore) << when;
    }
    reachable(when);
  }
  // The command line's images past the grid stay open on no panel.
  ASSERT_TRUE(bench_->AddImageFile(png_, &error, false));
  reachable("an image with no room");
}

TEST_F(WorkbenchWithPlugin, ViewCommandsWriteTheViewHeader) {
  const zarvek::ImageRecord& rec = *bench_->Host().Image(0);
  bench_->SetActivePanel(0);
  // Fitted: 400 x 300 in the panel.
  const double fit =
      workbench::FitZoom(400, 300, rec.ViewHdr.Width, rec.ViewHdr.Height);
  EXPECT_EQ(rec.ViewHdr.Magnification, std::lround(fit * 1000));
  bench_->SetZoom(1);
  EXPECT_EQ(rec.ViewHdr.Magnification, rec.ImageHdr.Magnification);
  // 1:1, centred: the view centre shows the image centre.
  const refhost::Pt c =
      ImagePoint(0, (rec.ViewHdr.Width - 1) / 2, (rec.ViewHdr.Height - 1) / 2);
  EXPECT_NEAR(c.x, 200, 1);
  EXPECT_NEAR(c.y, 150, 1);
  bench_->Turn(1);
  EXPECT_EQ(rec.ViewHdr.Orientation, 1);
  bench_->Mirror();  // left and right on the screen: the turn reversed
  EXPECT_EQ(rec.ViewHdr.Orientation, 7);
  bench_->Turn(-2);
  EXPECT_EQ(rec.ViewHdr.Orientation, 5);
  bench_->SetFreeAngle(-30);
  EXPECT_DOUBLE_EQ(rec.ViewHdr.FreeAngle, 330);
  EXPECT_EQ(rec.ImageHdr.Orientation, 0);
  EXPECT_EQ(rec.ImageHdr.FreeAngle, 0);

  // Ctrl+click selects the image for the paste window, and again
  // deselects it; neither reaches the plug-in.
  ASSERT_TRUE(bench_->OpenAnalysis());
  Mouse(0, WM_LBUTTONDOWN, 50, 50, MK_LBUTTON | MK_CONTROL);
  Mouse(0, WM_LBUTTONUP, 50, 50, MK_CONTROL);
  EXPECT_EQ(rec.HostSelected, 1);
  EXPECT_EQ(bench_->Host().Objects(0)->Count, 0);
  Mouse(0, WM_LBUTTONDOWN, 50, 50, MK_LBUTTON | MK_CONTROL);
  EXPECT_EQ(rec.HostSelected, 0);

  // Layouts give every panel one size and the views follow it.
  bench_->SetLayout(25);
  EXPECT_EQ(bench_->Host().View()->PanelCount, 25);
  RECT pr;
  GetClientRect(bench_->Panel(24), &pr);
  EXPECT_EQ(bench_->Host().BitmapWidth(0), pr.right);
  EXPECT_EQ(rec.ViewHdr.Width, pr.right);
  EXPECT_EQ(rec.ViewHdr.Height, pr.bottom);
  EXPECT_EQ(bench_->PanelImage(0), 0);
  EXPECT_EQ(bench_->PanelImage(1), 1);
  EXPECT_EQ(bench_->PanelImage(2), -1);
  bench_->SetActivePanel(5);
  bench_->ShowInPanel(5, 0);  // a second panel of the same image
  EXPECT_EQ(bench_->Host().PanelImage(5), 0);
}

// The status line names the picture pixel under the pointer in both
// frames and its value: RGB for a colour picture, the raw value for a
// 16-bit grey one; and the zoom as it is after a resize.
TEST_F(WorkbenchWithPlugin, TheStatusLineShowsThePointerAndTheZoom) {
  const std::wstring tif = TempPath(L"zarvek_wb_status16.tif");
  ASSERT_TRUE(WriteBytes(tif, Tiff16(40, 30, 1000, 0, 0)));
  std::wstring error;
  ASSERT_TRUE(bench_->AddImageFile(tif, &error)) << workbench::Utf8(error);
  bench_->ShowInPanel(1, 2);
  auto status = [&] {
    wchar_t text[1024] = {};
    GetDlgItemTextW(bench_->Window(), workbench::kStatusId, text, 1024);
    return workbench::Utf8(text);
  };
  RECT r;
  GetClientRect(bench_->Panel(0), &r);
  const int vx = r.right / 2 + 7, vy = r.bottom / 2 - 5;
  const refhost::Pt p = ImagePoint(0, vx, vy);
  Mouse(0, WM_MOUSEMOVE, vx, vy, 0);
  const refhost::PictureBuffer pic = refhost::MakeSamplePicture(400, 300);
  const uint32_t c = pic.pixels[p.y * 400 + p.x] & 0xFFFFFF;
  char want[128];
  std::snprintf(want, sizeof want,
                "x %+04d y %+04d  (pixel %d, %d)  RGB %u %u %u", p.x - 200,
                150 - p.y, p.x, p.y, c >> 16, (c >> 8) & 0xFF, c & 0xFF);
  EXPECT_NE(status().find(want), std::string::npos) << status() << "\n" << want;
  // The 16-bit picture on the other panel: its raw value.
  GetClientRect(bench_->Panel(1), &r);
  const refhost::Pt q = ImagePoint(2, r.right / 2, r.bottom / 2);
  Mouse(1, WM_MOUSEMOVE, r.right / 2, r.bottom / 2, 0);
  std::snprintf(want, sizeof want,
                "panel 2: x %+04d y %+04d  (pixel %d, %d)  value %u", q.x - 20,
                15 - q.y, q.x, q.y, 1000 + 100 * q.x + 1000 * q.y);
  EXPECT_NE(status().find(want), std::string::npos) << status() << "\n" << want;
  Mouse(1, WM_MOUSEMOVE, 0, 0, 0);
  EXPECT_NE(status().find("outside the picture"), std::string::npos)
      << status();

  // A larger window: the fitted view's zoom, as the header has it now.
  RECT w;
  GetWindowRect(bench_->Window(), &w);
  MoveWindow(bench_->Window(), w.left, w.top, (w.right - w.left) * 3 / 2,
             (w.bottom - w.top) * 3 / 2, TRUE);
  Pump();
  const zarvek::ImageRecord& rec = *bench_->Host().Image(0);
  char zoom[64];
  std::snprintf(zoom, sizeof zoom, "zoom %.6g ",
                static_cast<double>(rec.ViewHdr.Magnification) /
                    rec.ImageHdr.Magnification);
  EXPECT_NE(status().find(zoom), std::string::npos) << status() << "\n" << zoom;
  DeleteFileW(tif.c_str());
}

// View > Mirror flips the view left and right on the screen in every
// turn and at a free angle: a picture point right of the view's centre
// comes as far left of it, at the same height.
TEST_F(WorkbenchWithPlugin, MirrorFlipsLeftAndRightOnTheScreen) {
  const int16_t turns[] = {0, 1, 2, 3, 4, 5, 6, 7};
  for (double angle : {0.0, 30.0}) {
    for (int16_t o : turns) {
      SCOPED_TRACE(std::to_string(o) + " at " + std::to_string(angle));
      bench_->SetActivePanel(0);
      bench_->SetFreeAngle(0);
      while (bench_->Host().Image(0)->ViewHdr.Orientation != o) {
        if ((bench_->Host().Image(0)->ViewHdr.Orientation ^ o) & 4)
          bench_->Mirror();
        else
          bench_->Turn(1);
      }
      bench_->SetFreeAngle(angle);
      const zarvek::ImageRecord& rec = *bench_->Host().Image(0);
      const refhost::Pt c = refhost::ImageToView(refhost::MapOf(rec), 200, 150);
      const refhost::Pt before =
          refhost::ImageToView(refhost::MapOf(rec), 260, 110);
      bench_->Mirror();
      const refhost::Pt after =
          refhost::ImageToView(refhost::MapOf(rec), 260, 110);
      const refhost::Pt c2 =
          refhost::ImageToView(refhost::MapOf(rec), 200, 150);
      EXPECT_NEAR(after.x - c2.x, -(before.x - c.x), 1);
      EXPECT_NEAR(after.y - c2.y, before.y - c.y, 1);
      bench_->Mirror();  // and back
      const refhost::Pt again =
          refhost::ImageToView(refhost::MapOf(rec), 260, 110);
      EXPECT_NEAR(again.x, before.x, 1);
      EXPECT_NEAR(again.y, before.y, 1);
    }
  }
}

// A multi-page TIFF opens each page as a picture named with its page
// number; a measurement on a page is kept and found again on that page.
TEST_F(WorkbenchWithPlugin, EachPageOfATiffIsAPicture) {
  const std::wstring tif = TempPath(L"zarvek_wb_pages.tif");
  ASSERT_TRUE(WriteBytes(tif, Tiff16Pages(40, 30, 3)));
  std::wstring error;
  ASSERT_TRUE(bench_->AddImageFile(tif, &error)) << workbench::Utf8(error);
  ASSERT_EQ(bench_->ImageCount(), 5);
  for (int p = 0; p < 3; ++p) {
    SCOPED_TRACE(p);
    const workbench::OpenImage& o = bench_->Image(2 + p);
    EXPECT_EQ(o.page, p);
    EXPECT_EQ(o.pages, 3);
    EXPECT_EQ(workbench::PictureName(o),
              tif + L" [page " + std::to_wstring(p + 1) + L" of 3]");
    ASSERT_TRUE(o.grey16);
    EXPECT_EQ((*o.grey16)[0], 1000 * (p + 1)) << "the page's own pixels";
  }
  const std::wstring file = TempPath(L"zarvek_wb_pages.txt");
  {
    std::ofstream out(workbench::Utf8(file), std::ios::binary);
    out << "zarvek-measurements 1\nimage " << workbench::Utf8(tif)
        << "\npage 2\ntwo-point A 0 10 1 2 30 20\n";
  }
  ASSERT_TRUE(bench_->OpenMeasurements(file, &error)) << workbench::Utf8(error);
  EXPECT_EQ(bench_->Host().Objects(2)->Count, 0);
  EXPECT_EQ(bench_->Host().Objects(3)->Count, 1) << "on page 2";
  const std::vector<workbench::ResultRow> rows = bench_->Results();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].file, tif + L" [page 2 of 3]");
  // Saved and opened by another workbench: the page is found again.
  const std::wstring saved = TempPath(L"zarvek_wb_pages_saved.txt");
  ASSERT_TRUE(bench_->SaveMeasurements(saved, &error));
  Options o;
  workbench::Workbench other(o);
  ASSERT_TRUE(other.Create(false, &error));
  ASSERT_TRUE(other.OpenMeasurements(saved, &error)) << workbench::Utf8(error);
  std::vector<workbench::ResultRow> back = other.Results();
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].file, tif + L" [page 2 of 3]");
  DeleteFileW(tif.c_str());
  DeleteFileW(file.c_str());
  DeleteFileW(saved.c_str());
}

}  // namespace
