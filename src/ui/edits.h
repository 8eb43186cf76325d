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
  // Paints text written since the last paint at once, by the edit's own
  // painting into a window DC, and leaves nothing for a later paint: a
  // paint cycle (update region, caret hidden and shown, paint DC) costs
  // several times the painting under some window systems, and the tool
  // window writes coordinates on every mouse move. An edit holding the
  // focus keeps its paint cycle, which hides the caret while it paints:
  // true when the text is left to it.
  bool PaintWrittenText();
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
  bool unpainted_ = false;  // text written and not painted yet
  bool focused_ = false;
};

}  // namespace zarvek
