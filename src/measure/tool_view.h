// What the analysis controller needs of the world above it: the tool
// window (as a narrow view: refresh, tool buttons, readout and the paste
// window it holds) and the owner of the analysis. Both are declared here,
// beneath the windows and the entry points that implement them, so the
// controller knows nothing of either.
#pragma once
#include <windows.h>

#include <cstdint>

namespace zarvek {

class ToolView {
 public:
  virtual HWND Handle() const = 0;
  // Screen position of the window's top-left corner.
  virtual void SetPosition(int left, int top) = 0;
  // Rebuilds the whole window from the controller and shows it.
  virtual void UpdateView() = 0;
  // Hides the window; its hide handler runs.
  virtual void HideView() = 0;
  // The position readout; paints at once.
  virtual void SetPosText(const char* text) = 0;
  // Down states of the two tool buttons (their click handlers do not run).
  virtual void SetDist2Down(bool down) = 0;
  virtual void SetDist3Down(bool down) = 0;
  // A press on an image while the paste window is open.
  virtual void PasteImageClicked(int32_t image) = 0;
  // Destroys the paste window now, if it is open (the tool window hears
  // of it as of any closing of the paste window).
  virtual void ClosePaste() = 0;

 protected:
  ~ToolView() = default;
};

// The owner of the one open analysis.
class AnalysisOwner {
 public:
  // The controller is done with its tool window: the owner releases it
  // (it is destroyed once the messages already queued for it are handled).
  virtual void ReleaseToolWindow() = 0;
  // The user closed the tool window: the owner ends the analysis.
  virtual void CloseRequested() = 0;

 protected:
  ~AnalysisOwner() = default;
};

}  // namespace zarvek
