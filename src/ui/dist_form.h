// The measurement tool window: tool buttons, the position readout, the
// coordinate pages with their thumbnails, the background setting and
// the buttons that delete, reset, paste and close.
//
// The window keeps no measurement data: UpdateView rebuilds it from the
// controller and the host's image records every time.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "measure/tool_view.h"
#include "ui/window_layer.h"

namespace zarvek {

class TDistInfo;
class TDistProc;
class TPasteForm;

// Control identifiers of the tool window, stable for the host and the
// tests, unique within the window. Any of them is found with
// FindControl(form, id); step by step, a page's controls are
//   GetDlgItem(GetDlgItem(GetDlgItem(form, PageControl1), Dist2TabSheet),
//              Dist2SXEdit).
// An edit's identifier is its page's base + 10 + (tag mod 10).
namespace ctl {
// On the form, in tab order where they take the focus.
constexpr int DummyButton = 1000;
constexpr int PosPanel = 1001;
constexpr int PosTitleLbl = 1002;
constexpr int NoSetSpeedButton = 1010;
constexpr int Dist2SpeedButton = 1011;
constexpr int Dist3SpeedButton = 1012;
constexpr int PageControl1 = 1020;
constexpr int BkStsCheckBox = 1030;
constexpr int DeleteBtn = 1031;
constexpr int ResetBtn = 1032;
constexpr int CloseBtn = 1033;
// The pages, children of PageControl1.
constexpr int Dist2TabSheet = 1100;
constexpr int Dist3TabSheet = 1200;
constexpr int NoSetTabSheet = 1300;
// On Dist2TabSheet.
constexpr int DIst2XPosLabel = 1101;
constexpr int DIst2YPosLabel = 1102;
constexpr int DIst2Point1Label = 1103;
constexpr int DIst2Point2Label = 1104;
constexpr int Dist2SXEdit = 1110;  // tag 10
constexpr int Dist2SYEdit = 1111;  // tag 11
constexpr int Dist2EXEdit = 1112;  // tag 12
constexpr int Dist2EYEdit = 1113;  // tag 13
constexpr int P2PreviewImage = 1120;
constexpr int P2PasteButton = 1121;
// On Dist3TabSheet.
constexpr int DIst3XPosLabel = 1201;
constexpr int DIst3YPosLabel = 1202;
constexpr int DIst3Point1Label = 1203;
constexpr int DIst3Point2Label = 1204;
constexpr int DIst3Point3Label = 1205;
constexpr int Dist3SX1Edit = 1210;  // tag 20
constexpr int Dist3SY1Edit = 1211;  // tag 21
constexpr int Dist3EX1Edit = 1212;  // tag 22
constexpr int Dist3EY1Edit = 1213;  // tag 23
constexpr int Dist3EX2Edit = 1214;  // tag 24
constexpr int Dist3EY2Edit = 1215;  // tag 25
constexpr int P3PreviewImage = 1220;
constexpr int P3PasteButton = 1221;
}  // namespace ctl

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
  // Creates the window hidden, owned by ApplicationHandle; FormCreate
  // has run. Null when the window cannot be made.
  static std::unique_ptr<TDistForm> CreateForm();
  ~TDistForm() override;

  // The controller's view of the window.
  HWND Handle() const override { return Form::Handle(); }
  void SetPosition(int left, int top) override {
    Form::SetPosition(left, top);
  }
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
  void ShowPreview(PreviewImage* image);
  // The paste window's work on the tool window's state.
  void PasteTo(int32_t imageIndex);
  void PasteClosed();
  // The paste window asks to go: it is released (destroyed once the
  // messages queued for it are handled).
  void ReleasePaste(TPasteForm* form);
  // Destroys the paste window now, open or released.
  void DestroyPaste(TPasteForm* form);

  bool PreviewReady = false;
  bool Updating = false;
  TDistInfo* ShownObject = nullptr;
  int32_t ShownImage = 0;
  int16_t RestoreCursor = 0;
  std::vector<uint8_t> PastedMarks;

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  void OnHide() override;  // FormHide

 private:
  TDistForm();
  bool Build();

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

  void ShowMeasurement(TDistProc& proc, TDistInfo* m, int32_t image,
                       bool placing);
  // Clears a thumbnail and draws m (none: left empty) into it.
  void PaintPreview(PreviewImage* image, TDistInfo* m);
  // ShownObject is still an entry of ShownImage's list.
  bool ShownObjectPresent(TDistProc& proc) const;
  Edit* AddEdit(Container* page, int id, Bounds b, int32_t tag);

  std::unique_ptr<TPasteForm> paste_;
  std::unique_ptr<Glyph> pointerGlyph_, lineGlyph_, angleGlyph_, resetGlyph_,
      closeGlyph_;

  SpeedButton* noSetButton_ = nullptr;
  SpeedButton* dist2Button_ = nullptr;
  SpeedButton* dist3Button_ = nullptr;
  Label* posPanel_ = nullptr;
  PageControl* pageControl_ = nullptr;
  Container* dist2Page_ = nullptr;
  Container* dist3Page_ = nullptr;
  Container* noSetPage_ = nullptr;
  Edit* dist2Edits_[4] = {};
  Edit* dist3Edits_[6] = {};
  ImageBox* p2Preview_ = nullptr;
  ImageBox* p3Preview_ = nullptr;
  Button* p2Paste_ = nullptr;
  Button* p3Paste_ = nullptr;
  CheckBox* bkStsBox_ = nullptr;
  Button* dummyButton_ = nullptr;
};

// The tool window of the open analysis, or null.
extern TDistForm* DistForm;

}  // namespace zarvek
