// Helper of the real-input test: writes test pictures and reports where
// the workbench's windows and controls are on the screen, and what state
// its controls are in, as another program sees them (window handles,
// rectangles, styles, and the workbench's query message). It never sends
// input: the test moves the real pointer with xdotool.
//
//   wb_probe make-png FILE W H | make-bmp FILE W H
//   wb_probe wait-window CAPTION [MS]     prints the window's rectangle
//   wb_probe wait-gone CAPTION [MS]
//   wb_probe panel N                      screen rectangle of panel N
//   wb_probe control CAPTION ID           screen rectangle of a control
//   wb_probe closebox                     a screen point on the close box
//   wb_probe maxbox                       a screen point on the maximise box
//   wb_probe text CAPTION ID              a control's text (UTF-8)
//   wb_probe checked CAPTION ID           1 when the check box is ticked
//   wb_probe images                       how many images are open
//   wb_probe screenshot FILE [L T R B]    the screen (or a rectangle) as PNG
//   wb_probe state                        menus, toolbar, analysis, results
//   wb_probe wait-state KEY=VALUE [MS]    until the state line holds it
//
// Rectangles print as "left top right bottom"; exit code 0 on success,
// 1 on failure or timeout, 2 for a bad command line.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "picture.h"
#include "png_file.h"
#include "window_driver.h"
#include "workbench.h"

namespace {

HWND MainWindow() { return FindWindowW(workbench::kMainClass, nullptr); }

void PrintRect(const RECT& r) {
  std::printf("%ld %ld %ld %ld\n", r.left, r.top, r.right, r.bottom);
}

// Polls every 50 ms until f() holds or ms have passed.
template <typename F>
bool WaitFor(int ms, F f) {
  for (int waited = 0;; waited += 50) {
    if (f()) return true;
    if (waited >= ms) return false;
    Sleep(50);
  }
}

std::string State() {
  HWND w = MainWindow();
  if (!w) return "no-window";
  const UINT q = RegisterWindowMessageW(workbench::kQueryMessage);
  DWORD_PTR bits = 0, rows = 0;
  if (!SendMessageTimeoutW(w, q, workbench::query::Controls, 0, SMTO_BLOCK,
                           5000, &bits) ||
      !SendMessageTimeoutW(w, q, workbench::query::ResultRows, 0, SMTO_BLOCK,
                           5000, &rows))
    return "no-answer";
  auto three = [](bool all, bool none) {
    return all ? "enabled" : none ? "disabled" : "mixed";
  };
  // The toolbar is checked here as well, through the buttons' own styles.
  bool allOn = true, allOff = true;
  for (int id : {workbench::cmd::Open, workbench::cmd::SavePanel,
                 workbench::cmd::ZoomIn, workbench::cmd::Analysis}) {
    HWND b = GetDlgItem(w, id);
    if (!b) continue;
    if (IsWindowEnabled(b))
      allOff = false;
    else
      allOn = false;
  }
  DWORD_PTR cal = 0, unsaved = 0, active = 0, tool = 0;
  SendMessageTimeoutW(w, q, workbench::query::Calibration, 0, SMTO_BLOCK, 5000,
                      &cal);
  SendMessageTimeoutW(w, q, workbench::query::Unsaved, 0, SMTO_BLOCK, 5000,
                      &unsaved);
  SendMessageTimeoutW(w, q, workbench::query::ActivePanel, 0, SMTO_BLOCK, 5000,
                      &active);
  SendMessageTimeoutW(w, q, workbench::query::Tool, 0, SMTO_BLOCK, 5000, &tool);
  char buf[256];
  std::snprintf(buf, sizeof buf,
                "menu=%s toolbar=%s buttons=%s analysis=%s results=%u "
                "calibration=%08lx unsaved=%u active=%u tool=%u",
                three(bits & workbench::query::MenuAllEnabled,
                      bits & workbench::query::MenuAllDisabled),
                three(bits & workbench::query::ToolbarAllEnabled,
                      bits & workbench::query::ToolbarAllDisabled),
                three(allOn, allOff),
                (bits & workbench::query::AnalysisOpen) ? "open" : "closed",
                static_cast<unsigned>(rows), static_cast<unsigned long>(cal),
                static_cast<unsigned>(unsaved), static_cast<unsigned>(active),
                static_cast<unsigned>(tool));
  return buf;
}

bool WriteBmp(const std::wstring& path, const refhost::PictureBuffer& p) {
  const int stride = p.width * 3 + (4 - p.width * 3 % 4) % 4;
  BITMAPFILEHEADER fh = {};
  BITMAPINFOHEADER ih = {};
  ih.biSize = sizeof ih;
  ih.biWidth = p.width;
  ih.biHeight = -p.height;  // top-down
  ih.biPlanes = 1;
  ih.biBitCount = 24;
  ih.biSizeImage = stride * p.height;
  fh.bfType = 0x4D42;
  fh.bfOffBits = sizeof fh + sizeof ih;
  fh.bfSize = fh.bfOffBits + ih.biSizeImage;
  std::vector<uint8_t> rows(ih.biSizeImage, 0);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      uint32_t c = p.pixels[static_cast<size_t>(y) * p.width + x];
      uint8_t* d = &rows[static_cast<size_t>(y) * stride + 3 * x];
      d[0] = c & 0xFF;
      d[1] = (c >> 8) & 0xFF;
      d[2] = (c >> 16) & 0xFF;
    }
  FILE* f = _wfopen(path.c_str(), L"wb");
  if (!f) return false;
  bool ok = fwrite(&fh, sizeof fh, 1, f) == 1 &&
            fwrite(&ih, sizeof ih, 1, f) == 1 &&
            fwrite(rows.data(), 1, rows.size(), f) == rows.size();
  return fclose(f) == 0 && ok;
}

