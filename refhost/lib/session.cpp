#include "session.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <new>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "object_dump.h"
#include "ref_host.h"
#include "support/code_page.h"

namespace refhost {

namespace {

// Splits a line into words; "double quotes" keep blanks, also after a
// key= prefix; '#' outside quotes starts a comment.
std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> out;
  std::string cur;
  bool inWord = false, quoted = false;
  for (char c : line) {
    if (quoted) {
      if (c == '"')
        quoted = false;
      else
        cur += c;
      continue;
    }
    if (c == '#') break;
    if (c == '"') {
      quoted = true;
      inWord = true;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r') {
      if (inWord) out.push_back(cur);
      cur.clear();
      inWord = false;
      continue;
    }
    cur += c;
    inWord = true;
  }
  if (inWord) out.push_back(cur);
  return out;
}

struct Bad {
  std::string why;
  bool outOfMemory = false;  // the host could not have what it needed
};

long Int(const std::string& s) {
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 0);
  if (s.empty() || *end) throw Bad{"not an integer: " + s};
  return v;
}

double Real(const std::string& s) {
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  if (s.empty() || *end) throw Bad{"not a number: " + s};
  return v;
}

void CopyCode(char (&dst)[4], const std::string& s) {
  if (s.size() != 4) throw Bad{"a kind code has 4 characters: " + s};
  std::memcpy(dst, s.data(), 4);
}

std::wstring Wide(const std::string& s) { return zarvek::ToWide(s, CP_ACP); }

// Typed text is UTF-8 in the script.
std::wstring Utf16(const std::string& s) { return zarvek::ToWide(s, CP_UTF8); }

// Edit text in double quotes, as UTF-8; control characters, quotes and
// backslashes as \xNN.
std::string Quoted(const std::wstring& text) {
  std::string out = "\"";
  std::wstring run;
  auto flush = [&] {
    out += zarvek::FromWide(run, CP_UTF8);
    run.clear();
  };
  for (wchar_t c : text) {
    if (c >= 0x20 && c != L'"' && c != L'\\' && c != 0x7F) {
      run += c;
      continue;
    }
    flush();
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned>(c));
    out += buf;
  }
  flush();
  return out + "\"";
}

std::string Named(int id) {
  const char* name = ControlName(id);
  return *name ? name : std::to_string(id);
}

// "N lit in (left,top)-(right,bottom)", or "dark".
std::string Lit(const LitPixels& lit) {
  if (lit.count == 0) return "dark";
  char buf[96];
  std::snprintf(buf, sizeof buf, "%d lit in (%ld,%ld)-(%ld,%ld)", lit.count,
                static_cast<long>(lit.box.left), static_cast<long>(lit.box.top),
                static_cast<long>(lit.box.right),
                static_cast<long>(lit.box.bottom));
  return buf;
}

uint16_t KeyCode(const std::string& s) {
  static const std::map<std::string, uint16_t> names = {
      {"delete", VK_DELETE}, {"escape", VK_ESCAPE}, {"enter", VK_RETURN},
      {"back", VK_BACK},     {"tab", VK_TAB},       {"space", VK_SPACE},
      {"insert", VK_INSERT},
  };
  auto it = names.find(s);
  if (it != names.end()) return it->second;
  if (s.size() == 1 &&
      ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= '0' && s[0] <= '9')))
    return static_cast<uint16_t>(s[0]);
  return static_cast<uint16_t>(Int(s));
}

using Words = std::vector<std::string>;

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

// A command of the table: what the usage and the README show, and the
// handler that runs it.
struct Command {
  SessionCommand about;
  void (Runner::*run)(const Words& w, int lineNo);
};

