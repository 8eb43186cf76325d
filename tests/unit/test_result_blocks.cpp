// Result blocks of the plug-in family: recognising them, lettering,
// adding and removing, the text block on a real DIB section, and the
// shared background setting in the settings file.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "family/result_blocks.h"
#include "support/ini_file.h"
#include "measure/dist_info.h"
#include "scratch_folder.h"
#include "test_support.h"

namespace zarvek {
namespace {

using testing::FakeFamilyObject;
using testing::TestImage;
using testing::TestList;

// The index counts every entry of the list, not just blocks, and the cast is unchecked: the entry
// must be an object that derives from TAnaCombiBase.
TAnaCombiBase* Block(TestImage& image, int32_t index) {
  return static_cast<TAnaCombiBase*>(image.Objects().At(index));
}

// A combination block of another plug-in, already lettered.
FakeFamilyObject* PushForeign(TestImage& image, int32_t kind, const char* name,
                              int32_t label, int* destroyed = nullptr) {
  // The record's CombiCount is not raised here, so a test that needs a count in step with the list
  // sets it itself. The counter, when given, shows afterwards whether the code under test
  // destroyed the object.
  auto* obj = image.Objects().Push(new FakeFamilyObject(kind, name, destroyed));
  obj->OwnerImage = image.Record();
  obj->LabelIndex = label;
  return obj;
}

// The object knows its image through OwnerImage but is not in the image's list yet. AddToImage
// takes no image argument, so OwnerImage has to be set before that call.
TDist2Info* NewDist2(TestImage& image, int32_t kindId = kKindDistance) {
  auto* m = new TDist2Info(kindId, 0);
  m->OwnerImage = image.Record();
  return m;
}

// ---- recognising combination objects ----

TEST(IsCombiObject, KindAndExactClassName) {
  // A kind goes with its own two class names, so both halves must fit: TDist2Info is known under 8
  // and refused under 9. The name must match to the letter, which rules out other case, a trailing
  // blank and a mere prefix. A null name is a plain no.
  const struct {
    int32_t kind;
    const char* name;
    bool combi;
  } cases[] = {
      {8, "TDist2Info", true},    {8, "TDist3Info", true},
      {9, "TOvRoiInfo", true},    {9, "TMnRoiInfo", true},
      {10, "TCrossScale", true},  {10, "TGridScale", true},
      {8, "TDist4Info", false},   {8, "tdist2info", false},
      {8, "TDist2Info ", false},  {8, "TDist2", false},
      {9, "TDist2Info", false},   {10, "TOvRoiInfo", false},
      {8, "TGridScale", false},   {7, "TDist2Info", false},
      {11, "TCrossScale", false}, {0, "", false},
      {8, nullptr, false},
  };
  for (const auto& c : cases) {
    int destroyed = 0;
    auto* obj = new FakeFamilyObject(c.kind, c.name, &destroyed);
    EXPECT_EQ(IsCombiObject(obj), c.combi)
        << "kind " << c.kind << " name " << (c.name ? c.name : "(null)");
    // The object was never put in a list, so nothing else frees it.
    obj->Destroy();
  }
  EXPECT_FALSE(IsCombiObject(nullptr));
}

// The class name is right for all of these objects, so the kind alone decides: 9 and 10 are family
// kinds but belong to other classes, and 3 is no family kind.
TEST(IsCombiObject, OwnMeasurementsCountOnlyWithKind8) {
  TestImage image;
  for (int32_t kind : {8, 9, 10, 3}) {
    auto* d2 = image.Objects().Push(new TDist2Info(kind, 0));
    auto* d3 = image.Objects().Push(new TDist3Info(kind, 0));
    EXPECT_EQ(IsCombiObject(d2), kind == 8) << kind;
    EXPECT_EQ(IsCombiObject(d3), kind == 8) << kind;
  }
}

// ---- lettering and adding ----

TEST(AddToImage, FirstBlockGetsA) {
  TestImage image;
  // The setting is one global for the whole module, so the test puts it in a known state rather
  // than rely on what ran before.
  CurrentBkSts = 0;
  TDist2Info* m = NewDist2(image);
  EXPECT_EQ(AddToImage(m, true), 0);
  EXPECT_EQ(m->LabelIndex, 0);
  EXPECT_EQ(LabelLetter(m), 'A');
  EXPECT_EQ(m->TextPos, 0);
  EXPECT_EQ(image.Record()->CombiCount, 1);
  EXPECT_EQ(image.Objects().At(0), m);
}

// The blocks hold letters 0, 2 and 3, so 1 is the lowest free one. The line object carries label 1
// too, but it is no block and does not use the letter up.
TEST(AddToImage, FillsTheLetterGapAndRanksLast) {
  TestImage image;
  PushForeign(image, 10, "TCrossScale", 0);             // A
  auto* other = PushForeign(image, 3, "TLineInfo", 1);  // not a block
  other->TextPos = 77;
  PushForeign(image, 9, "TOvRoiInfo", 2);  // C
  PushForeign(image, 8, "TDist3Info", 3);  // D
  image.Record()->CombiCount = 3;

  TDist2Info* m = NewDist2(image);
  // The result is the position in the list, 4, while TextPos is the rank among blocks, 3, because
  // the line object at entry 1 is skipped in the ranking.
  EXPECT_EQ(AddToImage(m, true), 4);
  EXPECT_EQ(LabelLetter(m), 'B');
  EXPECT_EQ(m->TextPos, 3);
  EXPECT_EQ(Block(image, 0)->TextPos, 0);
  EXPECT_EQ(Block(image, 2)->TextPos, 1);
  EXPECT_EQ(Block(image, 3)->TextPos, 2);
  EXPECT_EQ(other->TextPos, 77);  // left alone
  EXPECT_EQ(image.Record()->CombiCount, 4);
}

// The first block, not the first entry, has to go: the line object at entry 0 stays and the scale
// at entry 1 is destroyed. Five entries less one plus the new one leaves five, with the new block
// at index 4.
TEST(AddToImage, FifthBlockEvictsTheFirstWhoeverMadeIt) {
  TestImage image;
  int scaleDestroyed = 0;
  int otherDestroyed = 0;
  PushForeign(image, 3, "TLineInfo", -1, &otherDestroyed);
  PushForeign(image, 10, "TCrossScale", 0, &scaleDestroyed);  // A
  for (int32_t label : {1, 2, 3}) {                           // B, C, D
    TDist2Info* m = NewDist2(image);
    m->LabelIndex = label;
    image.Objects().Add(m);
  }
  image.Record()->CombiCount = 4;

  TDist3Info* added = new TDist3Info(kKindDistance, 0);
  added->OwnerImage = image.Record();
  int32_t index = AddToImage(added, true);

  EXPECT_EQ(scaleDestroyed, 1);
  EXPECT_EQ(otherDestroyed, 0);
  ASSERT_EQ(image.Objects().Count, 5);
  EXPECT_EQ(index, 4);
  EXPECT_EQ(image.Objects().At(index), added);
  EXPECT_EQ(LabelLetter(added), 'A');  // the displaced block's letter
  EXPECT_EQ(added->TextPos, 3);
  // The survivors moved down one entry, from 2, 3, 4 to 1, 2, 3. Their ranks are counted afresh as
  // 0, 1, 2, while their letters stay, so a letter already given to a result does not change.
  for (int32_t i = 1; i <= 3; ++i) {
    EXPECT_EQ(Block(image, i)->TextPos, i - 1);
    EXPECT_EQ(Block(image, i)->LabelIndex, i);  // letters unchanged
  }
  EXPECT_EQ(image.Record()->CombiCount, 4);
}

// With five blocks present one addition removes one block, so five remain. The newcomer ranks 4,
// one past the last text place, and CombiCount stops at 4 although the list holds more.
TEST(AddToImage, EvictsOnlyOneEvenAboveFour) {
  TestImage image;
  int destroyed[5] = {};
  for (int32_t i = 0; i < 5; ++i)
    PushForeign(image, 9, "TMnRoiInfo", i, &destroyed[i]);
  TDist2Info* m = NewDist2(image);
  AddToImage(m, true);
  EXPECT_EQ(destroyed[0], 1);
  for (int i = 1; i < 5; ++i) EXPECT_EQ(destroyed[i], 0);
  EXPECT_EQ(image.Objects().Count, 5);
  EXPECT_EQ(m->LabelIndex, 0);
  EXPECT_EQ(m->TextPos, 4);
  EXPECT_EQ(image.Record()->CombiCount, 4);
}

TEST(AddToImage, NoLetterWantedAndBackgroundFromSetting) {
  TestImage image;
  CurrentBkSts = 1;
  TDist2Info* m = NewDist2(image);
  AddToImage(m, false);
  // Put back at once, because a global left at 1 would give blocks in later tests a background.
  CurrentBkSts = 0;
  // Without a letter LabelIndex stays -1, yet the block still gets rank 0: ranking does not depend
  // on lettering.
  EXPECT_EQ(m->LabelIndex, -1);
  EXPECT_EQ(m->TextBackground, 1);
  EXPECT_EQ(m->TextPos, 0);
}

// An object of a kind the family does not know is added but takes no
// share of the four blocks.
TEST(AddToImage, ObjectOfUnknownKindIsNotCounted) {
  TestImage image;
  PushForeign(image, 10, "TGridScale", 0);
  image.Record()->CombiCount = 1;
  TDist2Info* m = NewDist2(image, 3);
  EXPECT_EQ(AddToImage(m, true), 1);
  EXPECT_EQ(image.Record()->CombiCount, 1);
  // The rank is not handed out either, so TextPos keeps the -1 of an object without a place.
  EXPECT_EQ(m->TextPos, -1);
}

// Only an object that takes a block itself makes room: one that is no
// combination object (our class under a kind other than 8) evicts
// nothing, however many blocks the image holds.
TEST(AddToImage, ObjectThatIsNoBlockEvictsNothing) {
  struct Case {
    int blocks;
    int32_t kindId;  // of the added measurement
  };
  // Kinds 9 and 10 belong to the family but not to this class, and 3 is unknown to it. The rows
  // cover a full image, one already above four blocks and one with room left.
  const Case cases[] = {{4, 9}, {4, 10}, {4, 3}, {5, 9}, {2, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.blocks << " blocks, kind " << c.kindId);
    TestImage image;
    int destroyed[5] = {};
    for (int32_t i = 0; i < c.blocks; ++i)
      PushForeign(image, i % 2 ? 9 : 10, i % 2 ? "TOvRoiInfo" : "TCrossScale",
                  i, &destroyed[i]);
    // The count is capped at four, as AddToImage leaves it, so for five blocks it starts at 4.
    image.Record()->CombiCount = std::min(c.blocks, 4);
    TDist2Info* m = NewDist2(image, c.kindId);
    EXPECT_EQ(AddToImage(m, true), c.blocks);
    EXPECT_EQ(image.Objects().Count, c.blocks + 1);
    for (int i = 0; i < c.blocks; ++i) EXPECT_EQ(destroyed[i], 0) << i;
    EXPECT_EQ(image.Record()->CombiCount, std::min(c.blocks, 4));
    EXPECT_EQ(m->TextPos, -1);
    // The existing blocks are still ranked by list order, 0 up to blocks - 1, so the object
    // without a block leaves no gap in the ranks.
    for (int32_t i = 0; i < c.blocks; ++i)
      EXPECT_EQ(Block(image, i)->TextPos, i);
  }
}

// ---- removing ----

TEST(RemoveFromImage, RenumbersAndLowersTheCount) {
  TestImage image;
  int destroyed = 0;
  PushForeign(image, 10, "TCrossScale", 0);
  auto* line = PushForeign(image, 3, "TLineInfo", -1);
  PushForeign(image, 9, "TOvRoiInfo", 1, &destroyed);
  PushForeign(image, 8, "TDist2Info", 2);
  PushForeign(image, 8, "TDist3Info", 3);
  // Gives the four blocks ranks 0, 1, 2, 3 at entries 0, 2, 3, 4, so that the removal below has to
  // change them; pushing alone does not rank anything.
  RenumberCombi(image.Record());
  image.Record()->CombiCount = 4;

  // The index is a list position. Removing entry 2 destroys the second block, and the later ones
  // drop to entries 2 and 3 with ranks 1 and 2.
  RemoveFromImage(image.Record(), 2);
  EXPECT_EQ(destroyed, 1);
  ASSERT_EQ(image.Objects().Count, 4);
  EXPECT_EQ(image.Objects().At(1), line);
  EXPECT_EQ(Block(image, 0)->TextPos, 0);
  EXPECT_EQ(Block(image, 2)->TextPos, 1);  // moved down one entry
  EXPECT_EQ(Block(image, 2)->LabelIndex, 2);
  EXPECT_EQ(Block(image, 3)->TextPos, 2);
  EXPECT_EQ(image.Record()->CombiCount, 3);
  // Labels 0, 2 and 3 remain in use, so the letter of the removed block is the next one to be
  // given out.
  EXPECT_EQ(LowestFreeLabel(image.Record()), 1);
}

// The object is removed even though the record counts no blocks; lowering the count stops at 0
// instead of going to -1.
TEST(RemoveFromImage, CountNeverBelowZero) {
  TestImage image;
  PushForeign(image, 10, "TCrossScale", 0);
  image.Record()->CombiCount = 0;  // out of step with the list
  RemoveFromImage(image.Record(), 0);
  EXPECT_EQ(image.Objects().Count, 0);
  EXPECT_EQ(image.Record()->CombiCount, 0);
}

// Entry 0 is no family kind and entry 1 has a class name that does not fit its kind; -1, 2 and 100
// lie outside the list of two. For all of them the call does nothing. Both objects share one
// counter, so a single check covers them.
TEST(RemoveFromImage, LeavesOtherEntriesAlone) {
  TestImage image;
  int destroyed = 0;
  PushForeign(image, 3, "TLineInfo", -1, &destroyed);
  PushForeign(image, 9, "TDist2Info", 0, &destroyed);  // wrong kind
  image.Record()->CombiCount = 2;
  for (int32_t index : {0, 1, -1, 2, 100})
    RemoveFromImage(image.Record(), index);
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(image.Objects().Count, 2);
  EXPECT_EQ(image.Record()->CombiCount, 2);
}

// ---- the text block ----

constexpr COLORREF kPaper = RGB(255, 255, 255);
constexpr COLORREF kInk = RGB(0, 0, 0);
// Differs from both paper and ink, so a red pixel can only come from a text cell filled in opaque
// mode.
constexpr COLORREF kCell = RGB(255, 0, 0);  // the canvas's background colour

// Starts inside out, so the first pixel found sets all four sides. Pixel columns are never
// negative, so a right side still at -1 means nothing was found. Both ends are inclusive.
struct Box {
  int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
  bool empty() const { return right < 0; }
};

// Where pixels of one colour (or of any colour but paper) lie in a band.
Box Find(const testing::DibBitmap& bmp, int top, int bottom, COLORREF colour,
         bool anyButPaper) {
  // The band runs from top up to but not including bottom, and is cut at the bitmap's height, so
  // callers may pass a band that reaches past the image.
  Box b;
  for (int y = top; y < bottom && y < bmp.Height(); ++y) {
    for (int x = 0; x < bmp.Width(); ++x) {
      COLORREF p = bmp.Pixel(x, y);
      // With anyButPaper set the colour argument plays no part; callers pass 0 for it.
      if (anyButPaper ? p == kPaper : p != colour) continue;
      b.left = std::min(b.left, x);
      b.right = std::max(b.right, x);
      b.top = std::min(b.top, y);
      b.bottom = std::max(b.bottom, y);
    }
  }
  return b;
}

// Each test starts with one block on white paper whose two lines hold the same text, the first
// behind three blanks. Comparing the lines with each other makes the expectations independent of
// the font in use.
class TextBlock : public ::testing::Test {
 protected:
  void SetUp() override {
    dc_ = image_.Bitmap().Canvas();
    image_.Bitmap().Fill(kPaper);
    SetTextColor(dc_, kInk);
    SetBkColor(dc_, kCell);
    brush_.reset(CreateSolidBrush(RGB(0, 128, 0)));
    oldBrush_ = SelectObject(dc_, brush_.get());
    // Measured with the font selected in this canvas, so shifts and line heights are expected in
    // the font's own units and not in fixed pixels.
    SIZE w = {};
    GetTextExtentPoint32A(dc_, "W", 1, &w);
    w_ = w.cx;
    h_ = w.cy;
    block_ = PushForeign(image_, 10, "TCrossScale", 0);
    // The second place is used, and the first is set to (0, 0) below: a drawing that ignored
    // TextPos would land in the corner, away from (20, 30).
    block_->TextPos = 1;
    image_.Record()->TextBlockPos[1].X = kX;
    image_.Record()->TextBlockPos[1].Y = kY;
    image_.Record()->TextBlockPos[0].X = 0;
    image_.Record()->TextBlockPos[0].Y = 0;
    // A space, a tab and a space: three blanks, each to be worth one width of W.
    SetLine(block_, 0, " \t 12.5");  // every code up to 32 is a blank
    SetLine(block_, 1, "12.5");
  }
  // Runs before the members are destroyed. The brush has to leave the device context first, since
  // GDI does not delete an object that is still selected.
  void TearDown() override { SelectObject(dc_, oldBrush_); }

