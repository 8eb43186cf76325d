/*
 * Keeps undo and redo as steps, each holding the earlier measurements of just the pictures that
 * changed. Observe compares a new snapshot with seen_, the last known state, and records the
 * difference; Undo and Redo move a step from one list to the other and return the states the
 * caller has to put back. Both lists share one limit on steps and bytes.
 */
#include "undo.h"

#include <algorithm>

namespace workbench {

namespace {

// Order counts: the same measurements in another order are a change.
bool SameMeasurements(const UndoHistory::ImageState& a,
                      const UndoHistory::ImageState& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](const MeasurementRecord& x, const MeasurementRecord& y) {
                      return x.SameAs(y);
                    });
}

}  // namespace

UndoHistory::UndoHistory(size_t maxSteps, size_t maxBytes)
    : maxSteps_(maxSteps), maxBytes_(maxBytes) {}

size_t UndoHistory::BytesOf(const Step& step) {
  size_t n = sizeof step;
  for (const auto& [image, state] : step)
    n += sizeof image + sizeof state + state.size() * sizeof(MeasurementRecord);
  return n;
}

bool UndoHistory::Observe(const std::vector<ImageState>& now) {
  // Stands in for a picture that only one of the snapshots has, so a picture opened without
  // measurements makes no step.
  static const ImageState kNone;
  Step step;
  const size_t count = std::max(now.size(), seen_.size());
  for (size_t i = 0; i < count; ++i) {
    const ImageState& before = i < seen_.size() ? seen_[i] : kNone;
    const ImageState& after = i < now.size() ? now[i] : kNone;
    if (!SameMeasurements(before, after))
      step.emplace_back(static_cast<int>(i), before);
  }
  // Taken over even when no step results, so the next comparison starts from here.
  seen_ = now;
  if (step.empty()) return false;
  // A new change starts another course, and the undone steps no longer follow from it.
  for (const Step& s : redo_) bytes_ -= BytesOf(s);
  redo_.clear();
  bytes_ += BytesOf(step);
  undo_.push_back(std::move(step));
  Trim();
  return true;
}

// Undo and redo are the same exchange with the lists swapped. If a picture went from A to B, undo
// returns A and stores B for redo. seen_ is set to A at once, so observing the restored picture
// records no new step.
UndoHistory::Step UndoHistory::Move(std::deque<Step>& from,
                                    std::deque<Step>& to) {
  if (from.empty()) return Step();
  Step step = std::move(from.back());
  from.pop_back();
  bytes_ -= BytesOf(step);
  // The other side of the step: the pictures as they are now.
  Step back;
  for (const auto& [image, state] : step) {
    if (static_cast<size_t>(image) >= seen_.size()) seen_.resize(image + 1);
    back.emplace_back(image, seen_[image]);
    seen_[image] = state;
  }
  bytes_ += BytesOf(back);
  to.push_back(std::move(back));
  Trim();
  return step;
}

UndoHistory::Step UndoHistory::Undo() { return Move(undo_, redo_); }
UndoHistory::Step UndoHistory::Redo() { return Move(redo_, undo_); }

void UndoHistory::Trim() {
  // The oldest changes to undo go first, then the farthest to redo.
  while (!undo_.empty() && (Steps() > maxSteps_ || bytes_ > maxBytes_)) {
    bytes_ -= BytesOf(undo_.front());
    undo_.pop_front();
  }
  while (!redo_.empty() && (Steps() > maxSteps_ || bytes_ > maxBytes_)) {
    bytes_ -= BytesOf(redo_.front());
    redo_.pop_front();
  }
}

// Steps name pictures by index, so those above the removed one move down: after removing 1, a step
// for 0, 1 and 3 covers 0 and 2.
void UndoHistory::ImageRemoved(int image) {
  if (image < 0) return;
  if (static_cast<size_t>(image) < seen_.size())
    seen_.erase(seen_.begin() + image);
  for (std::deque<Step>* list : {&undo_, &redo_}) {
    for (Step& step : *list) {
      bytes_ -= BytesOf(step);
      step.erase(
          std::remove_if(step.begin(), step.end(),
                         [&](const auto& s) { return s.first == image; }),
          step.end());
      for (auto& s : step)
        if (s.first > image) --s.first;
      bytes_ += BytesOf(step);
    }
    list->erase(std::remove_if(list->begin(), list->end(),
                               [](const Step& s) { return s.empty(); }),
                list->end());
  }
}

}  // namespace workbench
