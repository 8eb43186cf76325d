/*
 * Routes the host's mouse and key events to placing or editing measurements, and sends the host
 * its redraw, cursor and control messages. An open paste window takes precedence, then the draw
 * mode decides between the Draw and Edit handlers. The placement under way is held as an image
 * index, an object index and a pointer, which are checked together against the host's list before
 * use. Changing the tool ends any drag and discards that placement, while closing releases the
 * tool window and may delete the controller itself.
 */
#include "measure/dist_proc.h"

#include <cstring>

#include "family/combi.h"
#include "family/host_messages.h"
#include "measure/geometry.h"
#include "ui/dist_form.h"
#include "ui/paste_form.h"

namespace zarvek {

TDistProc* DistProc = nullptr;

namespace {

// Writes v with its sign and at least three digits (+005, -120, -1024);
// returns the end. The readout's values stay below 2^32 in magnitude,
// so each takes at most 11 characters.
char* AppendSigned(char* out, int64_t v) {
  *out++ = v < 0 ? '-' : '+';
  // Negating in unsigned arithmetic keeps even the most negative int64 defined; -5 becomes 0 -
  // (2^64 - 5) = 5.
  uint64_t a = v < 0 ? uint64_t{0} - static_cast<uint64_t>(v)
                     : static_cast<uint64_t>(v);
  // Twenty digits hold the largest uint64. They come out lowest first, so the last loop copies
  // them backwards.
  char digits[20];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + a % 10);
    a /= 10;
  } while (a > 0);
  // For -5, n is 1, so two zeros are added and the result is -005. The do loop gives zero one
  // digit, making +000.
  for (int pad = n; pad < 3; ++pad) *out++ = '0';
  while (n > 0) *out++ = digits[--n];
  return out;
}

}  // namespace

TDistProc::TDistProc(HostStartInfo* start, HostList* images, ViewState* view,
                     DisplayMap* map) {
  AppHandle = reinterpret_cast<HWND>(static_cast<intptr_t>(start->AppHandle));
  HostWnd = reinterpret_cast<HWND>(static_cast<intptr_t>(start->HostWnd));
  ImageRecordList = images;
  View = view;
  Map = map;
  KindId = start->KindId;
  SubId = start->SubId;
  DrawMode = kModeNone;
  CurImage = -1;
  CurObject = -1;
  DistForm = nullptr;
  // Set before the tool window is created and cleared by the destructor only after that window is
  // gone.
  ApplicationHandle = AppHandle;
  DistForm = TDistForm::CreateForm();
  if (DistForm) {
    DistForm->SetPosition(view->ToolLeft, view->ToolTop);
    start->ToolWnd =
        static_cast<int32_t>(reinterpret_cast<intptr_t>(DistForm->Handle()));
    DistForm->SetDist2Down(true);
  }
  // Comes last because it sends a cursor message through HostWnd and reads CurImage; with CurImage
  // at -1 there is no placement to remove.
  SetDrawMode(kModeDist2);
}

TDistProc::~TDistProc() {
  if (DistForm) {
    delete DistForm;
    DistForm = nullptr;
  }
  ApplicationHandle = nullptr;
}

bool TDistProc::Start() {
  if (DistForm) DistForm->UpdateView();
  return true;
}

// With FreeOnFinish set, the controller no longer exists when this returns, so the caller must not
// touch it again. QuietClose skips clearing the selection, enabling the controls and posting the
// end message.
bool TDistProc::Finish() {
  // The paste window goes first; its destruction tells the tool window,
  // which clears PasteActive and sends the host its cursor.
  if (PasteActive == 1) DestroyPasteForm();
  PasteActive = 0;
  AbandonDrag();
  if (DistForm) {
    DistForm->HideView();
    DistForm->Release();
    // Cleared so that the destructor, which may run a few lines below, does not delete the
    // released form again.
    DistForm = nullptr;
  }
  if (QuietClose) {
    if (FreeOnFinish) {
      // The global is cleared first so that it does not point to a destroyed controller; no member
      // may be used after the delete.
      DistProc = nullptr;
      delete this;
    }
    return true;
  }
  for (int32_t i = 0; i < ImageCount(); ++i) {
    HostList* objects = Image(i)->Objects;
    bool cleared = false;
    for (int32_t j = 0; j < objects->Count; ++j) {
      TDistInfo* m = AsDistInfo(objects->At(j));
      if (m && m->Selected == 1) {
        m->Selected = 0;
        cleared = true;
      }
    }
    if (cleared) RedrawImage(i);
  }
  if (HostLocked) {
    SetHostControlsEnabled(true);
    HostLocked = 0;
  }
  PostAnalysisEnded();
  if (FreeOnFinish) {
    DistProc = nullptr;
    delete this;
  }
  return true;
}

