#include "session.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <vector>

#include "object_dump.h"
#include "ref_host.h"

namespace refhost {

namespace {

// Splits a line into words; "double quotes" keep blanks, also after a
// key= prefix; '#' outside quotes starts a comment.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> out;
  std::string cur;
  bool inWord = false, quoted = false;
  for (char c : line) {
    if (quoted) {
      if (c == '"') quoted = false;
      else cur += c;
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

std::wstring Wide(const std::string& s) {
  if (s.empty()) return L"";
  int n = MultiByteToWideChar(CP_ACP, 0, s.c_str(), -1, nullptr, 0);
  std::wstring w(n > 0 ? n - 1 : 0, L'\0');
  if (n > 1) MultiByteToWideChar(CP_ACP, 0, s.c_str(), -1, &w[0], n);
  return w;
}

// Typed text is UTF-8 in the script.
std::wstring Utf16(const std::string& s) {
  if (s.empty()) return L"";
  int n = MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, nullptr, 0);
  std::wstring w(n > 0 ? n - 1 : 0, L'\0');
  if (n > 1) MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, &w[0], n);
  return w;
}

// Edit text in double quotes, as UTF-8; control characters, quotes and
// backslashes as \xNN.
std::string Quoted(const std::wstring& text) {
  std::string out = "\"";
  std::wstring run;
  auto flush = [&] {
    if (run.empty()) return;
    int n = WideCharToMultiByte(CP_UTF8, 0, run.c_str(),
                                static_cast<int>(run.size()), nullptr, 0,
                                nullptr, nullptr);
    std::string u(n > 0 ? n : 0, '\0');
    if (n > 0)
      WideCharToMultiByte(CP_UTF8, 0, run.c_str(), static_cast<int>(run.size()),
                          &u[0], n, nullptr, nullptr);
    out += u;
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
  if (s.size() == 1 && ((s[0] >= 'A' && s[0] <= 'Z') ||
                        (s[0] >= '0' && s[0] <= '9')))
    return static_cast<uint16_t>(s[0]);
  return static_cast<uint16_t>(Int(s));
}

class Runner {
 public:
  Runner(const SessionOptions& o, std::ostream& out) : opt_(o), out_(out) {}

  void Line(const std::vector<std::string>& w, int lineNo);

 private:
  void Need(const std::vector<std::string>& w, size_t lo, size_t hi) {
    if (w.size() - 1 < lo || w.size() - 1 > hi)
      throw Bad{"'" + w[0] + "' takes " + std::to_string(lo) +
                (lo == hi ? "" : " to " + std::to_string(hi)) + " arguments"};
  }
  long Arg(const std::vector<std::string>& w, size_t i, long dflt) {
    return i < w.size() ? Int(w[i]) : dflt;
  }
  void EnsureLoaded() {
    if (!host_.Module() && !host_.Load(opt_.dllPath))
      throw Bad{"cannot load the plug-in"};
  }
  int ImageArg(const std::string& s) {
    long i = Int(s);
    if (i < 0 || i >= host_.ImageCount())
      throw Bad{"no image " + s};
    return static_cast<int>(i);
  }
  std::wstring OutPath(const std::string& name) {
    std::wstring dir = opt_.outDir;
    if (!dir.empty() && dir.back() != L'\\' && dir.back() != L'/')
      dir += L'\\';
    return dir + Wide(name);
  }
  void AddImage(const std::vector<std::string>& w);
  void Header(const std::vector<std::string>& w);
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
  void Report(const std::vector<std::string>& w, UiResult r) {
    if (r == UiResult::Done) return;
    for (size_t i = 0; i < w.size() && i < 2; ++i)
      out_ << (i ? " " : "") << w[i];
    out_ << " ignored: " << UiResultText(r) << "\n";
  }
  void DumpObjects();
  void DumpMessages();
  void DumpTool();
  void DumpPaste();

  SessionOptions opt_;
  std::ostream& out_;
  Host host_;
};

void Runner::AddImage(const std::vector<std::string>& w) {
  ImageSetup setup;
  for (size_t i = 1; i < w.size(); ++i) {
    size_t eq = w[i].find('=');
    if (eq == std::string::npos) throw Bad{"expected key=value: " + w[i]};
    const std::string k = w[i].substr(0, eq), v = w[i].substr(eq + 1);
    if (k == "name") setup.fileName = v;
    else if (k == "w") setup.width = Int(v);
    else if (k == "h") setup.height = Int(v);
    else if (k == "vw") setup.viewWidth = Int(v);
    else if (k == "vh") setup.viewHeight = Int(v);
    else if (k == "mag") setup.magnification = static_cast<int16_t>(Int(v));
    else if (k == "vmag") setup.viewMagnification = static_cast<int16_t>(Int(v));
    else if (k == "cal") setup.calibration = static_cast<float>(Real(v));
    else if (k == "px") setup.posX = static_cast<float>(Real(v));
    else if (k == "py") setup.posY = static_cast<float>(Real(v));
    else if (k == "vpx") setup.viewPosX = static_cast<float>(Real(v));
    else if (k == "vpy") setup.viewPosY = static_cast<float>(Real(v));
    else if (k == "orient") setup.orientation = static_cast<int16_t>(Int(v));
    else if (k == "vorient") setup.viewOrientation = static_cast<int16_t>(Int(v));
    else if (k == "free") setup.freeAngle = Real(v);
    else if (k == "vfree") setup.viewFreeAngle = Real(v);
    else if (k == "kind") CopyCode(setup.kindCode, v);
    else if (k == "alt") CopyCode(setup.altKindCode, v);
    else if (k == "selected") setup.hostSelected = Int(v) != 0;
    else if (k == "picture") {
      if (v == "sample") setup.picture = Picture::Sample;
      else if (v == "fill") setup.picture = Picture::Fill;
      else throw Bad{"picture is sample or fill: " + v};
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
  int index = host_.AddImage(setup);
  out_ << "image " << index << " " << setup.fileName << "\n";
}

// header <image> view|image <field> <value>
void Runner::Header(const std::vector<std::string>& w) {
  Need(w, 4, 4);
  zarvek::ImageRecord* r = host_.Image(ImageArg(w[1]));
  zarvek::ImageHeader* h = nullptr;
  if (w[2] == "view") h = &r->ViewHdr;
  else if (w[2] == "image") h = &r->ImageHdr;
  else throw Bad{"header is view or image: " + w[2]};
  const std::string& f = w[3];
  const std::string& v = w[4];
  if (f == "mag") h->Magnification = static_cast<int16_t>(Int(v));
  else if (f == "cal") h->Calibration = static_cast<float>(Real(v));
  else if (f == "px") h->PosX = static_cast<float>(Real(v));
  else if (f == "py") h->PosY = static_cast<float>(Real(v));
  else if (f == "orient") h->Orientation = static_cast<int16_t>(Int(v));
  else if (f == "free") h->FreeAngle = Real(v);
  else throw Bad{"unknown header field: " + f};
}

void Runner::DumpObjects() {
  for (int i = 0; i < host_.ImageCount(); ++i) {
    zarvek::ImageRecord* r = host_.Image(i);
    zarvek::HostList* list = host_.Objects(i);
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

void Runner::DumpTool() {
  const ToolView v = host_.ReadTool();
  if (!v.exists) {
    out_ << "  no tool window\n";
    return;
  }
  out_ << "  window " << (v.shown ? "shown" : "hidden") << ", "
       << (v.enabled ? "enabled" : "disabled") << ", focus ";
  if (v.focus == 0) out_ << "window";
  else if (v.focus < 0) out_ << "elsewhere";
  else out_ << Named(v.focus);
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
       << (v.mode == 0 ? "click" : v.mode == 1 ? "selected" : "none")
       << ", PasteSelImgExecButton "
       << (v.execEnabled ? "enabled" : "disabled") << "\n  thumbnail "
       << Lit(v.figure) << "\n";
}

void Runner::Line(const std::vector<std::string>& w, int lineNo) {
  const std::string& c = w[0];
  if (c == "image") {
    AddImage(w);
  } else if (c == "panels" || c == "slots") {
    std::vector<int> v;
    for (size_t i = 1; i < w.size(); ++i) v.push_back(Int(w[i]));
    if (c == "panels") {
      if (v.size() > static_cast<size_t>(zarvek::kMaxPanels))
        throw Bad{"at most 25 panels"};
      host_.SetPanels(v);
    } else {
      host_.SetSlotImages(v);
    }
  } else if (c == "tool-pos") {
    Need(w, 2, 2);
    host_.View()->ToolLeft = Int(w[1]);
    host_.View()->ToolTop = Int(w[2]);
  } else if (c == "header") {
    Header(w);
  } else if (c == "foreign") {
    // foreign <image> <kind> <class> [selected] [label]
    Need(w, 3, 5);
    int label = kAutoLabel;
    if (w.size() > 5 && w[5] != "auto") label = Int(w[5]);
    if (!host_.AddForeignObject(ImageArg(w[1]), Int(w[2]), w[3].c_str(),
                                Arg(w, 4, 0) != 0, label))
      throw Bad{"cannot add the object"};
  } else if (c == "load") {
    Need(w, 0, 1);
    if (!host_.Load(w.size() > 1 ? Wide(w[1]) : opt_.dllPath))
      throw Bad{"cannot load the plug-in"};
  } else if (c == "open") {
    Need(w, 0, 2);
    EnsureLoaded();
    host_.Open(Arg(w, 1, 8), Arg(w, 2, 77));
  } else if (c == "start") {
    host_.Start();
  } else if (c == "close") {
    Need(w, 0, 1);
    host_.Close(static_cast<uint8_t>(Arg(w, 1, 0)));
  } else if (c == "down" || c == "up") {
    Need(w, 3, 5);
    int p = Int(w[1]), x = Int(w[2]), y = Int(w[3]);
    auto button = static_cast<uint8_t>(Arg(w, 4, 0));
    auto shift = static_cast<uint8_t>(Arg(w, 5, 0));
    if (c == "down") host_.MouseDown(p, x, y, button, shift);
    else host_.MouseUp(p, x, y, button, shift);
  } else if (c == "move") {
    Need(w, 3, 4);
    host_.MouseMove(Int(w[1]), Int(w[2]), Int(w[3]),
                    static_cast<uint8_t>(Arg(w, 4, 0)));
  } else if (c == "drag") {
    // drag <panel> <x1> <y1> <x2> <y2> [steps] [shift]
    Need(w, 5, 7);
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
  } else if (c == "key") {
    Need(w, 1, 2);
    host_.KeyDown(KeyCode(w[1]), static_cast<uint8_t>(Arg(w, 2, 0)));
  } else if (c == "wheel") {
    Need(w, 0, 1);
    uint8_t flag = static_cast<uint8_t>(Arg(w, 1, 1));
    host_.Wheel(flag);
    out_ << "wheel flag " << int(flag) << "\n";
  } else if (c == "click" || c == "focus") {
    Need(w, 1, 1);
    const int id = ToolIdArg(w[1]);
    Report(w, c == "click" ? host_.ClickTool(id) : host_.FocusTool(id));
  } else if (c == "type") {
    // type <id> <text> [enter|leave]
    Need(w, 2, 3);
    const int id = ToolIdArg(w[1]);
    TypeEnd end = TypeEnd::None;
    if (w.size() > 3) {
      if (w[3] == "enter") end = TypeEnd::Enter;
      else if (w[3] == "leave") end = TypeEnd::Leave;
      else throw Bad{"typing ends with enter or leave: " + w[3]};
    }
    Report(w, host_.TypeTool(id, Utf16(w[2]), end));
  } else if (c == "close-tool") {
    Need(w, 0, 0);
    if (host_.CloseToolWindow() != UiResult::Done)
      throw Bad{"no tool window"};
  } else if (c == "paste-open") {
    Need(w, 0, 0);
    if (!IsWindow(host_.ToolWnd())) throw Bad{"no tool window"};
    const int page = host_.ReadTool().page;
    if (page == toolctl::Dist2TabSheet)
      Report(w, host_.ClickTool(toolctl::P2PasteButton));
    else if (page == toolctl::Dist3TabSheet)
      Report(w, host_.ClickTool(toolctl::P3PasteButton));
    else
      out_ << "paste-open ignored: no paste button shown\n";
  } else if (c == "paste-mode") {
    Need(w, 1, 1);
    NeedPasteWindow();
    if (w[1] == "click")
      Report(w, host_.ClickPaste(pastectl::ClickImgRadioButton));
    else if (w[1] == "selected")
      Report(w, host_.ClickPaste(pastectl::SelectImgRadioButton));
    else
      throw Bad{"paste-mode is click or selected: " + w[1]};
  } else if (c == "paste-exec") {
    Need(w, 0, 0);
    NeedPasteWindow();
    Report(w, host_.ClickPaste(pastectl::PasteSelImgExecButton));
  } else if (c == "paste-close") {
    // paste-close [button|caption]
    Need(w, 0, 1);
    NeedPasteWindow();
    const std::string how = w.size() > 1 ? w[1] : "button";
    if (how == "button")
      Report(w, host_.ClickPaste(pastectl::CloseButton));
    else if (how == "caption")
      Report(w, host_.ClosePasteWindow());
    else
      throw Bad{"paste-close is button or caption: " + how};
  } else if (c == "select") {
    // select <image> [0|1]: the user selects the image in the host
    Need(w, 1, 2);
    host_.Image(ImageArg(w[1]))->HostSelected =
        static_cast<uint8_t>(Arg(w, 2, 1) != 0 ? 1 : 0);
  } else if (c == "pump") {
  } else if (c == "repaint") {
    Need(w, 1, 1);
    host_.Repaint(Int(w[1]));
  } else if (c == "version") {
    char buf[8] = {};
    host_.GetVersionNo(buf);
    out_ << "version " << std::string(buf, 7) << "\n";
  } else if (c == "dump") {
    Need(w, 1, 1);
    out_ << "== " << w[1] << " (line " << lineNo << ")\n";
    if (w[1] == "objects") DumpObjects();
    else if (w[1] == "messages") DumpMessages();
    else if (w[1] == "readout") out_ << "  \"" << host_.ReadoutText() << "\"\n";
    else if (w[1] == "tool") DumpTool();
    else if (w[1] == "paste") DumpPaste();
    else if (w[1] == "state")
      out_ << "  controls " << (host_.ControlsEnabled() ? "enabled" : "disabled")
           << ", cursor " << host_.LastCursor() << ", analysis "
           << (host_.AnalysisEnded() ? "ended" : "not ended") << ", tool window "
           << (IsWindow(host_.ToolWnd())
                   ? (IsWindowVisible(host_.ToolWnd()) ? "shown" : "hidden")
                   : "none")
           << "\n";
    else throw Bad{"dump objects, messages, readout, state, tool or paste"};
  } else if (c == "png-tool" || c == "png-paste") {
    Need(w, 1, 1);
    HWND window = c == "png-tool" ? host_.ToolWnd() : host_.PasteWnd();
    if (!window || !IsWindow(window))
      throw Bad{c == "png-tool" ? "no tool window" : "no paste window"};
    if (!host_.SaveWindowPng(window, OutPath(w[1])))
      throw Bad{"cannot write " + w[1] + " (is the window shown?)"};
    out_ << "wrote " << w[1] << "\n";
  } else if (c == "png" || c == "png-image") {
    Need(w, 2, 2);
    std::wstring path = OutPath(w[2]);
    bool ok = c == "png" ? host_.SavePanelPng(Int(w[1]), path)
                         : host_.SaveImagePng(ImageArg(w[1]), path);
    if (!ok) throw Bad{"cannot write " + w[2]};
    out_ << "wrote " << w[2] << "\n";
  } else if (c == "echo") {
    for (size_t i = 1; i < w.size(); ++i) out_ << (i > 1 ? " " : "") << w[i];
    out_ << "\n";
  } else {
    throw Bad{"unknown command: " + c};
  }
  // Between two user actions the host's message loop runs.
  host_.Pump();
}

}  // namespace

bool RunSession(const std::string& script, const SessionOptions& options,
                std::ostream& out, std::string* error) {
  Runner runner(options, out);
  std::istringstream in(script);
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    std::vector<std::string> w = Words(line);
    if (w.empty()) continue;
    try {
      runner.Line(w, lineNo);
    } catch (const Bad& b) {
      if (error) *error = "line " + std::to_string(lineNo) + ": " + b.why;
      return false;
    }
  }
  return true;
}

}  // namespace refhost
