/*
 * Builds classes at run time from tables of plain functions and keeps a register of the objects
 * made with them. ForeignObject::New gets its class through ClassNamed and FamilyClass, and the
 * constructor stores it in ClassPtr, the pointer through which a caller reaches the Draw, Create
 * and destructor entries. Constructor and destructor keep the Live list in step with the objects,
 * and Alive and Find read it. ClassNameOf and IsFamilyCombi go by the reported class name instead
 * of the list.
 */
#include "foreign_object.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "family/host_records.h"
#include "family/vcl_shapes.h"

namespace refhost {

namespace {
// Non-owning pointers. As a function-local static the list is built on first use, so its readiness
// does not depend on initialisation order between files.
std::vector<const ForeignObject*>& Live() {
  static std::vector<const ForeignObject*> live;
  return live;
}
}  // namespace

namespace vcl = zarvek::vcl;

namespace {

// The host's own stand-ins of the family's base classes.
const vcl::StandInClass<0>& CombiBaseClass() {
  static const vcl::StandInClass<0> base("TAnaBase", sizeof(zarvek::TAnaBase),
                                         vcl::ObjectStandIn().Ref());
  static const vcl::StandInClass<0> combi(
      "TAnaCombiBase", sizeof(zarvek::TAnaCombiBase), base.Ref());
  return combi;
}

int32_t ZARVEK_REGISTER Reserved(void*, int32_t, int32_t) noexcept { return 0; }
void ZARVEK_REGISTER NoText(void*, int32_t, int32_t) noexcept {}

}  // namespace

// A null name and an empty one count as different. Size, draw and create take no part in the
// match: a second call with the same name and destroy gets the first class back, with the first
// call's entries.
const void* FamilyClass(const char* name, int32_t instanceSize,
                        const void* draw, const void* create,
                        const void* destroy) {
  struct Made {
    bool named;
    std::string name;
    const void* destroy;
    vcl::StandInClass<8>* cls;
  };
  // Kept for the process: objects may outlive any host.
  static std::vector<Made> made;
  for (const Made& m : made)
    if (m.named == (name != nullptr) && m.name == (name ? name : "") &&
        m.destroy == destroy)
      return m.cls->Class();
  auto* c =
      new vcl::StandInClass<8>(name, instanceSize, CombiBaseClass().Ref());
  for (int n = 0; n < zarvek::slot::kReserved; ++n)
    c->SetSlot(n, vcl::CodeOf(&Reserved));
  c->SetSlot(zarvek::slot::Draw, draw);
  c->SetSlot(zarvek::slot::Create, create);
  c->SetSlot(zarvek::slot::BuildText, vcl::CodeOf(&NoText));
  c->SetDestroy(destroy);
  made.push_back({name != nullptr, name ? name : "", destroy, c});
  return c->Class();
}

const void* ForeignObject::ClassNamed(const char* name) {
  return FamilyClass(name, sizeof(ForeignObject), vcl::CodeOf(&DrawEntry),
                     vcl::CodeOf(&CreateEntry), vcl::CodeOf(&DestroyEntry));
}

ForeignObject* ForeignObject::New(int32_t kindId, const char* className) {
  return new ForeignObject(kindId, ClassNamed(className));
}

ForeignObject::ForeignObject(int32_t kindId, const void* cls)
    : zarvek::TAnaCombiBase() {
  ClassPtr = cls;
  KindId = kindId;
  // A negative position makes DrawEntry return before drawing, so a new object shows no text until
  // one is assigned.
  TextPos = -1;
  LabelIndex = -1;
  Live().push_back(this);
}

ForeignObject::~ForeignObject() {
  auto& live = Live();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void ZARVEK_REGISTER ForeignObject::DestroyEntry(void* self, int32_t outer,
                                                 int32_t) noexcept {
  // With the flag clear the object stays alive and listed. The cast goes through TAnaBase because
  // that is the address CreateEntry hands out.
  if (vcl::DlSet(outer))
    delete static_cast<ForeignObject*>(static_cast<zarvek::TAnaBase*>(self));
}

bool ZARVEK_REGISTER ForeignObject::DrawEntry(void* self, int32_t,
                                              int32_t) noexcept {
  auto* obj = static_cast<ForeignObject*>(static_cast<zarvek::TAnaBase*>(self));
  // Counted ahead of the checks, so calls that draw nothing count too.
  ++obj->draws_;
  zarvek::ImageRecord* owner = obj->OwnerImage;
  if (!owner || !owner->DisplayBitmap) return true;
  if (obj->TextPos < 0 || obj->TextPos >= zarvek::kTextBlockCount) return true;
  HDC dc =
      static_cast<vcl::BitmapShape*>(static_cast<void*>(owner->DisplayBitmap))
          ->Canvas->Handle;
  const zarvek::TextBlockPosEntry& at = owner->TextBlockPos[obj->TextPos];
  TEXTMETRICW tm = {};
  GetTextMetricsW(dc, &tm);
  for (int i = 0; i < zarvek::kLineCount; ++i) {
    const zarvek::TextLine& l = obj->Lines[i];
    if (l.Length == 0) continue;
    // An empty line still takes up its row: with Y 100 and a text height of 16, index 2 lands at
    // 132.
    TextOutA(dc, at.X, at.Y + i * tm.tmHeight, l.Chars,
             std::min<int>(l.Length, zarvek::kLineChars));
  }
  return true;
}

void* ZARVEK_REGISTER ForeignObject::CreateEntry(const void* target,
                                                 int32_t flag,
                                                 int32_t) noexcept {
  // Allocation or the Live list may throw, and an exception leaving a noexcept function would end
  // the process.
  try {
    if (!vcl::DlSet(flag)) return const_cast<void*>(target);
    auto* obj = new ForeignObject(0, target);
    return static_cast<zarvek::TAnaBase*>(obj);
  } catch (...) {
    return nullptr;
  }
}

void ForeignObject::SetLine(int line, const std::string& text) {
  if (line < 0 || line >= zarvek::kLineCount) return;
  zarvek::TextLine& l = Lines[line];
  size_t n = std::min<size_t>(text.size(), zarvek::kLineChars);
  // Clears the tail of a longer earlier text. A full line has no terminator, so readers must go by
  // Length.
  std::memset(l.Chars, 0, sizeof l.Chars);
  std::memcpy(l.Chars, text.data(), n);
  l.Length = static_cast<uint8_t>(n);
}

int ForeignObject::Alive() { return static_cast<int>(Live().size()); }

// Compares addresses without dereferencing obj.
ForeignObject* ForeignObject::Find(const void* obj) {
  for (const ForeignObject* f : Live())
    if (f == obj) return const_cast<ForeignObject*>(f);
  return nullptr;
}

std::string ClassNameOf(const void* obj) {
  const vcl::NameView n = vcl::ClassNameOf(vcl::ClassOf(obj));
  return n.chars ? std::string(n.chars, n.length) : std::string();
}

// Kind and name must agree: kKindDistance with the name TGridScale gives false.
bool IsFamilyCombi(zarvek::TAnaBase* obj) {
  if (!obj) return false;
  const char* a = nullptr;
  const char* b = nullptr;
  switch (obj->KindId) {
    case zarvek::kKindDistance:
      a = "TDist2Info";
      b = "TDist3Info";
      break;
    case zarvek::kKindRoi:
      a = "TOvRoiInfo";
      b = "TMnRoiInfo";
      break;
    case zarvek::kKindScale:
      a = "TCrossScale";
      b = "TGridScale";
      break;
    default:
      return false;
  }
  const zarvek::vcl::NameView name = obj->ClassName();
  return name.Is(a) || name.Is(b);
}

}  // namespace refhost