// Every command in the order of the README's "Session scripts" section.
// The syntax strings are the README's syntax lines (a test compares them).
const Command kCommands[] = {
    // Images, panels and slots
    {{"image", 0, kAnyArgs, "image [key=value ...]",
      "adds an image record, its object list and its display bitmap"},
     &Runner::Image},
    {{"panels", 0, kAnyArgs, "panels <slot> ...",
      "panel p shows display slot <slot p>; -1 none; PanelCount = count"},
     &Runner::Panels},
    {{"slots", 0, kAnyArgs, "slots <image> ...",
      "display slot s shows image <image s>"},
     &Runner::Slots},
    {{"tool-pos", 2, 2, "tool-pos <left> <top>",
      "ViewState.ToolLeft, ToolTop (default 40, 40)"},
     &Runner::ToolPos},
    {{"header", 4, 4, "header <image> view|image <field> <value>",
      "changes one header field: mag, cal, px, py, orient, free"},
     &Runner::Header},
    {{"select", 1, 2, "select <image> [0|1]",
      "the user (de)selects an image in the host: HostSelected (default 1)"},
     &Runner::Select},
    {{"foreign", 3, 5, "foreign <image> <kind> <class> [selected] [label]",
      "puts another plug-in's object into an image's list"},
     &Runner::Foreign},
    // Calls to the plug-in
    {{"load", 0, 1, "load [path]",
      "default Zarvek.dll; done by the first open if missing"},
     &Runner::Load},
    {{"open", 0, 2, "open [kind [sub]]",
      "OpenAnalysis, HostStartInfo KindId/SubId (default 8, 77)"},
     &Runner::Open},
    {{"start", 0, kAnyArgs, "start", "StartAnalysis"}, &Runner::Start},
    {{"close", 0, 1, "close [mode]",
      "CloseAnalysis, CloseRequest byte (default 0)"},
     &Runner::Close},
    {{"down", 3, 5, "down <panel> <x> <y> [button [shift]]",
      "ImageMouseOn (button 0 left, 1 right, 2 middle)"},
     &Runner::Down},
    {{"move", 3, 4, "move <panel> <x> <y> [shift]", "ImageMouseMove"},
     &Runner::Move},
    {{"up", 3, 5, "up <panel> <x> <y> [button [shift]]", "ImageMouseOff"},
     &Runner::Up},
    {{"drag", 5, 7, "drag <panel> <x1> <y1> <x2> <y2> [steps [shift]]",
      "left press, steps moves (default 4) along the line, release"},
     &Runner::Drag},
    {{"key", 1, 2, "key <vk> [shift]",
      "KeyDown; vk a number, a letter or digit, or delete, escape, enter, "
      "back, tab, space, insert"},
     &Runner::Key},
    {{"wheel", 0, 1, "wheel [flag]",
      "ImageWheel with WheelFlag = flag (default 1); prints the flag after"},
     &Runner::Wheel},
    {{"version", 0, kAnyArgs, "version",
      "GetVersionNo; prints the seven characters"},
     &Runner::Version},
    // The tool window and the paste window
    {{"click", 1, 1, "click <id>", "BM_CLICK to a tool window control"},
     &Runner::Click},
    {{"focus", 1, 1, "focus <id>",
      "moves the keyboard focus to a tool window control"},
     &Runner::Focus},
    {{"type", 2, 3, "type <id> <text> [enter|leave]",
      "types the text into a tool window edit in place of its text"},
     &Runner::Type},
    {{"close-tool", 0, 0, "close-tool",
      "WM_CLOSE to the tool window (the user closes it)"},
     &Runner::CloseTool},
    {{"paste-open", 0, 0, "paste-open",
      "clicks the paste button of the page shown"},
     &Runner::PasteOpen},
    {{"paste-mode", 1, 1, "paste-mode click|selected",
      "clicks one of the two radio buttons"},
     &Runner::PasteMode},
    {{"paste-exec", 0, 0, "paste-exec", "clicks the execute button"},
     &Runner::PasteExec},
    {{"paste-close", 0, 1, "paste-close [button|caption]",
      "the close button (default), or WM_CLOSE as from the caption's close "
      "box"},
     &Runner::PasteClose},
    // Drawing and output
    {{"repaint", 1, 1, "repaint <panel>",
      "the host repaints the panel (picture and objects)"},
     &Runner::Repaint},
    {{"png", 2, 2, "png <panel> <file>",
      "the display bitmap of the panel's image as PNG"},
     &Runner::Png},
    {{"png-image", 2, 2, "png-image <image> <file>",
      "the display bitmap of an image as PNG"},
     &Runner::PngImage},
    {{"png-tool", 1, 1, "png-tool <file>",
      "the tool window as on the screen, caption included"},
     &Runner::PngTool},
    {{"png-paste", 1, 1, "png-paste <file>", "the paste window likewise"},
     &Runner::PngPaste},
    {{"pump", 0, kAnyArgs, "pump", "only the message loop"}, &Runner::Pump},
    {{"echo", 0, kAnyArgs, "echo <words>", "prints the words"}, &Runner::Echo},
    {{"dump", 1, 1, "dump objects|messages|readout|state|tool|paste",
      "prints one dump, headed \"== <what> (line <n>)\""},
     &Runner::Dump},
};

