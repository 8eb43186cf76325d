// The session commands that draw and print: repaints, the PNG files of
// bitmaps and windows, echo, and the dumps of the objects, the message
// log, the host state and the plug-in's two windows.
#include <cstdio>

#include "object_dump.h"
#include "session_internal.h"
#include "support/code_page.h"

namespace refhost {
namespace script {

namespace {

// Edit text in double quotes, as UTF-8; control characters, quotes and
// backslashes as \xNN.
std::string Quoted(const std::wstring& text) {
  std::string out = "\"";
  std::wstring run;
  // Plain characters are gathered in run and converted together, because a character outside the
  // BMP is two wchar_t values that FromWide must see side by side.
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
    // Only values up to 0x7F get here, so two hexadecimal digits are enough: a tab becomes \x09, a
    // quote \x22 and a backslash \x5C.
    std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned>(c));
    out += buf;
  }
  flush();
  return out + "\"";
}

// An id for which ControlName gives an empty string is printed as its number. The result is
// dereferenced at once, so it must not be null.
std::string Named(int id) {
  const char* name = ControlName(id);
  return *name ? name : std::to_string(id);
}

// "N lit in (left,top)-(right,bottom)", or "dark".
std::string Lit(const LitPixels& lit) {
  // The box is all zero when nothing is lit, which would read like a lit corner pixel, so the
  // count decides.
  if (lit.count == 0) return "dark";
  char buf[96];
  // Both corners are inclusive: a single lit pixel at (3,4) prints as "1 lit in (3,4)-(3,4)".
  std::snprintf(buf, sizeof buf, "%d lit in (%ld,%ld)-(%ld,%ld)", lit.count,
                static_cast<long>(lit.box.left), static_cast<long>(lit.box.top),
                static_cast<long>(lit.box.right),
                static_cast<long>(lit.box.bottom));
  return buf;
}

}  // namespace

// ---- drawing and output ----

void Runner::Repaint(const Words& w, int) { host_.Repaint(Int(w[1])); }

void Runner::Png(const Words& w, int) {
  // The file goes into the output directory through OutPath, while the messages show the name as
  // the script gave it, so the printed text does not depend on that directory.
  if (!host_.SavePanelPng(Int(w[1]), OutPath(w[2])))
    throw Bad{"cannot write " + w[2]};
  out_ << "wrote " << w[2] << "\n";
}

void Runner::PngImage(const Words& w, int) {
  // ImageArg throws Bad for an index outside 0 to ImageCount() - 1, so no write is tried for it.
  if (!host_.SaveImagePng(ImageArg(w[1]), OutPath(w[2])))
    throw Bad{"cannot write " + w[2]};
  out_ << "wrote " << w[2] << "\n";
}

// Shared by PngTool and PngPaste, whose only argument is the file name, hence w[1] here and not
// w[2]. The text in missing is the error for a null handle or a window that has since been
// destroyed.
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
  // Starts at 1 to skip the command word; with no words after it the output is an empty line.
  for (size_t i = 1; i < w.size(); ++i) out_ << (i > 1 ? " " : "") << w[i];
  out_ << "\n";
}

void Runner::Dump(const Words& w, int lineNo) {
  // The heading carries the script line so that repeated dumps of the same thing can be told
  // apart.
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
    // At gives an untyped pointer, so the cast relies on the list holding nothing but TAnaBase
    // objects.
    for (int32_t j = 0; j < list->Count; ++j)
      out_ << DescribeObject(
          ReadObject(static_cast<zarvek::TAnaBase*>(list->At(j))), j, "  ");
  }
}

void Runner::DumpMessages() {
  // Called once and kept, so that the test for an empty log and the loop work on the same
  // messages.
  std::vector<LoggedMessage> log = host_.TakeLog();
  if (log.empty()) out_ << "  (no messages)\n";
  for (const LoggedMessage& m : log) out_ << "  " << Describe(m) << "\n";
}

void Runner::DumpState() {
  // IsWindow is asked first because IsWindowVisible is false both for a hidden window and for one
  // that does not exist.
  out_ << "  controls " << (host_.ControlsEnabled() ? "enabled" : "disabled")
       << ", cursor " << host_.LastCursor() << ", analysis "
       << (host_.AnalysisEnded() ? "ended" : "not ended") << ", tool window "
       << (IsWindow(host_.ToolWnd())
               ? (IsWindowVisible(host_.ToolWnd()) ? "shown" : "hidden")
               : "none")
       << "\n";
}

void Runner::DumpTool() {
  // Every line below comes from this one reading, so the values belong to the same moment.
  const ToolView v = host_.ReadTool();
  if (!v.exists) {
    out_ << "  no tool window\n";
    return;
  }
  out_ << "  window " << (v.shown ? "shown" : "hidden") << ", "
       << (v.enabled ? "enabled" : "disabled") << ", focus ";
  // The focus is 0 for the tool window itself, negative when it is elsewhere, and otherwise the
  // identifier of the control that holds it.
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
  // The paste button is reported only along with edits, and its name follows the page: any page
  // but Dist2TabSheet counts as the P3 one.
  if (!v.edits.empty())
    out_ << ", "
         << (v.page == toolctl::Dist2TabSheet ? "P2PasteButton "
                                              : "P3PasteButton ")
         << (v.pasteEnabled ? "enabled" : "disabled");
  out_ << "\n";
  // The edits alternate X and Y, so i = 2 prints point 2 from edits 2 and 3. Testing i + 1 keeps
  // the unsigned arithmetic from wrapping when the list is empty.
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
  // Mode 0 is "click" and 1 is "selected"; any other value prints as "none".
  out_ << "  window " << (v.shown ? "shown" : "hidden") << ", mode "
       << (v.mode == 0   ? "click"
           : v.mode == 1 ? "selected"
                         : "none")
       << ", PasteSelImgExecButton " << (v.execEnabled ? "enabled" : "disabled")
       << "\n  thumbnail " << Lit(v.figure) << "\n";
}

}  // namespace script
}  // namespace refhost
