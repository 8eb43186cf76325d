// The measurement tool window: tool buttons, the position readout, the
// coordinate pages with their thumbnails, the background setting and
// the buttons that delete, reset, paste and close.
//
// The window keeps no measurement data: UpdateView rebuilds it from the
// controller and the host's image records every time.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "family/control_ids.h"
#include "measure/tool_view.h"
#include "ui/window_layer.h"

namespace zarvek {

class TDistInfo;
class TDistProc;
class TPasteForm;

// Readies a thumbnail image: pen of the host's preview colour, black
// brush and background, filled black.
void PrepareThumbnail(PreviewBitmap& image, int32_t previewColor);

// The coordinate shown for image coordinate v: x - width div 2 for x,
// height div 2 - y for y (div truncating toward zero).
int32_t ShownX(int32_t x, int16_t width);
int32_t ShownY(int32_t y, int16_t height);
// Edit text as a coordinate: an optional sign and decimal digits, at
// most eight of them; anything else is the absent marker -9999.
int32_t ParseCoordinate(const wchar_t* text);

class TDistForm final : public Form, public ToolView {
 public:
  // Creates the window hidden, owned by ApplicationHandle, working for
  // controller; FormCreate has run. Null when the window cannot be made.
  static std::unique_ptr<TDistForm> CreateForm(TDistProc* controller);
  ~TDistForm() override;

  // The controller the window works for; null once it has gone (the
  // window may outlive it by the messages queued for it).
  TDistProc* Controller() const { return proc_; }
  void DetachController() { proc_ = nullptr; }

  // The controller's view of the window.
  HWND Handle() const override { return Form::Handle(); }
  void SetPosition(int left, int top) override { Form::SetPosition(left, top); }
  // Refreshes the whole window from the controller and shows it.
  void UpdateView() override;
  // Hides the window; hiding runs FormHide.
  void HideView() override;
  void SetPosText(const char* text) override;
  void SetDist2Down(bool down) override;
  void SetDist3Down(bool down) override;
  void PasteImageClicked(int32_t image) override;
  void ClosePaste() override;

  bool Dist2Down() const;
  bool Dist3Down() const;

  // Close request (the user closing the window): ends the analysis.
  void FormClose();

  // Clears a thumbnail and draws ShownObject into it, when its image
  // still holds it.
  void ShowPreview(PreviewBitmap* image);
  // The paste window's work on the tool window's state: a copy of the
  // shown measurement onto an image, unless it has one of this opening.
  void PasteTo(int32_t imageIndex);
  void PasteClosed();
  // The paste window asks to go: it is released (destroyed once the
  // messages queued for it are handled).
  void ReleasePaste(TPasteForm* form);
  // Destroys the paste window now, open or released (its destruction
  // runs PasteClosed). For the end of an analysis.
  void DestroyPasteForm();

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  void OnHide() override;  // FormHide

 private:
  friend struct TDistFormTestAccess;
  explicit TDistForm(TDistProc* controller);
  bool Build();
  void BuildReadout();
  bool BuildPages();
  void BuildButtons();
  void BuildToolButtons();
  std::function<void(uint16_t&, uint8_t)> KeysToForm();

  // Event handlers, named after the control and the event.
  void FormCreate();
  void BkStsCheckBoxClick();
  void ProcSpeedButtonClick(SpeedButton* sender);
  void DeleteBtnClick();
  void ResetBtnClick();
  void CloseBtnClick();
  void PasteButtonClick();
  void FormKeyDown(uint16_t& key, uint8_t shift);
  void EditKeyPress(Edit* sender, wchar_t& key);
  void EditExit(Edit* sender);
  void FormActivate(WPARAM wp, LPARAM lp);

  // Shows m's page and values; true when it left something for the
  // page's own painting.
  bool ShowMeasurement(TDistProc& proc, TDistInfo* m, int32_t image,
                       bool placing);
  // Clears a thumbnail and draws m (none: left empty) into it.
  void PaintPreview(PreviewBitmap* image, TDistInfo* m);
  // ShownObject is still an entry of ShownImage's list.
  bool ShownObjectPresent(TDistProc& proc) const;
  // The window's owner (the host's application window) is minimised.
  bool OwnerMinimised() const;
  // Shows the window as a refresh does: activated the first time.
  void ShowForUser();
  // A first show while the owner is minimised comes with its restore.
  void WaitForOwnerRestore();
  void StopWaitingForOwner();
  void OwnerRestoreTick();
  static constexpr UINT_PTR kOwnerRestoreTimer = 1;
  static constexpr UINT kOwnerRestorePollMs = 50;
  Edit* AddEdit(Container* page, int id, Bounds b, int32_t tag);

  TDistProc* proc_;
  std::unique_ptr<TPasteForm> paste_;
  // The paste window released by its close request, until it is gone.
  TPasteForm* releasedPaste_ = nullptr;
  bool shownBefore_ = false;      // UpdateView has shown the window once
  bool waitingForOwner_ = false;  // the owner-restore timer runs
  std::unique_ptr<Glyph> pointerGlyph_, lineGlyph_, angleGlyph_, resetGlyph_,
      closeGlyph_;

  SpeedButton* noSetButton_ = nullptr;
  SpeedButton* dist2Button_ = nullptr;
  SpeedButton* dist3Button_ = nullptr;
  Label* posPanel_ = nullptr;
  PageControl* pageControl_ = nullptr;
  Container* noSetPage_ = nullptr;
  // The two-point page, then the three-point page.
  struct CoordPage {
    Container* page = nullptr;
    Edit* edits[6] = {};  // by coordinate: x1, y1, x2, y2 (, x3, y3)
    ImageBox* preview = nullptr;
    Button* paste = nullptr;
  };
  CoordPage pages_[2];
  CheckBox* bkStsBox_ = nullptr;
  // DummyButton: invisible, it takes the focus for a moment so that the
  // focus ends on the window itself, on no control.
  Button* focusHolder_ = nullptr;

  // The window's own state: the thumbnails are prepared, a refresh is
  // under way (edits' events are not the user's then), the measurement
  // shown and its image, the cursor the host gets back when the paste
  // window closes, and the images that hold a copy of this opening.
  bool PreviewReady = false;
  bool Updating = false;
  TDistInfo* ShownObject = nullptr;
  int32_t ShownImage = 0;
  int16_t RestoreCursor = 0;
  std::vector<uint8_t> PastedMarks;
};

}  // namespace zarvek