const Command* FindCommand(const std::string& name) {
  for (const Command& c : kCommands)
    if (name == c.about.name) return &c;
  return nullptr;
}

void Runner::Line(const Words& w, int lineNo) {
  const Command* c = FindCommand(w[0]);
  if (!c) throw Bad{"unknown command: " + w[0]};
  const SessionCommand& a = c->about;
  const size_t count = w.size() - 1;
  if (count < static_cast<size_t>(a.minArgs) ||
      (a.maxArgs != kAnyArgs && count > static_cast<size_t>(a.maxArgs)))
    throw Bad{
        "'" + w[0] + "' takes " + std::to_string(a.minArgs) +
        (a.minArgs == a.maxArgs ? "" : " to " + std::to_string(a.maxArgs)) +
        " arguments"};
  (this->*(c->run))(w, lineNo);
  // Between two user actions the host's message loop runs.
  host_.Pump();
}

// ---- images, panels and slots ----

void Runner::Image(const Words& w, int) {
  ImageSetup setup;
  for (size_t i = 1; i < w.size(); ++i) {
    size_t eq = w[i].find('=');
    if (eq == std::string::npos) throw Bad{"expected key=value: " + w[i]};
    const std::string k = w[i].substr(0, eq), v = w[i].substr(eq + 1);
    if (k == "name")
      setup.fileName = v;
    else if (k == "w")
      setup.width = Int(v);
    else if (k == "h")
      setup.height = Int(v);
    else if (k == "vw")
      setup.viewWidth = Int(v);
    else if (k == "vh")
      setup.viewHeight = Int(v);
    else if (k == "mag")
      setup.magnification = static_cast<int16_t>(Int(v));
    else if (k == "vmag")
      setup.viewMagnification = static_cast<int16_t>(Int(v));
    else if (k == "cal")
      setup.calibration = static_cast<float>(Real(v));
    else if (k == "px")
      setup.posX = static_cast<float>(Real(v));
    else if (k == "py")
      setup.posY = static_cast<float>(Real(v));
    else if (k == "vpx")
      setup.viewPosX = static_cast<float>(Real(v));
    else if (k == "vpy")
      setup.viewPosY = static_cast<float>(Real(v));
    else if (k == "orient")
      setup.orientation = static_cast<int16_t>(Int(v));
    else if (k == "vorient")
      setup.viewOrientation = static_cast<int16_t>(Int(v));
    else if (k == "free")
      setup.freeAngle = Real(v);
    else if (k == "vfree")
      setup.viewFreeAngle = Real(v);
    else if (k == "kind")
      CopyCode(setup.kindCode, v);
    else if (k == "alt")
      CopyCode(setup.altKindCode, v);
    else if (k == "selected")
      setup.hostSelected = Int(v) != 0;
    else if (k == "picture") {
      if (v == "sample")
        setup.picture = Picture::Sample;
      else if (v == "fill")
        setup.picture = Picture::Fill;
      else
        throw Bad{"picture is sample or fill: " + v};
    } else if (k == "fill") {
      long rgb = std::strtol(v.c_str(), nullptr, 16);
      setup.fillColor = RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    } else {
      throw Bad{"unknown image key: " + k};
    }
  }
  if (setup.width <= 0 || setup.height <= 0 || setup.width > 32767 ||
      setup.height > 32767)
    throw Bad{"image sizes are 1 to 32767"};
  int index = -1;
  try {
    index = host_.AddImage(setup);
  } catch (const std::bad_alloc&) {
    throw Bad{"not enough memory for an image of " +
                  std::to_string(setup.width) + " x " +
                  std::to_string(setup.height),
              true};
  } catch (const std::length_error&) {
    throw Bad{"not enough memory for an image of " +
                  std::to_string(setup.width) + " x " +
                  std::to_string(setup.height),
              true};
  }
  out_ << "image " << index << " " << setup.fileName << "\n";
}