  static constexpr int kX = 20;
  static constexpr int kY = 30;
  TestImage image_{240, 160};
  HDC dc_ = nullptr;
  UniqueBrush brush_;
  HGDIOBJ oldBrush_ = nullptr;
  int w_ = 0, h_ = 0;
  FakeFamilyObject* block_ = nullptr;
};

TEST_F(TextBlock, LeadingBlanksShiftByTheWidthOfW) {
  block_->TextBackground = 1;
  SetBkMode(dc_, OPAQUE);
  ASSERT_TRUE(DrawTextBlock(block_));
  testing::DibBitmap& bmp = image_.Bitmap();

  // The cells of the two lines: everything that is no longer paper.
  Box cell0 = Find(bmp, kY, kY + h_, 0, true);
  Box cell1 = Find(bmp, kY + h_, kY + 2 * h_, 0, true);
  ASSERT_FALSE(cell0.empty());
  ASSERT_FALSE(cell1.empty());
  // The cell begins after the shift, at 20 + 3 * w_, so the blanks move the text without painting
  // any background under them.
  EXPECT_EQ(cell0.left, kX + 3 * w_);  // the blanks are not written
  EXPECT_EQ(cell0.top, kY);
  EXPECT_EQ(cell1.left, kX);
  EXPECT_EQ(cell1.top, kY + h_);
  // Both cells hold just 12.5, so they must be equally wide; a blank written into the first would
  // make it wider.
  EXPECT_EQ(cell0.right - cell0.left, cell1.right - cell1.left);
  EXPECT_EQ(cell0.bottom, kY + h_ - 1);

  Box ink0 = Find(bmp, kY, kY + h_, kInk, false);
  Box ink1 = Find(bmp, kY + h_, kY + 2 * h_, kInk, false);
  ASSERT_FALSE(ink0.empty());
  // A glyph's ink may start a little inside its cell. Taking the difference of the two lines
  // cancels that offset and leaves the three widths.
  EXPECT_EQ(ink0.left - ink1.left, 3 * w_);

  // Empty lines write nothing, not even their cells; nothing lies left
  // of or above the block.
  EXPECT_TRUE(Find(bmp, kY + 2 * h_, bmp.Height(), 0, true).empty());
  EXPECT_TRUE(Find(bmp, 0, kY, 0, true).empty());
  for (int y = 0; y < bmp.Height(); ++y)
    for (int x = 0; x < kX; ++x) ASSERT_EQ(bmp.Pixel(x, y), kPaper);
}

// A cell is filled only when the block wants a background and the canvas is opaque. TextBackground
// 0 must therefore switch an opaque canvas to transparent for the drawing and switch it back
// afterwards.
TEST_F(TextBlock, BackgroundModesAndCanvasStateRestored) {
  const struct {
    int32_t textBackground;
    int canvasMode;
    bool cellsFilled;
  } cases[] = {
      {1, OPAQUE, true},
      {0, OPAQUE, false},
      {1, TRANSPARENT, false},  // the canvas's own mode stays in force
      {0, TRANSPARENT, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "TextBackground " << c.textBackground
                                      << " mode " << c.canvasMode);
    // The cases share one bitmap, so what the previous case drew has to go or its red cells would
    // be found again.
    image_.Bitmap().Fill(kPaper);
    block_->TextBackground = c.textBackground;
    SetBkMode(dc_, c.canvasMode);
    long gdiBefore = testing::GdiObjectsInUse();
    ASSERT_TRUE(DrawTextBlock(block_));
    // An equal count shows that the drawing released every GDI object it made.
    EXPECT_EQ(testing::GdiObjectsInUse(), gdiBefore);
    EXPECT_EQ(GetBkMode(dc_), c.canvasMode);
    EXPECT_EQ(GetCurrentObject(dc_, OBJ_BRUSH), brush_.get());

    testing::DibBitmap& bmp = image_.Bitmap();
    EXPECT_EQ(Find(bmp, 0, bmp.Height(), kCell, false).empty(), !c.cellsFilled);
    EXPECT_FALSE(Find(bmp, kY, kY + 2 * h_, kInk, false).empty());
  }
}

// The places are numbered 0 to 3. For -1, and for 4, which a fifth block can get as its rank, the
// call reports success and draws nothing instead of reading past the positions.
TEST_F(TextBlock, BlockWithoutPlaceIsNotDrawn) {
  SetBkMode(dc_, OPAQUE);
  block_->TextBackground = 1;
  for (int32_t pos : {-1, 4, 1000}) {
    block_->TextPos = pos;
    EXPECT_TRUE(DrawTextBlock(block_));
    EXPECT_TRUE(
        Find(image_.Bitmap(), 0, image_.Bitmap().Height(), 0, true).empty())
        << pos;
  }
}

TEST(SetLine, CutsAt32AndClearTextEmpties) {
  int destroyed = 0;
  auto* obj = new FakeFamilyObject(10, "TGridScale", &destroyed);
  std::string longText(40, 'x');
  // Of 40 characters 32 are kept. The text is compared by its length, without relying on a
  // terminating zero.
  SetLine(obj, 5, longText.c_str());
  EXPECT_EQ(obj->Lines[5].Length, 32);
  EXPECT_EQ(std::string(obj->Lines[5].Chars, 32), std::string(32, 'x'));
  SetLine(obj, 0, "ab");
  EXPECT_EQ(obj->Lines[0].Length, 2);
  EXPECT_EQ(std::string(obj->Lines[0].Chars, 2), "ab");
  // The lines are numbered 0 to 5, so 6 and -1 are the nearest indexes outside; neither may write
  // into the object's other fields.
  SetLine(obj, 6, "beyond the last line");  // ignored
  SetLine(obj, -1, "before the first");
  ClearText(obj);
  for (const TextLine& line : obj->Lines) EXPECT_EQ(line.Length, 0);
  obj->Destroy();
  EXPECT_EQ(destroyed, 1);
}

// ---- the background setting ----

std::string ReadBytes(const wchar_t* path) { return scratch::ReadBytes(path); }

void WriteBytes(const wchar_t* path, const std::string& s) {
  // Bytes go out unchanged, so line ends and byte order marks reach the file exactly as the test
  // spells them. An existing file is cut to nothing first. A failed check here leaves this helper,
  // not the test that called it.
  HANDLE h =
      CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD put = 0;
  WriteFile(h, s.data(), static_cast<DWORD>(s.size()), &put, nullptr);
  CloseHandle(h);
}

std::vector<std::wstring> FilesIn(const std::wstring& dir) {
  return scratch::NamesIn(dir);
}

// Runs in a folder of its own, which becomes the current directory: the
// settings file is found relative to it.
class Settings : public ::testing::Test {
 protected:
  // The current directory belongs to the whole process, so the old one is remembered for TearDown.
  void SetUp() override {
    dir_ = scratch::MakeFolder(L"zarvek_settings_");
    ASSERT_FALSE(dir_.empty());
    wchar_t cwd[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, cwd);
    oldDir_ = cwd;
    ASSERT_TRUE(SetCurrentDirectoryW(dir_.c_str()));
    CurrentBkSts = 0;
  }
  void TearDown() override {
    // The folder has to be left before it is removed: Windows does not delete a directory that is
    // a process's current one.
    SetCurrentDirectoryW(oldDir_.c_str());
    scratch::RemoveTree(dir_);
    CurrentBkSts = 0;
  }

