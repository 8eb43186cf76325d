/*
 * Runs one open measuring analysis: it passes mouse and key events to the placing or editing
 * routines and sends the host its redraw, cursor and control messages. With a tool active, a
 * press, its moves and its release go to the Draw routines; in mode none they go to the Edit
 * routines, and an open paste window keeps them from both. The methods share state_, whose indices
 * name entries in lists the host also changes, so the remembered object is checked before use. The
 * tool window arrives through AttachView after construction and is given up in Finish, so calls to
 * it are made only while view_ is set.
 */
#include "measure/controller.h"

#include <cstring>

#include "family/result_blocks.h"
#include "family/host_messages.h"
#include "measure/geometry.h"
#include "support/signed_text.h"

namespace zarvek {

namespace {
// Lets code without a controller at hand read the identifiers. It is not an owning pointer; the
// constructor sets it and the destructor clears it.
const TDistProc* g_open = nullptr;  // the controller of the open analysis
}  // namespace

AnalysisIdentifiers OpenAnalysisIdentifiers() {
  if (!g_open) return {};
  return {g_open->State().KindId, g_open->State().SubId};
}

TDistProc::TDistProc(AnalysisOwner& owner, const HostStartInfo& start,
                     vcl::List* images, ViewState* view, DisplayMap* map)
    : owner_(owner) {
  state_.AppHandle =
      reinterpret_cast<HWND>(static_cast<intptr_t>(start.AppHandle));
  state_.HostWnd = reinterpret_cast<HWND>(static_cast<intptr_t>(start.HostWnd));
  state_.ImageRecordList = images;
  state_.View = view;
  state_.Map = map;
  state_.KindId = start.KindId;
  state_.SubId = start.SubId;
  state_.DrawMode = kModeNone;
  state_.CurImage = -1;
  state_.CurObject = -1;
  // The newest controller takes over the registration, even if an older one has not been destroyed
  // yet.
  g_open = this;
}

TDistProc::~TDistProc() {
  // An older controller destroyed after a newer one has registered must leave the newer one's
  // entry in place.
  if (g_open == this) g_open = nullptr;
}

void TDistProc::AttachView(ToolView* view, HostStartInfo* start) {
  view_ = view;
  // Without a view the start record's ToolWnd is left untouched, but the two-point tool still
  // becomes active.
  if (view_) {
    view_->SetPosition(state_.View->ToolLeft, state_.View->ToolTop);
    start->ToolWnd =
        static_cast<int32_t>(reinterpret_cast<intptr_t>(view_->Handle()));
    view_->SetDist2Down(true);
  }
  SetDrawMode(kModeDist2);
}

bool TDistProc::Start() {
  RefreshView();
  return true;
}

bool TDistProc::Finish() {
  // The paste window goes first; its destruction tells the tool window,
  // which clears PasteActive and sends the host its cursor.
  if (state_.PasteActive && view_) view_->ClosePaste();
  // Repeated here because with no view there is no paste window to clear the flag.
  state_.PasteActive = false;
  AbandonDrag();
  if (view_) {
    view_->HideView();
    view_ = nullptr;
    owner_.ReleaseToolWindow();
  }
  // A quiet end stops here: selections stay, the host's controls are not unlocked and no end
  // message is posted.
  if (state_.QuietClose) return true;
  for (int32_t i = 0; i < ImageCount(); ++i) {
    bool cleared = false;
    ForEachMeasurementIn(i, [&](int32_t, TDistInfo* m) {
      if (m->Selected == 1) {
        m->Selected = 0;
        cleared = true;
      }
      return true;
    });
    // One redraw per image, however many of its measurements were deselected.
    if (cleared) RedrawImage(i);
  }
  UnlockHost();
  if (announceEnd_) PostAnalysisEnded();
  return true;
}

void TDistProc::Close(uint8_t mode) {
  state_.QuietClose = mode != 0;
  Finish();
}

void TDistProc::RequestClose() { owner_.CloseRequested(); }

void TDistProc::CloseForRefusal(HWND refusalHost) {
  announceEnd_ = state_.HostWnd != refusalHost;
  Close(0);
}

void TDistProc::Supersede() {
  // Must come before the quiet Close, which returns ahead of Finish's own UnlockHost and would
  // leave the host's controls disabled.
  DiscardPlacement();
  Close(1);
}

void TDistProc::SetDrawMode(int32_t mode) {
  // A drag whose release was lost ends with the change of tool: it would
  // otherwise keep the Delete key blocked.
  if (state_.Dragging != 0) AbandonDrag();
  // Choosing the tool that is already active still sends the cursor and drops an unfinished
  // placement.
  state_.DrawMode = mode;
  SendCursor(mode != kModeNone ? kCursorTool : kCursorDefault);
  DiscardPlacement();
}

void TDistProc::DiscardPlacement() {
  // The test also keeps -1 away from RedrawImage, where it means all panels instead of one image.
  if (state_.CurImage >= 0) {
    // Only the object this controller started is removed; an entry that
    // no longer holds it is left to its owner.
    if (CurrentPlacement())
      RemoveMeasurement(Image(state_.CurImage), state_.CurObject);
    RedrawImage(state_.CurImage);
  }
  state_.CurImage = -1;
  state_.CurObject = -1;
  state_.CurPlaced = nullptr;
  UnlockHost();
}

void TDistProc::UnlockHost() {
  // Without this test the host would get an enabling message that answers no earlier disabling
  // one.
  if (!state_.HostLocked) return;
  SetHostControlsEnabled(true);
  state_.HostLocked = false;
}

void TDistProc::ResetMeasurements() {
  // A drag whose measurements are about to go ends first.
  if (state_.Dragging != 0) AbandonDrag();
  for (int32_t i = 0; i < ImageCount(); ++i) {
    ImageRecord* rec = Image(i);
    const ImageObjects objects = ObjectsOf(rec);
    const int32_t before = objects.Count();
    // Runs from the end so that a removal does not shift entries still to be visited. The count is
    // read again in case one removal takes out more: if 5 entries shrink to 3 at j = 4, j = 3 is
    // skipped.
    for (int32_t j = before - 1; j >= 0; --j)
      if (j < objects.Count()) RemoveMeasurement(rec, j);
    if (objects.Count() != before) RedrawImage(i);
  }
  // A measurement that was being drawn went with the rest.
  state_.CurImage = -1;
  // HostLocked is left as it is; unlike DiscardPlacement, this path leaves UnlockHost to a later
  // call.
  state_.CurObject = -1;
  state_.CurPlaced = nullptr;
}

// Resets neither the placement nor the drag state. HandleKey calls it only when neither is under
// way, and another caller must ensure the same.
void TDistProc::DeleteSelection() {
  for (int32_t i = 0; i < ImageCount(); ++i) {
    ImageRecord* rec = Image(i);
    const ImageObjects objects = ObjectsOf(rec);
    const int32_t before = objects.Count();
    for (int32_t j = before - 1; j >= 0; --j) {
      TDistInfo* m = AsDistInfo(objects.At(j));
      if (m && m->Selected == 1) RemoveMeasurement(rec, j);
    }
    if (objects.Count() != before) RedrawImage(i);
  }
}

void TDistProc::SetPasteActive(bool active) { state_.PasteActive = active; }

void TDistProc::RefreshView() {
  if (view_) view_->UpdateView();
}

TDistInfo* TDistProc::MeasurementAt(int32_t image, int32_t index,
                                    TDistInfo* m) const {
  if (!m || image < 0 || index < 0 || image >= ImageCount()) return nullptr;
  const ImageObjects objects = ObjectsOf(Image(image));
  if (index >= objects.Count()) return nullptr;
  void* entry = objects.At(index);
  // The addresses are compared first and m is never dereferenced, so a pointer to an object
  // already freed can be passed in.
  if (entry != m || AsDistInfo(entry) != m) return nullptr;
  return m;
}

bool TDistProc::ImageHolds(int32_t image, TDistInfo* m) const {
  if (!m || image < 0 || image >= ImageCount()) return false;
  for (int32_t j = 0; j < ObjectsOf(Image(image)).Count(); ++j)
    if (MeasurementAt(image, j, m)) return true;
  return false;
}

bool TDistProc::MouseDown(int32_t image, uint8_t button, uint8_t shift,
                          int32_t x, int32_t y) {
  // Swallowed even without a view, so no placement or drag can start while pasting.
  if (state_.PasteActive) {
    // Presses belong to the paste window while it is open.
    if (view_) view_->PasteImageClicked(image);
    return true;
  }
  if (state_.DrawMode == kModeNone) return EditDown(image, x, y, shift);
  return DrawDown(image, x, y, shift);
}

bool TDistProc::MouseMove(int32_t image, uint8_t shift, int32_t x, int32_t y) {
  ImageRecord* rec = Image(image);
  // One transform serves the readout and the move's own work.
  ClearFreeAngle(rec);
  // Built after ClearFreeAngle, so it reflects the record as that call leaves it.
  const ViewTransform vt = BuildViewTransform(rec);
  IntPoint p = ViewToImage(x, y, vt);
  // Wide enough for any int32 point: a saturated position far outside
  // the view must not overflow.
  const int64_t dx = int64_t{p.x} - rec->ImageHdr.Width / 2;
  // Image y grows downward, so the subtraction is reversed to make positions above the centre
  // positive. In a 1024 by 1024 image the point (612, 412) reads as 100, 100.
  const int64_t dy = int64_t{rec->ImageHdr.Height / 2} - p.y;
  // Room for two numbers, the three separator characters and the terminating zero.
  char text[2 * kSignedTextMax + 4];
  char* end = AppendSigned(text, dx);
  *end++ = ' ';
  *end++ = ',';
  *end++ = ' ';
  *AppendSigned(end, dy) = 0;
  // Done before the paste test so that the readout keeps following the mouse while the paste
  // window is open.
  if (view_) view_->SetPosText(text);

  if (state_.PasteActive) return true;
  if (state_.DrawMode == kModeNone) return EditMove(image, x, y, shift, vt);
  return DrawMove(image, x, y, vt);
}

bool TDistProc::MouseUp(int32_t image, uint8_t button, uint8_t shift, int32_t x,
                        int32_t y) {
  if (state_.PasteActive) return true;
  if (state_.DrawMode == kModeNone) return EditUp(image, x, y, shift);
  return DrawUp(image, x, y, shift);
}

bool TDistProc::HandleKey(uint16_t& key, uint8_t shift) {
  // Deleting during a drag or a placement could remove the object in use or shift the index that
  // names it.
  if (state_.PasteActive || state_.Dragging != 0 || state_.CurImage >= 0 ||
      key != kVkDelete)
    return true;
  DeleteSelection();
  RefreshView();
  return true;
}

void TDistProc::RedrawImage(int32_t image) {
  if (image == -1) {
    RedrawPanelsRequest block;
    std::memset(&block, 0, sizeof block);
    // Zero is a valid panel number, so unused entries need -1. With three panels whose slots are
    // 3, -1 and 5, the table starts 0, -1, 2 and the rest stays -1.
    for (int p = 0; p < kMaxPanels; ++p) block.Panels[p] = -1;
    int32_t count = state_.View->PanelCount;
    for (int32_t p = 0; p < count && p < kMaxPanels; ++p)
      if (state_.View->Panels[p].Slot >= 0) block.Panels[p] = p;
    block.Code1 = static_cast<int16_t>(kRedrawCodes[0]);
    block.Code2 = static_cast<int16_t>(kRedrawCodes[1]);
    block.Code3 = static_cast<int16_t>(kRedrawCodes[2]);
    block.Code4 = static_cast<int16_t>(kRedrawCodes[3]);
    std::memcpy(block.Flags, kRedrawFlags, sizeof block.Flags);
    // The block lives on the stack, so the message has to be sent, not posted: SendMessageW
    // returns only after it has been handled.
    SendMessageW(state_.HostWnd, kMsgRedrawPanels, 0,
                 reinterpret_cast<LPARAM>(&block));
    return;
  }
  // The host has no more panels than the table holds.
  int32_t count = state_.View->PanelCount;
  for (int32_t p = 0; p < count && p < kMaxPanels; ++p) {
    int32_t s = state_.View->Panels[p].Slot;
    // The slot's sign is tested before it is used as an index. Several panels may show the same
    // image, and each gets its own message.
    if (s < 0 || state_.Map->SlotImages[s] != image) continue;
    RedrawPanelRequest block;
    std::memset(&block, 0, sizeof block);
    block.Panel = p;
    block.Reserved = 0;
    block.Code1 = kRedrawCodes[0];
    block.Code2 = kRedrawCodes[1];
    block.Code3 = kRedrawCodes[2];
    block.Code4 = kRedrawCodes[3];
    std::memcpy(block.Flags, kRedrawFlags, sizeof block.Flags);
    SendMessageW(state_.HostWnd, kMsgRedrawPanel, 0,
                 reinterpret_cast<LPARAM>(&block));
  }
}

void TDistProc::SetHostControlsEnabled(bool enable) {
  HostControlStates block;
  std::memset(&block, 0, sizeof block);
  std::memset(block.States, enable ? 1 : 0, sizeof block.States);
  // The two encodings are opposite: the state bytes are 1 to enable, while wParam is 0 to enable
  // and 1 to disable. HostLocked is not updated here, so callers keep it in step.
  SendMessageW(state_.HostWnd, kMsgHostControls, enable ? 0 : 1,
               reinterpret_cast<LPARAM>(&block));
}

void TDistProc::SendCursor(int32_t cursor) {
  SendMessageW(state_.HostWnd, kMsgSetCursor, static_cast<WPARAM>(cursor), 0);
}

void TDistProc::PostAnalysisEnded() {
  // Posted so that Finish can return without waiting for the host to handle the message.
  PostMessageW(state_.HostWnd, kMsgAnalysisEnded, 0, 0);
}

bool IsEligibleImage(const ImageRecord* image) {
  const char* name = image->FileName;
  // The length is bounded because a name may fill its whole field with no terminating zero.
  size_t len = strnlen(name, kFileNameLength);
  // The extension starts at the last dot with no "\" or ":" after it.
  size_t dot = len;
  for (size_t i = len; i-- > 0;) {
    char c = name[i];
    if (c == '\\' || c == ':') break;
    if (c == '.') {
      dot = i;
      break;
    }
  }
  // With no dot the difference is 0 and the image is eligible. For "SCAN.BMP" it is 8 - 4 = 4, so
  // the extension is compared; for "a.jpeg" it is 5, which cannot match.
  if (len - dot != 4) return true;
  char ext[5];
  for (int i = 0; i < 4; ++i) {
    char c = name[dot + i];
    // Only A to Z are folded, so the result does not depend on the locale.
    ext[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  ext[4] = 0;
  return std::strcmp(ext, ".bmp") != 0;
}

}  // namespace zarvek