std::vector<int> Ints(const Words& w) {
  std::vector<int> v;
  for (size_t i = 1; i < w.size(); ++i) v.push_back(Int(w[i]));
  return v;
}

void Runner::Panels(const Words& w, int) {
  const std::vector<int> v = Ints(w);
  if (v.size() > static_cast<size_t>(zarvek::kMaxPanels))
    throw Bad{"at most 25 panels"};
  host_.SetPanels(v);
}

void Runner::Slots(const Words& w, int) { host_.SetSlotImages(Ints(w)); }

void Runner::ToolPos(const Words& w, int) {
  host_.View()->ToolLeft = Int(w[1]);
  host_.View()->ToolTop = Int(w[2]);
}

void Runner::Header(const Words& w, int) {
  zarvek::ImageRecord* r = host_.Image(ImageArg(w[1]));
  zarvek::ImageHeader* h = nullptr;
  if (w[2] == "view")
    h = &r->ViewHdr;
  else if (w[2] == "image")
    h = &r->ImageHdr;
  else
    throw Bad{"header is view or image: " + w[2]};
  const std::string& f = w[3];
  const std::string& v = w[4];
  if (f == "mag")
    h->Magnification = static_cast<int16_t>(Int(v));
  else if (f == "cal")
    h->Calibration = static_cast<float>(Real(v));
  else if (f == "px")
    h->PosX = static_cast<float>(Real(v));
  else if (f == "py")
    h->PosY = static_cast<float>(Real(v));
  else if (f == "orient")
    h->Orientation = static_cast<int16_t>(Int(v));
  else if (f == "free")
    h->FreeAngle = Real(v);
  else
    throw Bad{"unknown header field: " + f};
}

void Runner::Select(const Words& w, int) {
  host_.Image(ImageArg(w[1]))->HostSelected =
      static_cast<uint8_t>(Arg(w, 2, 1) != 0 ? 1 : 0);
}

void Runner::Foreign(const Words& w, int) {
  int label = kAutoLabel;
  if (w.size() > 5 && w[5] != "auto") label = Int(w[5]);
  if (!host_.AddForeignObject(ImageArg(w[1]), Int(w[2]), w[3].c_str(),
                              Arg(w, 4, 0) != 0, label))
    throw Bad{"cannot add the object"};
}

// ---- calls to the plug-in ----

void Runner::Load(const Words& w, int) {
  if (!host_.Load(w.size() > 1 ? Wide(w[1]) : opt_.dllPath))
    throw Bad{"cannot load the plug-in"};
}

void Runner::Open(const Words& w, int) {
  EnsureLoaded();
  host_.Open(Arg(w, 1, 8), Arg(w, 2, 77));
}

void Runner::Start(const Words&, int) { host_.Start(); }

