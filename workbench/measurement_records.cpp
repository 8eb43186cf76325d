#include "measurement_records.h"

#include <algorithm>
#include <cstring>

#include "family/ana_base.h"
#include "object_dump.h"
#include "ref_host.h"

namespace workbench {

namespace {

bool ReadableRegion(const MEMORY_BASIC_INFORMATION& m) {
  const DWORD readable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY |
                         PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE |
                         PAGE_EXECUTE_WRITECOPY;
  return m.State == MEM_COMMIT && (m.Protect & readable) &&
         !(m.Protect & PAGE_GUARD);
}

// The class table of the given name in the plug-in's image: a class
// pointer p whose SelfPtr entry holds p and whose ClassName entry points
// at that name, as a host restoring a saved analysis looks a class up by
// the name it saved. Null when there is none.
const void* FindClass(HMODULE module, const std::string& name) {
  if (!module) return nullptr;
  const auto* base = reinterpret_cast<const uint8_t*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt =
      reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const uint8_t* end = base + nt->OptionalHeader.SizeOfImage;
  for (const uint8_t* at = base; at < end;) {
    MEMORY_BASIC_INFORMATION m;
    if (!VirtualQuery(at, &m, sizeof m)) break;
    const uint8_t* regionEnd = std::min(
        end, static_cast<const uint8_t*>(m.BaseAddress) + m.RegionSize);
    if (ReadableRegion(m))
      for (const uint8_t* p = at; p + 4 <= regionEnd; p += 4) {
        uintptr_t self;
        std::memcpy(&self, p, 4);
        const auto* cls = p - zarvek::vcl::at::SelfPtr;
        if (self != reinterpret_cast<uintptr_t>(cls) || cls >= end) continue;
        uintptr_t text;
        std::memcpy(&text, cls + zarvek::vcl::at::ClassName, 4);
        const auto* s = reinterpret_cast<const uint8_t*>(text);
        if (s < base || s + 1 + name.size() > end || s[0] != name.size())
          continue;
        if (std::memcmp(s + 1, name.data(), name.size()) == 0) return cls;
      }
    at = regionEnd;
  }
  return nullptr;
}

void Write32(void* obj, int offset, int32_t v) {
  std::memcpy(static_cast<uint8_t*>(obj) + offset, &v, 4);
}

}  // namespace

// A label is no change of the measurement: the history keeps it along.
bool MeasurementRecord::SameAs(const MeasurementRecord& o) const {
  return points == o.points && letter == o.letter && subId == o.subId &&
         kind == o.kind && std::equal(xy, xy + 2 * points, o.xy);
}

std::vector<MeasurementRecord> ReadMeasurements(refhost::RefList* list,
                                                const LabelMap& labels) {
  std::vector<MeasurementRecord> out;
  for (int32_t j = 0; list && j < list->Count; ++j) {
    const void* obj = list->At(j);
    const refhost::ObjectInfo info =
        refhost::ReadObject(static_cast<zarvek::TAnaBase*>(list->At(j)));
    if (info.measure == 0 || info.placeState != 0) continue;
    MeasurementRecord r;
    r.points = info.measure;
    r.letter = info.labelIndex;
    r.subId = info.subId;
    r.kind = info.measureKind;
    r.selected = info.selected != 0;
    std::copy(info.points, info.points + 2 * info.measure, r.xy);
    const auto label = labels.find(obj);
    if (label != labels.end()) r.label = label->second;
    out.push_back(r);
  }
  return out;
}

MeasurementClasses FindMeasurementClasses(HMODULE module) {
  return {FindClass(module, "TDist2Info"), FindClass(module, "TDist3Info")};
}

void RecreateMeasurements(const MeasurementClasses& classes,
                          zarvek::ImageRecord* image, refhost::RefList* list,
                          const std::vector<MeasurementRecord>& records,
                          LabelMap* labels) {
  for (int32_t j = list->Count - 1; j >= 0; --j)
    if (refhost::ReadObject(static_cast<zarvek::TAnaBase*>(list->At(j)))
            .measure != 0) {
      labels->erase(list->At(j));
      list->Delete(j);
    }
  for (const MeasurementRecord& m : records) {
    const void* cls = m.points == 2 ? classes.two : classes.three;
    const int first = m.points == 2 ? refhost::off::D2X1 : refhost::off::D3X1;
    // The record in an object of its class, then the image's own object
    // made from it as the host copies one: Create, then Assign.
    void* record = zarvek::call::Create(cls);
    Write32(record, refhost::off::MeasureKind, m.kind);
    for (int k = 0; k < 2 * m.points; ++k)
      Write32(record, first + 4 * k, m.xy[k]);
    void* obj = zarvek::call::Create(cls);
    zarvek::call::Assign(obj, record);
    zarvek::vcl::FreeObject(record);
    auto* c = static_cast<zarvek::TAnaCombiBase*>(obj);
    c->KindId = zarvek::kKindDistance;
    c->SubId = m.subId;
    c->OwnerImage = image;
    c->Selected = m.selected ? 1 : 0;
    c->LabelIndex = m.letter;
    refhost::SetUpdateState(obj, zarvek::kRecalculate);
    list->Add(obj);
    if (!m.label.empty()) (*labels)[obj] = m.label;
  }
  // Ranks and the count follow the list as it now is.
  int32_t combi = 0;
  for (int32_t j = 0; j < list->Count; ++j) {
    auto* obj = static_cast<zarvek::TAnaBase*>(list->At(j));
    const refhost::ObjectInfo info = refhost::ReadObject(obj);
    if (!info.combi) continue;
    if (info.measure != 0)
      static_cast<zarvek::TAnaCombiBase*>(obj)->TextPos = combi;
    ++combi;
  }
  image->CombiCount = combi;
}

}  // namespace workbench
