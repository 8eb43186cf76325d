// The mouse cursors the host shows for the cursor numbers a plug-in sends:
// the standard negative numbers map to the system's cursors, 37 and 38
// are the host's own (drawn here), anything else is the arrow.
#pragma once
#include <windows.h>

#include <cstdint>

#include "support/handles.h"

namespace workbench {

class HostCursors {
 public:
  HostCursors();

  // The cursor for a number; null for -1 (no cursor shown).
  HCURSOR For(int32_t number) const;
  HCURSOR CrossHair() const { return cross_.get(); }       // 37
  HCURSOR CrossHairRuler() const { return ruler_.get(); }  // 38

 private:
  zarvek::UniqueCursor cross_, ruler_;
};

// The system cursor resource a standard negative number names; null for
// -1 and numbers that are no standard cursor.
LPCWSTR StandardCursorName(int32_t number);

}  // namespace workbench