void Runner::Close(const Words& w, int) {
  host_.Close(static_cast<uint8_t>(Arg(w, 1, 0)));
}

void Runner::Button(const Words& w, bool down) {
  int p = Int(w[1]), x = Int(w[2]), y = Int(w[3]);
  auto button = static_cast<uint8_t>(Arg(w, 4, 0));
  auto shift = static_cast<uint8_t>(Arg(w, 5, 0));
  if (down)
    host_.MouseDown(p, x, y, button, shift);
  else
    host_.MouseUp(p, x, y, button, shift);
}

void Runner::Down(const Words& w, int) { Button(w, true); }

void Runner::Up(const Words& w, int) { Button(w, false); }

void Runner::Move(const Words& w, int) {
  host_.MouseMove(Int(w[1]), Int(w[2]), Int(w[3]),
                  static_cast<uint8_t>(Arg(w, 4, 0)));
}

void Runner::Drag(const Words& w, int) {
  int p = Int(w[1]), x1 = Int(w[2]), y1 = Int(w[3]), x2 = Int(w[4]),
      y2 = Int(w[5]);
  int steps = static_cast<int>(Arg(w, 6, 4));
  auto shift = static_cast<uint8_t>(Arg(w, 7, 0));
  if (steps < 1) throw Bad{"a drag has at least one step"};
  host_.MouseDown(p, x1, y1, 0, shift);
  host_.Pump();
  for (int i = 1; i <= steps; ++i) {
    host_.MouseMove(p, x1 + (x2 - x1) * i / steps, y1 + (y2 - y1) * i / steps,
                    shift);
    host_.Pump();
  }
  host_.MouseUp(p, x2, y2, 0, shift);
}

void Runner::Key(const Words& w, int) {
  host_.KeyDown(KeyCode(w[1]), static_cast<uint8_t>(Arg(w, 2, 0)));
}

void Runner::Wheel(const Words& w, int) {
  uint8_t flag = static_cast<uint8_t>(Arg(w, 1, 1));
  host_.Wheel(flag);
  out_ << "wheel flag " << int(flag) << "\n";
}

void Runner::Version(const Words&, int) {
  char buf[8] = {};
  host_.GetVersionNo(buf);
  out_ << "version " << std::string(buf, 7) << "\n";
}

// ---- the tool window and the paste window ----

void Runner::Click(const Words& w, int) {
  Report(w, host_.ClickTool(ToolIdArg(w[1])));
}

void Runner::Focus(const Words& w, int) {
  Report(w, host_.FocusTool(ToolIdArg(w[1])));
}

void Runner::Type(const Words& w, int) {
  const int id = ToolIdArg(w[1]);
  TypeEnd end = TypeEnd::None;
  if (w.size() > 3) {
    if (w[3] == "enter")
      end = TypeEnd::Enter;
    else if (w[3] == "leave")
      end = TypeEnd::Leave;
    else
      throw Bad{"typing ends with enter or leave: " + w[3]};
  }
  Report(w, host_.TypeTool(id, Utf16(w[2]), end));
}

void Runner::CloseTool(const Words&, int) {
  if (host_.CloseToolWindow() != UiResult::Done) throw Bad{"no tool window"};
}

void Runner::PasteOpen(const Words& w, int) {
  if (!IsWindow(host_.ToolWnd())) throw Bad{"no tool window"};
  const int page = host_.ReadTool().page;
  if (page == toolctl::Dist2TabSheet)
    Report(w, host_.ClickTool(toolctl::P2PasteButton));
  else if (page == toolctl::Dist3TabSheet)
    Report(w, host_.ClickTool(toolctl::P3PasteButton));
  else
    out_ << "paste-open ignored: no paste button shown\n";
}