void TDistProc::SetDrawMode(int32_t mode) {
  // A drag whose release was lost ends with the change of tool: it would
  // otherwise keep the mouse cursor hidden and the Delete key blocked.
  if (Dragging != 0) AbandonDrag();
  DrawMode = mode;
  SendCursor(mode != kModeNone ? kCursorTool : kCursorDefault);
  DiscardPlacement();
}

void TDistProc::DiscardPlacement() {
  if (CurImage >= 0) {
    // Only the object this controller started is removed; an entry that
    // no longer holds it is left to its owner.
    if (CurrentPlacement()) RemoveMeasurement(Image(CurImage), CurObject);
    // Redrawn even if the entry no longer held our object.
    RedrawImage(CurImage);
  }
  CurImage = -1;
  CurObject = -1;
  CurPlaced = nullptr;
  // The flag limits the enable message to controls this controller disabled, and clearing it
  // prevents a second one.
  if (HostLocked) {
    SetHostControlsEnabled(true);
    HostLocked = 0;
  }
}

// m may point to freed memory, so it is only compared, never dereferenced. The class check reads
// the entry the list holds now.
TDistInfo* TDistProc::MeasurementAt(int32_t image, int32_t index,
                                     TDistInfo* m) const {
  if (!m || image < 0 || index < 0 || image >= ImageCount()) return nullptr;
  HostList* objects = Image(image)->Objects;
  if (index >= objects->Count) return nullptr;
  void* entry = objects->At(index);
  if (entry != m || AsDistInfo(entry) != m) return nullptr;
  return m;
}

bool TDistProc::ImageHolds(int32_t image, TDistInfo* m) const {
  if (!m || image < 0 || image >= ImageCount()) return false;
  for (int32_t j = 0; j < Image(image)->Objects->Count; ++j)
    if (MeasurementAt(image, j, m)) return true;
  return false;
}

bool TDistProc::MouseDown(int32_t image, uint8_t button, uint8_t shift,
                          int32_t x, int32_t y) {
  if (PasteActive == 1) {
    // Presses belong to the paste window while it is open.
    if (PasteForm) PasteForm->ImageClicked(image);
    return true;
  }
  if (DrawMode == kModeNone) return EditDown(image, x, y, shift);
  return DrawDown(image, x, y, shift);
}

bool TDistProc::MouseMove(int32_t image, uint8_t shift, int32_t x,
                          int32_t y) {
  // The index is not checked here, so image must name an existing entry.
  ImageRecord* rec = Image(image);
  IntPoint p = ViewToImage(x, y, BuildViewTransform(rec));
  // Wide enough for any int32 point: a saturated position far outside
  // the view must not overflow.
  const int64_t dx = int64_t{p.x} - rec->ImageHdr.Width / 2;
  // Offsets count from the image centre with y growing upwards. In a 640 x 480 image, point (100,
  // 300) gives dx = 100 - 320 = -220 and dy = 240 - 300 = -60, shown as "-220 , -060".
  const int64_t dy = int64_t{rec->ImageHdr.Height / 2} - p.y;
  // Two numbers of at most 11 characters, three separators and the terminator need 26 bytes.
  char text[32];
  char* end = AppendSigned(text, dx);
  *end++ = ' ';
  *end++ = ',';
  *end++ = ' ';
  *AppendSigned(end, dy) = 0;
  if (DistForm) DistForm->SetPosText(text);

  if (PasteActive == 1) return true;
  if (DrawMode == kModeNone) return EditMove(image, x, y, shift);
  return DrawMove(image, x, y);
}

bool TDistProc::MouseUp(int32_t image, uint8_t button, uint8_t shift,
                        int32_t x, int32_t y) {
  if (PasteActive == 1) return true;
  if (DrawMode == kModeNone) return EditUp(image, x, y, shift);
  return DrawUp(image, x, y, shift);
}

