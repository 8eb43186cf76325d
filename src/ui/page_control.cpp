#include "ui/page_control.h"

#include "ui/form.h"

namespace zarvek {

// ---- Container and PageControl ----

bool Container::Create(HWND parent, int id, Bounds b, bool visible) {
  return CreateCustom(WS_CLIPCHILDREN | (visible ? WS_VISIBLE : 0),
                      WS_EX_CONTROLPARENT, b, parent, id);
}

LRESULT Container::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT r = 0;
  if (Reflect(msg, wp, lp, &r)) return r;
  return Control::WindowProc(msg, wp, lp);
}

void Container::Paint(HDC dc) {
  RECT rc;
  GetClientRect(Handle(), &rc);
  FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
}

namespace {
// The pages fill the page control inside its frame.
constexpr int kPageInset = 4;
}  // namespace

bool PageControl::Create(HWND parent, int id, Bounds b) {
  return Container::Create(parent, id, b, true);
}

Container* PageControl::AddPage(int id) {
  RECT rc;
  GetClientRect(Handle(), &rc);
  auto* page = form_.Add<Container>();
  if (!page->Create(Handle(), id,
                    {kPageInset, kPageInset, rc.right - 2 * kPageInset,
                     rc.bottom - 2 * kPageInset},
                    false))
    return nullptr;
  pages_.push_back(page);
  return page;
}

bool PageControl::SetActivePage(Container* page) {
  if (page == active_) return false;
  Container* old = active_;
  active_ = page;
  if (page) page->SetVisible(true);
  if (old) {
    // A focus inside the page that goes away returns to the form.
    HWND f = GetFocus();
    if (f && (f == old->Handle() || IsChild(old->Handle(), f)))
      SetFocus(form_.Handle());
    old->SetVisible(false);
  }
  return true;
}

void PageControl::RepaintNow() {
  if (!Handle()) return;
  // Paints at once whatever is invalid (a page switch, an edit holding
  // the focus, a part another window uncovered): repainting every
  // unchanged control as well costs milliseconds on each mouse move.
  RedrawWindow(Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void PageControl::Paint(HDC dc) {
  RECT rc;
  GetClientRect(Handle(), &rc);
  FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(dc, &rc, EDGE_RAISED, BF_RECT | BF_SOFT);
}

}  // namespace zarvek
