#include "import_slots.h"

#include <cstring>

namespace refhost {

std::vector<ImportSlot> ImportSlots(HMODULE module, const char* dll) {
  std::vector<ImportSlot> out;
  if (!module) return out;
  auto* base = reinterpret_cast<uint8_t*>(module);
  auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (!dir.VirtualAddress) return out;
  auto* imp =
      reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress);
  for (; imp->Name; ++imp) {
    if (lstrcmpiA(reinterpret_cast<char*>(base + imp->Name), dll) != 0)
      continue;
    auto* names =
        reinterpret_cast<IMAGE_THUNK_DATA*>(base + imp->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imp->FirstThunk);
    for (; names->u1.AddressOfData; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(
          base + names->u1.AddressOfData);
      out.push_back({reinterpret_cast<char*>(byName->Name),
                     reinterpret_cast<uintptr_t*>(&slots->u1.Function)});
    }
  }
  return out;
}

uintptr_t SetImportSlot(uintptr_t* slot, uintptr_t value) {
  DWORD old = 0;
  VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &old);
  const uintptr_t previous = *slot;
  *slot = value;
  VirtualProtect(slot, sizeof *slot, old, &old);
  return previous;
}

namespace {
// inc dword ptr [counter]; jmp dword ptr [target]
constexpr size_t kThunkSize = 12;
}  // namespace

ImportCounter::ImportCounter(HMODULE module,
                             const std::vector<const char*>& dlls) {
  for (const char* dll : dlls)
    for (ImportSlot& s : ImportSlots(module, dll))
      entries_.push_back({s.name, s.slot, *s.slot});
  const size_t n = entries_.size();
  if (n == 0) return;
  const size_t bytes = n * (kThunkSize + 2 * sizeof(uint32_t));
  void* page = VirtualAlloc(nullptr, bytes, MEM_COMMIT | MEM_RESERVE,
                            PAGE_EXECUTE_READWRITE);
  if (!page) {
    entries_.clear();
    return;
  }
  code_ = static_cast<uint8_t*>(page);
  counts_ = reinterpret_cast<uint32_t*>(code_ + n * kThunkSize);
  targets_ = reinterpret_cast<uintptr_t*>(counts_ + n);
  for (size_t i = 0; i < n; ++i) {
    counts_[i] = 0;
    targets_[i] = entries_[i].original;
    uint8_t* t = code_ + i * kThunkSize;
    const auto counter =
        static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&counts_[i]));
    const auto target =
        static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&targets_[i]));
    t[0] = 0xFF;
    t[1] = 0x05;
    std::memcpy(t + 2, &counter, 4);
    t[6] = 0xFF;
    t[7] = 0x25;
    std::memcpy(t + 8, &target, 4);
  }
  FlushInstructionCache(GetCurrentProcess(), code_, n * kThunkSize);
  for (size_t i = 0; i < n; ++i)
    SetImportSlot(entries_[i].slot,
                  reinterpret_cast<uintptr_t>(code_ + i * kThunkSize));
}

ImportCounter::~ImportCounter() {
  for (Entry& e : entries_) SetImportSlot(e.slot, e.original);
  if (code_) VirtualFree(code_, 0, MEM_RELEASE);
}

void ImportCounter::Reset() {
  for (size_t i = 0; i < entries_.size(); ++i) counts_[i] = 0;
}

}  // namespace refhost
