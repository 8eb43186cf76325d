// The checks after every step of the seeded run: the host's control
// words come back, the answers and messages are as agreed, every list
// entry of the plug-in's is a live measurement with its points inside
// its image, the counts of result blocks hold, the canvases are as the
// host set them, and the family's settings file keeps every other byte.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "counters.h"
#include "family/host_records.h"
#include "foreign_object.h"
#include "fuzz_runner.h"
#include "support/handles.h"

namespace validate {

extern const char kIniOriginal[];
const char kIniOriginal[] =
    "; settings shared by the family\r\n"
    "[Other]\r\n"
    "Key=Value with  two blanks\r\n"
    "\r\n"
    "[CombiInfo]\r\n"
    "BkSts=0\r\n"
    "Extra=keep me\r\n"
    "[Tail]\r\n"
    "x=1";

// The text with the value of BkSts in [CombiInfo] taken out.
std::string WithoutBkSts(std::string s) {
  size_t at = s.find("BkSts=");
  if (at == std::string::npos) return s;
  size_t end = at + 6;
  while (end < s.size() && (s[end] == '-' || (s[end] >= '0' && s[end] <= '9')))
    ++end;
  s.erase(at + 6, end - at - 6);
  return s;
}

bool ReadWhole(const wchar_t* path, std::string* out) {
  zarvek::UniqueFile f(CreateFileW(path, GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, 0, nullptr));
  if (!f) return false;
  char buf[4096];
  DWORD n = 0;
  out->clear();
  while (ReadFile(f.get(), buf, sizeof buf, &n, nullptr) && n)
    out->append(buf, n);
  return true;
}

void WriteWhole(const wchar_t* path, const std::string& s) {
  zarvek::UniqueFile f(
      CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  if (!f) return;
  DWORD n = 0;
  WriteFile(f.get(), s.data(), static_cast<DWORD>(s.size()), &n, nullptr);
}

bool Runner::Check() {
  if (!CheckWords() || !CheckHostSide()) return false;
  const bool pasting = pasteOpenBefore_ || host_.PasteWnd() != nullptr;
  for (int image = 0; image < Images(); ++image)
    if (!CheckImage(image, pasting)) return false;
  return CheckSettings();
}

// The control words the host set come back.
bool Runner::CheckWords() {
  char buf[256];
  if (cwRead_ != ReadCw() || mxcsrRead_ != ReadMxcsr()) {
    std::snprintf(buf, sizeof buf,
                  "x87 control word 0x%04X / MXCSR 0x%08lX set, 0x%04X / "
                  "0x%08lX returned",
                  cwRead_, static_cast<unsigned long>(mxcsrRead_), ReadCw(),
                  static_cast<unsigned long>(ReadMxcsr()));
    ++t_.cwChanges;
    WriteCw(0x037F);
    return Fail("control-word", buf);
  }
  WriteCw(0x037F);
  WriteMxcsr(0x1F80);
  return true;
}

// The answers, the pairing of the host-controls messages and the host's
// list operations.
bool Runner::CheckHostSide() {
  if (!badResult_.empty())
    return Fail("result", badResult_ + " answered wrongly");
  if (ended_ && locked_)
    return Fail("host-locked",
                "the analysis ended with the host's controls still disabled");
  if (!pairing_.empty()) return Fail("host-controls", pairing_);
  if (host_.ListErrors() != 0)
    return Fail("list", "a Delete call named an index outside its list");
  return true;
}

void Runner::UpdateExemptions(int image, bool pasting) {
  refhost::RefList* list = host_.Objects(image);
  // Entries gone from the list lose their exemptions (their address may
  // come back as another object).
  std::set<const void*> now;
  for (int32_t i = 0; i < list->Count; ++i) now.insert(list->At(i));
  for (auto* m : {&resized_[image], &pasted_[image]})
    for (auto it = m->begin(); it != m->end();)
      it = now.count(*it) ? std::next(it) : m->erase(it);
  if (pasting)
    for (const void* p : now)
      if (!seen_[image].count(p)) pasted_[image].insert(p);
  seen_[image].swap(now);
}

bool Runner::CheckImage(int image, bool pasting) {
  char buf[256];
  zarvek::ImageRecord* rec = host_.Image(image);
  refhost::RefList* list = host_.Objects(image);
  UpdateExemptions(image, pasting);
  int combis = 0;
  for (int32_t i = 0; i < list->Count; ++i) {
    auto* obj = static_cast<TAnaBase*>(list->At(i));
    if (!obj) {
      std::snprintf(buf, sizeof buf, "image %d entry %d (%p)", image, i,
                    static_cast<void*>(obj));
      return Fail("list", std::string(buf) + " is null");
    }
    if (Ours(obj) && !CheckMeasurement(image, i, obj)) return false;
    if (refhost::IsFamilyCombi(obj)) ++combis;
  }
  if (rec->CombiCount != combis || combis > 4) {
    std::snprintf(buf, sizeof buf,
                  "image %d: CombiCount %d, %d combination objects", image,
                  rec->CombiCount, combis);
    return Fail("combi-count", buf);
  }
  if (!host_.CanvasAsSet(image)) {
    std::snprintf(buf, sizeof buf, "image %d: canvas state changed", image);
    return Fail("canvas", buf);
  }
  return true;
}

// One of the plug-in's measurements: a live block of the heap, its table
// and slots in the plug-in's image, and a finished one's points inside
// its image.
bool Runner::CheckMeasurement(int image, int32_t i, TAnaBase* obj) {
  char buf[256];
  zarvek::ImageRecord* rec = host_.Image(image);
  std::snprintf(buf, sizeof buf, "image %d entry %d (%p)", image, i,
                static_cast<void*>(obj));
  if (HeapBlockSize(obj) < sizeof(TAnaCombiBase) + 16)
    return Fail("list", std::string(buf) + " is no live heap block");
  const void* cls = zarvek::vcl::ClassOf(obj);
  if (!dll_.Holds(cls) || !zarvek::vcl::IsClassPointer(cls) ||
      !dll_.Holds(
          zarvek::vcl::Entry<const void*>(cls, zarvek::vcl::at::Destroy)) ||
      !dll_.Holds(zarvek::vcl::SlotOf(cls, zarvek::slot::Draw)) ||
      !dll_.Holds(zarvek::vcl::SlotOf(cls, zarvek::slot::Calculate)))
    return Fail("list", std::string(buf) + " has no readable table");
  const std::string name = refhost::ClassNameOf(obj);
  const bool two = name == "TDist2Info";
  const bool three = name == "TDist3Info";
  if (!two && !three)
    return Fail("list", std::string(buf) + " has an unknown class name");
  if (obj->OwnerImage != rec)
    return Fail("list", std::string(buf) + " names another owner image");
  // A finished measurement's points lie inside its image.
  const auto* bytes = reinterpret_cast<const uint8_t*>(obj);
  int32_t place;
  std::memcpy(&place, bytes + refhost::off::PlaceState, 4);
  const int w = rec->ImageHdr.Width, h = rec->ImageHdr.Height;
  if (place == 0 && w > 0 && h > 0 && !resized_[image].count(obj) &&
      !pasted_[image].count(obj)) {
    const int n = two ? 2 : 3;
    const int at = two ? refhost::off::D2X1 : refhost::off::D3X1;
    for (int p = 0; p < n; ++p) {
      int32_t x, y;
      std::memcpy(&x, bytes + at + 8 * p, 4);
      std::memcpy(&y, bytes + at + 8 * p + 4, 4);
      if (p == 2 && x == -9999) continue;
      if (x < 0 || y < 0 || x >= w || y >= h) {
        std::snprintf(buf, sizeof buf,
                      "image %d entry %d: point %d (%d, %d) outside "
                      "%d x %d",
                      image, i, p + 1, x, y, w, h);
        return Fail("points", buf);
      }
    }
  }
  return true;
}

// The family's settings file keeps every other byte.
bool Runner::CheckSettings() {
  std::string now;
  if (!ReadWhole(ini_.c_str(), &now))
    return Fail("settings", "the settings file is gone");
  if (WithoutBkSts(now) != WithoutBkSts(kIniOriginal))
    return Fail("settings", "the settings file lost or changed other text");
  return true;
}

}  // namespace validate
