// The session runner's inside, shared by the files that implement it:
// the words of a line and their parsing, the error a bad line throws, and
// the Runner with one handler per command. Only refhost/lib's own sources
// include this header.
#pragma once
#include <windows.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "ref_host.h"
#include "session.h"

namespace refhost {
namespace script {

struct Bad {
  std::string why;
  bool outOfMemory = false;  // the host could not have what it needed
};

// The word as a number (decimal, or hexadecimal with 0x); Bad if it is
// none.
long Int(const std::string& s);
double Real(const std::string& s);
// A four-character kind code; Bad for another length.
void CopyCode(char (&dst)[4], const std::string& s);
std::wstring Wide(const std::string& s);
// Typed text is UTF-8 in the script.
std::wstring Utf16(const std::string& s);
// A key by name (delete, escape, ...), a letter or digit, or a number.
uint16_t KeyCode(const std::string& s);

using Words = std::vector<std::string>;

// The words after the command word as numbers.
std::vector<int> Ints(const Words& w);

class Runner {
 public:
  Runner(const SessionOptions& o, std::ostream& out) : opt_(o), out_(out) {}

  void Line(const Words& w, int lineNo);

  // One handler per command; w[0] is the command word, and the table has
  // checked the count of the words after it.
  void Image(const Words& w, int);
  void Panels(const Words& w, int);
  void Slots(const Words& w, int);
  void ToolPos(const Words& w, int);
  void Header(const Words& w, int);
  void Select(const Words& w, int);
  void Foreign(const Words& w, int);
  void Load(const Words& w, int);
  void Open(const Words& w, int);
  void Start(const Words& w, int);
  void Close(const Words& w, int);
  void Down(const Words& w, int);
  void Move(const Words& w, int);
  void Up(const Words& w, int);
  void Drag(const Words& w, int);
  void Key(const Words& w, int);
  void Wheel(const Words& w, int);
  void Version(const Words& w, int);
  void Click(const Words& w, int);
  void Focus(const Words& w, int);
  void Type(const Words& w, int);
  void CloseTool(const Words& w, int);
  void PasteOpen(const Words& w, int);
  void PasteMode(const Words& w, int);
  void PasteExec(const Words& w, int);
  void PasteClose(const Words& w, int);
  void Repaint(const Words& w, int);
  void Png(const Words& w, int);
  void PngImage(const Words& w, int);
  void PngTool(const Words& w, int);
  void PngPaste(const Words& w, int);
  void Pump(const Words& w, int);
  void Echo(const Words& w, int);
  void Dump(const Words& w, int lineNo);

 private:
  long Arg(const Words& w, size_t i, long dflt) {
    return i < w.size() ? Int(w[i]) : dflt;
  }
  void EnsureLoaded() {
    if (!host_.Module() && !host_.Load(opt_.dllPath))
      throw Bad{"cannot load the plug-in"};
  }
  int ImageArg(const std::string& s) {
    long i = Int(s);
    if (i < 0 || i >= host_.ImageCount()) throw Bad{"no image " + s};
    return static_cast<int>(i);
  }
  std::wstring OutPath(const std::string& name) {
    std::wstring dir = opt_.outDir;
    if (!dir.empty() && dir.back() != L'\\' && dir.back() != L'/') dir += L'\\';
    return dir + Wide(name);
  }
  // The identifier of a control the tool window has.
  int ToolIdArg(const std::string& s) {
    if (!IsWindow(host_.ToolWnd())) throw Bad{"no tool window"};
    const int id = static_cast<int>(Int(s));
    if (!host_.ToolControl(id)) throw Bad{"no tool window control " + s};
    return id;
  }
  void NeedPasteWindow() {
    if (!host_.PasteWnd()) throw Bad{"no paste window"};
  }
  // A user action the windows did not take is printed, not an error: the
  // user tried, and nothing happened.
  void Report(const Words& w, UiResult r) {
    if (r == UiResult::Done) return;
    for (size_t i = 0; i < w.size() && i < 2; ++i)
      out_ << (i ? " " : "") << w[i];
    out_ << " ignored: " << UiResultText(r) << "\n";
  }
  void Button(const Words& w, bool down);
  void SaveWindow(const Words& w, HWND window, const char* missing);
  void DumpObjects();
  void DumpMessages();
  void DumpState();
  void DumpTool();
  void DumpPaste();

  SessionOptions opt_;
  std::ostream& out_;
  Host host_;
};

}  // namespace script
}  // namespace refhost