  std::wstring dir_;
  std::wstring oldDir_;
};

TEST_F(Settings, ReadMissingOrUnusableValuesAsZero) {
  // Section and key match in any case and with blanks around them, and quotes around the value are
  // dropped. A value that is not wholly a number, such as 1x, or does not fit 32 bits counts as 0,
  // and so does a key outside the section. The search ends with the first section of the name, so
  // a key in a second one is not found.
  const struct {
    const char* file;  // null: no file
    int32_t value;
  } cases[] = {
      {nullptr, 0},
      {"[CombiInfo]\r\nBkSts=1\r\n", 1},
      {"[ combiinfo ]\nBKSTS = 1 \n", 1},
      {"[CombiInfo]\r\nBkSts=\"1\"\r\n", 1},
      {"[CombiInfo]\r\nBkSts=-2", -2},
      {"[Roi]\r\nBkSts=1\r\n[CombiInfo]\r\nFont=x\r\n", 0},
      {"BkSts=1\r\n", 0},
      {"[CombiInfo]\r\n;BkSts=1\r\n", 0},
      {"[CombiInfo]\r\nBkSts=yes\r\n", 0},
      {"[CombiInfo]\r\nBkSts=1x\r\n", 0},
      {"[CombiInfo]\r\nBkSts=\r\n", 0},
      {"[CombiInfo]\r\nBkSts=99999999999\r\n", 0},
      {"[CombiInfo]\r\nFont=x\r\n[CombiInfo]\r\nBkSts=1\r\n", 0},
      {"", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file ? c.file : "(no file)");
    DeleteFileW(kSettingsPath);
    if (c.file) WriteBytes(kSettingsPath, c.file);
    // A value no file holds, so a result of 0 shows that the read stored it and did not just leave
    // the variable alone.
    CurrentBkSts = 55;
    EXPECT_EQ(ReadBkSts(), c.value);
    EXPECT_EQ(CurrentBkSts, c.value);
    // Reading neither creates a missing file nor tidies an existing one.
    EXPECT_EQ(ReadBytes(kSettingsPath), c.file ? c.file : "<missing>");
  }
}

TEST_F(Settings, WriteChangesOnlyTheOneValue) {
  // An existing value is replaced within its line, spacing kept. A missing key goes after the
  // section's last line with text, ahead of the blank line. A missing section goes to the end,
  // after an unfinished last line is closed. New lines take the file's own line end, or CR LF when
  // it has none to follow.
  const struct {
    const char* before;  // null: no file
    const char* after;
  } cases[] = {
      {"; shared by the family\r\n[Roi]\r\nColor=255\r\nBkSts=0\r\n\r\n"
       "[CombiInfo]\r\nFont=MS\r\nBkSts=0\r\nTail=x\r\n\r\n[Scale]\r\nBkSts="
       "7\r\n",
       "; shared by the family\r\n[Roi]\r\nColor=255\r\nBkSts=0\r\n\r\n"
       "[CombiInfo]\r\nFont=MS\r\nBkSts=1\r\nTail=x\r\n\r\n[Scale]\r\nBkSts="
       "7\r\n"},
      {"[combiinfo]\nbksts = 0 \n", "[combiinfo]\nbksts = 1 \n"},
      {"[CombiInfo]\r\nFont=MS\r\n\r\n[Other]\r\nA=1\r\n",
       "[CombiInfo]\r\nFont=MS\r\nBkSts=1\r\n\r\n[Other]\r\nA=1\r\n"},
      {"[Other]\nA=1", "[Other]\nA=1\n[CombiInfo]\nBkSts=1\n"},
      {"[CombiInfo]", "[CombiInfo]\r\nBkSts=1\r\n"},
      {"\xEF\xBB\xBF[CombiInfo]\r\nBkSts=garbage\r\n",
       "\xEF\xBB\xBF[CombiInfo]\r\nBkSts=1\r\n"},
      {nullptr, "[CombiInfo]\r\nBkSts=1\r\n"},
  };
  // No images are in the list, so these writes concern the file and the module's setting.
  TestList images(false);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before ? c.before : "(no file)");
    DeleteFileW(kSettingsPath);
    if (c.before) WriteBytes(kSettingsPath, c.before);
    WriteBkSts(&images, 1);
    EXPECT_EQ(ReadBytes(kSettingsPath), c.after);
    EXPECT_EQ(ReadBkSts(), 1);
    // Only the settings file is left in the folder: no temporary file.
    EXPECT_EQ(FilesIn(dir_), std::vector<std::wstring>{L"AnaCombiInfo.ini"});
  }
}

