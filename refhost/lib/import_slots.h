// The import address table of a loaded module, for hosts that watch or
// redirect what a plug-in calls: every slot of the functions it imports
// by name from one DLL, and counting thunks put in front of them.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace refhost {

struct ImportSlot {
  std::string name;  // the imported function's name
  uintptr_t* slot;   // its entry in the module's import address table
};

// The slots of module's imports by name from dll (case ignored).
std::vector<ImportSlot> ImportSlots(HMODULE module, const char* dll);

// Writes value into an import slot (the table is read-only once bound);
// gives the previous value back.
uintptr_t SetImportSlot(uintptr_t* slot, uintptr_t value);

// Counts the calls a module makes to the functions it imports from some
// DLLs: each slot is sent through a thunk of its own that adds one to the
// function's counter and jumps on to the function, with registers, stack
// and result untouched. The slots get their functions back when the
// counter goes.
class ImportCounter {
 public:
  ImportCounter(HMODULE module, const std::vector<const char*>& dlls);
  ~ImportCounter();
  ImportCounter(const ImportCounter&) = delete;
  ImportCounter& operator=(const ImportCounter&) = delete;

  size_t Size() const { return entries_.size(); }
  const std::string& Name(size_t i) const { return entries_[i].name; }
  uint32_t Count(size_t i) const { return counts_[i]; }
  // Sets every counter to 0.
  void Reset();

 private:
  struct Entry {
    std::string name;
    uintptr_t* slot;
    uintptr_t original;
  };
  std::vector<Entry> entries_;
  uint32_t* counts_ = nullptr;    // one per entry, in the thunks' page
  uintptr_t* targets_ = nullptr;  // the functions the thunks jump to
  uint8_t* code_ = nullptr;
};

}  // namespace refhost
