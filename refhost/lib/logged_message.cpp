// A logged host message: its block's fields, and its readable form.
#include <cstdio>
#include <cstring>

#include "ref_host.h"

namespace refhost {

int32_t LoggedMessage::I32(int offset) const {
  int32_t v = 0;
  if (offset >= 0 && offset + 4 <= static_cast<int>(block.size()))
    std::memcpy(&v, block.data() + offset, 4);
  return v;
}

int16_t LoggedMessage::I16(int offset) const {
  int16_t v = 0;
  if (offset >= 0 && offset + 2 <= static_cast<int>(block.size()))
    std::memcpy(&v, block.data() + offset, 2);
  return v;
}

std::string Describe(const LoggedMessage& m) {
  using namespace zarvek;
  char buf[512];
  auto flags = [&](const uint8_t(&f)[kRedrawFlagCount]) {
    std::string s;
    for (int i = 0; i < kRedrawFlagCount; ++i) {
      if (i) s += ',';
      s += std::to_string(f[i]);
    }
    return s;
  };
  switch (m.msg) {
    case kMsgAnalysisEnded:
      std::snprintf(buf, sizeof buf,
                    "0x1400 AnalysisEnded wParam=%ld lParam=%ld",
                    static_cast<long>(m.wParam), static_cast<long>(m.lParam));
      return buf;
    case kMsgHostControls: {
      const auto b = m.As<HostControlStates>();
      std::string states;
      for (int i = 0; i < 8; ++i) {
        if (i) states += ',';
        states += std::to_string(b.States[i]);
      }
      std::snprintf(buf, sizeof buf, "0x1402 HostControls wParam=%ld states=%s",
                    static_cast<long>(m.wParam), states.c_str());
      return buf;
    }
    case kMsgRedrawPanel: {
      const auto b = m.As<RedrawPanelRequest>();
      std::snprintf(buf, sizeof buf,
                    "0x1410 RedrawPanel panel=%d reserved=%d codes=%d,%d,%d,%d "
                    "flags=%s",
                    b.Panel, b.Reserved, b.Code1, b.Code2, b.Code3, b.Code4,
                    flags(b.Flags).c_str());
      return buf;
    }
    case kMsgSetCursor:
      std::snprintf(buf, sizeof buf, "0x1415 SetCursor cursor=%d",
                    static_cast<int32_t>(m.wParam));
      return buf;
    case kMsgRedrawPanels: {
      const auto b = m.As<RedrawPanelsRequest>();
      // The panel list with its run of trailing -1 entries folded.
      int last = kMaxPanels - 1;
      while (last >= 0 && b.Panels[last] == -1) --last;
      std::string list;
      for (int p = 0; p <= last; ++p) {
        if (p) list += ',';
        list += std::to_string(b.Panels[p]);
      }
      int rest = kMaxPanels - 1 - last;
      if (rest > 0) {
        if (!list.empty()) list += ',';
        list += "-1x" + std::to_string(rest);
      }
      std::snprintf(buf, sizeof buf,
                    "0x1416 RedrawPanels panels=%s codes=%d,%d,%d,%d flags=%s",
                    list.c_str(), b.Code1, b.Code2, b.Code3, b.Code4,
                    flags(b.Flags).c_str());
      return buf;
    }
    default:
      std::snprintf(buf, sizeof buf, "0x%04X wParam=%ld lParam=%ld", m.msg,
                    static_cast<long>(m.wParam), static_cast<long>(m.lParam));
      return buf;
  }
}

}  // namespace refhost
