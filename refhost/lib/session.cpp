// The session language: a script's lines split into words, the words'
// parsing, the table of commands with their handlers, and the run of a
// script line by line.
#include "session.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

#include "session_internal.h"
#include "support/code_page.h"

namespace refhost {
namespace script {

namespace {

// Splits a line into words; "double quotes" keep blanks, also after a
// key= prefix; '#' outside quotes starts a comment.
std::vector<std::string> Split(const std::string& line) {
  // The closing quote does not end the word, it only turns blanks back into separators. The line:
  // image name="a b"c w=5 gives the three words image, name=a bc and w=5. There is no escape, so a
  // word cannot hold a quote character.
  std::vector<std::string> out;
  std::string cur;
  // inWord is kept apart from cur being empty, so that a pair of quotes with nothing between them
  // still counts as a word, an empty one.
  bool inWord = false, quoted = false;
  for (char c : line) {
    // Inside quotes blanks and '#' are plain text. A quote left open runs to the end of the line,
    // and the word is still pushed after the loop.
    if (quoted) {
      if (c == '"')
        quoted = false;
      else
        cur += c;
      continue;
    }
    // A '#' ends the line even in the middle of a word: abc#def yields abc.
    if (c == '#') break;
    if (c == '"') {
      quoted = true;
      inWord = true;
      continue;
    }
    // The carriage return counts as a blank because RunSession cuts lines at the newline only;
    // without it the last word of each line of a CRLF script would end in one.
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

}  // namespace

// Base 0 lets the prefix choose the notation: 0x1F is 31, and a leading zero means octal, so 010
// is 8. A value outside the range of long comes back as the nearest limit.
long Int(const std::string& s) {
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 0);
  // The whole word must be used up, so 12x is refused. The empty word needs its own test: strtol
  // stops at its terminator, which looks like a complete parse.
  if (s.empty() || *end) throw Bad{"not an integer: " + s};
  return v;
}

// Holds to the same whole-word rule as Int, and also takes fractions and exponents, so 1e-3 is
// 0.001.
double Real(const std::string& s) {
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  if (s.empty() || *end) throw Bad{"not a number: " + s};
  return v;
}

// The code fills all four bytes and gets no terminator, so it must not be read as a C string. The
// reference to an array of four makes the compiler refuse a destination of another size.
void CopyCode(char (&dst)[4], const std::string& s) {
  if (s.size() != 4) throw Bad{"a kind code has 4 characters: " + s};
  std::memcpy(dst, s.data(), 4);
}

// Reads the bytes in the system's ANSI code page, as Load does for its path. Utf16 below reads
// them as UTF-8, as Type does for its text. Beyond ASCII the two give different results for the
// same word, so they cannot be swapped.
std::wstring Wide(const std::string& s) { return zarvek::ToWide(s, CP_ACP); }

std::wstring Utf16(const std::string& s) { return zarvek::ToWide(s, CP_UTF8); }

// Tries the names, then a single capital letter or digit, then a number. The names are matched in
// lower case only.
uint16_t KeyCode(const std::string& s) {
  static const std::map<std::string, uint16_t> names = {
      {"delete", VK_DELETE}, {"escape", VK_ESCAPE}, {"enter", VK_RETURN},
      {"back", VK_BACK},     {"tab", VK_TAB},       {"space", VK_SPACE},
      {"insert", VK_INSERT},
  };
  auto it = names.find(s);
  if (it != names.end()) return it->second;
  // The virtual-key codes of A to Z and 0 to 9 equal their character codes. A single digit
  // therefore means its key: 5 gives 0x35, while key code 5 has to be written 0x5. A small letter
  // falls through to Int, which refuses it.
  if (s.size() == 1 &&
      ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= '0' && s[0] <= '9')))
    return static_cast<uint16_t>(s[0]);
  return static_cast<uint16_t>(Int(s));
}

// Skips word 0, the command's name; a command without arguments gives an empty list. One bad word
// throws before the caller has used any of the numbers.
std::vector<int> Ints(const Words& w) {
  std::vector<int> v;
  for (size_t i = 1; i < w.size(); ++i) v.push_back(Int(w[i]));
  return v;
}

namespace {

// A command of the table: what the usage and the README show, and the
// handler that runs it.
struct Command {
  // The half that SessionCommands copies out to callers; the handler pointer next to it stays
  // within this file.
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

// The match is exact, case included. Null means there is no such command, which Line turns into an
// error.
const Command* FindCommand(const std::string& name) {
  for (const Command& c : kCommands)
    if (name == c.about.name) return &c;
  return nullptr;
}

}  // namespace

// Runs one command: lookup, count check, handler, then the message loop. The words must not be
// empty, which RunSession sees to. If the handler throws, the Pump at the end is skipped.
void Runner::Line(const Words& w, int lineNo) {
  const Command* c = FindCommand(w[0]);
  if (!c) throw Bad{"unknown command: " + w[0]};
  const SessionCommand& a = c->about;
  const size_t count = w.size() - 1;
  // Handlers index their required words without a test of their own and rely on this check coming
  // first; only optional words need Arg or a look at the size. Lowering a minArgs in the table
  // therefore means changing the handler too. Every row with kAnyArgs has a minimum of 0, so the
  // message never prints its -1.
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

}  // namespace script

using script::Bad;
using script::Command;
using script::kCommands;
using script::Runner;
using script::Split;
using script::Words;

const std::vector<SessionCommand>& SessionCommands() {
  // Built on the first call and kept until the program ends, so callers may hold on to the
  // reference. The entries point to string literals, and copying them is cheap.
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
  // The list comes from the table, so a new row shows up here without further work.
  for (const Command& c : kCommands) {
    s += "\n  ";
    s += c.about.syntax;
    s += "\n      ";
    s += c.about.summary;
  }
  return s + "\n";
}

// Runs the lines in order and stops at the first Bad. Exceptions of other types are not caught
// here and reach the caller.
bool RunSession(const std::string& script, const SessionOptions& options,
                std::ostream& out, std::string* error, bool* outOfMemory) {
  // Cleared first, so that the caller reads false after a success or an ordinary error. The error
  // text, in contrast, is written only on failure.
  if (outOfMemory) *outOfMemory = false;
  // One Runner serves the whole script: images, panels and the loaded plug-in carry over from line
  // to line.
  Runner runner(options, out);
  std::istringstream in(script);
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    // Counted before blank and comment lines are skipped, so the number in an error message is the
    // one an editor shows.
    ++lineNo;
    const Words w = Split(line);
    if (w.empty()) continue;
    try {
      runner.Line(w, lineNo);
    } catch (const Bad& b) {
      if (error) *error = "line " + std::to_string(lineNo) + ": " + b.why;
      // True only when the command marked its Bad so, as an image too large for memory does.
      if (outOfMemory) *outOfMemory = b.outOfMemory;
      return false;
    }
  }
  return true;
}

}  // namespace refhost
