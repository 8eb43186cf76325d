// A small window layer over Win32: forms owned by the host application's
// window, with a deferred release and message dispatch that never lets an
// exception escape the window procedure.
#pragma once
#include <windows.h>

#include "support/handles.h"

namespace zarvek {

// The window the library's forms belong to while an analysis is open
// (the host's application window); null otherwise.
extern HWND ApplicationHandle;

HINSTANCE ModuleInstance();

// Posted to a form by Release; the form destroys itself when it arrives,
// after every message queued before it.
constexpr UINT kMsgRelease = WM_APP + 0x100;

// The UI font of the tool windows: 12-pixel cell, Shift-JIS.
HFONT CreateUiFont();

class Form {
 public:
  virtual ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  HWND Handle() const { return hwnd_.get(); }
  bool Visible() const;
  void Show();
  void Hide();
  void SetPosition(int left, int top);
  // Destroys the window (and this object) once the messages already
  // queued for it have been processed.
  void Release();

 protected:
  Form() = default;
  // Creates the window: client size, styles, owned by ApplicationHandle.
  bool CreateFormWindow(const wchar_t* caption, int clientW, int clientH,
                        DWORD style, DWORD exStyle);
  virtual LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
  virtual void OnHide() {}
  HFONT Font() const { return static_cast<HFONT>(font_.get()); }
  // Creates a child control with the form's font.
  HWND AddControl(const wchar_t* cls, const wchar_t* text, DWORD style,
                  int x, int y, int w, int h, int id, HWND parent = nullptr,
                  DWORD exStyle = 0);

 private:
  static LRESULT CALLBACK WndProc(HWND h, UINT msg, WPARAM wp,
                                  LPARAM lp) noexcept;
  UniqueWindow hwnd_;
  UniqueGdiObject font_;
  bool releasing_ = false;
};

}  // namespace zarvek
