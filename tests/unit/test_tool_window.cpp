// The tool window driven as a user drives it, through window messages,
// over a controller made directly on test records and a host window that
// records what the library asks of the host.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <string>
#include <vector>

#include "family/result_blocks.h"
#include "tool_window_session.h"
#include "ui/paste_form.h"

namespace zarvek {
namespace {

using testing::AllocationCount;
using testing::Analysis;
using testing::Controller;
using testing::FakeFamilyObject;
using testing::HostWindow;
using testing::Log;
using testing::PasteWindow;
using testing::RedrawnPanels;
using testing::TestImage;
using testing::ToolWindow;

// ---- what the window shows ----

// Where a control sits in the form's client area.
RECT InForm(HWND form, HWND control) {
  RECT r;
  // GetWindowRect answers in screen coordinates. Mapping from a null window means from the screen,
  // and the count of 2 converts both corners of the RECT in one call.
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Outer position and client size are checked separately: the client size does not depend on how
// wide the system draws caption and borders.
TEST(ToolWindow, WindowIsPlacedOwnedOnTopAndWithoutCaptionButtons) {
  Analysis s;
  s.AddImage();
  s.Open();
  HWND form = s.Form();
  RECT wr, cr;
  GetWindowRect(form, &wr);
  GetClientRect(form, &cr);
  EXPECT_EQ(wr.left, 40);
  EXPECT_EQ(wr.top, 30);
  EXPECT_EQ(cr.right, 248);
  EXPECT_EQ(cr.bottom, 354);
  // An owned window stays above its owner and is hidden when the owner is minimised, so the owner
  // matters as much as the topmost style checked below.
  EXPECT_EQ(GetWindow(form, GW_OWNER), ApplicationHandle);
  const LONG style = GetWindowLongW(form, GWL_STYLE);
  EXPECT_TRUE(style & WS_CAPTION);
  EXPECT_FALSE(style &
               (WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
  EXPECT_TRUE(GetWindowLongW(form, GWL_EXSTYLE) & WS_EX_TOPMOST);
  wchar_t caption[32] = {};
  GetWindowTextW(form, caption, 32);
  EXPECT_STREQ(caption, L"距離・角度計測");
  // Controls are found by their identifiers, at their places.
  const RECT panel = InForm(form, s.Ctl(ctl::PosPanel));
  // The readout is wider than the original layout's 84 pixels, so four
  // digits on both axes show whole.
  EXPECT_EQ(panel.left, 144);
  EXPECT_EQ(panel.top, 20);
  EXPECT_EQ(panel.right - panel.left, 96);
  // GetDlgItem searches direct children, so the edit is reached level by level: form, page
  // control, tab sheet, edit. The assertion then proves that the session's own lookup by
  // identifier finds the same window.
  HWND page =
      GetDlgItem(GetDlgItem(form, ctl::PageControl1), ctl::Dist2TabSheet);
  HWND edit = GetDlgItem(page, ctl::Dist2SXEdit);
  ASSERT_EQ(edit, s.Ctl(ctl::Dist2SXEdit));
  RECT er;
  // Mapped to the tab sheet and not to the form, so the expected 72 and 24 are offsets within the
  // page, wherever the page control itself sits.
  GetWindowRect(edit, &er);
  MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&er), 2);
  EXPECT_EQ(er.left, 72);
  EXPECT_EQ(er.top, 24);
  // Four characters hold a sign and three digits, as in -190, or four digits without a sign.
  EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 4);
  EXPECT_FALSE(IsWindowVisible(s.Ctl(ctl::DummyButton)));
}

TEST(ToolWindow, ReadoutAndItsTitleHaveTheirOwnColours) {
  struct Case {
    int id;
    int text, back;  // system colours
  };
  Analysis s;
  s.AddImage();
  s.Open();
  UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
  // The readout is a highlight-coloured panel in the window's own font.
  for (const Case& c : {Case{ctl::PosPanel, COLOR_WINDOWTEXT, COLOR_HIGHLIGHT},
                        Case{ctl::PosTitleLbl, COLOR_BTNTEXT, COLOR_BTNFACE}}) {
    SCOPED_TRACE(c.id);
    // Both colours start at a value that neither case expects. If the form did not answer the
    // message, the DC would still hold RGB(1, 2, 3) and the checks would fail.
    SetTextColor(dc.get(), RGB(1, 2, 3));
    SetBkColor(dc.get(), RGB(1, 2, 3));
    // A static control asks its parent for colours with this message, the DC in wParam and its own
    // handle in lParam. Sending it by hand gives the form's answer without painting anything.
    SendMessageW(s.Form(), WM_CTLCOLORSTATIC,
                 reinterpret_cast<WPARAM>(dc.get()),
                 reinterpret_cast<LPARAM>(s.Ctl(c.id)));
    EXPECT_EQ(GetTextColor(dc.get()), GetSysColor(c.text));
    EXPECT_EQ(GetBkColor(dc.get()), GetSysColor(c.back));
  }
}

// The page follows the number of selected measurements: with exactly one, its values are shown;
// with two there is no single object to show and the empty page comes up.
TEST(ToolWindow, OneSelectedMeasurementIsShownASecondEmptiesThePage) {
  Analysis s;
  TestImage& img = s.AddImage(400, 300);
  s.AddDist2(img, 10, 20, 30, 40);
  // The last argument leaves this one unselected, so the first is the single selection when the
  // window opens.
  TDist2Info* other = s.AddDist2(img, 50, 60, 70, 80, false);
  s.Open();
  EXPECT_TRUE(IsWindowVisible(s.Form()));
  EXPECT_TRUE(s.PageShown(ctl::Dist2TabSheet));
  EXPECT_FALSE(s.PageShown(ctl::NoSetTabSheet));
  // On a 400 x 300 image the shown values are x - 200 and 150 - y: point 1 at (10, 20) reads -190
  // and 130, point 2 at (30, 40) reads -170 and 110.
  EXPECT_EQ(s.Text(ctl::Dist2SXEdit), L"-190");
  EXPECT_EQ(s.Text(ctl::Dist2SYEdit), L"130");
  EXPECT_EQ(s.Text(ctl::Dist2EXEdit), L"-170");
  EXPECT_EQ(s.Text(ctl::Dist2EYEdit), L"110");
  EXPECT_TRUE(IsWindowEnabled(s.Ctl(ctl::PageControl1)));
  EXPECT_TRUE(IsWindowEnabled(s.Ctl(ctl::P2PasteButton)));
  // Thumbnail at 96 / 400 in the host's preview colour.
  PreviewBitmap& thumb = s.Thumbnail(ctl::P2PreviewImage);
  // The scale is 0.24, so (30, 40) becomes (7.2, 9.6), which is cut to (7, 9).
  EXPECT_EQ(thumb.Pixel(7, 9), RGB(0, 255, 0));  // point 2, (30, 40)
  EXPECT_EQ(thumb.Pixel(60, 60), RGB(0, 0, 0));

  // The flag is written straight into the record, as the host would do it. The window learns of it
  // through the UpdateView call that follows.
  other->Selected = 1;
  ToolWindow()->UpdateView();
  EXPECT_TRUE(s.PageShown(ctl::NoSetTabSheet));
  EXPECT_FALSE(s.PageShown(ctl::Dist2TabSheet));
  EXPECT_EQ(TDistFormTestAccess::ShownObject(*ToolWindow()), nullptr);
}

// The origin is half the size in whole numbers: 513 / 2 gives 256 and 300 / 2 gives 150. Since y
// is turned round, row 0 reads 150 and the last row, 299, reads -149, so the two ends differ in
// magnitude.
TEST(ToolWindow, ShownCoordinatesAreCentreRelativeWithYUp) {
  Analysis s;
  TestImage& img = s.AddImage(513, 300);
  s.AddDist2(img, 0, 0, 512, 299);
  s.Open();
  EXPECT_EQ(s.Text(ctl::Dist2SXEdit), L"-256");
  EXPECT_EQ(s.Text(ctl::Dist2SYEdit), L"150");
  EXPECT_EQ(s.Text(ctl::Dist2EXEdit), L"256");
  EXPECT_EQ(s.Text(ctl::Dist2EYEdit), L"-149");
}

TEST(ToolWindow, AbsentPointThreeShowsEmptyEditsAndOneSegment) {
  Analysis s;
  TestImage& img = s.AddImage(192, 192);
  // Point 3 is marked absent in both coordinates, the state of a three-point measurement that has
  // one segment so far.
  s.AddDist3(img, 10, 10, 100, 10, kAbsent, kAbsent);
  s.Open();
  EXPECT_TRUE(s.PageShown(ctl::Dist3TabSheet));
  EXPECT_EQ(s.Text(ctl::Dist3SX1Edit), L"-86");
  EXPECT_EQ(s.Text(ctl::Dist3EY1Edit), L"86");
  EXPECT_EQ(s.Text(ctl::Dist3EX2Edit), L"");
  EXPECT_EQ(s.Text(ctl::Dist3EY2Edit), L"");
  PreviewBitmap& thumb = s.Thumbnail(ctl::P3PreviewImage);
  // Every pixel is counted, not just a few probed, so a stray line towards the absent point would
  // change the total.
  int lit = 0;
  for (int y = 0; y < 96; ++y)
    for (int x = 0; x < 96; ++x) lit += thumb.Pixel(x, y) != RGB(0, 0, 0);
  // At scale 0.5 the segment runs from x = 5 to x = 50 with both ends drawn: 50 - 5 + 1 = 46
  // pixels.
  EXPECT_EQ(lit, 46);  // (5, 5) to (50, 5) and nothing else
  EXPECT_EQ(thumb.Pixel(30, 5), RGB(0, 255, 0));
}

TEST(ToolWindow, ThumbnailTruncatesTheScaledPoints) {
  struct Case {
    int16_t width;
    int32_t x, y;    // image pixels
    int32_t tx, ty;  // thumbnail pixels: x * 96 / width, truncated
  };
  const Case cases[] = {
      // Scale 0.5: (101, 51) is drawn at (50, 25), not rounded to (50, 26).
      {192, 101, 51, 50, 25},
      // Products that are whole numbers stay whole: 96 / 100 has no exact
      // binary form, yet 25 * 0.96 is 24, not 23.
      {100, 25, 50, 24, 48},
      {100, 75, 75, 72, 72},
      {123, 41, 82, 32, 64},
      {147, 49, 98, 32, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << ": " << c.x << ", " << c.y);
    Analysis s;
    TestImage& img = s.AddImage(c.width, c.width);
    // Both points coincide, so the measurement shrinks to one thumbnail pixel whose position shows
    // exactly how the scaling ended.
    s.AddDist2(img, c.x, c.y, c.x, c.y);
    s.Open();
    PreviewBitmap& thumb = s.Thumbnail(ctl::P2PreviewImage);
    EXPECT_EQ(thumb.Pixel(c.tx, c.ty), RGB(0, 255, 0));
    // The neighbours below and to the right are where a coordinate rounded up would land: 25.5
    // rounded up would light row 26 instead of row 25.
    EXPECT_EQ(thumb.Pixel(c.tx, c.ty + 1), RGB(0, 0, 0));
    EXPECT_EQ(thumb.Pixel(c.tx + 1, c.ty), RGB(0, 0, 0));
  }
}

// The thumbnail scale is 96 / width, which has no usable value for a width of 0. Drawing must then
// leave the bitmap as PrepareThumbnail made it, black all over.
TEST(ToolWindow, ZeroWidthImageLeavesTheThumbnailEmpty) {
  TestImage img(0, 100);
  // The image's list owns its objects, so it frees this measurement at the end of the test. No
  // controller or window takes part, hence the owner image is set by hand on the next line.
  auto* m = img.Objects().Push(new TDist2Info(kKindDistance, 0));
  m->OwnerImage = img.Record();
  m->X1 = m->Y1 = 0;
  m->X2 = m->Y2 = 50;
  PreviewBitmap thumb(96, 96);
  PrepareThumbnail(thumb, RGB(255, 255, 255));
  m->DrawPreview(thumb.AsBitmap());
  int lit = 0;
  for (int y = 0; y < 96; ++y)
    for (int x = 0; x < 96; ++x) lit += thumb.Pixel(x, y) != RGB(0, 0, 0);
  EXPECT_EQ(lit, 0);
}

TEST(ToolWindow, LiveValuesWhileDrawingOnADisabledPageWithoutAllocating) {
  Analysis s;
  TestImage& img = s.AddImage(400, 300);
  s.AddDist2(img, 1, 2, 3, 4);  // selected, but the placement wins
  TDist2Info* m = s.AddDist2(img, 200, 150, 200, 150, false);
  s.Open();
  // Marks the measurement in image 0 as the one being drawn. From here the window shows it in
  // place of the selected one and keeps the page disabled, so its values can be read but not typed
  // over.
  s.Placing(0, m);
  ToolWindow()->UpdateView();
  EXPECT_TRUE(s.PageShown(ctl::Dist2TabSheet));
  EXPECT_EQ(TDistFormTestAccess::ShownObject(*ToolWindow()), m);
  EXPECT_FALSE(IsWindowEnabled(s.Ctl(ctl::PageControl1)));
  EXPECT_FALSE(IsWindowEnabled(s.Ctl(ctl::P2PasteButton)));

  // What a mouse move does while drawing: readout, point, refresh.
  const int64_t before = AllocationCount();
  m->X2 = 260;
  m->Y2 = 100;
  ToolWindow()->SetPosText("+060 , +050");
  ToolWindow()->UpdateView();
  // The counter rises with each call of operator new, so equality proves that neither the readout
  // nor the refresh used it. The texts are read afterwards because building those strings may
  // allocate.
  EXPECT_EQ(AllocationCount(), before);
  // The moved point (260, 100) reads 260 - 200 = 60 and 150 - 100 = 50.
  EXPECT_EQ(s.Text(ctl::Dist2EXEdit), L"60");
  EXPECT_EQ(s.Text(ctl::Dist2EYEdit), L"50");
  EXPECT_EQ(s.Text(ctl::PosPanel), L"+060 , +050");

  // The host deletes the measurement being drawn: nothing is shown.
  img.Objects().Delete(1);
  // The list owned the measurement, so m now dangles and must not be read again. UpdateView has to
  // find out that the object is gone without touching it.
  ToolWindow()->UpdateView();
  // The empty page appears although the first measurement is still selected: an unfinished
  // placement keeps its priority even after its object has vanished.
  EXPECT_TRUE(s.PageShown(ctl::NoSetTabSheet));
}

// ---- tool buttons ----

TEST(ToolWindow, ToolButtonsFollowTheirGroupAndSetTheMode) {
  Analysis s;
  s.AddImage();
  s.Open();
  // The window opens with the two-point tool already chosen, which is why the first click below
  // releases it.
  ASSERT_TRUE(ToolWindow()->Dist2Down());
  ASSERT_EQ(Controller()->State().DrawMode, kModeDist2);

  s.Click(ctl::Dist2SpeedButton);  // the button that is down goes up
  EXPECT_FALSE(ToolWindow()->Dist2Down());
  EXPECT_EQ(Controller()->State().DrawMode, kModeNone);
  // Take pumps the waiting messages and hands over the log, emptying it, so each check sees what
  // happened since the one before. Cursor 0 goes with no tool.
  EXPECT_EQ(HostWindow::Cursors(s.Take()), std::vector<int32_t>{0});

  s.Click(ctl::Dist3SpeedButton);
  s.Click(ctl::Dist2SpeedButton);
  EXPECT_TRUE(ToolWindow()->Dist2Down());
  EXPECT_FALSE(ToolWindow()->Dist3Down());
  EXPECT_EQ(Controller()->State().DrawMode, kModeDist2);
  // One entry for each of the two clicks: both tools ask for the same cursor, and the request is
  // repeated even when the number does not change.
  EXPECT_EQ(HostWindow::Cursors(s.Take()), (std::vector<int32_t>{38, 38}));

  // Unlike a second click on the active tool, this button clears the mode whichever tool is down.
  s.Click(ctl::NoSetSpeedButton);
  EXPECT_FALSE(ToolWindow()->Dist2Down());
  EXPECT_FALSE(ToolWindow()->Dist3Down());
  EXPECT_EQ(Controller()->State().DrawMode, kModeNone);
}

// The tooltip window the form shows its hints in.
struct HintSearch {
  HWND form;
  // Stays null when no window matches, which the caller's assertion turns into a clear failure.
  HWND found;
};

BOOL CALLBACK FindHintWindow(HWND h, LPARAM lp) {
  auto* s = reinterpret_cast<HintSearch*>(lp);
  wchar_t cls[64] = {};
  GetClassNameW(h, cls, 64);
  // Both tests are needed: the class alone would also match a tooltip that belongs to some other
  // window of this thread.
  if (std::wstring(cls) == TOOLTIPS_CLASSW &&
      GetWindow(h, GW_OWNER) == s->form) {
    s->found = h;
    // FALSE ends the enumeration at the first match. EnumThreadWindows then answers FALSE as well,
    // so its result says nothing about failure and the caller looks at the found handle instead.
    return FALSE;
  }
  return TRUE;
}

HWND HintWindowOf(HWND form) {
  HintSearch search = {form, nullptr};
  // A tooltip is a top-level popup owned by the form, not a child of it, so a search through the
  // form's children would miss it.
  EnumThreadWindows(GetCurrentThreadId(), FindHintWindow,
                    reinterpret_cast<LPARAM>(&search));
  return search.found;
}

TEST(ToolWindow, ToolButtonsShowTheirHints) {
  Analysis s;
  s.AddImage();
  s.Open();
  HWND tips = HintWindowOf(s.Form());
  ASSERT_NE(tips, nullptr);
  const struct {
    int id;
    const wchar_t* hint;
  } cases[] = {
      {ctl::NoSetSpeedButton, L"描画状態解除"},
      {ctl::Dist2SpeedButton, L"２点間"},
      {ctl::Dist3SpeedButton, L"３点間"},
  };
  // No other control has a hint.
  EXPECT_EQ(SendMessageW(tips, TTM_GETTOOLCOUNT, 0, 0), 3);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    wchar_t text[80] = {};
    TOOLINFOW ti = {};
    // This size leaves out the lpReserved member. Older common controls refuse the longer
    // structure, while newer ones accept both.
    ti.cbSize = TTTOOLINFOW_V2_SIZE;
    ti.hwnd = s.Form();
    // A tool is identified by the pair of hwnd and uId. With TTF_IDISHWND the uId is the button's
    // window handle and not its control number.
    ti.uId = reinterpret_cast<UINT_PTR>(s.Ctl(c.id));
    ti.lpszText = text;
    ASSERT_TRUE(
        SendMessageW(tips, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&ti)));
    // The tooltip watches the button's mouse messages itself.
    EXPECT_TRUE(ti.uFlags & TTF_SUBCLASS);
    EXPECT_TRUE(ti.uFlags & TTF_IDISHWND);
    // The query above may already have filled the buffer through lpszText. Clearing it makes sure
    // that the compared text comes from TTM_GETTEXTW.
    text[0] = L'\0';
    SendMessageW(tips, TTM_GETTEXTW, 80, reinterpret_cast<LPARAM>(&ti));
    EXPECT_STREQ(text, c.hint);
  }
}

