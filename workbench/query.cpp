// The query protocol: a registered message by which a program that
// watches the workbench (the real-input test's probe) reads its state
// without input of its own; wParam names the query (workbench.h).
#include <cstring>

#include "workbench_internal.h"

namespace workbench {

const wchar_t kQueryMessage[] = L"ZarvekWorkbenchQuery";

LRESULT Workbench::OnQuery(WPARAM query) {
  switch (query) {
    case query::Controls: {
      LRESULT r = 0;
      if (MenusEnabled()) r |= query::MenuAllEnabled;
      if (MenusDisabled()) r |= query::MenuAllDisabled;
      if (AnalysisOpen()) r |= query::AnalysisOpen;
      if (ToolbarEnabled()) r |= query::ToolbarAllEnabled;
      if (ToolbarDisabled()) r |= query::ToolbarAllDisabled;
      return r;
    }
    case query::ResultRows:
      return static_cast<LRESULT>(Results().size());
    case query::Images:
      return ImageCount();
    case query::Layout:
      return layout_;
    case query::Calibration: {
      const int image = ActiveImage();
      if (image < 0) return -1;
      uint32_t bits;
      std::memcpy(&bits, &host_->Image(image)->ImageHdr.Calibration, 4);
      return static_cast<LRESULT>(bits);
    }
    case query::Unsaved:
      return Unsaved() ? 1 : 0;
    case query::ActivePanel:
      return active_;
    case query::Tool:
      return ChosenTool();
  }
  return -1;
}

}  // namespace workbench
