// The window layer's single-line edit.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>

#include "ui/control.h"

namespace zarvek {

// A single-line edit that reports leaving it and the characters typed.
class Edit : public Control {
 public:
  explicit Edit(Form& f) : Control(f) {}
  // Single line, at most maxChars characters, input method switched off.
  bool Create(HWND parent, int id, Bounds b, const wchar_t* text, int maxChars);
  // Writes the text only when it differs, so an unchanged value keeps
  // the caret and selection.
  void SetText(const wchar_t* text);
  // Copies the text into buf (always terminated).
  void GetText(wchar_t* buf, int size) const;

  // The focus moved from the edit to another place in the same form.
  std::function<void()> OnExit;
  // A typed character; the handler may replace it, 0 swallows it.
  std::function<void(wchar_t& key)> OnKeyPress;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  void OnCommand(UINT code) override;

 private:
  static constexpr int kKnownChars = 32;
  // The edit's text as last read; stale once the edit reports a change.
  wchar_t known_[kKnownChars] = {};
  bool knownValid_ = false;
};

}  // namespace zarvek
