// Session scripts: plain text, one command a line, run against a
// reference host with the real plug-in. The syntax is in the "Session
// scripts" section of the README; the commands are in one table, which
// zarvek_session --help prints.
#pragma once
#include <ostream>
#include <string>
#include <vector>

namespace refhost {

struct SessionOptions {
  std::wstring outDir = L".";            // PNG files are written here
  std::wstring dllPath = L"Zarvek.dll";  // used by a "load" without path
};

// No upper limit on the words after a command.
constexpr int kAnyArgs = -1;

// One command of the script language as its table holds it.
struct SessionCommand {
  const char* name;
  int minArgs;          // words after the name, at least ...
  int maxArgs;          // ... and at most (kAnyArgs: no limit)
  const char* syntax;   // as the README writes it, e.g. "repaint <panel>"
  const char* summary;  // what it does, in a line
};

// Every command, in the order of the README.
const std::vector<SessionCommand>& SessionCommands();

// zarvek_session's usage: its two command lines and every command.
std::string SessionUsage();

// Runs the script; dumps go to out. Returns false at the first bad line
// (error tells which and why; *outOfMemory, when given, whether the line
// failed for want of memory); what ran before stays done.
bool RunSession(const std::string& script, const SessionOptions& options,
                std::ostream& out, std::string* error,
                bool* outOfMemory = nullptr);

}  // namespace refhost