// The section name holds characters outside ASCII, and the file must come back in the same
// encoding with its byte order mark.
TEST_F(Settings, Utf16FileStaysUtf16) {
  std::u16string text =
      u"\xFEFF[Roi]\r\nName=\x6E2C\x5B9A\r\n[CombiInfo]\r\nBkSts=0\r\n";
  // The length is given as two bytes per code unit: the ASCII characters contain zero bytes, at
  // which a plain C string would end.
  std::string bytes(reinterpret_cast<const char*>(text.data()),
                    text.size() * 2);
  WriteBytes(kSettingsPath, bytes);
  TestList images(false);
  WriteBkSts(&images, 1);
  std::u16string expected =
      u"\xFEFF[Roi]\r\nName=\x6E2C\x5B9A\r\n[CombiInfo]\r\nBkSts=1\r\n";
  EXPECT_EQ(ReadBytes(kSettingsPath),
            std::string(reinterpret_cast<const char*>(expected.data()),
                        expected.size() * 2));
  EXPECT_EQ(ReadBkSts(), 1);
}

TEST_F(Settings, UnreadableFileIsNotReplaced) {
  const std::string before = "[Roi]\r\nColor=1\r\n[CombiInfo]\r\nBkSts=0\r\n";
  WriteBytes(kSettingsPath, before);
  TestImage image;
  TDist2Info* m = NewDist2(image);
  image.Objects().Add(m);
  TestList images(false);
  images.Add(image.Record());
  {
    // Another program holds the file without sharing it.
    HANDLE locked = CreateFileW(kSettingsPath, GENERIC_READ, 0, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    // With no sharing allowed, other attempts to open the file fail until the handle is closed.
    // Writing a fresh file in that state would lose the Roi section, so the write must give up on
    // the file.
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);
    EXPECT_EQ(ReadBkSts(), 0);
    WriteBkSts(&images, 1);
    CloseHandle(locked);
  }
  EXPECT_EQ(ReadBytes(kSettingsPath), before);
  EXPECT_EQ(FilesIn(dir_), std::vector<std::wstring>{L"AnaCombiInfo.ini"});
  // The objects and the setting were updated all the same.
  EXPECT_EQ(m->TextBackground, 1);
  EXPECT_EQ(CurrentBkSts, 1);
}