bool TDistProc::HandleKey(uint16_t& key, uint8_t shift) {
  // Delete is ignored while a paste, drag or placement is under way, since removing entries would
  // shift the indices these hold.
  if (PasteActive == 1 || Dragging != 0 || CurImage >= 0 || key != kVkDelete)
    return true;
  for (int32_t i = 0; i < ImageCount(); ++i) {
    ImageRecord* rec = Image(i);
    const int32_t before = rec->Objects->Count;
    // Runs backwards because a removal moves later entries down; going forwards would skip the
    // entry after each deleted one.
    for (int32_t j = rec->Objects->Count - 1; j >= 0; --j) {
      TDistInfo* m = AsDistInfo(rec->Objects->At(j));
      if (m && m->Selected == 1) RemoveMeasurement(rec, j);
    }
    if (rec->Objects->Count != before) RedrawImage(i);
  }
  if (DistForm) DistForm->UpdateView();
  return true;
}

void TDistProc::RedrawImage(int32_t image) {
  if (image == -1) {
    RedrawPanelsRequest block;
    std::memset(&block, 0, sizeof block);
    // -1 marks an unused entry; a zero left by memset would name panel 0.
    for (int p = 0; p < kMaxPanels; ++p) block.Panels[p] = -1;
    int32_t count = View->PanelCount;
    for (int32_t p = 0; p < count && p < kMaxPanels; ++p)
      if (View->Panels[p].Slot >= 0) block.Panels[p] = p;
    block.Code1 = static_cast<int16_t>(kRedrawCodes[0]);
    block.Code2 = static_cast<int16_t>(kRedrawCodes[1]);
    block.Code3 = static_cast<int16_t>(kRedrawCodes[2]);
    block.Code4 = static_cast<int16_t>(kRedrawCodes[3]);
    std::memcpy(block.Flags, kRedrawFlags, sizeof block.Flags);
    // SendMessageW returns only after the host has handled the message, so the block can live on
    // the stack.
    SendMessageW(HostWnd, kMsgRedrawPanels, 0,
                 reinterpret_cast<LPARAM>(&block));
    return;
  }
  // The host has no more panels than the table holds.
  int32_t count = View->PanelCount;
  for (int32_t p = 0; p < count && p < kMaxPanels; ++p) {
    int32_t s = View->Panels[p].Slot;
    // The slot is tested before it indexes SlotImages. An image shown in several panels gets one
    // message for each.
    if (s < 0 || Map->SlotImages[s] != image) continue;
    RedrawPanelRequest block;
    std::memset(&block, 0, sizeof block);
    block.Panel = p;
    block.Reserved = 0;
    block.Code1 = kRedrawCodes[0];
    block.Code2 = kRedrawCodes[1];
    block.Code3 = kRedrawCodes[2];
    block.Code4 = kRedrawCodes[3];
    std::memcpy(block.Flags, kRedrawFlags, sizeof block.Flags);
    SendMessageW(HostWnd, kMsgRedrawPanel, 0,
                 reinterpret_cast<LPARAM>(&block));
  }
}

void TDistProc::SetHostControlsEnabled(bool enable) {
  HostControlStates block;
  std::memset(&block, 0, sizeof block);
  std::memset(block.States, enable ? 1 : 0, sizeof block.States);
  // The message parameter runs opposite to the state bytes: 0 enables, 1 disables.
  SendMessageW(HostWnd, kMsgHostControls, enable ? 0 : 1,
               reinterpret_cast<LPARAM>(&block));
}

void TDistProc::SendCursor(int32_t cursor) {
  SendMessageW(HostWnd, kMsgSetCursor, static_cast<WPARAM>(cursor), 0);
}

void TDistProc::PostAnalysisEnded() {
  // Posted rather than sent, so Finish can complete before the host handles it.
  PostMessageW(HostWnd, kMsgAnalysisEnded, 0, 0);
}

bool IsEligibleImage(const ImageRecord* image) {
  const char* name = image->FileName;
  // The length is bounded because the name may fill its field without a terminator.
  size_t len = strnlen(name, kFileNameLength);
  // The extension starts at the last dot with no "\" or ":" after it.
  size_t dot = len;
  // "C:\a.b\scan" stops at the last backslash, so dot stays at len and the name counts as having
  // no extension.
  for (size_t i = len; i-- > 0;) {
    char c = name[i];
    if (c == '\\' || c == ':') break;
    if (c == '.') {
      dot = i;
      break;
    }
  }
  // Only a dot plus three characters can match, which also bounds the copy into ext. "SCAN.BMP"
  // has len 8 and dot 4, is lowered to ".bmp" and is refused.
  if (len - dot != 4) return true;
  char ext[5];
  for (int i = 0; i < 4; ++i) {
    char c = name[dot + i];
    ext[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  ext[4] = 0;
  return std::strcmp(ext, ".bmp") != 0;
}

}  // namespace zarvek