void Runner::PasteMode(const Words& w, int) {
  NeedPasteWindow();
  if (w[1] == "click")
    Report(w, host_.ClickPaste(pastectl::ClickImgRadioButton));
  else if (w[1] == "selected")
    Report(w, host_.ClickPaste(pastectl::SelectImgRadioButton));
  else
    throw Bad{"paste-mode is click or selected: " + w[1]};
}

void Runner::PasteExec(const Words& w, int) {
  NeedPasteWindow();
  Report(w, host_.ClickPaste(pastectl::PasteSelImgExecButton));
}

void Runner::PasteClose(const Words& w, int) {
  NeedPasteWindow();
  const std::string how = w.size() > 1 ? w[1] : "button";
  if (how == "button")
    Report(w, host_.ClickPaste(pastectl::CloseButton));
  else if (how == "caption")
    Report(w, host_.ClosePasteWindow());
  else
    throw Bad{"paste-close is button or caption: " + how};
}

// ---- drawing and output ----

void Runner::Repaint(const Words& w, int) { host_.Repaint(Int(w[1])); }

void Runner::Png(const Words& w, int) {
  if (!host_.SavePanelPng(Int(w[1]), OutPath(w[2])))
    throw Bad{"cannot write " + w[2]};
  out_ << "wrote " << w[2] << "\n";
}

void Runner::PngImage(const Words& w, int) {
  if (!host_.SaveImagePng(ImageArg(w[1]), OutPath(w[2])))
    throw Bad{"cannot write " + w[2]};
  out_ << "wrote " << w[2] << "\n";
}

void Runner::SaveWindow(const Words& w, HWND window, const char* missing) {
  if (!window || !IsWindow(window)) throw Bad{missing};
  if (!host_.SaveWindowPng(window, OutPath(w[1])))
    throw Bad{"cannot write " + w[1] + " (is the window shown?)"};
  out_ << "wrote " << w[1] << "\n";
}

void Runner::PngTool(const Words& w, int) {
  SaveWindow(w, host_.ToolWnd(), "no tool window");
}

void Runner::PngPaste(const Words& w, int) {
  SaveWindow(w, host_.PasteWnd(), "no paste window");
}

void Runner::Pump(const Words&, int) {}  // the loop runs after every command

void Runner::Echo(const Words& w, int) {
  for (size_t i = 1; i < w.size(); ++i) out_ << (i > 1 ? " " : "") << w[i];
  out_ << "\n";
}

void Runner::Dump(const Words& w, int lineNo) {
  out_ << "== " << w[1] << " (line " << lineNo << ")\n";
  if (w[1] == "objects")
    DumpObjects();
  else if (w[1] == "messages")
    DumpMessages();
  else if (w[1] == "readout")
    out_ << "  \"" << host_.ReadoutText() << "\"\n";
  else if (w[1] == "tool")
    DumpTool();
  else if (w[1] == "paste")
    DumpPaste();
  else if (w[1] == "state")
    DumpState();
  else
    throw Bad{"dump objects, messages, readout, state, tool or paste"};
}

void Runner::DumpObjects() {
  for (int i = 0; i < host_.ImageCount(); ++i) {
    zarvek::ImageRecord* r = host_.Image(i);
    zarvek::vcl::ObjectList* list = host_.Objects(i);
    out_ << "image " << i << " \"" << r->FileName << "\": " << list->Count
         << " objects, CombiCount " << r->CombiCount << "\n";
    for (int32_t j = 0; j < list->Count; ++j)
      out_ << DescribeObject(
          ReadObject(static_cast<zarvek::TAnaBase*>(list->At(j))), j, "  ");
  }
}

void Runner::DumpMessages() {
  std::vector<LoggedMessage> log = host_.TakeLog();
  if (log.empty()) out_ << "  (no messages)\n";
  for (const LoggedMessage& m : log) out_ << "  " << Describe(m) << "\n";
}

