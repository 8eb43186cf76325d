// Combination-info base: recognising the family's result blocks,
// lettering and numbering them, adding them to and removing them from an
// image, drawing the text block, and the shared background setting.
#pragma once
#include <windows.h>

#include "family/ana_base.h"
#include "family/host_records.h"
#include "support/handles.h"

namespace zarvek {

// Last BkSts value read or written; new blocks take their
// TextBackground from it. 0 when the library is loaded.
extern int32_t CurrentBkSts;

// Kind 8, 9 or 10 with one of that kind's two class names (exact case).
bool IsCombiObject(TAnaBase* obj);
// Gives the image's combination objects TextPos 0, 1, 2 ... in list order.
void RenumberCombi(ImageRecord* image);
// Smallest n >= 0 no combination object of the image has as LabelIndex.
int32_t LowestFreeLabel(ImageRecord* image);
// Adds obj (OwnerImage set) to its image, evicting the first combination
// object when there are four or more. Returns the new index.
int32_t AddToImage(TAnaCombiBase* obj, bool letterWanted);
// Deletes (destroys) entry index when it is a combination object.
void RemoveFromImage(ImageRecord* image, int32_t index);
// 'A' + LabelIndex.
char LabelLetter(const TAnaCombiBase* obj);
// What the text of one drawing takes, found once for all of it while the
// canvas's font stays selected: the extents of "W" (a result block's
// column and line) and of "WW" (a point label's width), from one
// query, and a solid brush of the canvas's brush colour, selected into
// the device context while this lives.
class CanvasText {
 public:
  explicit CanvasText(HDC dc);
  CanvasText(const CanvasText&) = delete;
  CanvasText& operator=(const CanvasText&) = delete;

  HDC Dc() const { return dc_; }
  // The extents were measured (false: a block is not drawn).
  bool Measured() const { return measured_; }
  SIZE W() const { return w_; }
  SIZE WW() const { return ww_; }
  // The brush was made and is selected (false: a block is not drawn).
  bool Brushed() const { return brush_.get() != nullptr; }

 private:
  HDC dc_;
  bool measured_ = false;
  SIZE w_ = {}, ww_ = {};
  UniqueBrush brush_;
  SelectGuard select_;
};

// The text block on the owner image's canvas; always true.
bool DrawTextBlock(TAnaCombiBase* obj);
// The same on the canvas's device context the caller has already found.
bool DrawTextBlockOn(HDC dc, TAnaCombiBase* obj);
// The same with the measures and brush the caller has already taken.
bool DrawTextBlockWith(const CanvasText& text, TAnaCombiBase* obj);
// Empties the six lines.
void ClearText(TAnaCombiBase* obj);
// Sets one line from text, cut to 32 characters.
void SetLine(TAnaCombiBase* obj, int line, const char* text);

// The settings file shared by the family.
extern const wchar_t kSettingsPath[];  // L".\\AnaCombiInfo.ini"
int32_t ReadBkSts();
void WriteBkSts(vcl::List* images, int32_t value);

}  // namespace zarvek