TEST(ToolWindow, ChoosingAToolWhileDrawingDiscardsTheMeasurement) {
  Analysis s;
  TestImage& img = s.AddImage();
  TDist2Info* m = s.AddDist2(img, 10, 10, 50, 50, false);
  s.Open();
  s.Placing(0, m);
  s.Click(ctl::Dist3SpeedButton);
  // Taken out of the list, which owns it and so destroys it: m must not be used after the click.
  EXPECT_EQ(img.Objects().Count, 0);
  EXPECT_EQ(Controller()->State().DrawMode, kModeDist3);
  EXPECT_EQ(Controller()->State().CurImage, -1);
  Log log = s.Take();
  // A single cursor request is expected: dropping the measurement must not switch to the plain
  // cursor on the way to the new tool's.
  EXPECT_EQ(HostWindow::Cursors(log), std::vector<int32_t>{38});
  EXPECT_EQ(RedrawnPanels(log), std::vector<int32_t>{0});
  EXPECT_EQ(HostWindow::CountOf(log, kMsgHostControls), 1);
  EXPECT_TRUE(s.PageShown(ctl::NoSetTabSheet));
}

// ---- delete and reset ----

TEST(ToolWindow, DeleteByKeyOrButtonRemovesTheSelectedUnlessDrawing) {
  // The ways in which the user can ask for a deletion. The key cases differ in the control that
  // receives the key, because each control has to pass it on to the form.
  enum class By { FormKey, ButtonKey, CheckBoxKey, EditKey, Click };
  struct Case {
    const char* name;
    By by;
    bool drawing;
    bool removes;
  };
  const Case cases[] = {
      {"key on the window", By::FormKey, false, true},
      {"key on the reset button", By::ButtonKey, false, true},
      {"key on the check box", By::CheckBoxKey, false, true},
      {"key in an edit", By::EditKey, false, false},  // edits its text
      {"delete button", By::Click, false, true},
      {"key while drawing", By::FormKey, true, false},
      {"button while drawing", By::Click, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Analysis s;
    TestImage& img = s.AddImage();
    s.AddDist2(img, 10, 10, 20, 20);
    // The second measurement is unselected and comes last, so it is the survivor in the removing
    // cases and the one being placed in the drawing cases.
    TDist2Info* keep = s.AddDist2(img, 30, 30, 40, 40, false);
    s.Open();
    if (c.drawing) s.Placing(0, keep);
    switch (c.by) {
      case By::FormKey:
        s.Key(s.Form(), VK_DELETE);
        break;
      case By::ButtonKey:
        s.Key(s.Ctl(ctl::ResetBtn), VK_DELETE);
        break;
      case By::CheckBoxKey:
        s.Key(s.Ctl(ctl::BkStsCheckBox), VK_DELETE);
        break;
      case By::EditKey:
        s.Key(s.Ctl(ctl::Dist2SXEdit), VK_DELETE);
        break;
      case By::Click:
        s.Click(ctl::DeleteBtn);
        break;
    }
    EXPECT_EQ(img.Objects().Count, c.removes ? 1 : 2);
    // The last index holds in both outcomes: with one object left it is 0, with two it is 1, and
    // either way keep must be there.
    EXPECT_EQ(img.Objects().At(img.Objects().Count - 1), keep);
    // A refused deletion must not cause a redraw either, so the expected list is then empty.
    EXPECT_EQ(RedrawnPanels(s.Take()),
              c.removes ? std::vector<int32_t>{0} : std::vector<int32_t>{});
    if (c.removes) {
      EXPECT_TRUE(s.PageShown(ctl::NoSetTabSheet));
    }
  }
}

// The paste buttons hand the Delete key on like the other controls: the
// selected measurement goes, the unselected one stays.
TEST(ToolWindow, DeleteKeyOnAPasteButtonRemovesTheSelected) {
  struct Case {
    const char* name;
    bool three;
    int button;
  };
  const Case cases[] = {{"two-point page", false, ctl::P2PasteButton},
                        {"three-point page", true, ctl::P3PasteButton}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Analysis s;
    TestImage& img = s.AddImage();
    if (c.three)
      s.AddDist3(img, 10, 10, 20, 20, 30, 10);
    else
      s.AddDist2(img, 10, 10, 20, 20);
    TDist2Info* keep = s.AddDist2(img, 30, 30, 40, 40, false);
    s.Open();
    // Each paste button lives on the page of its own measurement kind. These checks come first
    // because a hidden or disabled button could not stand for one the user has tabbed to.
    ASSERT_TRUE(IsWindowVisible(s.Ctl(c.button)));
    ASSERT_TRUE(IsWindowEnabled(s.Ctl(c.button)));
    SetFocus(s.Ctl(c.button));
    ASSERT_EQ(GetFocus(), s.Ctl(c.button));
    s.Key(GetFocus(), VK_DELETE);
    ASSERT_EQ(img.Objects().Count, 1);
    EXPECT_EQ(img.Objects().At(0), keep);
    EXPECT_EQ(RedrawnPanels(s.Take()), std::vector<int32_t>{0});
    EXPECT_TRUE(s.PageShown(ctl::NoSetTabSheet));
    EXPECT_EQ(PasteWindow(), nullptr);  // the key opened nothing
  }
}

TEST(ToolWindow, TabMovesThroughTheControlsInTheirOrder) {
  Analysis s;
  TestImage& img = s.AddImage();
  s.AddDist2(img, 10, 10, 20, 20);
  s.Open();
  // The first edit is repeated at the end to prove that the order wraps round after the close
  // button. The tool buttons do not appear, so Tab must pass them by.
  const int order[] = {ctl::Dist2SXEdit, ctl::Dist2SYEdit,   ctl::Dist2EXEdit,
                       ctl::Dist2EYEdit, ctl::P2PasteButton, ctl::BkStsCheckBox,
                       ctl::DeleteBtn,   ctl::ResetBtn,      ctl::CloseBtn,
                       ctl::Dist2SXEdit};
  SetFocus(s.Ctl(order[0]));
  for (size_t i = 1; i < sizeof order / sizeof order[0]; ++i) {
    // The key goes to whatever holds the focus now, so each step starts where the previous one
    // really ended.
    s.Key(GetFocus(), VK_TAB);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), order[i]) << "step " << i;
  }
}

