// Window messages a plug-in sends or posts to the host window, and the
// 128-byte blocks passed with them.
#pragma once
#include "family/abi.h"

namespace zarvek {

constexpr unsigned kMsgAnalysisEnded = 0x1400;  // posted, no block
constexpr unsigned kMsgHostControls = 0x1402;   // wParam 1 disable, 0 enable
constexpr unsigned kMsgRedrawPanel = 0x1410;
constexpr unsigned kMsgSetCursor = 0x1415;  // wParam cursor number
constexpr unsigned kMsgRedrawPanels = 0x1416;

constexpr int kMessageBlockSize = 128;

// Cursor numbers (negative: standard cursors).
constexpr int32_t kCursorTool = 38;
constexpr int32_t kCursorPasteDone = 37;
constexpr int32_t kCursorDefault = 0;
constexpr int32_t kCursorNone = -1;
constexpr int32_t kCursorArrow = -2;
constexpr int32_t kCursorSizeNESW = -6;
constexpr int32_t kCursorSizeAll = -22;

#pragma pack(push, 1)

struct HostControlStates {
  uint8_t States[8];
  uint8_t Unused[kMessageBlockSize - 8];
};
ZARVEK_ASSERT_SIZE(HostControlStates, kMessageBlockSize);

// Entries 6, 7, 8 and 10 are set, the rest clear. Both request structs size their Flags by this
// count, so a new count also needs new Unused sizes to keep each block at 128 bytes.
constexpr int kRedrawFlagCount = 11;
constexpr uint8_t kRedrawFlags[kRedrawFlagCount] = {0, 0, 0, 0, 0, 0,
                                                    1, 1, 1, 0, 1};
// The same codes have to fit the 32-bit fields of RedrawPanelRequest and the 16-bit ones of
// RedrawPanelsRequest.
constexpr int32_t kRedrawCodes[4] = {1, 9, 10, 10};

// Names a single panel. The fields before Unused take 4 + 4 + 16 + 4 + 11 = 39 bytes, hence the 39
// subtracted there.
struct RedrawPanelRequest {
  int32_t Panel;
  int32_t Reserved;
  int32_t Code1, Code2, Code3, Code4;
  uint8_t NotSet[4];
  uint8_t Flags[kRedrawFlagCount];
  uint8_t Unused[kMessageBlockSize - 39];
};
ZARVEK_ASSERT_OFFSET(RedrawPanelRequest, Panel, 0);
ZARVEK_ASSERT_OFFSET(RedrawPanelRequest, Reserved, 4);
ZARVEK_ASSERT_OFFSET(RedrawPanelRequest, Code1, 8);
ZARVEK_ASSERT_OFFSET(RedrawPanelRequest, Code4, 20);
ZARVEK_ASSERT_OFFSET(RedrawPanelRequest, Flags, 28);
ZARVEK_ASSERT_SIZE(RedrawPanelRequest, kMessageBlockSize);

// Has room for 25 panels, which take 100 bytes, so the codes are 16-bit here: 100 + 8 + 4 + 11 =
// 123, leaving 5 unused. Four 32-bit codes would need 131 bytes and overrun the block.
struct RedrawPanelsRequest {
  int32_t Panels[25];
  int16_t Code1, Code2, Code3, Code4;
  uint8_t NotSet[4];
  uint8_t Flags[kRedrawFlagCount];
  uint8_t Unused[kMessageBlockSize - 123];
};
ZARVEK_ASSERT_OFFSET(RedrawPanelsRequest, Panels, 0);
ZARVEK_ASSERT_OFFSET(RedrawPanelsRequest, Code1, 100);
ZARVEK_ASSERT_OFFSET(RedrawPanelsRequest, Code4, 106);
ZARVEK_ASSERT_OFFSET(RedrawPanelsRequest, Flags, 112);
ZARVEK_ASSERT_SIZE(RedrawPanelsRequest, kMessageBlockSize);

#pragma pack(pop)

}  // namespace zarvek
