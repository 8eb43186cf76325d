// Reading pictures from files: TIFF pixel sizes and calibrations,
// 16-bit grey stretched, PNG pixels kept and bad files saying why.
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

#include "image_file.h"
#include "plugin_fixture.h"
#include "png_file.h"
#include "results.h"

namespace {

using namespace wbtest;

using workbench::Options;

// ---- pictures from files ----

TEST(WorkbenchImageFile, TiffPixelSize) {
  // xres and unit go to Tiff16, where 0 leaves the tag out altogether. The expected um is the
  // length of the unit in micrometres divided by the dots in it: 200 per centimetre gives 10000 /
  // 200 = 50.
  struct Case {
    uint32_t xres, unit;
    bool little, found;
    double um;
  };
  const Case cases[] = {
      {300, 2, true, true, 25400.0 / 300},   // dots per inch
      {200, 3, true, true, 10000.0 / 200},   // dots per centimetre
      {300, 0, true, true, 25400.0 / 300},   // no unit: inch
      {300, 1, true, false, 0},              // unit "none"
      {0, 2, true, false, 0},                // no resolution
      {500, 3, false, true, 10000.0 / 500},  // big-endian file
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.xres) + " unit " + std::to_string(c.unit));
    std::vector<uint8_t> b = Tiff16(4, 3, 0, c.xres, c.unit, c.little);
    // Starts at a value no pixel size can have, so a call that reports success without setting it
    // fails the comparison below.
    double um = -1;
    ASSERT_EQ(refhost::TiffPixelMicrometres(b.data(), b.size(), &um), c.found);
    if (c.found) {
      EXPECT_DOUBLE_EQ(um, c.um);
    }
  }
  // Not a TIFF, and a directory pointing past the end.
  const uint8_t png[] = {0x89, 'P', 'N', 'G', 13, 10, 26, 10};
  double um = 0;
  EXPECT_FALSE(refhost::TiffPixelMicrometres(png, sizeof png, &um));
  std::vector<uint8_t> cut = Tiff16(4, 3, 0, 300, 2);
  // The full file is 198 bytes. The 20 kept hold the header, the entry count and 10 bytes of the
  // first 12-byte entry, so the directory starts inside the data but runs past its end.
  cut.resize(20);
  EXPECT_FALSE(refhost::TiffPixelMicrometres(cut.data(), cut.size(), &um));
}