TEST(ToolWindow, ResetRemovesEveryMeasurementAndEndsThePlacement) {
  Analysis s;
  TestImage& a = s.AddImage();
  TestImage& b = s.AddImage();
  s.AddImage();  // holds nothing: no redraw
  s.AddDist2(a, 1, 1, 2, 2);
  // Another plug-in's object in the middle of the list: reset has to step over it and still remove
  // the measurement behind it.
  a.Objects().Push(new FakeFamilyObject(kKindScale, "TCrossScale"));
  // Unselected, unlike the first one, since reset takes measurements regardless of selection.
  s.AddDist3(a, 1, 1, 5, 5, 9, 1, false);
  TDist2Info* drawn = s.AddDist2(b, 3, 3, 4, 4, false);
  s.Open();
  s.Placing(1, drawn);
  s.Click(ctl::ResetBtn);
  // Asserted, not just expected, because the next line reads element 0.
  ASSERT_EQ(a.Objects().Count, 1);
  EXPECT_EQ(refhost::ClassNameOf(a.Objects().At(0)), "TCrossScale");
  EXPECT_EQ(b.Objects().Count, 0);
  EXPECT_EQ(Controller()->State().CurImage, -1);
  EXPECT_EQ(Controller()->State().CurObject, -1);
  EXPECT_EQ(Controller()->State().CurPlaced, nullptr);
  EXPECT_EQ(Controller()->State().DrawMode, kModeDist2);  // the tool stays
  EXPECT_EQ(Controller()->State().HostLocked, 0);
  Log log = s.Take();
  // One redraw for each image that lost something: image 0 lost two measurements and is still
  // named once, and the empty third image is not named at all.
  EXPECT_EQ(RedrawnPanels(log), (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(HostWindow::CountOf(log, kMsgHostControls), 1);
  EXPECT_TRUE(s.PageShown(ctl::NoSetTabSheet));
}

// Even with nothing to remove, reset must refresh the stale page, release the host lock and tell
// the host about its controls.
TEST(ToolWindow, ResetWithNothingToRemoveStillRefreshesAndUnlocks) {
  Analysis s;
  TestImage& img = s.AddImage();
  s.AddDist2(img, 10, 10, 20, 20);
  s.Open();
  ASSERT_TRUE(s.PageShown(ctl::Dist2TabSheet));
  img.Objects().Delete(0);  // by the host, behind the window's back
  testing::TestState().HostLocked = 1;
  s.Click(ctl::ResetBtn);
  Log log = s.Take();
  EXPECT_EQ(HostWindow::CountOf(log, kMsgRedrawPanel), 0);
  EXPECT_EQ(HostWindow::CountOf(log, kMsgRedrawPanels), 0);
  // With the two redraw counts at zero, this fixes the whole log at one message, so any other
  // unexpected request fails here too.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].msg, kMsgHostControls);
  EXPECT_EQ(log[0].wp, 0);
  EXPECT_EQ(Controller()->State().HostLocked, 0);
  EXPECT_TRUE(s.PageShown(ctl::NoSetTabSheet));
}

// ---- the background setting ----

// Runs in a temporary current directory of its own, where the settings
// file lives.
class BkStsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t tmp[MAX_PATH];
    GetTempPathW(MAX_PATH, tmp);
    // The process id keeps test processes that run at the same time out of each other's directory.
    dir_ = std::wstring(tmp) + L"zarvek-bksts-" +
           std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(dir_.c_str(), nullptr);
    // The old directory must be saved before the switch, because TearDown returns to it.
    GetCurrentDirectoryW(MAX_PATH, old_);
    SetCurrentDirectoryW(dir_.c_str());
    // An interrupted run may have left the directory and its file behind. CreateDirectoryW then
    // simply fails, and the leftover setting is cleared here.
    DeleteFileW(Ini().c_str());
  }
  void TearDown() override {
    DeleteFileW(Ini().c_str());
    // The order matters: Windows does not remove a directory that still holds a file or is the
    // current directory of a process.
    SetCurrentDirectoryW(old_);
    RemoveDirectoryW(dir_.c_str());
  }
  // A full path is needed, since the profile functions look for a bare file name in the Windows
  // directory and not in the current one.
  std::wstring Ini() const { return dir_ + L"\\AnaCombiInfo.ini"; }
  // Writes the file and dates it back, so that any rewrite shows.
  void Store(const char* text) {
    HANDLE f = CreateFileW(Ini().c_str(), GENERIC_WRITE, 0, nullptr,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // A failed assertion leaves this helper but not the calling test, which runs on with the
    // failure recorded.
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    WriteFile(f, text, static_cast<DWORD>(std::strlen(text)), &n, nullptr);
    // FILETIME holds the low half first. The value lies far in the past, so a later write is sure
    // to give a different time.
    FILETIME old = {0x10000000, 0x01C00000};
    SetFileTime(f, nullptr, nullptr, &old);
    CloseHandle(f);
  }
  uint64_t WriteTime() const {
    WIN32_FILE_ATTRIBUTE_DATA d = {};
    // 0 stands for a missing file, which lets the same comparison cover both "not rewritten" and
    // "not created".
    if (!GetFileAttributesExW(Ini().c_str(), GetFileExInfoStandard, &d))
      return 0;
    return (uint64_t{d.ftLastWriteTime.dwHighDateTime} << 32) |
           d.ftLastWriteTime.dwLowDateTime;
  }
  int Stored() const {
    // The default -1 passes through the function's unsigned result and comes back as -1 by the
    // cast, so a missing file or key differs from both stored settings.
    return static_cast<int>(
        GetPrivateProfileIntW(L"CombiInfo", L"BkSts", -1, Ini().c_str()));
  }
  static bool Ticked(const Analysis& s) {
    return SendMessageW(s.Ctl(ctl::BkStsCheckBox), BM_GETCHECK, 0, 0) ==
           BST_CHECKED;
  }

  std::wstring dir_;
  wchar_t old_[MAX_PATH] = {};
};

TEST_F(BkStsTest, BoxShowsTheStoredSettingAndLoadingWritesNothing) {
  struct Case {
    const char* file;  // null: no file
    bool ticked;
  };
  // The box is the inverse of the stored number: 0 is ticked and 1 is not. Without a file the
  // window behaves as for 0.
  for (const Case& c :
       {Case{nullptr, true}, Case{"[CombiInfo]\r\nBkSts=0\r\n", true},
        Case{"[CombiInfo]\r\nBkSts=1\r\n", false}}) {
    SCOPED_TRACE(c.file ? c.file : "no file");
    DeleteFileW(Ini().c_str());
    if (c.file) Store(c.file);
    // Taken before the window opens, so any write made while loading the setting shows in the
    // comparison at the end.
    const uint64_t dated = WriteTime();
    Analysis s;
    s.AddImage();
    s.Open();
    EXPECT_EQ(Ticked(s), c.ticked);
    EXPECT_EQ(CurrentBkSts, c.ticked ? 0 : 1);
    EXPECT_EQ(WriteTime(), dated);  // without a file: still none
  }
}

TEST_F(BkStsTest, EachClickWritesTheSettingAndRedrawsAllPanels) {
  Store("[CombiInfo]\r\nBkSts=0\r\n");
  Analysis s;
  TestImage& img = s.AddImage();
  TDist2Info* m = s.AddDist2(img, 1, 1, 2, 2);
  s.Open();
  ASSERT_TRUE(Ticked(s));
  s.Click(ctl::BkStsCheckBox);
  EXPECT_FALSE(Ticked(s));
  EXPECT_EQ(Stored(), 1);
  // The click reaches the existing measurement as well as the file: clearing the tick stores 1 and
  // sets its TextBackground to 1, and the second click turns both back to 0.
  EXPECT_EQ(m->TextBackground, 1);
  EXPECT_EQ(HostWindow::CountOf(s.Take(), kMsgRedrawPanels), 1);
  s.Click(ctl::BkStsCheckBox);
  EXPECT_EQ(Stored(), 0);
  EXPECT_EQ(m->TextBackground, 0);
  EXPECT_EQ(HostWindow::CountOf(s.Take(), kMsgRedrawPanels), 1);
}

// ---- closing ----

TEST(ToolWindow, CloseButtonEndsTheAnalysis) {
  Analysis s;
  TestImage& img = s.AddImage();
  TDist2Info* m = s.AddDist2(img, 1, 1, 2, 2);
  s.Open();
  // The handle is kept because the tool window object is gone after the click, while the Windows
  // window is still to be checked.
  HWND form = s.Form();
  s.Click(ctl::CloseBtn);
  EXPECT_EQ(Controller(), nullptr);
  EXPECT_EQ(ToolWindow(), nullptr);
  EXPECT_EQ(m->Selected, 0);
  EXPECT_TRUE(IsWindow(form));  // it outlives its own click handler
  Log log = s.Take();           // pumps: the window goes, the post arrives
  EXPECT_FALSE(IsWindow(form));
  // Guards the call of back() below, which is undefined on an empty log.
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().msg, kMsgAnalysisEnded);
  EXPECT_EQ(HostWindow::Cursors(log), std::vector<int32_t>{0});
}

