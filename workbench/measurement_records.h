// The plug-in's measurements of an image as plain records, and the
// objects made again from them as a host restoring a saved analysis
// makes them: the class found by its name in the plug-in's class tables,
// then the class's own Create and Assign.
#pragma once
#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "family/host_records.h"
#include "host_list.h"

namespace workbench {

struct MeasurementRecord {
  int points = 0;   // 2 or 3
  int letter = -1;  // the block's letter, 0 = A
  int32_t subId = 0, kind = 0;
  bool selected = false;
  int32_t xy[6] = {};  // image pixels from the top left
  std::wstring label;  // the user's, the host's own (the plug-in has none)

  // The same measurement; selected or not.
  bool SameAs(const MeasurementRecord& o) const;
  bool operator==(const MeasurementRecord& o) const {
    return SameAs(o) && selected == o.selected;
  }
};

// The user's label of each measurement object, kept by the host.
using LabelMap = std::map<const void*, std::wstring>;

// The finished measurements of the plug-in in an image's list, in list
// order (one being placed is not one yet), with their labels.
std::vector<MeasurementRecord> ReadMeasurements(refhost::RefList* list,
                                                const LabelMap& labels);

// The class tables of the plug-in's two measurement classes; null where
// the module offers none.
struct MeasurementClasses {
  const void* two = nullptr;
  const void* three = nullptr;
  bool Found() const { return two && three; }
};
MeasurementClasses FindMeasurementClasses(HMODULE module);

// Replaces every measurement of the plug-in in the image's list by the
// records' (the image's other objects stay); the objects' ranks and the
// image's count of result blocks follow the list, and each recalculates
// at its next Draw. The records' labels go to the new objects.
void RecreateMeasurements(const MeasurementClasses& classes,
                          zarvek::ImageRecord* image, refhost::RefList* list,
                          const std::vector<MeasurementRecord>& records,
                          LabelMap* labels);

}  // namespace workbench