// What a TIFF says of its pixels, taken as a calibration or not: the
// 72 and 96 per inch programs write for a screen and a resolution without
// a unit are none; ImageJ's and OME's descriptions are.
TEST(WorkbenchImageFile, TiffCalibrationOrNot) {
  using K = refhost::FilePixelSize;
  // Stops inside the Pixels tag so that the cases can add a unit or none. The outer elements are
  // never closed, so the size has to be found in text that is not well-formed XML.
  const std::string ome =
      "<?xml version=\"1.0\"?><OME xmlns=\"x\"><Image><Pixels "
      "DimensionOrder=\"XYZCT\" PhysicalSizeX=\"0.65\" ";
  // Where a description gives a size, it wins over the tags: OME's 0.65 stands although 72 per
  // inch alone would be Default. ImageJ's resolution counts pixels per its own unit, so 4 per
  // micron is 0.25 micrometres and 10 per mm is 100.
  struct Case {
    const char* what;
    uint32_t xres, unit;
    std::string description;
    K::Kind kind;
    double um;
  } cases[] = {
      {"72 per inch", 72, 2, "", K::Default, 25400.0 / 72},
      {"96 per inch", 96, 2, "", K::Default, 25400.0 / 96},
      {"72, the unit left out (inch)", 72, 0, "", K::Default, 25400.0 / 72},
      {"300 per inch", 300, 2, "", K::Calibrated, 25400.0 / 300},
      {"200 per centimetre", 200, 3, "", K::Calibrated, 50},
      {"72 per centimetre", 72, 3, "", K::Calibrated, 10000.0 / 72},
      {"no unit", 200, 1, "", K::NoUnit, 0},
      {"no resolution", 0, 2, "", K::None, 0},
      {"ImageJ in microns", 4, 1, "ImageJ=1.53t\nunit=micron\n", K::Calibrated,
       0.25},
      {"ImageJ in mm", 10, 1, "ImageJ=1.53t\nimages=1\nunit=mm\n",
       K::Calibrated, 100},
      {"ImageJ in pixels", 1, 1, "ImageJ=1.53t\nunit=pixel\n", K::NoUnit, 0},
      {"OME in micrometres", 72, 2, ome + "PhysicalSizeXUnit=\"\xC2\xB5m\"/>",
       K::Calibrated, 0.65},
      {"OME in nanometres", 0, 0, ome + "PhysicalSizeXUnit=\"nm\"/>",
       K::Calibrated, 0.65e-3},
      {"OME without a unit", 0, 0, ome + "/>", K::Calibrated, 0.65},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> b =
        Tiff16(4, 3, 0, c.xres, c.unit, true, c.description);
    const refhost::FilePixelSize p = refhost::TiffPixelSize(b.data(), b.size());
    EXPECT_EQ(p.kind, c.kind);
    // Zero marks the cases that have no size to compare. A Default one still has its figure
    // checked.
    if (c.um > 0) {
      // The tolerance is relative because the expected sizes run from 0.00065 to several hundred
      // micrometres.
      EXPECT_NEAR(p.micrometres, c.um, 1e-9 * c.um);
    }
  }
}

// A 72 dpi TIFF opens uncalibrated, offering its figure; one at 200 per
// centimetre opens at 50 micrometres a pixel.
TEST(WorkbenchImageFile, ScreenResolutionsOpenUncalibrated) {
  const std::wstring screen = TempPath(L"zarvek_wb_72dpi.tif");
  const std::wstring cm = TempPath(L"zarvek_wb_200cm.tif");
  ASSERT_TRUE(WriteBytes(screen, Tiff16(40, 30, 0, 72, 2)));
  ASSERT_TRUE(WriteBytes(cm, Tiff16(40, 30, 0, 200, 3)));
  Options o;
  workbench::Workbench bench(o);
  std::wstring error;
  ASSERT_TRUE(bench.Create(false, &error)) << workbench::Utf8(error);
  // The order of adding fixes the indexes used below: 0 is the 72 per inch file, 1 the one at 200
  // per centimetre.
  ASSERT_TRUE(bench.AddImageFile(screen, &error));
  ASSERT_TRUE(bench.AddImageFile(cm, &error));
  EXPECT_FALSE(bench.Image(0).hasPixelSize);
  EXPECT_EQ(bench.Image(0).unit, workbench::kPixelUnit);
  EXPECT_EQ(bench.Image(0).fileSize.kind, refhost::FilePixelSize::Default);
  const zarvek::ImageRecord& rec = *bench.Host().Image(0);
  // The plug-in's own record must agree with the workbench: without a calibration one pixel
  // measures 1.
  EXPECT_NEAR(
      workbench::PixelLength(rec.ImageHdr.Calibration,
                             rec.ImageHdr.Magnification, rec.ImageHdr.Width),
      1.0, 1e-6);
  EXPECT_TRUE(bench.Image(1).hasPixelSize);
  // This is the Greek letter mu, U+03BC, not the micro sign U+00B5. They look alike but compare
  // unequal.
  EXPECT_EQ(bench.Image(1).unit, L"\u03bcm");
  const zarvek::ImageRecord& rec1 = *bench.Host().Image(1);
  // The bound is wider than the one for picture 0 because the value is 50 times larger; relative
  // to it, 1e-5 is 2e-7, near what a 32-bit float can hold.
  EXPECT_NEAR(
      workbench::PixelLength(rec1.ImageHdr.Calibration,
                             rec1.ImageHdr.Magnification, rec1.ImageHdr.Width),
      50.0, 1e-5);
  DeleteFileW(screen.c_str());
  DeleteFileW(cm.c_str());
}

