// The query protocol: a registered message by which a program that
// watches the workbench (the real-input test's probe) reads its state
// without input of its own; wParam names the query (workbench.h).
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
  }
  return -1;
}

}  // namespace workbench