TEST(ToolWindow, QuietCloseLeavesTheToolMode) {
  Analysis s;
  s.AddImage();
  s.Open();
  HWND form = s.Form();
  Controller()->Close(1);
  // Closing the controller quietly leaves its state readable and the drawing mode as it was. The
  // second call then ends the analysis itself.
  EXPECT_EQ(Controller()->State().DrawMode, kModeDist2);
  CloseTheAnalysis(1);
  // Empty means that the host got neither a cursor change nor the message that the analysis ended.
  // Take also pumps, so the window must be gone by the next line.
  EXPECT_TRUE(s.Take().empty());
  EXPECT_FALSE(IsWindow(form));
}

// ---- coordinate entry ----

TEST(ToolWindow, TypedCoordinatesMoveThePointOrKeepIt) {
  struct Case {
    int edit;
    const wchar_t* typed;
    int32_t x1, y1, x2, y2;  // afterwards, image pixels
    const wchar_t* shown;    // the edit afterwards
  };
  // 400 x 300 image; point 1 at (10, 20), point 2 at (30, 40).
  const Case cases[] = {
      {ctl::Dist2SXEdit, L"0", 200, 20, 30, 40, L"0"},
      {ctl::Dist2SYEdit, L"0", 10, 150, 30, 40, L"0"},
      {ctl::Dist2EXEdit, L"9999", 10, 20, 399, 40, L"199"},
      {ctl::Dist2SXEdit, L"-5", 195, 20, 30, 40, L"-5"},
      {ctl::Dist2EYEdit, L"-999", 10, 20, 30, 299, L"-149"},
      {ctl::Dist2SXEdit, L"", 10, 20, 30, 40, L"-190"},
      {ctl::Dist2SYEdit, L"-", 10, 20, 30, 40, L"130"},
      {ctl::Dist2EXEdit, L"ab", 10, 20, 30, 40, L"-170"},
      {ctl::Dist2EYEdit, L"1a", 10, 20, 30, 40, L"110"},
  };
  // Typed values convert back as x = 200 + typed and y = 150 - typed, then are held within the
  // image: 9999 becomes 399 and shows as 199; -999 gives 1149, becomes 299 and shows as -149. Text
  // that is not a whole number keeps the old coordinate; 1a is not read as 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::wstring(c.typed)));
    Analysis s;
    TestImage& img = s.AddImage(400, 300);
    TDist2Info* m = s.AddDist2(img, 10, 20, 30, 40);
    s.Open();
    s.Type(c.edit, c.typed);
    EXPECT_EQ(m->X1, 10);  // nothing applied while typing
    EXPECT_EQ(m->UpdateState, 0);
    s.Leave();
    EXPECT_EQ(m->X1, c.x1);
    EXPECT_EQ(m->Y1, c.y1);
    EXPECT_EQ(m->X2, c.x2);
    EXPECT_EQ(m->Y2, c.y2);
    // Leaving the edit marks the measurement and redraws its panel even when the text was rejected
    // and the point stayed where it was.
    EXPECT_EQ(m->UpdateState, 2);
    EXPECT_EQ(s.Text(c.edit), c.shown);
    EXPECT_EQ(RedrawnPanels(s.Take()), std::vector<int32_t>{0});
  }
}

