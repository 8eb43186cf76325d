// Table-driven checks of the messages the host window received: each
// expected entry names the message, its wParam and the block fields that
// matter, and may say whether it was sent or posted; a mismatch prints the
// whole recorded sequence, decoded.
//
//   EXPECT_SEQUENCE(host.TakeLog(), {{kMsgSetCursor, 38},
//                                    {kMsgRedrawPanel, 0, PanelBlock(1)},
//                                    Posted({kMsgAnalysisEnded, 0})});
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ref_host.h"

namespace msgseq {

// One field of a message block: size 1, 2 or 4 bytes at offset.
struct Field {
  // Byte offset from the start of the block; MatchSequence prints it as "+offset" on a mismatch.
  int offset;
  // FieldValue reads any size other than 1 or 2 as four bytes.
  int size;
  int32_t value;
};

inline Field U8At(int offset, int32_t v) { return {offset, 1, v}; }
inline Field I16At(int offset, int32_t v) { return {offset, 2, v}; }
inline Field I32At(int offset, int32_t v) { return {offset, 4, v}; }

// How a message reached the host window; Either when it does not matter.
enum class Via { Either, Sent, Posted };

struct Expected {
  UINT msg;
  // This is compared even when the entry leaves it out, so {kMsgRedrawPanel} matches only a
  // message whose wParam is 0.
  WPARAM wParam = 0;
  // With no fields listed, the block is not looked at and its contents cannot fail the match.
  std::vector<Field> fields = {};
  Via via = Via::Either;
};

// The entry is taken by value, so marking it leaves the caller's own copy at Either.
inline Expected Sent(Expected e) {
  e.via = Via::Sent;
  return e;
}
inline Expected Posted(Expected e) {
  e.via = Via::Posted;
  return e;
}

// Either gives an empty string, which lets the expected listing append the result without a
// special case.
inline const char* ViaText(Via v) {
  return v == Via::Sent ? "sent" : v == Via::Posted ? "posted" : "";
}
// A recorded message has one definite route, so this never returns Either.
inline Via ViaOf(const refhost::LoggedMessage& m) {
  return m.posted ? Via::Posted : Via::Sent;
}

// Every set byte of a RedrawPanelRequest for one panel.
inline std::vector<Field> PanelBlock(int32_t panel) {
  // Six 32-bit fields fill offsets 0 to 23 and the flag bytes start at 28. Nothing is listed for
  // 24 to 27, so a difference there goes unreported.
  std::vector<Field> f = {I32At(0, panel), I32At(4, 0),   I32At(8, 1),
                          I32At(12, 9),    I32At(16, 10), I32At(20, 10)};
  for (int i = 0; i < zarvek::kRedrawFlagCount; ++i)
    f.push_back(U8At(28 + i, zarvek::kRedrawFlags[i]));
  return f;
}

// Every set byte of a RedrawPanelsRequest; entries past the list are -1.
inline std::vector<Field> PanelsBlock(const std::vector<int32_t>& panels) {
  std::vector<Field> f;
  // For panels {0, 2}, offset 0 expects 0, offset 4 expects 2 and the remaining entries expect -1.
  // Panels beyond kMaxPanels are dropped without notice.
  for (int p = 0; p < zarvek::kMaxPanels; ++p)
    f.push_back(
        I32At(4 * p, p < static_cast<int>(panels.size()) ? panels[p] : -1));
  // These are the values PanelBlock expects as 32-bit fields, but here each takes 16 bits. Offsets
  // 108 to 111 are left unchecked.
  f.push_back(I16At(100, 1));
  f.push_back(I16At(102, 9));
  f.push_back(I16At(104, 10));
  f.push_back(I16At(106, 10));
  for (int i = 0; i < zarvek::kRedrawFlagCount; ++i)
    f.push_back(U8At(112 + i, zarvek::kRedrawFlags[i]));
  return f;
}

// The eight control states of a HostControlStates block.
inline std::vector<Field> ControlStates(int32_t v) {
  std::vector<Field> f;
  for (int i = 0; i < 8; ++i) f.push_back(U8At(i, v));
  return f;
}

inline int32_t FieldValue(const refhost::LoggedMessage& m, const Field& f) {
  if (f.size == 1) return m.block[f.offset];
  if (f.size == 2) return m.I16(f.offset);
  return m.I32(f.offset);
}

// The bracketed index counts from 0, like the number in MatchSequence's mismatch text, so the two
// can be matched up.
inline std::string DumpLog(const std::vector<refhost::LoggedMessage>& log) {
  std::string s;
  for (size_t i = 0; i < log.size(); ++i)
    s += "  [" + std::to_string(i) + "] " + refhost::Describe(log[i]) + ", " +
         ViaText(ViaOf(log[i])) + "\n";
  if (log.empty()) s = "  (no messages)\n";
  return s;
}

inline ::testing::AssertionResult MatchSequence(
    const std::vector<refhost::LoggedMessage>& log,
    const std::vector<Expected>& expected) {
  std::string why;
  // Only the common prefix is compared entry by entry, which keeps both indexes in range. A
  // surplus on either side is left to the size check after the loop.
  size_t n = std::min(log.size(), expected.size());
  // A non-empty why ends the loop, so only the first mismatch is reported.
  for (size_t i = 0; i < n && why.empty(); ++i) {
    const Expected& e = expected[i];
    const refhost::LoggedMessage& m = log[i];
    char buf[160];
    if (m.msg != e.msg) {
      std::snprintf(buf, sizeof buf, "message %u: 0x%04X, expected 0x%04X",
                    static_cast<unsigned>(i), m.msg, e.msg);
      why = buf;
    } else if (m.wParam != e.wParam) {
      // The cast to long prints a cursor number passed as WPARAM(-2) as -2 rather than as a huge
      // unsigned value.
      std::snprintf(buf, sizeof buf,
                    "message %u (0x%04X): wParam %ld, expected %ld",
                    static_cast<unsigned>(i), m.msg,
                    static_cast<long>(m.wParam), static_cast<long>(e.wParam));
      why = buf;
    } else if (e.via != Via::Either && ViaOf(m) != e.via) {
      std::snprintf(buf, sizeof buf, "message %u (0x%04X): %s, expected %s",
                    static_cast<unsigned>(i), m.msg, ViaText(ViaOf(m)),
                    ViaText(e.via));
      why = buf;
    } else {
      for (const Field& f : e.fields) {
        int32_t got = FieldValue(m, f);
        if (got != f.value) {
          std::snprintf(buf, sizeof buf,
                        "message %u (0x%04X): block +%d is %d, expected %d",
                        static_cast<unsigned>(i), m.msg, f.offset, got,
                        f.value);
          why = buf;
          break;
        }
      }
    }
  }
  // Reached with why empty only if the common prefix matched: three recorded against two expected
  // gives "3 messages, expected 2".
  if (why.empty() && log.size() != expected.size())
    why = std::to_string(log.size()) + " messages, expected " +
          std::to_string(expected.size());
  if (why.empty()) return ::testing::AssertionSuccess();
  std::string expect;
  // Expected block fields are not listed here; a wrong one shows only in the first line of the
  // failure.
  for (size_t i = 0; i < expected.size(); ++i) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "  [%u] 0x%04X wParam=%ld%s%s\n",
                  static_cast<unsigned>(i), expected[i].msg,
                  static_cast<long>(expected[i].wParam),
                  expected[i].via == Via::Either ? "" : ", ",
                  ViaText(expected[i].via));
    expect += buf;
  }
  if (expected.empty()) expect = "  (no messages)\n";
  return ::testing::AssertionFailure() << why << "\nrecorded:\n"
                                       << DumpLog(log) << "expected:\n"
                                       << expect;
}

}  // namespace msgseq

// The preprocessor splits a braced list at its commas, so the expected entries arrive as several
// arguments and __VA_ARGS__ joins them again. An empty {} expects no messages at all.
#define EXPECT_SEQUENCE(log, ...) \
  EXPECT_TRUE(::msgseq::MatchSequence((log), __VA_ARGS__))
// A mismatch returns from the calling function, which must therefore return void.
#define ASSERT_SEQUENCE(log, ...) \
  ASSERT_TRUE(::msgseq::MatchSequence((log), __VA_ARGS__))
