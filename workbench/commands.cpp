// The main window's messages and the commands of the menus, the toolbar
// and the accelerator keys.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <exception>
#include <new>

#include "support/code_page.h"
#include "workbench_internal.h"

namespace workbench {

// ---- commands ----

void Workbench::OnCommand(int id) {
  // While the plug-in holds the host's controls, none of them acts (an
  // accelerator key included).
  if (locked_) return;
  if (id >= cmd::Layout1 && id < cmd::Layout1 + 6) {
    SetLayout(kLayouts[id - cmd::Layout1]);
    return;
  }
  if (id >= cmd::PanelImage0 && id < cmd::PanelImage0 + ImageCount()) {
    ShowInPanel(active_, id - cmd::PanelImage0);
    return;
  }
  switch (id) {
    case cmd::Open:
      OpenFilesDialog();
      break;
    case cmd::ExportResults:
      ExportDialog();
      break;
    case cmd::SavePanel:
      SavePanelDialog();
      break;
    case cmd::SaveMeasurements:
      SaveMeasurementsToFile();
      break;
    case cmd::SaveMeasurementsAs:
      SaveMeasurementsDialog();
      break;
    case cmd::OpenMeasurements:
      OpenMeasurementsDialog();
      break;
    case cmd::ExportPicture:
      ExportPictureDialog();
      break;
    case cmd::ClosePicture:
      ClosePicture(ActiveImage());
      break;
    case cmd::Exit:
      PostMessageW(main_, WM_CLOSE, 0, 0);
      break;
    case cmd::CopyResults:
      CopyResults();
      break;
    case cmd::Undo:
      Undo();
      break;
    case cmd::Redo:
      Redo();
      break;
    case cmd::NextLayout: {
      int next = kLayouts[0];
      for (int l : kLayouts)
        if (l > layout_) {
          next = l;
          break;
        }
      SetLayout(next);
      break;
    }
    case cmd::ZoomIn:
      Zoom(kZoomStep);
      break;
    case cmd::ZoomOut:
      Zoom(1 / kZoomStep);
      break;
    case cmd::OneToOne:
      SetZoom(1);
      break;
    case cmd::Fit:
      FitView();
      break;
    case cmd::TurnLeft:
      Turn(-1);
      break;
    case cmd::TurnRight:
      Turn(1);
      break;
    case cmd::Mirror:
      Mirror();
      break;
    case cmd::FreeAngle:
      FreeAngleDialog();
      break;
    case cmd::Calibration:
      CalibrationDialog();
      break;
    case cmd::SelectImage:
      ToggleSelected(ActiveImage());
      break;
    case cmd::HowToMeasure:
      HowToMeasure();
      break;
    case cmd::Analysis:
      if (AnalysisOpen())
        CloseAnalysis();
      else
        OpenAnalysis();
      break;
  }
}

// A command that fails in a way nobody foresaw tells the user so, rather
// than ending unseen in the procedure's guard.
void Workbench::OnCommandReported(int id) {
  std::wstring why;
  try {
    OnCommand(id);
    return;
  } catch (const std::bad_alloc&) {
    why = L"There is not enough memory to finish the command.";
  } catch (const std::exception& e) {
    why = L"The command stopped: " + zarvek::ToWide(e.what(), CP_UTF8) + L".";
  }
  MessageBoxW(main_, why.c_str(), kTitle, MB_OK | MB_ICONWARNING);
}

// ---- window procedures ----

LRESULT CALLBACK Workbench::MainProc(HWND h, UINT msg, WPARAM wp,
                                     LPARAM lp) noexcept {
  return BoundProc("workbench main window", h, msg, wp, lp,
                   [&](Workbench& self) {
                     if (!self.main_) self.main_ = h;
                     return self.OnMain(msg, wp, lp);
                   });
}

LRESULT Workbench::OnMain(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == queryMessage_ && queryMessage_ != 0) return OnQuery(wp);
  switch (msg) {
    case WM_SIZE:
      LayoutChildren();
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_GETMINMAXINFO: {
      // Large grids of large panels may need more than the screen.
      auto* mm = reinterpret_cast<MINMAXINFO*>(lp);
      mm->ptMaxTrackSize = {32767, 32767};
      return 0;
    }
    case WM_PAINT: {
      zarvek::PaintDc paint(main_);
      PaintFrames(paint.get());
      return 0;
    }
    case WM_COMMAND:
      if (lp == 0 || HIWORD(wp) == BN_CLICKED) OnCommandReported(LOWORD(wp));
      return 0;
    case kMsgRefreshResults:
      RefreshResults();
      return 0;
    case kMsgReductionsReady:
      for (int image : host_->AdoptReductions()) RepaintImage(image);
      return 0;
    case WM_NOTIFY: {
      const auto* n = reinterpret_cast<const NMHDR*>(lp);
      if (n && n->hwndFrom == results_) return OnPaneNotify(*n);
      break;
    }
    case WM_SETCURSOR:
      if (reinterpret_cast<HWND>(wp) == main_ && LOWORD(lp) == HTCLIENT) {
        POINT pt;
        GetCursorPos(&pt);
        ScreenToClient(main_, &pt);
        if (OnSplitter(pt.x)) {
          SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
          return TRUE;
        }
      }
      break;
    case WM_LBUTTONDOWN:
      if (OnSplitter(static_cast<short>(LOWORD(lp)))) {
        splitting_ = true;
        SetCapture(main_);
      }
      return 0;
    case WM_MOUSEMOVE:
      if (splitting_) {
        // The pane keeps room for a column or two, the panels for one.
        RECT c;
        GetClientRect(main_, &c);
        const int x = static_cast<short>(LOWORD(lp));
        const int w =
            std::clamp<int>(c.right - x - kGap / 2, kMinResultsW,
                            std::max<int>(kMinResultsW, c.right - kMinPanelsW));
        if (w != resultsW_) {
          resultsW_ = w;
          LayoutChildren();
        }
      }
      return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
      if (splitting_) {
        splitting_ = false;
        if (msg == WM_LBUTTONUP) ReleaseCapture();
      }
      return 0;
    case WM_TIMER:
      if (wp == kToolStatusTimer) {
        UpdateStatus();
        return 0;
      }
      break;
    case WM_CLOSE:
      // Measurements not yet kept: the user may save them, or stay.
      if (!AskBeforeClosing()) return 0;
      // The analysis ends as the menu ends it; a placement in progress is
      // cut short and the host's controls come back.
      CloseAnalysis();
      DestroyWindow(main_);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(main_, msg, wp, lp);
}

}  // namespace workbench