// The family's file as the other plug-ins leave it, before and after
// this library writes BkSts = 1.
constexpr char kFamilyFile[] =
    "; shared by the family\r\n[Roi]\r\nColor=255\r\nBkSts=0\r\n\r\n"
    "[CombiInfo]\r\nFont=MS\r\nBkSts=0\r\nTail=x\r\n\r\n[Scale]\r\nBkSts=7\r\n";
// Differs from the text above in one character. The Roi and Scale sections have a BkSts of their
// own, 0 and 7, which a search that ignored sections would hit.
constexpr char kFamilyFileAfter[] =
    "; shared by the family\r\n[Roi]\r\nColor=255\r\nBkSts=0\r\n\r\n"
    "[CombiInfo]\r\nFont=MS\r\nBkSts=1\r\nTail=x\r\n\r\n[Scale]\r\nBkSts=7\r\n";

// Directory listings come in an order the file system chooses, so both sides are sorted before
// they are compared.
std::vector<std::wstring> Sorted(std::vector<std::wstring> names) {
  std::sort(names.begin(), names.end());
  return names;
}

// Where the write would make its temporary file, a folder stands: the
// file is written in place, growing or shrinking, and keeps every other
// line; a missing file is made.
TEST_F(Settings, SavedInPlaceWhenNoTemporaryFileCanBeMade) {
  const std::wstring temp = TemporaryPathFor(kSettingsPath);
  // A file cannot be created under a name a folder holds. This relies on TemporaryPathFor giving
  // the same name here as during the write.
  ASSERT_TRUE(CreateDirectoryW(temp.c_str(), nullptr));
  // Without a separator the search yields npos, and npos + 1 wraps to 0, so the whole name is
  // kept.
  const std::wstring tempName = temp.substr(temp.find_last_of(L"\\/") + 1);
  // Going from 100 to 1 shortens the file by two bytes, so its end must be cut off or old bytes
  // would trail behind. Going from 0 to 12345 adds four bytes.
  const struct {
    const char* before;  // null: no file
    int32_t value;
    const char* after;
  } cases[] = {
      {kFamilyFile, 1, kFamilyFileAfter},
      {"[CombiInfo]\r\nBkSts=100\r\n[Roi]\r\nA=1\r\n", 1,
       "[CombiInfo]\r\nBkSts=1\r\n[Roi]\r\nA=1\r\n"},
      {"[Roi]\r\nA=1\r\n[CombiInfo]\r\nBkSts=0\r\n", 12345,
       "[Roi]\r\nA=1\r\n[CombiInfo]\r\nBkSts=12345\r\n"},
      {nullptr, 1, "[CombiInfo]\r\nBkSts=1\r\n"},
  };
  TestList images(false);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before ? c.before : "(no file)");
    DeleteFileW(kSettingsPath);
    if (c.before) WriteBytes(kSettingsPath, c.before);
    WriteBkSts(&images, c.value);
    EXPECT_EQ(ReadBytes(kSettingsPath), c.after);
    EXPECT_EQ(ReadBkSts(), c.value);
    EXPECT_EQ(Sorted(FilesIn(dir_)), Sorted({L"AnaCombiInfo.ini", tempName}));
    EXPECT_EQ(GetFileAttributesW(temp.c_str()) & FILE_ATTRIBUTE_DIRECTORY,
              DWORD{FILE_ATTRIBUTE_DIRECTORY});
  }
}

