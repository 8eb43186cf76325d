// The display bitmap's device context, found by identity: the field of
// the bitmap holding a canvas (a class chain with "TCanvas"), then the
// canvas's field holding a device context, every pointer checked first.
#include <gtest/gtest.h>
#include <windows.h>

#include "family/vcl_canvas.h"
#include "family/vcl_shapes.h"
#include "measure/dist_info.h"
#include "test_support.h"

namespace zarvek {
namespace {

using testing::DibBitmap;
using testing::TestImage;

TEST(CanvasFinder, FindsTheCanvasDcPastOtherFields) {
  DibBitmap bmp(16, 16);
  ASSERT_TRUE(bmp.Valid());
  EXPECT_EQ(FindCanvasDc(bmp.AsObject()), bmp.Canvas());
  EXPECT_EQ(FindCanvasDc(nullptr), nullptr);
}

// A bitmap class of its own (so its layout is searched afresh): a
// pointer into nowhere, a pointer to readable memory that is no object,
// an object of another class, then the canvas.
struct OddBitmap {
  const void* ClassPtr;
  const void* nowhere;
  const void* notAnObject;
  vcl::Object* other;
  vcl::CanvasShape* canvas;
};

// Fields that are no objects, or objects of other classes, are passed
// over without being trusted; a bitmap whose canvas is not made yet, or
// whose canvas has no device context yet, has none.
TEST(CanvasFinder, WhatIsNotACanvasOrNotYetOne) {
  static const vcl::StandInClass<0> oddClass("TOddBitmap", sizeof(OddBitmap),
                                             vcl::BitmapStandInClass().Ref());
  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  static const uint32_t plainData[4] = {1, 2, 3, 4};
  vcl::Object other = {vcl::PersistentStandIn().Class()};
  vcl::CanvasShape canvas = {};
  canvas.ClassPtr = vcl::BitmapCanvasStandIn().Class();
  OddBitmap bitmap = {oddClass.Class(),
                      reinterpret_cast<const void*>(uintptr_t{0x10}), plainData,
                      &other, &canvas};
  auto* obj = reinterpret_cast<vcl::Object*>(&bitmap);
  EXPECT_EQ(FindCanvasDc(obj), nullptr) << "no DC yet";
  canvas.Handle = dc;
  EXPECT_EQ(FindCanvasDc(obj), dc) << "the DC made later";
  bitmap.canvas = nullptr;
  EXPECT_EQ(FindCanvasDc(obj), nullptr) << "no canvas yet";
  DeleteDC(dc);
}

// With no canvas to draw on (a bitmap without one, or no bitmap at all),
// Draw draws nothing and still answers true.
TEST(CanvasFinder, DrawWithoutACanvasDrawsNothing) {
  for (bool noBitmap : {false, true}) {
    SCOPED_TRACE(noBitmap ? "no display bitmap" : "a bitmap without a canvas");
    TestImage image(64, 64);
    vcl::BitmapStandIn bare(nullptr, 64, 64);
    bare.DropCanvas();
    image.Record()->DisplayBitmap = noBitmap ? nullptr : bare.AsObject();
    auto* m = image.Objects().Push(new TDist2Info(kKindDistance, 0));
    m->OwnerImage = image.Record();
    m->PlaceState = kPlaceFinished;
    m->X1 = 5, m->Y1 = 5, m->X2 = 50, m->Y2 = 50;
    m->UpdateState = kRecalculate;
    image.Bitmap().Fill(RGB(0, 0, 0));
    EXPECT_TRUE(call::Draw(m));
    int lit = 0;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) lit += image.Bitmap().Pixel(x, y) != 0;
    EXPECT_EQ(lit, 0);
    EXPECT_EQ(m->UpdateState, kUpToDate) << "brought up to date all the same";
    image.Record()->DisplayBitmap = image.Bitmap().AsObject();
  }
}

}  // namespace
}  // namespace zarvek