int Usage() {
  std::fprintf(stderr, "wb_probe: bad command line (see the source)\n");
  return 2;
}

// make-png|make-bmp <path> <width> <height>: a sample picture written.
int MakePicture(char** argv, wchar_t** wargv, const std::string& c) {
  refhost::PictureBuffer p =
      refhost::MakeSamplePicture(std::atoi(argv[3]), std::atoi(argv[4]));
  bool ok = c == "make-png"
                ? refhost::WritePng(std::wstring(wargv[2]), p.pixels.data(),
                                    p.width, p.height)
                : WriteBmp(std::wstring(wargv[2]), p);
  return ok ? 0 : 1;
}

// wait-window|wait-gone <caption>: until a window of that caption shows
// (its rectangle printed) or is gone.
int WaitWindow(wchar_t** wargv, const std::string& c, int ms) {
  const std::wstring caption = std::wstring(wargv[2]);
  const bool gone = c == "wait-gone";
  HWND w = nullptr;
  bool ok = WaitFor(ms, [&] {
    w = FindWindowW(nullptr, caption.c_str());
    return gone ? !w : (w && IsWindowVisible(w));
  });
  if (ok && !gone) {
    RECT r;
    GetWindowRect(w, &r);
    PrintRect(r);
  }
  return ok ? 0 : 1;
}

// closebox|maxbox: where to click the main window's caption box.
int CaptionBox(const std::string& c) {
  // A caption box is where the window's own hit test says it is: walk
  // the caption row from the right.
  const DWORD_PTR want = c == "closebox" ? HTCLOSE : HTMAXBUTTON;
  HWND w = MainWindow();
  RECT r;
  if (!w || !GetWindowRect(w, &r)) return 1;
  for (int y = r.top + 2; y < r.top + 40; y += 2)
    for (int x = r.right - 2; x > r.right - 140; x -= 2) {
      DWORD_PTR hit = 0;
      if (SendMessageTimeoutW(w, WM_NCHITTEST, 0, MAKELPARAM(x, y), SMTO_BLOCK,
                              5000, &hit) &&
          hit == want) {
        // Aim at the middle of the box's row of hits.
        int left = x;
        DWORD_PTR h2 = want;
        while (h2 == want && left > r.right - 180) {
          left -= 1;
          SendMessageTimeoutW(w, WM_NCHITTEST, 0, MAKELPARAM(left, y),
                              SMTO_BLOCK, 5000, &h2);
        }
        std::printf("%d %d\n", (left + 1 + x) / 2, y + 4);
        return 0;
      }
    }
  return 1;
}