TEST(ToolWindow, EnterAppliesAndLeavingAppliesOnceMoreUnchanged) {
  Analysis s;
  TestImage& img = s.AddImage(400, 300);
  TDist3Info* m = s.AddDist3(img, 10, 20, 30, 40, 50, 60);
  s.Open();
  s.Type(ctl::Dist3EX2Edit, L"12");
  // Enter applies the value at once: 200 + 12 = 212. The focus stays in the edit, so leaving it
  // later applies the same text a second time, with a second redraw and no change.
  SendMessageW(s.Ctl(ctl::Dist3EX2Edit), WM_CHAR, L'\r', 0);
  EXPECT_EQ(m->X3, 212);
  EXPECT_EQ(GetFocus(), s.Ctl(ctl::Dist3EX2Edit));
  EXPECT_EQ(s.Text(ctl::Dist3EX2Edit), L"12");  // no carriage return in it
  EXPECT_EQ(RedrawnPanels(s.Take()).size(), 1u);
  s.Leave();
  EXPECT_EQ(m->X3, 212);
  EXPECT_EQ(m->Y3, 60);
  EXPECT_EQ(RedrawnPanels(s.Take()).size(), 1u);
}

TEST(ToolWindow, LeavingEmptyPointThreeEditsKeepsThePointAbsent) {
  Analysis s;
  TestImage& img = s.AddImage(400, 300);
  TDist3Info* m = s.AddDist3(img, 10, 20, 30, 40, kAbsent, kAbsent);
  s.Open();
  s.Type(ctl::Dist3EX2Edit, L"");
  s.Leave();
  // An empty edit must not be taken for 0, which would place point 3 in the middle of the image.
  EXPECT_EQ(m->X3, kAbsent);
  EXPECT_EQ(s.Text(ctl::Dist3EX2Edit), L"");
}

