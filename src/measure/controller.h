// The analysis controller: one exists while an analysis is open. It keeps
// the host's record addresses, the active tool, the measurement being
// placed and the drag state; it routes mouse and key events and speaks
// to the host through its window messages.
#pragma once
#include <windows.h>

#include "family/host_records.h"
#include "measure/dist_info.h"
#include "measure/geometry.h"
#include "measure/tool_view.h"

namespace zarvek {

constexpr int32_t kModeNone = 0;
constexpr int32_t kModeDist2 = 10;
constexpr int32_t kModeDist3 = 20;

// The fields that hold the whole state of an open analysis apart from its
// two windows (the measurements themselves live in the host's images).
struct AnalysisState {
  int32_t DownX = 0, DownY = 0;
  int32_t Dragging = 0;  // 0 none, 1 armed, 2 under way
  int32_t DragPart = 0;
  int32_t DragImage = 0;
  int32_t DragObject = 0;
  bool QuietClose = false;  // the close request's byte was not 0
  HWND AppHandle = nullptr;
  HWND HostWnd = nullptr;
  ViewState* View = nullptr;
  DisplayMap* Map = nullptr;
  vcl::List* ImageRecordList = nullptr;
  int32_t KindId = 0, SubId = 0;
  int32_t DrawMode = 0;
  bool PasteActive = false;
  int32_t CurImage = -1;
  int32_t CurObject = -1;
  bool HostLocked = false;  // a disabling MsgHostControls is unanswered
  // The object the placement and the drag started on: the indices above
  // name entries of lists the host also changes, so every use checks
  // that the entry still holds this object.
  TDistInfo* CurPlaced = nullptr;
  TDistInfo* DragTarget = nullptr;
};

class TDistProc {
 public:
  // Keeps the host's record addresses; the tool window comes with
  // AttachView.
  TDistProc(AnalysisOwner& owner, const HostStartInfo& start, vcl::List* images,
            ViewState* view, DisplayMap* map);
  ~TDistProc();
  TDistProc(const TDistProc&) = delete;
  TDistProc& operator=(const TDistProc&) = delete;

  // The tool window exists: it is placed at the host's tool position,
  // its handle goes to the start record, the two-point button goes down
  // and the two-point tool is active.
  void AttachView(ToolView* view, HostStartInfo* start);

  bool Start();
  // Ends the analysis in the modes the close request and the user's
  // close give; the owner destroys the controller afterwards.
  bool Finish();
  // CloseAnalysis: Finish with QuietClose taken from the request byte.
  void Close(uint8_t mode);
  // The user closed the tool window: the owner runs Finish and destroys
  // this controller.
  void RequestClose();
  // Opening over this analysis: a placement under way ends as a close
  // would end it, then the analysis ends quietly.
  void Supersede();
  // A refused OpenAnalysis while this analysis is open: it ends as a
  // CloseAnalysis with a zero request byte ends it, except that the
  // message telling refusalHost of the end is left to the refusal, which
  // sends one for both.
  void CloseForRefusal(HWND refusalHost);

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

  // ---- verbs for the windows ----
  // Ends the placement under way, if any: its unfinished measurement is
  // removed (when its entry still holds it) and its image redrawn, and
  // the host's controls come back.
  void DiscardPlacement();
  // Enables the host's controls again if this controller disabled them.
  void UnlockHost();
  // The Reset button: a lost drag ends, every measurement of ours in
  // every image goes (each changed image redrawn), the placement with
  // them; the host is unlocked after the window's refresh.
  void ResetMeasurements();
  // Every selected measurement of ours goes; each changed image is
  // redrawn.
  void DeleteSelection();
  // The paste window opened or closed.
  void SetPasteActive(bool active);

  // ---- reading ----
  const AnalysisState& State() const { return state_; }
  int32_t ImageCount() const { return state_.ImageRecordList->Count; }
  ImageRecord* Image(int32_t i) const {
    return static_cast<ImageRecord*>(state_.ImageRecordList->At(i));
  }
  // m, when entry index of image still holds it: the same address and
  // still one of this library's measurements (a foreign object can take
  // the freed memory of ours); otherwise null. Indices held across calls
  // name entries of lists the host also changes.
  TDistInfo* MeasurementAt(int32_t image, int32_t index, TDistInfo* m) const;
  // Whether any entry of image's list still holds measurement m.
  bool ImageHolds(int32_t image, TDistInfo* m) const;
  // f(index, m) for every measurement of ours in image's list, first to
  // last; f returns false to stop. Allocates nothing.
  template <typename F>
  void ForEachMeasurementIn(int32_t image, F&& f) const {
    const ImageObjects objects = ObjectsOf(Image(image));
    for (int32_t j = 0; j < objects.Count(); ++j)
      if (TDistInfo* m = AsDistInfo(objects.At(j)))
        if (!f(j, m)) return;
  }
  // f(image, index, m) for every measurement of ours in every image, in
  // list order; f returns false to stop.
  template <typename F>
  void ForEachMeasurement(F&& f) const {
    bool go = true;
    for (int32_t i = 0; go && i < ImageCount(); ++i)
      ForEachMeasurementIn(
          i, [&](int32_t j, TDistInfo* m) { return go = f(i, j, m); });
  }
  // The measurement being placed, checked against the host's list.
  TDistInfo* CurrentPlacement() const {
    return MeasurementAt(state_.CurImage, state_.CurObject, state_.CurPlaced);
  }

  // Placing (new measurements).
  bool DrawDown(int32_t image, int32_t x, int32_t y, uint8_t shift);
  // The moves take the transform their event built for image.
  bool DrawMove(int32_t image, int32_t x, int32_t y, const ViewTransform& vt);
  bool DrawUp(int32_t image, int32_t x, int32_t y, uint8_t shift);
  // Selecting and moving.
  bool EditDown(int32_t image, int32_t x, int32_t y, uint8_t shift);
  bool EditMove(int32_t image, int32_t x, int32_t y, uint8_t shift,
                const ViewTransform& vt);
  bool EditUp(int32_t image, int32_t x, int32_t y, uint8_t shift);
  // Ends a drag whose release never came: copies released.
  void AbandonDrag();

 private:
  friend struct TDistProcTestAccess;
  // UpdateView of the tool window, when there is one.
  void RefreshView();
  // Placing: the placement's object is gone from its list.
  void EndLostPlacement();
  // Placing: a two-point placement whose release never came ends where
  // it stands.
  void EndUnreleasedPlacement();
  // Selecting and moving.
  TDistInfo* DraggedObject() const;
  void EndDrag();

  AnalysisOwner& owner_;
  ToolView* view_ = nullptr;
  // Finish posts the analysis-ended message (the refusal of another
  // opening posts its own instead).
  bool announceEnd_ = true;
  AnalysisState state_;
};

// The identifiers the host gave the open analysis, which every object
// the plug-in makes for it carries (a drag's copy made by the edit slot
// included); zero while no analysis is open.
struct AnalysisIdentifiers {
  int32_t KindId = 0;
  int32_t SubId = 0;
};
AnalysisIdentifiers OpenAnalysisIdentifiers();

// Image eligibility: the file name's extension is not ".bmp" in any case.
bool IsEligibleImage(const ImageRecord* image);

}  // namespace zarvek
