// Answers the next message box a window of this process shows owned by a
// given window, from a thread of its own, with a given button, and keeps
// its text: for tests of a host whose call shows a modal box.
#pragma once
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

namespace refhost {

class MessageBoxAnswer {
 public:
  explicit MessageBoxAnswer(HWND owner, int button = IDOK)
      : owner_(owner), button_(button) {
    thread_ = std::thread([this] { Run(); });
  }
  ~MessageBoxAnswer() { Stop(); }
  MessageBoxAnswer(const MessageBoxAnswer&) = delete;
  MessageBoxAnswer& operator=(const MessageBoxAnswer&) = delete;

  // How many boxes were answered (0 or 1) and the text of the one; they
  // end the watch, which lasts at most four seconds otherwise.
  int Boxes() {
    Stop();
    return boxes_;
  }
  std::wstring Text() {
    Stop();
    return text_;
  }

 private:
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  void Run() {
    const DWORD pid = GetCurrentProcessId();
    for (int i = 0; i < 400 && !stop_; ++i) {
      Sleep(10);
      HWND box = nullptr;
      while ((box = FindWindowExW(nullptr, box, L"#32770", nullptr))) {
        DWORD process = 0;
        GetWindowThreadProcessId(box, &process);
        if (process != pid || !IsWindowVisible(box)) continue;
        if (GetWindow(box, GW_OWNER) != owner_) continue;
        HWND text = FindWindowExW(box, nullptr, L"Static", nullptr);
        while (text && GetWindowTextLengthW(text) == 0)
          text = FindWindowExW(box, text, L"Static", nullptr);
        wchar_t buf[512] = {};
        if (text) GetWindowTextW(text, buf, 512);
        text_ = buf;
        ++boxes_;
        PostMessageW(box, WM_COMMAND, button_, 0);
        return;
      }
    }
  }

  HWND owner_;
  int button_;
  std::atomic<bool> stop_{false};
  std::atomic<int> boxes_{0};
  std::wstring text_;
  std::thread thread_;
};

}  // namespace refhost