TEST(ToolWindow, EntryForAMeasurementTheHostDeletedDoesNothing) {
  Analysis s;
  TestImage& img = s.AddImage(400, 300);
  s.AddDist2(img, 10, 20, 30, 40);
  s.Open();
  s.Type(ctl::Dist2SXEdit, L"0");
  // Deleted between typing and leaving, so the exit handler runs while the window still shows an
  // object that no longer exists. It must notice this before it writes, and the empty log shows
  // that it asks for no redraw.
  img.Objects().Delete(0);
  s.Leave();
  EXPECT_TRUE(s.Take().empty());
}

TEST(ToolWindow, ActivationDropsTextNotAppliedAndTakesTheFocus) {
  Analysis s;
  TestImage& img = s.AddImage(400, 300);
  TDist2Info* m = s.AddDist2(img, 10, 20, 30, 40);
  s.Open();
  s.Type(ctl::Dist2SXEdit, L"0");
  // The user goes to another window: that is no exit from the edit.
  HWND other = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0,
                               10, 10, nullptr, nullptr, nullptr, nullptr);
  SetActiveWindow(other);
  // The focus moves to a window outside the form, unlike Leave in the other tests, so the typed
  // text must stay neither applied nor dropped until the form is active again.
  SetFocus(other);
  EXPECT_EQ(m->X1, 10);
  EXPECT_EQ(s.Text(ctl::Dist2SXEdit), L"0");
  // Coming back re-reads the values and leaves the focus on the window.
  SetActiveWindow(s.Form());
  // Destroyed after the form is active again, so that closing this window is not what activates
  // the form.
  DestroyWindow(other);
  EXPECT_EQ(m->X1, 10);
  EXPECT_EQ(s.Text(ctl::Dist2SXEdit), L"-190");
  EXPECT_EQ(GetFocus(), s.Form());
  EXPECT_TRUE(s.Take().empty());
  // So the Delete key reaches the window's own handler.
  s.Key(GetFocus(), VK_DELETE);
  // Had the focus returned to the edit, the key would have edited its text and the measurement
  // would still be there.
  EXPECT_EQ(img.Objects().Count, 0);
}

