// Combination-info base: the lettered six-line result blocks shared by
// the whole plug-in family.
#include "family/result_blocks.h"

#include <windows.h>

#include <cstring>

#include "support/ini_file.h"
#include "family/vcl_canvas.h"
#include "support/canvas.h"
#include "support/handles.h"
#include "support/rounding.h"

namespace zarvek {

int32_t CurrentBkSts = 0;
const wchar_t kSettingsPath[] = L".\\AnaCombiInfo.ini";

namespace {

constexpr int32_t kMaxCombiObjects = 4;
constexpr char kSettingsSection[] = "CombiInfo";
constexpr char kBkStsKey[] = "BkSts";

struct CombiKind {
  int32_t kindId;
  const char* names[2];
};

// Other plug-ins' objects are known here only by kind and class name.
constexpr CombiKind kCombiKinds[] = {
    {kKindDistance, {"TDist2Info", "TDist3Info"}},
    {kKindRoi, {"TOvRoiInfo", "TMnRoiInfo"}},
    {kKindScale, {"TCrossScale", "TGridScale"}},
};

// The list's entry i as a combination object, or null.
TAnaCombiBase* CombiAt(const ImageObjects& objects, int32_t i) {
  auto* obj = static_cast<TAnaBase*>(objects.At(i));
  return IsCombiObject(obj) ? static_cast<TAnaCombiBase*>(obj) : nullptr;
}

int32_t CountCombi(const ImageObjects& objects) {
  int32_t n = 0;
  for (int32_t i = 0; i < objects.Count(); ++i)
    if (CombiAt(objects, i)) ++n;
  return n;
}

void DrawLines(HDC dc, const TAnaCombiBase& obj, const TextBlockPosEntry& at,
               SIZE w) {
  for (int i = 0; i < kLineCount; ++i) {
    const TextLine& line = obj.Lines[i];
    int len = line.Length <= kLineChars ? line.Length : kLineChars;
    int blanks = 0;
    while (blanks < len &&
           static_cast<unsigned char>(line.Chars[blanks]) <= ' ')
      ++blanks;
    if (blanks == len) continue;
    int32_t x = SaturateToInt(int64_t{at.X} + int64_t{blanks} * w.cx);
    int32_t y = SaturateToInt(int64_t{at.Y} + int64_t{i} * w.cy);
    TextOutA(dc, x, y, line.Chars + blanks, len - blanks);
  }
}

}  // namespace

bool IsCombiObject(TAnaBase* obj) {
  if (!obj) return false;
  for (const CombiKind& kind : kCombiKinds) {
    if (obj->KindId != kind.kindId) continue;
    const vcl::NameView name = obj->ClassName();
    return name.Is(kind.names[0]) || name.Is(kind.names[1]);
  }
  return false;
}

void RenumberCombi(ImageRecord* image) {
  const ImageObjects objects = ObjectsOf(image);
  int32_t rank = 0;
  for (int32_t i = 0; i < objects.Count(); ++i)
    if (TAnaCombiBase* c = CombiAt(objects, i)) c->TextPos = rank++;
}

int32_t LowestFreeLabel(ImageRecord* image) {
  const ImageObjects objects = ObjectsOf(image);
  // n never passes the number of entries: each one holds one label.
  for (int32_t n = 0;; ++n) {
    bool used = false;
    for (int32_t i = 0; i < objects.Count() && !used; ++i) {
      TAnaCombiBase* c = CombiAt(objects, i);
      used = c && c->LabelIndex == n;
    }
    if (!used) return n;
  }
}

int32_t AddToImage(TAnaCombiBase* obj, bool letterWanted) {
  ImageRecord* image = obj->OwnerImage;
  const ImageObjects objects = ObjectsOf(image);
  if (!objects.List()) return -1;

  int32_t count = 0;
  int32_t first = -1;
  for (int32_t i = 0; i < objects.Count(); ++i) {
    if (!CombiAt(objects, i)) continue;
    if (first < 0) first = i;
    ++count;
  }
  // The oldest block makes room, whichever plug-in made it, but only for
  // an object that takes a block itself.
  if (count >= kMaxCombiObjects && IsCombiObject(obj))
    vcl::ListDelete(objects.List(), first);

  obj->LabelIndex = letterWanted ? LowestFreeLabel(image) : -1;
  obj->TextBackground = CurrentBkSts;
  int32_t index = vcl::ListAppend(objects.List(), obj);
  RenumberCombi(image);
  // Counted rather than incremented, so an object that is no
  // combination object (a kind the family does not know) is not counted.
  int32_t now = CountCombi(objects);
  image->CombiCount = now < kMaxCombiObjects ? now : kMaxCombiObjects;
  return index;
}

void RemoveFromImage(ImageRecord* image, int32_t index) {
  const ImageObjects objects = ObjectsOf(image);
  if (index < 0 || index >= objects.Count()) return;
  if (!CombiAt(objects, index)) return;
  vcl::ListDelete(objects.List(), index);
  RenumberCombi(image);
  if (image->CombiCount > 0) --image->CombiCount;
}

char LabelLetter(const TAnaCombiBase* obj) {
  return static_cast<char>('A' + obj->LabelIndex);
}

bool DrawTextBlock(TAnaCombiBase* obj) {
  ImageRecord* image = obj->OwnerImage;
  if (!image || !image->DisplayBitmap) return true;
  CanvasDc canvas(image->DisplayBitmap);
  return DrawTextBlockOn(canvas.get(), obj);
}

namespace {
// A query for "WW" gives both extents: the partial extent of its first
// character is the extent of "W" alone.
bool MeasureW(HDC dc, SIZE* w, SIZE* ww) {
  INT partial[2] = {};
  if (!GetTextExtentExPointA(dc, "WW", 2, 0, nullptr, partial, ww))
    return false;
  w->cx = partial[0];
  w->cy = ww->cy;
  return true;
}
}  // namespace

CanvasText::CanvasText(HDC dc)
    : dc_(dc), brush_(CreateSolidBrush(CanvasBrushColor(dc))) {
  measured_ = MeasureW(dc, &w_, &ww_);
  if (brush_) select_.select(dc, brush_.get());
}

bool DrawTextBlockOn(HDC dc, TAnaCombiBase* obj) {
  if (!dc) return true;
  const CanvasText text(dc);
  return DrawTextBlockWith(text, obj);
}

bool DrawTextBlockWith(const CanvasText& text, TAnaCombiBase* obj) {
  ImageRecord* image = obj->OwnerImage;
  HDC dc = text.Dc();
  // A block without a position of its own (not numbered yet, or beyond
  // the four the image has places for) is not drawn.
  if (!dc || !image || obj->TextPos < 0 || obj->TextPos >= kTextBlockCount)
    return true;
  if (!text.Brushed() || !text.Measured()) return true;
  BkModeGuard bkMode(dc);
  if (obj->TextBackground == 0) SetBkMode(dc, TRANSPARENT);
  DrawLines(dc, *obj, image->TextBlockPos[obj->TextPos], text.W());
  return true;
}

void ClearText(TAnaCombiBase* obj) {
  for (TextLine& line : obj->Lines) line.Length = 0;
}

void SetLine(TAnaCombiBase* obj, int line, const char* text) {
  if (line < 0 || line >= kLineCount) return;
  TextLine& dst = obj->Lines[line];
  size_t n = text ? strnlen(text, kLineChars) : 0;
  if (n) std::memcpy(dst.Chars, text, n);
  std::memset(dst.Chars + n, 0, kLineChars - n);
  dst.Length = static_cast<uint8_t>(n);
}

int32_t ReadBkSts() {
  MemIniFile ini(kSettingsPath);
  CurrentBkSts = ini.Text().ReadInteger(kSettingsSection, kBkStsKey, 0);
  return CurrentBkSts;
}

void WriteBkSts(vcl::List* images, int32_t value) {
  CurrentBkSts = value;
  if (images) {
    for (int32_t i = 0; i < images->Count; ++i) {
      const ImageObjects objects =
          ObjectsOf(static_cast<ImageRecord*>(images->At(i)));
      for (int32_t j = 0; j < objects.Count(); ++j)
        if (TAnaCombiBase* c = CombiAt(objects, j)) c->TextBackground = value;
    }
  }
  // A file that exists but cannot be read is left alone rather than
  // replaced by one holding only this key.
  MemIniFile ini(kSettingsPath);
  if (!ini.Loaded()) return;
  ini.Text().WriteInteger(kSettingsSection, kBkStsKey, value);
  ini.UpdateFile();
}

}  // namespace zarvek