// Writing the value the file already holds (another plug-in of the
// family wrote it meanwhile) still rewrites the file, through the
// temporary file or in place, and keeps every byte.
TEST_F(Settings, WritingTheValueTheFileHoldsStillRewritesIt) {
  const std::wstring temp = TemporaryPathFor(kSettingsPath);
  TestList images(false);
  for (bool blocked : {false, true}) {
    SCOPED_TRACE(blocked ? "in place" : "through the temporary file");
    if (blocked) {
      ASSERT_TRUE(CreateDirectoryW(temp.c_str(), nullptr));
    }
    WriteBytes(kSettingsPath, kFamilyFileAfter);  // BkSts=1 already
    HANDLE f = CreateFileW(kSettingsPath, GENERIC_WRITE, 0, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    const FILETIME dated = {0x10000000, 0x01C00000};  // in 1999
    // The null arguments leave the creation and access times as they are. With a last write time
    // far in the past, a rewrite shows whatever the clock's resolution.
    SetFileTime(f, nullptr, nullptr, &dated);
    // The handle shares nothing, so the write below could not open the file while it is open.
    CloseHandle(f);
    WriteBkSts(&images, 1);
    EXPECT_EQ(ReadBytes(kSettingsPath), kFamilyFileAfter);
    WIN32_FILE_ATTRIBUTE_DATA d = {};
    ASSERT_TRUE(GetFileAttributesExW(kSettingsPath, GetFileExInfoStandard, &d));
    EXPECT_GT(CompareFileTime(&d.ftLastWriteTime, &dated), 0);
    DeleteFileW(kSettingsPath);
  }
  RemoveDirectoryW(temp.c_str());
}

// A read-only file is the user's "do not change": it stays as it is, and
// the write goes on quietly for the objects and the module's setting.
TEST_F(Settings, ReadOnlyFileIsLeftAsItIs) {
  const std::wstring temp = TemporaryPathFor(kSettingsPath);
  for (bool blocked : {false, true}) {
    for (DWORD attributes :
         {DWORD{FILE_ATTRIBUTE_READONLY},
          DWORD{FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN}}) {
      SCOPED_TRACE(std::to_string(attributes) + (blocked ? " blocked" : ""));
      if (blocked) {
        ASSERT_TRUE(CreateDirectoryW(temp.c_str(), nullptr));
      }
      WriteBytes(kSettingsPath, kFamilyFile);
      ASSERT_TRUE(SetFileAttributesW(kSettingsPath, attributes));
      // Taken after the set-up, so in the blocked passes the list includes the folder; any
      // temporary left behind would show as an extra name.
      const auto filesBefore = Sorted(FilesIn(dir_));
      TestImage image;
      TDist2Info* m = NewDist2(image);
      image.Objects().Add(m);
      TestList images(false);
      images.Add(image.Record());
      CurrentBkSts = 0;
      WriteBkSts(&images, 1);
      EXPECT_EQ(ReadBytes(kSettingsPath), kFamilyFile);
      EXPECT_EQ(GetFileAttributesW(kSettingsPath) &
                    (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN),
                attributes);
      EXPECT_EQ(Sorted(FilesIn(dir_)), filesBefore);
      EXPECT_EQ(m->TextBackground, 1);
      EXPECT_EQ(CurrentBkSts, 1);
      // Windows refuses to delete a read-only file, so the attribute is cleared before the next
      // pass.
      SetFileAttributesW(kSettingsPath, FILE_ATTRIBUTE_NORMAL);
      DeleteFileW(kSettingsPath);
      RemoveDirectoryW(temp.c_str());
    }
  }
}

// The file stays the same file: its attributes and its other names
// survive a write, whether it goes through a temporary file or not.
TEST_F(Settings, WriteKeepsTheFilesAttributesAndNames) {
  const std::wstring temp = TemporaryPathFor(kSettingsPath);
  constexpr DWORD kShown =
      FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_SYSTEM;
  TestList images(false);
  for (bool blocked : {false, true}) {
    if (blocked) {
      ASSERT_TRUE(CreateDirectoryW(temp.c_str(), nullptr));
    }
    for (DWORD attributes :
         {DWORD{FILE_ATTRIBUTE_HIDDEN}, DWORD{FILE_ATTRIBUTE_ARCHIVE},
          DWORD{FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE},
          DWORD{FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM}}) {
      SCOPED_TRACE(std::to_string(attributes) + (blocked ? " blocked" : ""));
      // Opening with CREATE_ALWAYS fails on an existing hidden or system file, so the one from the
      // last pass is reset and deleted before it is made anew. In the first pass there is no file
      // and both calls simply fail.
      SetFileAttributesW(kSettingsPath, FILE_ATTRIBUTE_NORMAL);
      DeleteFileW(kSettingsPath);
      WriteBytes(kSettingsPath, kFamilyFile);
      ASSERT_TRUE(SetFileAttributesW(kSettingsPath, attributes));
      // Some file systems report every file as to be archived.
      const DWORD shown = GetFileAttributesW(kSettingsPath) & kShown;
      // The write is compared with what the file system reports, which may include more than was
      // asked for; this makes sure that the attributes asked for are among it.
      ASSERT_EQ(shown & attributes, attributes);
      WriteBkSts(&images, 1);
      EXPECT_EQ(ReadBytes(kSettingsPath), kFamilyFileAfter);
      EXPECT_EQ(GetFileAttributesW(kSettingsPath) & kShown, shown);
      WriteBkSts(&images, 0);
      EXPECT_EQ(ReadBytes(kSettingsPath), kFamilyFile);
      EXPECT_EQ(GetFileAttributesW(kSettingsPath) & kShown, shown);
    }
    SetFileAttributesW(kSettingsPath, FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(kSettingsPath);

    // A second name of the file sees the new text.
    WriteBytes(kSettingsPath, kFamilyFile);
    // A hard link makes two names of one file. Moving a temporary file over the settings path
    // would leave family.ini with the old text, so such a file has to be written in place.
    ASSERT_TRUE(CreateHardLinkW(L"family.ini", kSettingsPath, nullptr));
    WriteBkSts(&images, 1);
    EXPECT_EQ(ReadBytes(kSettingsPath), kFamilyFileAfter);
    EXPECT_EQ(ReadBytes(L"family.ini"), kFamilyFileAfter);
    DeleteFileW(L"family.ini");
    DeleteFileW(kSettingsPath);
  }
  RemoveDirectoryW(temp.c_str());
}

TEST_F(Settings, WriteUpdatesEveryCombinationObjectOfEveryImage) {
  TestImage first, second;
  TDist2Info* own = NewDist2(first);
  first.Objects().Add(own);
  auto* line = PushForeign(first, 3, "TLineInfo", -1);
  auto* grid = PushForeign(second, 10, "TGridScale", 0);
  auto* roi = PushForeign(second, 9, "TMnRoiInfo", 1);
  // A class name that does not fit its kind is no combination object, so this one keeps its 0
  // although its kind belongs to the family.
  auto* wrongKind = PushForeign(second, 9, "TDist2Info", 2);
  TestList images(false);
  images.Add(first.Record());
  images.Add(second.Record());

  WriteBkSts(&images, 1);
  EXPECT_EQ(CurrentBkSts, 1);
  EXPECT_EQ(own->TextBackground, 1);
  EXPECT_EQ(grid->TextBackground, 1);
  EXPECT_EQ(roi->TextBackground, 1);
  EXPECT_EQ(line->TextBackground, 0);
  EXPECT_EQ(wrongKind->TextBackground, 0);

  // New blocks take the setting too.
  TDist2Info* added = NewDist2(first);
  AddToImage(added, true);
  EXPECT_EQ(added->TextBackground, 1);

  WriteBkSts(&images, 0);
  EXPECT_EQ(grid->TextBackground, 0);
  EXPECT_EQ(own->TextBackground, 0);
  EXPECT_EQ(ReadBkSts(), 0);
}

// The key has to be added, and the volume fills at every byte in turn,
// whichever way the file is written (through the temporary file, in
// place where a folder takes the temporary's name, in place for a file
// with a second name): the file is either as it was or has the key
// added, another plug-in's keys byte for byte, and no temporary is left.
TEST_F(Settings, AFullVolumeAtAnyByteLeavesTheFamilysKeys) {
  const std::string before =
      "[Roi]\r\nCalibrationTable=123456789012345\r\n[CombiInfo]\r\nFont=MS"
      "\r\n[Scale]\r\nBkSts=7\r\n";
  const std::string after =
      "[Roi]\r\nCalibrationTable=123456789012345\r\n[CombiInfo]\r\nFont=MS"
      "\r\nBkSts=1\r\n[Scale]\r\nBkSts=7\r\n";
  const std::wstring temp = TemporaryPathFor(kSettingsPath);
  TestList images(false);
  // Way 0 can use the temporary file, way 1 finds a folder in its place, and way 2 writes a file
  // with a second name.
  for (int way = 0; way < 3; ++way) {
    if (way == 1) {
      ASSERT_TRUE(CreateDirectoryW(temp.c_str(), nullptr));
    }
    // The bound is inclusive, so the last pass has room for the complete new text and has to
    // succeed whichever way is used.
    for (size_t room = 0; room <= after.size(); ++room) {
      SCOPED_TRACE(std::to_string(way) + " room " + std::to_string(room));
      // A link from the previous pass has to go first: it would share the bytes written next, and
      // making a link under an existing name fails.
      DeleteFileW(L"family.ini");
      WriteBytes(kSettingsPath, before);
      if (way == 2) {
        ASSERT_TRUE(CreateHardLinkW(L"family.ini", kSettingsPath, nullptr));
      }
      const auto files = Sorted(FilesIn(dir_));
      {
        // The inner braces end this object's life right after the write, so the limit does not
        // reach the checks or the next set-up.
        FullVolumeForTesting full(room);
        WriteBkSts(&images, 1);
      }
      const std::string now = ReadBytes(kSettingsPath);
      EXPECT_TRUE(now == before || now == after) << now;
      // In place only the key's line is new room.
      const size_t enough =
          way > 0 ? after.size() - before.size() : after.size();
      // The old text has 81 bytes and the new one 90. Through the temporary file 90 bytes are
      // needed, in place the 9 of the added line. With less room the test accepts either text but
      // no mixture.
      if (room >= enough) {
        EXPECT_EQ(now, after);
      }
      EXPECT_EQ(Sorted(FilesIn(dir_)), files) << "a temporary was left";
      if (way == 2) {
        // Both names must still show the same bytes, even when the write failed halfway and was
        // undone.
        EXPECT_EQ(ReadBytes(L"family.ini"), now);
      }
    }
    DeleteFileW(L"family.ini");
    RemoveDirectoryW(temp.c_str());
  }
}

}  // namespace
}  // namespace zarvek
