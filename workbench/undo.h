// Undo and redo of the measurements: the state of each picture's
// measurements before every change, kept as plain records (the objects
// are made again from them through their own Create and Assign).
#pragma once
#include <cstddef>
#include <deque>
#include <utility>
#include <vector>

#include "measurement_records.h"

namespace workbench {

class UndoHistory {
 public:
  using ImageState = std::vector<MeasurementRecord>;
  // The pictures one change touched, each with its measurements as they
  // were on the other side of the change.
  using Step = std::vector<std::pair<int, ImageState>>;

  // At most maxSteps changes are kept, and no more than maxBytes of
  // records; the oldest go first.
  explicit UndoHistory(size_t maxSteps = 100, size_t maxBytes = 16u << 20);

  // The measurements of every picture as they now are. The pictures
  // whose measurements differ from those last seen (a change of the
  // selection alone is none) make one step to undo, and nothing is left
  // to redo; true when a step was made.
  bool Observe(const std::vector<ImageState>& now);

  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }
  // The pictures to put back and their measurements; the step moves to
  // the other list with the states it replaces. Empty when there is none.
  Step Undo();
  Step Redo();

  // A picture closed: its states go, and the pictures after it move up.
  void ImageRemoved(int image);

  size_t Steps() const { return undo_.size() + redo_.size(); }
  size_t Bytes() const { return bytes_; }

 private:
  Step Move(std::deque<Step>& from, std::deque<Step>& to);
  void Trim();
  static size_t BytesOf(const Step& step);

  size_t maxSteps_, maxBytes_;
  std::vector<ImageState> seen_;
  std::deque<Step> undo_, redo_;  // newest at the back
  size_t bytes_ = 0;
};

}  // namespace workbench
