// Containers of the window layer: plain pages and panels, and a page
// control without tabs.
#pragma once
#include <windows.h>

#include <vector>

#include "ui/control.h"

namespace zarvek {

// A plain container: page, panel. Passes its children's notifications
// on to them.
class Container : public Control {
 public:
  explicit Container(Form& f) : Control(f) {}
  bool Create(HWND parent, int id, Bounds b, bool visible);

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  void Paint(HDC dc) override;
};

// A page control whose tabs are never shown: the pages are containers
// filling its inner area, and exactly one of them is visible.
class PageControl : public Container {
 public:
  explicit PageControl(Form& f) : Container(f) {}
  bool Create(HWND parent, int id, Bounds b);
  // Adds a hidden page.
  Container* AddPage(int id);
  // True when another page is shown now (it is then to be painted).
  bool SetActivePage(Container* page);
  Container* ActivePage() const { return active_; }
  // Repaints the control and every child with something to paint, now.
  void RepaintNow();

 protected:
  void Paint(HDC dc) override;

 private:
  std::vector<Container*> pages_;
  Container* active_ = nullptr;
};

}  // namespace zarvek
