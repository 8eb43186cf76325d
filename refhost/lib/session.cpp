#include "session.h"

#include <windows.h>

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
  void DumpObjects();
  void DumpMessages();

  SessionOptions opt_;
  std::ostream& out_;
  Host host_;
};

void Runner::AddImage(const std::vector<std::string>& w) {
  ImageSpec spec;
  for (size_t i = 1; i < w.size(); ++i) {
    size_t eq = w[i].find('=');
    if (eq == std::string::npos) throw Bad{"expected key=value: " + w[i]};
    const std::string k = w[i].substr(0, eq), v = w[i].substr(eq + 1);
    if (k == "name") spec.fileName = v;
    else if (k == "w") spec.width = Int(v);
    else if (k == "h") spec.height = Int(v);
    else if (k == "vw") spec.viewWidth = Int(v);
    else if (k == "vh") spec.viewHeight = Int(v);
    else if (k == "mag") spec.magnification = static_cast<int16_t>(Int(v));
    else if (k == "vmag") spec.viewMagnification = static_cast<int16_t>(Int(v));
    else if (k == "cal") spec.calibration = static_cast<float>(Real(v));
    else if (k == "px") spec.posX = static_cast<float>(Real(v));
    else if (k == "py") spec.posY = static_cast<float>(Real(v));
    else if (k == "vpx") spec.viewPosX = static_cast<float>(Real(v));
    else if (k == "vpy") spec.viewPosY = static_cast<float>(Real(v));
    else if (k == "orient") spec.orientation = static_cast<int16_t>(Int(v));
    else if (k == "vorient") spec.viewOrientation = static_cast<int16_t>(Int(v));
    else if (k == "free") spec.freeAngle = Real(v);
    else if (k == "vfree") spec.viewFreeAngle = Real(v);
    else if (k == "kind") CopyCode(spec.kindCode, v);
    else if (k == "alt") CopyCode(spec.altKindCode, v);
    else if (k == "selected") spec.hostSelected = Int(v) != 0;
    else if (k == "picture") {
      if (v == "sample") spec.picture = Picture::Sample;
      else if (v == "fill") spec.picture = Picture::Fill;
      else throw Bad{"picture is sample or fill: " + v};
    } else if (k == "fill") {
      long rgb = std::strtol(v.c_str(), nullptr, 16);
      spec.fillColor = RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    } else {
      throw Bad{"unknown image key: " + k};
    }
  }
  if (spec.width <= 0 || spec.height <= 0 || spec.width > 32767 ||
      spec.height > 32767)
    throw Bad{"image sizes are 1 to 32767"};
  int index = host_.AddImage(spec);
  out_ << "image " << index << " " << spec.fileName << "\n";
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
  } else if (c == "click") {
    Need(w, 1, 1);
    HWND ctl = GetDlgItem(host_.ToolWnd(), Int(w[1]));
    if (!ctl) throw Bad{"no tool window control " + w[1]};
    SendMessageW(ctl, BM_CLICK, 0, 0);
  } else if (c == "close-tool") {
    if (!IsWindow(host_.ToolWnd())) throw Bad{"no tool window"};
    SendMessageW(host_.ToolWnd(), WM_CLOSE, 0, 0);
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
    else if (w[1] == "state")
      out_ << "  controls " << (host_.ControlsEnabled() ? "enabled" : "disabled")
           << ", cursor " << host_.LastCursor() << ", analysis "
           << (host_.AnalysisEnded() ? "ended" : "not ended") << ", tool window "
           << (IsWindow(host_.ToolWnd())
                   ? (IsWindowVisible(host_.ToolWnd()) ? "shown" : "hidden")
                   : "none")
           << "\n";
    else throw Bad{"dump objects, messages, readout or state"};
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
