// The export table as a host calls it: ordinals and names, the stdcall
// stack clean-up of every entry point, and the raw results.
#include <cstring>

#include "e2e_host.h"
#include "family/export_table.h"

namespace e2e {
namespace {

// Calls fn with the given 32-bit arguments pushed right to left, as a
// stdcall caller does, and reports how many bytes the callee removed from
// the stack and the full EAX it returned. The caller's stack pointer is
// restored from a callee-saved register whatever the callee did.
struct CallResult {
  int32_t popped;
  uint32_t eax;
};

CallResult CallCounted(FARPROC fn, const int32_t* args, int32_t count) {
  uint32_t eax = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(fn));
  int32_t popped = 0;
  int32_t n = count;
  const int32_t* a = args;
  asm volatile(
      "movl %%esp, %%esi\n\t"
      "testl %%ecx, %%ecx\n\t"
      "jz 2f\n"
      "1:\n\t"
      "pushl -4(%%ebx,%%ecx,4)\n\t"
      "decl %%ecx\n\t"
      "jnz 1b\n"
      "2:\n\t"
      "movl %%esp, %%edi\n\t"
      "call *%%eax\n\t"
      "movl %%esp, %%edx\n\t"
      "subl %%edi, %%edx\n\t"
      "movl %%esi, %%esp\n\t"
      : "+a"(eax), "=d"(popped), "+c"(n), "+b"(a)
      :
      : "esi", "edi", "memory", "cc");
  return {popped, eax};
}

enum class Result { Bool, Zero32, None };

struct ExportCase {
  int ordinal;
  const char* name;
  int args;
  Result result;
};

// The family's export table, in ordinal order.
#define ZV_CASE(name, ordinal, bytes, result, role) \
  {ordinal, #name, (bytes) / 4, Result::result},
const ExportCase kExports[] = {ZARVEK_EXPORT_TABLE(ZV_CASE)};
#undef ZV_CASE
static_assert(sizeof kExports / sizeof kExports[0] == 30,
              "the host loads 30 entry points");

int32_t Addr(const void* p) {
  return static_cast<int32_t>(reinterpret_cast<intptr_t>(p));
}

using ExportTest = HostTest;

TEST_F(ExportTest, EveryOrdinalNamesItsExport) {
  for (const ExportCase& c : kExports) {
    FARPROC byOrdinal = host.ExportAt(c.ordinal);
    FARPROC byName = host.Export(c.name);
    EXPECT_NE(byName, nullptr) << c.name;
    EXPECT_EQ(byOrdinal, byName) << "ordinal " << c.ordinal << " " << c.name;
  }
  EXPECT_EQ(host.ExportAt(31), nullptr);
}

// Every export is called once with the argument count the host uses, in
// table order: the analysis is opened (ordinal 29) only after the event
// entry points have met no analysis, then closed by the same means.
TEST_F(ExportTest, CalleeRemovesItsArgumentsAndAnswers) {
  host.AddImage({});  // shown in no panel: no event reaches an image
  // One zeroed record serves as every event record and as a normal
  // close request; it is larger than each of them.
  alignas(8) uint8_t record[256] = {};
  char version[16];
  std::memset(version, 0xFF, sizeof version);
  HostStartInfo start = {};
  start.AppHandle = Addr(host.AppWindow());
  start.HostWnd = Addr(host.HostWindow());
  start.KindId = 8;
  start.SubId = 77;
  const int32_t images = Addr(host.Images());
  const int32_t view = Addr(host.View());
  const int32_t map = Addr(host.Map());

  auto run = [&](const ExportCase& c, const int32_t* args) {
    FARPROC fn = host.Export(c.name);
    ASSERT_NE(fn, nullptr) << c.name;
    CallResult r = CallCounted(fn, args, c.args);
    EXPECT_EQ(r.popped, 4 * c.args) << c.name << " stack clean-up";
    if (c.result == Result::Bool) {
      EXPECT_EQ(r.eax & 0xFF, 1u) << c.name << " result byte";
    } else if (c.result == Result::Zero32) {
      EXPECT_EQ(r.eax, 0u) << c.name;
    }
  };
  for (const ExportCase& c : kExports) {
    if (c.ordinal == 29) continue;
    int32_t args[7] = {Addr(record), images, view, 0, 0, map, 0};
    if (c.ordinal == 30) args[0] = Addr(version);
    run(c, args);
  }
  EXPECT_EQ(std::memcmp(version, "1.1.1.0", 7), 0);
  EXPECT_EQ(static_cast<uint8_t>(version[7]), 0xFF);

  const int32_t open[7] = {Addr(&start), images, view, 0, 0, map, 0};
  run(kExports[28], open);
  EXPECT_NE(start.ToolWnd, 0) << "OpenAnalysis writes ToolWnd";
  // With the analysis open, the event entry points meet a controller.
  for (int ordinal : {18, 21, 22, 23, 24, 27, 28}) {
    const int32_t args[7] = {Addr(record), images, view, 0, 0, map, 0};
    run(kExports[ordinal - 1], args);
  }
  host.Pump();
}

TEST_F(ExportTest, VersionFillsSevenBytesWithoutTerminator) {
  unsigned char buf[8];
  std::memset(buf, 0xFF, sizeof buf);
  host.GetVersionNo(buf);
  EXPECT_EQ(std::memcmp(buf, "1.1.1.0", 7), 0);
  EXPECT_EQ(buf[7], 0xFF);
}

TEST_F(ExportTest, WheelClearsTheFlagWithOrWithoutAnalysis) {
  for (uint8_t held : {0x00, 0x01, 0xFF}) {
    uint8_t flag = held;
    EXPECT_EQ(host.Wheel(flag), 1);
    EXPECT_EQ(flag, 0) << "closed, held " << int(held);
  }
  AddShownImage();
  ASSERT_EQ(host.Open(), 1);
  uint8_t flag = 0x5A;
  EXPECT_EQ(host.Wheel(flag), 1);
  EXPECT_EQ(flag, 0);
  // The wheel is not an event the analysis reacts to.
  host.Pump();
  host.TakeLog();
  flag = 1;
  host.Wheel(flag);
  EXPECT_SEQUENCE(host.TakeLog(), {});
}

}  // namespace
}  // namespace e2e