TEST(WorkbenchImageFile, SixteenBitGreyIsStretchedAndCarriesItsPixelSize) {
  const std::wstring path = TempPath(L"zarvek_wb_grey16.tif");
  // The values run from 2000 at (0, 0) to 5400 at (4, 3), and 1000 dots per centimetre make 10
  // micrometres a pixel.
  ASSERT_TRUE(WriteBytes(path, Tiff16(5, 4, 2000, 1000, 3)));
  refhost::DecodedFile f;
  std::wstring error;
  ASSERT_TRUE(refhost::ReadImageFile(path, &f, &error))
      << workbench::Utf8(error);
  // Fatal, because the indexes below assume rows of 5 and 20 pixels in all.
  ASSERT_EQ(f.picture->width, 5);
  ASSERT_EQ(f.picture->height, 4);
  // Darkest (2000) black, brightest (2000 + 400 + 3000) white, between
  // in proportion.
  auto grey = [&](int x, int y) {
    // The low byte alone stands for the grey level, as the three channels of a grey pixel are
    // equal.
    return f.picture->pixels[static_cast<size_t>(y) * 5 + x] & 0xFF;
  };
  EXPECT_EQ(f.picture->pixels[0], 0x000000u);
  EXPECT_EQ(f.picture->pixels[19], 0xFFFFFFu);
  // Pixel (2, 1) is 2000 + 200 + 1000 = 3200, which lies 1200 above the darkest in a range of
  // 3400. 1200 * 255 / 3400 is exactly 90, so rounding plays no part.
  EXPECT_EQ(grey(2, 1), (1200u * 255) / 3400);
  EXPECT_TRUE(f.hasPixelSize);
  EXPECT_DOUBLE_EQ(f.pixelMicrometres, 10.0);
  DeleteFileW(path.c_str());
}

TEST(WorkbenchImageFile, PngKeepsItsPixelsAndBadFilesSayWhy) {
  const std::wstring path = TempPath(L"zarvek_wb_pixels.png");
  // Pure red, green and blue show up swapped channels, and 0x123456 has a different value in each.
  // The unequal sides and differing rows show up a picture that is turned or flipped.
  const uint32_t px[6] = {0xFF0000, 0x00FF00, 0x0000FF,
                          0x123456, 0xFFFFFF, 0x000000};
  ASSERT_TRUE(refhost::WritePng(path, px, 3, 2));
  refhost::DecodedFile f;
  std::wstring error;
  ASSERT_TRUE(refhost::ReadImageFile(path, &f, &error));
  ASSERT_EQ(f.picture->pixels.size(), 6u);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(f.picture->pixels[i], px[i]) << i;
  // WritePng was given no resolution, so the reader must not report one.
  EXPECT_FALSE(f.hasPixelSize);

  // The name says PNG but the content does not, so the refusal has to come from reading the bytes.
  const std::wstring text = TempPath(L"zarvek_wb_not_a_picture.png");
  ASSERT_TRUE(WriteBytes(text, {'h', 'e', 'l', 'l', 'o'}));
  // Emptied before each call, so that the text found afterwards can only come from that call.
  error.clear();
  EXPECT_FALSE(refhost::ReadImageFile(text, &f, &error));
  EXPECT_NE(error.find(L"not a picture"), std::wstring::npos);
  error.clear();
  // Nothing writes a file of this name. A missing file must give a different reason from one that
  // cannot be read as a picture.
  EXPECT_FALSE(
      refhost::ReadImageFile(TempPath(L"zarvek_wb_missing.png"), &f, &error));
  EXPECT_NE(error.find(L"does not exist"), std::wstring::npos);
  DeleteFileW(path.c_str());
  DeleteFileW(text.c_str());
}

}  // namespace
