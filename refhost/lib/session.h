// Session scripts: plain text, one command a line, run against a
// reference host with the real plug-in. The syntax is in the "Session
// scripts" section of the README.
#pragma once
#include <ostream>
#include <string>

namespace refhost {

struct SessionOptions {
  std::wstring outDir = L".";           // PNG files are written here
  std::wstring dllPath = L"Zarvek.dll";  // used by a "load" without path
};

// Runs the script; dumps go to out. Returns false at the first bad line
// (error tells which and why); what ran before stays done.
bool RunSession(const std::string& script, const SessionOptions& options,
                std::ostream& out, std::string* error);

}  // namespace refhost
