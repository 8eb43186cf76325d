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

class TDistForm;
class TDistProc;

class TPasteForm : public Form {
 public:
  // Creates the window hidden, centred on the screen, owned by
  // ApplicationHandle, working for the tool window owner; FormCreate has
  // run. Null when it cannot be made.
  static std::unique_ptr<TPasteForm> CreateForm(TDistForm& owner);
  // FormDestroy: tells the tool window (PasteClosed), when there is one.
  ~TPasteForm() override;

  // The tool window goes first: nothing is told to it any more.
  void DetachOwner() { owner_ = nullptr; }

  // A press on image imageIndex in the host, while PasteActive is 1.
  // Always true.
  bool ImageClicked(int32_t imageIndex);
  // The close request: hides the window and frees it once the messages
  // queued for it have been processed.
  void Close();

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  friend struct TPasteFormTestAccess;
  explicit TPasteForm(TDistForm& owner) : owner_(&owner) {}
  bool Build();
  // The tool window's controller, or null.
  TDistProc* Controller() const;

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
  TDistForm* owner_;
  // 0: paste onto the clicked image; 1: onto the selected images.
  int32_t SelectMode = 0;
};

}  // namespace zarvek
