// Edit > Undo and Redo in the workbench: the changes of the measurements
// watched as the results pane follows them, and the pictures a step
// touched given their measurements back.
#include "workbench_internal.h"

namespace workbench {

void Workbench::ObserveMeasurements() {
  // A placement or a drag under way is one change once it is over.
  if (locked_) return;
  for (int p = 0; p < layout_; ++p)
    if (GetCapture() == panels_[p]) return;
  std::vector<UndoHistory::ImageState> now;
  now.reserve(images_.size());
  for (int i = 0; i < ImageCount(); ++i)
    now.push_back(ReadMeasurements(host_->Objects(i), labels_));
  if (history_.Observe(now)) UpdateUndoMenu();
}

bool Workbench::PutBack(const UndoHistory::Step& step) {
  for (const auto& [image, state] : step) {
    if (image < 0 || image >= ImageCount()) continue;
    RecreateMeasurements(classes_, host_->Image(image), host_->Objects(image),
                         state, &labels_);
    RepaintImage(image);
  }
  // The tool window shows what the lists now hold: StartAnalysis has the
  // plug-in build it afresh.
  if (AnalysisOpen()) host_->Start();
  UpdateUndoMenu();
  RefreshResults();
  return !step.empty();
}

bool Workbench::Undo() {
  if (locked_ || !classes_.Found()) return false;
  // A change not yet seen is the one to undo.
  ObserveMeasurements();
  return history_.CanUndo() && PutBack(history_.Undo());
}

bool Workbench::Redo() {
  if (locked_ || !classes_.Found()) return false;
  ObserveMeasurements();
  return history_.CanRedo() && PutBack(history_.Redo());
}

void Workbench::UpdateUndoMenu() {
  HMENU bar = MenuBar();
  if (!bar) return;
  EnableMenuItem(bar, cmd::Undo,
                 MF_BYCOMMAND | (history_.CanUndo() ? MF_ENABLED : MF_GRAYED));
  EnableMenuItem(bar, cmd::Redo,
                 MF_BYCOMMAND | (history_.CanRedo() ? MF_ENABLED : MF_GRAYED));
}

}  // namespace workbench