// ---- fonts ----

TEST(ToolWindow, TheUiFontHasEveryCaptionGlyph) {
  UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
  UniqueFont font(CreateUiFont());
  SelectGuard sel(dc.get(), font.get());
  const wchar_t text[] =
      L"距離・角度計測点１２３貼り付け...文字の背景を透過削除ﾘｾｯﾄ閉じる方法"
      L"クリックする画像に選択実行描画状態解除間";
  const int n = static_cast<int>(wcslen(text));
  std::vector<WORD> glyphs(static_cast<size_t>(n));
  // With this flag a character that the font lacks is reported as 0xFFFF. Without it the font's
  // default glyph would come back and hide the gap.
  ASSERT_EQ(GetGlyphIndicesW(dc.get(), text, n, glyphs.data(),
                             GGI_MARK_NONEXISTING_GLYPHS),
            static_cast<DWORD>(n));
  for (int i = 0; i < n; ++i)
    EXPECT_NE(glyphs[static_cast<size_t>(i)], 0xFFFF) << "character " << i;
}

// Four-digit coordinates fit the readout whole, in the font it is drawn
// with.
TEST(ToolWindow, FourDigitReadoutShowsWhole) {
  Analysis s;
  s.Open();
  HWND panel = s.Ctl(ctl::PosPanel);
  UniqueWindowDc dc(panel);
  auto font = reinterpret_cast<HFONT>(SendMessageW(panel, WM_GETFONT, 0, 0));
  // WM_GETFONT answers null for a control that was never given a font, so a stock font stands in
  // for the measurement.
  SelectGuard selected(dc.get(),
                       font ? font : GetStockObject(DEFAULT_GUI_FONT));
  RECT client = {};
  GetClientRect(panel, &client);
  // The widest of the readouts with four digits on both axes.
  for (wchar_t d = L'0'; d <= L'9'; ++d)
    for (const wchar_t* signs : {L"++", L"+-", L"-+", L"--"}) {
      // Thirteen characters: a sign and four digits for each axis, with space, comma, space
      // between them. The array has no terminator, hence the explicit length wherever it is used.
      const wchar_t text[] = {signs[0], d,        d, d, d, L' ', L',',
                              L' ',     signs[1], d, d, d, d};
      SIZE extent = {};
      ASSERT_TRUE(GetTextExtentPoint32W(dc.get(), text, 13, &extent));
      // The client width is the limit because text is cut there, inside any border the panel has.
      EXPECT_LE(extent.cx, client.right - client.left)
          << "cut: " << std::wstring(text, 13).c_str() << " takes " << extent.cx
          << " pixels";
    }
}