void Runner::DumpState() {
  out_ << "  controls " << (host_.ControlsEnabled() ? "enabled" : "disabled")
       << ", cursor " << host_.LastCursor() << ", analysis "
       << (host_.AnalysisEnded() ? "ended" : "not ended") << ", tool window "
       << (IsWindow(host_.ToolWnd())
               ? (IsWindowVisible(host_.ToolWnd()) ? "shown" : "hidden")
               : "none")
       << "\n";
}

void Runner::DumpTool() {
  const ToolView v = host_.ReadTool();
  if (!v.exists) {
    out_ << "  no tool window\n";
    return;
  }
  out_ << "  window " << (v.shown ? "shown" : "hidden") << ", "
       << (v.enabled ? "enabled" : "disabled") << ", focus ";
  if (v.focus == 0)
    out_ << "window";
  else if (v.focus < 0)
    out_ << "elsewhere";
  else
    out_ << Named(v.focus);
  out_ << "\n  tools Dist2SpeedButton " << (v.dist2Down ? "down" : "up")
       << ", Dist3SpeedButton " << (v.dist3Down ? "down" : "up") << "\n";
  out_ << "  page " << (v.page ? Named(v.page) : std::string("none"))
       << ", PageControl1 " << (v.pageControlEnabled ? "enabled" : "disabled");
  if (!v.edits.empty())
    out_ << ", "
         << (v.page == toolctl::Dist2TabSheet ? "P2PasteButton "
                                              : "P3PasteButton ")
         << (v.pasteEnabled ? "enabled" : "disabled");
  out_ << "\n";
  for (size_t i = 0; i + 1 < v.edits.size(); i += 2)
    out_ << "  point " << i / 2 + 1 << " X " << Quoted(v.edits[i]) << " Y "
         << Quoted(v.edits[i + 1]) << "\n";
  if (!v.edits.empty()) out_ << "  thumbnail " << Lit(v.thumbnail) << "\n";
  out_ << "  BkStsCheckBox " << (v.bkStsTicked ? "ticked" : "not ticked")
       << "\n  readout \"" << v.readout << "\"\n";
}

void Runner::DumpPaste() {
  const PasteView v = host_.ReadPaste();
  if (!v.exists) {
    out_ << "  no paste window\n";
    return;
  }
  out_ << "  window " << (v.shown ? "shown" : "hidden") << ", mode "
       << (v.mode == 0   ? "click"
           : v.mode == 1 ? "selected"
                         : "none")
       << ", PasteSelImgExecButton " << (v.execEnabled ? "enabled" : "disabled")
       << "\n  thumbnail " << Lit(v.figure) << "\n";
}

}  // namespace

const std::vector<SessionCommand>& SessionCommands() {
  static const std::vector<SessionCommand> all = [] {
    std::vector<SessionCommand> v;
    for (const Command& c : kCommands) v.push_back(c.about);
    return v;
  }();
  return all;
}

std::string SessionUsage() {
  std::string s =
      "usage: zarvek_session <script> <outdir>\n"
      "       zarvek_session --help\n"
      "\n"
      "Runs a session script against the reference host with the real\n"
      "plug-in and prints its dumps. One command a line; \"double quotes\"\n"
      "keep blanks inside a word; '#' starts a comment. Commands:\n";
  for (const Command& c : kCommands) {
    s += "\n  ";
    s += c.about.syntax;
    s += "\n      ";
    s += c.about.summary;
  }
  return s + "\n";
}

bool RunSession(const std::string& script, const SessionOptions& options,
                std::ostream& out, std::string* error, bool* outOfMemory) {
  if (outOfMemory) *outOfMemory = false;
  Runner runner(options, out);
  std::istringstream in(script);
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    const Words w = Split(line);
    if (w.empty()) continue;
    try {
      runner.Line(w, lineNo);
    } catch (const Bad& b) {
      if (error) *error = "line " + std::to_string(lineNo) + ": " + b.why;
      if (outOfMemory) *outOfMemory = b.outOfMemory;
      return false;
    }
  }
  return true;
}

}  // namespace refhost
