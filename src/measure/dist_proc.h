// The analysis controller: one exists while an analysis is open. It keeps
// the host's record addresses, the active tool, the measurement being
// placed and the drag state; it routes mouse and key events and speaks
// to the host through its window messages.
#pragma once
#include <windows.h>

#include "family/host_records.h"
#include "measure/dist_info.h"

namespace zarvek {

constexpr int32_t kModeNone = 0;
constexpr int32_t kModeDist2 = 10;
constexpr int32_t kModeDist3 = 20;

class TDistProc {
 public:
  TDistProc(HostStartInfo* start, HostList* images, ViewState* view,
            DisplayMap* map);
  ~TDistProc();
  TDistProc(const TDistProc&) = delete;
  TDistProc& operator=(const TDistProc&) = delete;

  bool Start();
  bool Finish();
  void SetDrawMode(int32_t mode);

  bool MouseDown(int32_t image, uint8_t button, uint8_t shift, int32_t x,
                 int32_t y);
  bool MouseMove(int32_t image, uint8_t shift, int32_t x, int32_t y);
  bool MouseUp(int32_t image, uint8_t button, uint8_t shift, int32_t x,
               int32_t y);
  bool HandleKey(uint16_t& key, uint8_t shift);

  // Host messages.
  void RedrawImage(int32_t image);
  void SetHostControlsEnabled(bool enable);
  void SendCursor(int32_t cursor);
  void PostAnalysisEnded();

  // Placing (new measurements).
  bool DrawDown(int32_t image, int32_t x, int32_t y, uint8_t shift);
  bool DrawMove(int32_t image, int32_t x, int32_t y);
  bool DrawUp(int32_t image, int32_t x, int32_t y, uint8_t shift);
  // Selecting and moving.
  bool EditDown(int32_t image, int32_t x, int32_t y, uint8_t shift);
  bool EditMove(int32_t image, int32_t x, int32_t y, uint8_t shift);
  bool EditUp(int32_t image, int32_t x, int32_t y, uint8_t shift);

  // Host records, re-read at every use.
  int32_t ImageCount() const { return ImageRecordList->Count; }
  ImageRecord* Image(int32_t i) const {
    return static_cast<ImageRecord*>(ImageRecordList->At(i));
  }
  // m, when entry index of image still holds it: the same address and
  // still one of this library's measurements (a foreign object can take
  // the freed memory of ours); otherwise null. Indices held across calls
  // name entries of lists the host also changes.
  TDistInfo* MeasurementAt(int32_t image, int32_t index, TDistInfo* m) const;
  // Whether any entry of image's list still holds measurement m.
  bool ImageHolds(int32_t image, TDistInfo* m) const;
  // The measurement being placed, checked against the host's list.
  TDistInfo* CurrentPlacement() const {
    return MeasurementAt(CurImage, CurObject, CurPlaced);
  }
  // Ends a drag whose release never came: copies released.
  void AbandonDrag();
  // Ends the placement under way, if any: its unfinished measurement is
  // removed (when its entry still holds it) and its image redrawn, and the
  // host's controls are enabled again if this controller disabled them.
  void DiscardPlacement();

  int32_t DownX = 0, DownY = 0;
  int32_t Dragging = 0;
  int32_t DragPart = 0;
  int32_t DragImage = 0;
  int32_t DragObject = 0;
  uint8_t QuietClose = 0;
  uint8_t FreeOnFinish = 0;
  HWND AppHandle = nullptr;
  HWND HostWnd = nullptr;
  ViewState* View = nullptr;
  DisplayMap* Map = nullptr;
  HostList* ImageRecordList = nullptr;
  int32_t KindId = 0, SubId = 0;
  int32_t DrawMode = 0;
  int32_t PasteActive = 0;
  int32_t CurImage = -1;
  int32_t CurObject = -1;
  uint8_t HostLocked = 0;

  // The object the placement and the drag started on: the indices above
  // name entries of lists the host also changes, so every use checks
  // that the entry still holds this object.
  TDistInfo* CurPlaced = nullptr;
  TDistInfo* DragTarget = nullptr;
};

// The controller of the open analysis, or null.
extern TDistProc* DistProc;

// Image eligibility: the file name's extension is not ".bmp" in any case.
bool IsEligibleImage(const ImageRecord* image);

}  // namespace zarvek