// Ctrl+A in a coordinate edit selects its whole text, so what is typed
// next replaces it instead of being added to the old value.
TEST(ToolWindow, CtrlASelectsTheWholeEdit) {
  Analysis s;
  TestImage& img = s.AddImage();
  s.AddDist2(img, 10, 20, 30, 40);
  s.Open();
  HWND edit = s.Ctl(ctl::Dist2SXEdit);
  SetFocus(edit);
  SendMessageW(edit, EM_SETSEL, 1, 1);  // the caret inside the value
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  const BYTE control = keys[VK_CONTROL];
  // A sent WM_KEYDOWN does not change the keyboard state, so Ctrl is marked as held in this
  // thread's table. The high bit, 0x80, means that the key is down.
  keys[VK_CONTROL] = 0x80;
  SetKeyboardState(keys);
  SendMessageW(edit, WM_KEYDOWN, 'A', 0);
  SendMessageW(edit, WM_CHAR, 1, 0);  // the character Ctrl+A types
  // Put back before the checks, or later tests in this thread would still see Ctrl held.
  keys[VK_CONTROL] = control;
  SetKeyboardState(keys);
  DWORD from = 0, to = 0;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from),
               reinterpret_cast<LPARAM>(&to));
  EXPECT_EQ(from, 0u);
  EXPECT_EQ(to, static_cast<DWORD>(GetWindowTextLengthW(edit)));
  // Proves the selection by its effect: one typed character replaces the whole value, where an
  // unselected edit would have kept the old digits beside the 7.
  SendMessageW(edit, WM_CHAR, L'7', 0);
  EXPECT_EQ(s.Text(ctl::Dist2SXEdit), L"7");
}

// A setter only sets: the background box's handler runs for the user's
// click and not when the state is set in code.
TEST(ToolWindow, SettingTheCheckBoxFiresNothing) {
  Analysis s;
  s.Open();
  auto* box =
      dynamic_cast<CheckBox*>(Control::FromHandle(s.Ctl(ctl::BkStsCheckBox)));
  ASSERT_NE(box, nullptr);
  int clicks = 0;
  // Takes the place of the form's own handler, so the click at the end is counted here and does
  // not write the settings file.
  box->OnClick = [&] { ++clicks; };
  const bool was = box->Checked();
  // The first call really changes the state and the second brings it back, so a handler fired by
  // either direction would be counted.
  box->SetChecked(!was);
  box->SetChecked(was);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(box->Checked(), was);
  s.Click(ctl::BkStsCheckBox);
  EXPECT_EQ(clicks, 1);
  EXPECT_NE(box->Checked(), was);
}

}  // namespace
}  // namespace zarvek
