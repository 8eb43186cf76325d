// The runner of the seeded run: the host it plays, the operations as the
// host performs them and the checks after every step.
#pragma once
#include <windows.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "family/ana_base.h"
#include "fuzz.h"
#include "fuzz_steps.h"
#include "ref_host.h"
#include "support/fpu.h"

namespace validate {

using refhost::Host;
using zarvek::TAnaBase;
using zarvek::TAnaCombiBase;

// The x87 word as the host sets and reads it.
constexpr auto ReadCw = &zarvek::FpuScope::ControlWord;
constexpr auto WriteCw = &zarvek::FpuScope::SetControlWord;
inline uint32_t ReadMxcsr() {
  uint32_t v;
  __asm__ __volatile__("stmxcsr %0" : "=m"(v));
  return v;
}
inline void WriteMxcsr(uint32_t v) {
  __asm__ __volatile__("ldmxcsr %0" : : "m"(v));
}

inline constexpr uint16_t kHostWords[] = {0x1332, 0x033F, 0x027F, 0x037F};
inline constexpr uint32_t kHostMxcsr[] = {0x1F80, 0x9FC0, 0x7F80, 0x3F80};

// The family's settings file as every run starts it, with text of other
// plug-ins around the one key; the checks compare the rest byte for byte.
extern const char kIniOriginal[];
// The text with the value of BkSts in [CombiInfo] taken out.
std::string WithoutBkSts(std::string s);
bool ReadWhole(const wchar_t* path, std::string* out);
void WriteWhole(const wchar_t* path, const std::string& s);

struct ModuleRange {
  uintptr_t lo = 0, hi = 0;
  bool Holds(const void* p) const {
    auto v = reinterpret_cast<uintptr_t>(p);
    return v >= lo && v < hi;
  }
};

inline ModuleRange RangeOf(HMODULE m) {
  ModuleRange r;
  if (!m) return r;
  auto* base = reinterpret_cast<const uint8_t*>(m);
  auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  r.lo = reinterpret_cast<uintptr_t>(base);
  r.hi = r.lo + nt->OptionalHeader.SizeOfImage;
  return r;
}

class Runner {
 public:
  Runner(const RunOptions& opt, RunTotals* totals) : opt_(opt), t_(*totals) {}

  bool Init(const std::wstring& dllPath);
  // Runs one step; false (with t_.failKind set) when an invariant broke.
  bool Run(const Step& s);

 private:
  bool Ours(TAnaBase* obj) const { return Host::ForeignDraws(obj) < 0; }
  int Images() { return host_.ImageCount(); }
  bool Fail(const std::string& kind, const std::string& text) {
    t_.failKind = kind;
    t_.failText = text;
    return false;
  }
  void Call(uint8_t result, const char* what) {
    ++t_.calls;
    if (result != 1 && badResult_.empty()) badResult_ = what;
  }
  void DrawAll(int image);
  void Exec(const Step& s);

 public:
  // The operations, one a row of the operation table.
  void RunOpen(const int32_t* a);
  void RunStart(const int32_t* a);
  void RunClose(const int32_t* a);
  void RunDown(const int32_t* a);
  void RunMove(const int32_t* a);
  void RunUp(const int32_t* a);
  void RunDrag(const int32_t* a);
  void RunKey(const int32_t* a);
  void RunWheel(const int32_t* a);
  void RunVersion(const int32_t* a);
  void RunAnswer(const int32_t* a);
  void RunClickTool(const int32_t* a);
  void RunFocusTool(const int32_t* a);
  void RunTypeTool(const int32_t* a);
  void RunCloseTool(const int32_t* a);
  void RunClickPaste(const int32_t* a);
  void RunClosePaste(const int32_t* a);
  void RunHostDelete(const int32_t* a);
  void RunHostForeign(const int32_t* a);
  void RunHostHeader(const int32_t* a);
  void RunHostAppend(const int32_t* a);
  void RunHostPanels(const int32_t* a);
  void RunHostSelect(const int32_t* a);
  void RunHostDraw(const int32_t* a);
  void RunHostHitTest(const int32_t* a);
  void RunPump(const int32_t* a);
  void RunRepaint(const int32_t* a);

 private:
  // The checks after every step; false (with t_.failKind set) at the
  // first broken invariant.
  bool Check();
  bool CheckWords();
  bool CheckHostSide();
  bool CheckImage(int image, bool pasting);
  // Entries gone lose their exemptions; new ones made while the paste
  // window was open are pasted copies.
  void UpdateExemptions(int image, bool pasting);
  bool CheckMeasurement(int image, int32_t index, TAnaBase* obj);
  bool CheckSettings();
  void Recount(int image);
  void Trim();

  const RunOptions& opt_;
  RunTotals& t_;
  Host host_;
  ModuleRange dll_;
  uint16_t cw_ = 0, cwRead_ = 0;
  uint32_t mxcsr_ = 0, mxcsrRead_ = 0;
  std::string badResult_;
  // Objects of an image whose size the host changed after they were
  // placed: their points were inside the old size.
  std::map<int, std::set<const void*>> resized_;
  // Copies pasted onto an image: pasting keeps the source's coordinates
  // even where they lie outside a smaller target.
  std::map<int, std::set<const void*>> pasted_;
  // Every image's entries at the last check.
  std::map<int, std::set<const void*>> seen_;
  bool pasteOpenBefore_ = false;
  // The host's controls are disabled by the plug-in: the last host-controls
  // message disabled them, and no quiet close handed them back to the
  // host since.
  bool locked_ = false;
  // How this step's host-controls messages broke their pairing; "" when
  // they did not.
  std::string pairing_;
  bool endedBefore_ = false;
  bool ended_ = false;  // this step ended the analysis in the normal way
  std::wstring ini_;
};

}  // namespace validate
