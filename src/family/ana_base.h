// Analysis objects shared by the whole plug-in family and the host.
// Objects stay in the host's image lists after a plug-in has closed; the
// host draws and destroys them through their virtual slots, so field
// offsets and slot order below are fixed.
#pragma once
#include "family/abi.h"
#include "family/vcl.h"

namespace zarvek {

struct ImageRecord;

// The numbered slots of the family's analysis objects (slots 0-4 are
// reserved by the family and abstract everywhere in this library).
namespace slot {
constexpr int Draw = 5, Create = 6, BuildText = 7, PartAction = 8,
              CreateWith = 9, DrawPreview = 10, Assign = 11, HitTest = 12,
              Edit = 13, Calculate = 14;
constexpr int kReserved = 5;    // slots 0-4
constexpr int kCombiSlots = 8;  // TAnaBase and TAnaCombiBase: 0-7
constexpr int kDistSlots = 15;  // TDistInfo and below: 0-14
}  // namespace slot

// The slots in the register convention (vcl.h), stack arguments listed
// in reverse: HitTest is (mode, X, Y, Cursor, Part) and Edit is
// (op, part, x, DownX, y, DownY) to the caller.
namespace slot_fn {
using Draw = bool ZARVEK_REGISTER (*)(void* self, int32_t, int32_t);
// Constructors: EAX a class (flag non-zero) or an object (flag 0).
using Create = void* ZARVEK_REGISTER (*)(const void* target, int32_t flag,
                                         int32_t);
using CreateWith = void* ZARVEK_REGISTER (*)(const void* target, int32_t flag,
                                             int32_t kindId, int32_t subId);
using Method = void ZARVEK_REGISTER (*)(void* self, int32_t, int32_t);
using PartAction = int32_t ZARVEK_REGISTER (*)(void* self, int32_t part,
                                               int32_t);
using WithObject = void ZARVEK_REGISTER (*)(void* self, void* arg, int32_t);
using HitTest = int32_t ZARVEK_REGISTER (*)(void* self, int32_t mode, int32_t x,
                                            int32_t* part, int16_t* cursor,
                                            int32_t y);
using Edit = void ZARVEK_REGISTER (*)(void* self, int32_t op, int32_t part,
                                      int32_t downY, int32_t y, int32_t downX,
                                      int32_t x);
}  // namespace slot_fn

// Calls of an object's slots through its own class table, as the host
// makes them.
namespace call {
template <typename Fn>
Fn Slot(const void* object, int n) {
  return reinterpret_cast<Fn>(vcl::SlotOf(vcl::ClassOf(object), n));
}
inline bool Draw(void* o) {
  return Slot<slot_fn::Draw>(o, slot::Draw)(o, 0, 0);
}
inline void BuildText(void* o) {
  Slot<slot_fn::Method>(o, slot::BuildText)(o, 0, 0);
}
inline void Calculate(void* o) {
  Slot<slot_fn::Method>(o, slot::Calculate)(o, 0, 0);
}
inline int32_t PartAction(void* o, int32_t part) {
  return Slot<slot_fn::PartAction>(o, slot::PartAction)(o, part, 0);
}
inline void DrawPreview(void* o, void* image) {
  Slot<slot_fn::WithObject>(o, slot::DrawPreview)(o, image, 0);
}
inline void Assign(void* o, void* source) {
  Slot<slot_fn::WithObject>(o, slot::Assign)(o, source, 0);
}
inline int32_t HitTest(void* o, int32_t mode, int32_t x, int32_t y,
                       int16_t* cursor, int32_t* part) {
  return Slot<slot_fn::HitTest>(o, slot::HitTest)(o, mode, x, part, cursor, y);
}
inline void Edit(void* o, int32_t op, int32_t part, int32_t x, int32_t downX,
                 int32_t y, int32_t downY) {
  Slot<slot_fn::Edit>(o, slot::Edit)(o, op, part, downY, y, downX, x);
}
// The virtual constructors called on a class (flag 1): a new object.
inline void* Create(const void* cls) {
  return reinterpret_cast<slot_fn::Create>(vcl::SlotOf(cls, slot::Create))(
      cls, 1, 0);
}
inline void* CreateWith(const void* cls, int32_t kindId, int32_t subId) {
  return reinterpret_cast<slot_fn::CreateWith>(
      vcl::SlotOf(cls, slot::CreateWith))(cls, 1, kindId, subId);
}
}  // namespace call

// The family's root. Offset 0 holds the class pointer; through it the
// object reports its class name and is freed.
struct TAnaBase {
  const void* ClassPtr;
  int32_t KindId;
  int32_t SubId;
  uint8_t AuxFlag1;
  uint8_t Selected;
  uint8_t AuxFlag2;
  uint8_t Padding0;
  ImageRecord* OwnerImage;
  int32_t TextBackground;

  vcl::NameView ClassName() const { return vcl::ClassNameOf(ClassPtr); }
  // Frees the object as Free does: through its destructor at -4, in the
  // module that made it.
  void Destroy() { vcl::FreeObject(this); }
};
ZARVEK_ASSERT_OFFSET(TAnaBase, ClassPtr, 0);
ZARVEK_ASSERT_OFFSET(TAnaBase, KindId, 4);
ZARVEK_ASSERT_OFFSET(TAnaBase, SubId, 8);
ZARVEK_ASSERT_OFFSET(TAnaBase, AuxFlag1, 12);
ZARVEK_ASSERT_OFFSET(TAnaBase, Selected, 13);
ZARVEK_ASSERT_OFFSET(TAnaBase, AuxFlag2, 14);
ZARVEK_ASSERT_OFFSET(TAnaBase, OwnerImage, 16);
ZARVEK_ASSERT_OFFSET(TAnaBase, TextBackground, 20);
ZARVEK_ASSERT_SIZE(TAnaBase, 24);

constexpr int kLineCount = 6;
constexpr int kLineChars = 32;

// One text line: a length byte and up to 32 ANSI characters.
struct TextLine {
  uint8_t Length;
  char Chars[kLineChars];
};
ZARVEK_ASSERT_SIZE(TextLine, 33);

// Combination-info base: a lettered six-line result block.
struct TAnaCombiBase : TAnaBase {
  int32_t TextPos;     // rank among the image's combination objects
  int32_t LabelIndex;  // 0 = A ... 3 = D, -1 none
  TextLine Lines[kLineCount];
  uint8_t Padding1[2];
};
ZARVEK_ASSERT_OFFSET(TAnaCombiBase, TextPos, 24);
ZARVEK_ASSERT_OFFSET(TAnaCombiBase, LabelIndex, 28);
ZARVEK_ASSERT_OFFSET(TAnaCombiBase, Lines, 32);
ZARVEK_ASSERT_SIZE(TAnaCombiBase, 232);

// UpdateState of the family's measurement objects: what their next Draw
// brings up to date. Any other non-zero value is only cleared.
enum UpdateStateValue : int32_t {
  kUpToDate = 0,
  kRebuildText = 1,  // the text from the stored results
  kRecalculate = 2,  // the results, then the text
};

// Kind numbers of the family's combination objects.
constexpr int32_t kKindDistance = 8;
constexpr int32_t kKindRoi = 9;
constexpr int32_t kKindScale = 10;

}  // namespace zarvek
