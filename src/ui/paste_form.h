// The paste window: copies the measurement shown in the tool window onto
// each image the user then clicks in the host, or onto all images
// selected in the host at the press of a button. While it is open the
// tool window is disabled and the controller's PasteActive flag sends
// image presses here.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>

#include "family/control_ids.h"
#include "ui/window_layer.h"

namespace zarvek {

class TPasteForm : public Form {
 public:
  // Creates the window hidden, centred on the screen, owned by
  // ApplicationHandle; FormCreate has run. Null when it cannot be made.
  static std::unique_ptr<TPasteForm> CreateForm();
  // FormDestroy: tells the tool window (PasteClosed).
  ~TPasteForm() override;

  // A press on image imageIndex in the host, while PasteActive is 1.
  // Always true.
  bool ImageClicked(int32_t imageIndex);
  // The close request: hides the window and frees it once the messages
  // queued for it have been processed.
  void Close();

  // 0: paste onto the clicked image; 1: onto the selected images.
  int32_t SelectMode = 0;

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  TPasteForm() = default;
  bool Build();

  void FormCreate();
  void ClickImgRadioButtonClick();
  void PasteSelImgExecButtonClick();
  void CloseButtonClick() { Close(); }
  void FormDestroy();

  ImageBox* figure_ = nullptr;
  CheckBox* clickRadio_ = nullptr;
  CheckBox* selectRadio_ = nullptr;
  Button* execButton_ = nullptr;
  bool created_ = false;  // FormDestroy runs only for a finished window
};

// The open paste window, or null; set only while PasteActive is 1.
extern TPasteForm* PasteForm;

// Destroys the paste window now, if there is one (its destruction runs
// the tool window's PasteClosed). For the end of an analysis.
void DestroyPasteForm();

}  // namespace zarvek
