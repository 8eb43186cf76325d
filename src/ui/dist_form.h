// The measurement tool window.
#pragma once
#include <windows.h>

#include <cstdint>

#include "ui/window_layer.h"

namespace zarvek {

class TDistInfo;

// Control identifiers, stable for the host and the tests.
namespace ctl {
constexpr int PosPanel = 1001;
constexpr int PosTitleLbl = 1002;
constexpr int NoSetSpeedButton = 1010;
constexpr int Dist2SpeedButton = 1011;
constexpr int Dist3SpeedButton = 1012;
}  // namespace ctl

class TDistForm : public Form {
 public:
  // Creates the window hidden, owned by ApplicationHandle.
  static TDistForm* CreateForm();

  void UpdateView();
  void HideView();
  // The controller's position readout.
  void SetPosText(const char* text);

  // Down states of the two tool buttons.
  void SetDist2Down(bool down);
  void SetDist3Down(bool down);
  bool Dist2Down() const { return dist2Down_; }
  bool Dist3Down() const { return dist3Down_; }

  // Close request (the user closing the window): ends the analysis.
  void FormClose();

  bool Updating = false;
  TDistInfo* ShownObject = nullptr;
  int32_t ShownImage = 0;

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  void OnHide() override;  // FormHide

 private:
  TDistForm() = default;
  bool Build();
  HWND posPanel_ = nullptr;
  bool dist2Down_ = false;
  bool dist3Down_ = false;
};

// The tool window of the open analysis, or null.
extern TDistForm* DistForm;

}  // namespace zarvek
