// The window layer's forms: top-level windows owned by the host's
// application window, which own their controls and are released once
// the messages queued for them are handled.
#pragma once
#include <windows.h>

#include <memory>
#include <vector>

#include "support/handles.h"
#include "support/window_binding.h"
#include "ui/control.h"

namespace zarvek {

// The window the library's forms belong to while an analysis is open
// (the host's application window); null otherwise.
extern HWND ApplicationHandle;

// Posted to a form by ReleaseForm; the form is destroyed when it arrives,
// after every message queued before it.
constexpr UINT kMsgRelease = WM_APP + 0x100;

class Form {
 public:
  virtual ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  HWND Handle() const { return hwnd_.get(); }
  bool Visible() const;
  // Shows the window, by default without taking the activation.
  void Show(bool activate = false);
  void Hide();
  void SetPosition(int left, int top);
  bool Enabled() const;
  void SetEnabled(bool enabled);
  // The form has a window and is neither released nor being destroyed.
  bool Live() const { return hwnd_ && !releasing_ && !destroying_; }
  HFONT Font() const { return font_.get(); }
  HWND FindControl(int id) const { return zarvek::FindControl(Handle(), id); }
  // Moves the focus to the next (or previous) tab stop after from.
  void FocusNext(HWND from, bool backward);

  // A new control owned by the form; its window is made by its Create.
  template <typename T>
  T* Add() {
    controls_.push_back(std::unique_ptr<Control>(new T(*this)));
    return static_cast<T*>(controls_.back().get());
  }
  // Shows hint as the tooltip of a control.
  void AddHint(HWND control, const wchar_t* hint);

 protected:
  Form() = default;
  // Creates the window: client size, styles, owned by ApplicationHandle.
  bool CreateFormWindow(const wchar_t* caption, int clientW, int clientH,
                        DWORD style, DWORD exStyle);
  // Destroys the window and its children now. Derived forms call it
  // first in their destructors, so nothing of theirs runs while their
  // members go.
  void DestroyHandle();
  virtual LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
  virtual void OnHide() {}

 private:
  static LRESULT CALLBACK WndProc(HWND h, UINT msg, WPARAM wp,
                                  LPARAM lp) noexcept;
  UniqueWindow hwnd_;
  UniqueWindow tooltip_;
  UniqueFont font_;
  std::vector<std::unique_ptr<Control>> controls_;
  bool releasing_ = false;
  bool destroying_ = false;
  friend void ReleaseForm(std::unique_ptr<Form> form);
};

// Takes a form over from its owner and destroys it (window and object)
// once the messages already queued for its window have been processed;
// at once when it has no window. The released forms are owned here until
// then.
void ReleaseForm(std::unique_ptr<Form> form);
// Destroys a released form now, if it is still waiting.
void DestroyReleasedForm(Form* form);

}  // namespace zarvek