// text|checked <caption> <id>: a control's text, or whether it is checked.
int ControlText(char** argv, wchar_t** wargv, const std::string& c) {
  HWND top = FindWindowW(nullptr, std::wstring(wargv[2]).c_str());
  HWND ctl = top ? refhost::FindControl(top, std::atoi(argv[3])) : nullptr;
  if (!ctl) return 1;
  if (c == "checked")
    std::printf("%d\n", refhost::Checked(ctl) ? 1 : 0);
  else {
    // The whole text, however long (a message box's is), asked of the
    // control itself: an edit's text is its own, not the window name.
    DWORD_PTR length = 0;
    SendMessageTimeoutW(ctl, WM_GETTEXTLENGTH, 0, 0, SMTO_BLOCK, 5000, &length);
    std::vector<wchar_t> text(length + 1, L'\0');
    DWORD_PTR got = 0;
    SendMessageTimeoutW(ctl, WM_GETTEXT, text.size(),
                        reinterpret_cast<LPARAM>(text.data()), SMTO_BLOCK, 5000,
                        &got);
    std::printf("%s\n", workbench::Utf8(text.data()).c_str());
  }
  return 0;
}

// screenshot <path> [left top right bottom]: the screen as PNG.
int Screenshot(int argc, char** argv, wchar_t** wargv) {
  // What the screen shows, or a rectangle of it, as PNG.
  RECT r = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (argc == 7)
    r = {std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]),
         std::atoi(argv[6])};
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return 2;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, dib);
  BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  GdiFlush();
  bool ok = bits && refhost::WritePng(std::wstring(wargv[2]),
                                      static_cast<uint32_t*>(bits), w, h);
  SelectObject(mem, old);
  DeleteObject(dib);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return ok ? 0 : 1;
}

// wait-state <word>: until the state line holds the word; the line printed.
int WaitState(char** argv, int ms) {
  const std::string want = argv[2];
  std::string s;
  bool ok = WaitFor(ms, [&] {
    s = " " + State() + " ";
    return s.find(" " + want + " ") != std::string::npos;
  });
  std::printf("%s\n", s.c_str() + 1);
  return ok ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** wargv) {
  if (argc < 2) return Usage();
  // Captions and paths arrive as they were typed (Japanese included);
  // the rest of the words are plain ASCII.
  std::vector<std::string> words;
  for (int i = 0; i < argc; ++i) words.push_back(workbench::Utf8(wargv[i]));
  std::vector<char*> av;
  for (std::string& w : words) av.push_back(&w[0]);
  char** argv = av.data();
  const std::string c = argv[1];
  const int ms = [&] {
    for (int i = 2; i < argc; ++i)
      if (std::atoi(argv[i]) > 0 && i == argc - 1 && c.rfind("wait", 0) == 0)
        return std::atoi(argv[i]);
    return 20000;
  }();
  if ((c == "make-png" || c == "make-bmp") && argc == 5)
    return MakePicture(argv, wargv, c);
  if ((c == "wait-window" || c == "wait-gone") && argc >= 3)
    return WaitWindow(wargv, c, ms);
  if (c == "panel" && argc == 3) {
    HWND p =
        GetDlgItem(MainWindow(), workbench::kPanelId0 + std::atoi(argv[2]));
    RECT r;
    if (!p || !IsWindowVisible(p) || !GetWindowRect(p, &r)) return 1;
    PrintRect(r);
    return 0;
  }
  if (c == "control" && argc == 4) {
    HWND top = FindWindowW(nullptr, std::wstring(wargv[2]).c_str());
    HWND ctl = refhost::FindControl(top, std::atoi(argv[3]));
    RECT r;
    if (!ctl || !IsWindowVisible(ctl) || !GetWindowRect(ctl, &r)) return 1;
    PrintRect(r);
    return 0;
  }
  if ((c == "closebox" || c == "maxbox") && argc == 2) return CaptionBox(c);
  if ((c == "text" || c == "checked") && argc == 4)
    return ControlText(argv, wargv, c);
  if (c == "images" && argc == 2) {
    HWND w = MainWindow();
    DWORD_PTR n = 0;
    if (!w || !SendMessageTimeoutW(
                  w, RegisterWindowMessageW(workbench::kQueryMessage),
                  workbench::query::Images, 0, SMTO_BLOCK, 5000, &n))
      return 1;
    std::printf("%u\n", static_cast<unsigned>(n));
    return 0;
  }
  if (c == "screenshot" && (argc == 3 || argc == 7))
    return Screenshot(argc, argv, wargv);
  if (c == "state" && argc == 2) {
    std::printf("%s\n", State().c_str());
    return 0;
  }
  if (c == "wait-state" && argc >= 3) return WaitState(argv, ms);
  return Usage();
}
