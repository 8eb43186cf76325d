// The class tables of TDistInfo, TDist2Info and TDist3Info, and the
// register-convention entries of their slots. Each entry runs the C++
// implementation of its slot, guarded, with the library's x87 word.
#include "family/object_classes.h"
#include "measure/dist_info.h"

namespace zarvek {
namespace {

using vcl::CodeOf;

// ---- TDistInfo ----

void ZARVEK_REGISTER DistDestroy(void* self, int32_t outer, int32_t) noexcept {
  // The edit copy is released through TDistInfo alone, which is why both measurement tables can
  // use this same entry for their destructor.
  classes::Destruct(self, outer, [](TAnaBase* obj) {
    static_cast<TDistInfo*>(obj)->ReleaseEditCopy();
  });
}

void* ZARVEK_REGISTER DistCreateWith(const void* target, int32_t flag,
                                     int32_t kindId, int32_t subId) noexcept {
  // TDistInfo has no points of its own, so the shared body gets an empty view and 0 as its
  // measurement kind. The object exists only inside the callback, where Construct passes it as a
  // TAnaBase.
  return classes::Construct(target, flag, [&](TAnaBase* obj) {
    CreateWithBody(static_cast<TDistInfo*>(obj), PointView(nullptr, 0), kindId,
                   subId, 0);
  });
}

void ZARVEK_REGISTER DistAssign(void* self, void* source, int32_t) noexcept {
  GuardedVoid("slot Assign", [&] {
    static_cast<TDistInfo*>(self)->AssignDistInfo(
        static_cast<TAnaBase*>(source));
  });
}

// ---- the two measurement classes ----

template <typename Self>
Self* As(void* self) {
  // An untyped slot pointer is the address of the TAnaBase part. Casting through TAnaBase lets the
  // compiler apply a base offset, which a direct cast from void would skip.
  return static_cast<Self*>(static_cast<TAnaBase*>(self));
}

// One set of slot entries for each measurement class. They are noexcept, so an exception that got
// past the guard would end the process; new entries need the guard as well. Unnamed parameters are
// accepted and ignored to keep the slot's signature.
template <typename Self>
struct Entries {
  static bool ZARVEK_REGISTER Draw(void* self, int32_t, int32_t) noexcept {
    return Guarded("slot Draw", true, [&] { return As<Self>(self)->Draw(); });
  }
  static void ZARVEK_REGISTER BuildText(void* self, int32_t, int32_t) noexcept {
    GuardedVoid("slot BuildText", [&] { As<Self>(self)->BuildText(); });
  }
  static int32_t ZARVEK_REGISTER PartAction(void* self, int32_t part,
                                            int32_t) noexcept {
    return Guarded("slot PartAction", 0,
                   [&] { return As<Self>(self)->PartAction(part); });
  }
  static void* ZARVEK_REGISTER CreateWith(const void* target, int32_t flag,
                                          int32_t kindId,
                                          int32_t subId) noexcept {
    // The measurement kind follows from the point count at compile time: kPoints of 3 gives
    // kMeasureDist3, and other counts give kMeasureDist2.
    return classes::Construct(target, flag, [&](TAnaBase* obj) {
      Self* m = As<Self>(obj);
      CreateWithBody(m, m->OwnPoints(), kindId, subId,
                     Self::kPoints == 3 ? kMeasureDist3 : kMeasureDist2);
    });
  }
  static void ZARVEK_REGISTER DrawPreview(void* self, void* image,
                                          int32_t) noexcept {
    GuardedVoid("slot DrawPreview", [&] {
      As<Self>(self)->DrawPreview(static_cast<vcl::Object*>(image));
    });
  }
  static void ZARVEK_REGISTER Assign(void* self, void* source,
                                     int32_t) noexcept {
    GuardedVoid("slot Assign", [&] {
      As<Self>(self)->Assign(static_cast<TAnaBase*>(source));
    });
  }
  static int32_t ZARVEK_REGISTER HitTest(void* self, int32_t mode, int32_t x,
                                         int32_t* part, int16_t* cursor,
                                         int32_t y) noexcept {
    // The slot delivers part and cursor ahead of y, while the implementation wants y first and
    // then cursor before part.
    return Guarded("slot HitTest", 0, [&] {
      return As<Self>(self)->HitTest(mode, x, y, cursor, part);
    });
  }
  static void ZARVEK_REGISTER Edit(void* self, int32_t op, int32_t part,
                                   int32_t downY, int32_t y, int32_t downX,
                                   int32_t x) noexcept {
    // All four coordinates are int32, so a swapped pair would still compile. A slot call ending in
    // 40, 45, 10, 12 (downY, y, downX, x) reaches the method as 12, 10, 45, 40.
    GuardedVoid("slot Edit",
                [&] { As<Self>(self)->Edit(op, part, x, downX, y, downY); });
  }
  static void ZARVEK_REGISTER Calculate(void* self, int32_t, int32_t) noexcept {
    // Calculate leaves the x87 control word to its caller, so a call from the host has to come in
    // through this guard.
    GuardedVoid("slot Calculate", [&] { As<Self>(self)->Calculate(); });
  }
};

// Each entry converts to the type its slot is called with: the same
// arguments and the same convention.
[[maybe_unused]] constexpr slot_fn::HitTest kHitTestType =
    &Entries<TDist2Info>::HitTest;
// This proves the parameter types and the convention, but not the meaning of the like-typed
// coordinates; their order has to be checked by hand.
[[maybe_unused]] constexpr slot_fn::Edit kEditType = &Entries<TDist2Info>::Edit;
[[maybe_unused]] constexpr slot_fn::CreateWith kCreateWithType =
    &Entries<TDist2Info>::CreateWith;
[[maybe_unused]] constexpr slot_fn::Draw kDrawType = &Entries<TDist2Info>::Draw;

// The names need static storage because each table head is given the address of a Length field,
// not a copy of the text.
constexpr auto kDistInfoName = vcl::MakeName("TDistInfo");
constexpr auto kDist2Name = vcl::MakeName("TDist2Info");
constexpr auto kDist3Name = vcl::MakeName("TDist3Info");

using DistTable = vcl::ClassTable<slot::kDistSlots>;
// Declared ahead of the definitions so that an initializer can take the address of its own table's
// Slots.
extern const DistTable kDistInfoTable;
extern const DistTable kDist2Table;
extern const DistTable kDist3Table;
// The measurement tables take the address of this variable as their parent link, so the link is a
// pointer to a pointer and the variable must live as long as they do.
const void* const DistInfoRef = kDistInfoTable.Slots;

// Slots are matched by position alone: Draw is entry 5, PartAction 8 and Calculate 14. An entry
// inserted or moved here must move in MeasureTable and in the slot constants too.
const DistTable kDistInfoTable = {
    classes::Head(kDistInfoTable.Slots, &kDistInfoName.Length,
                  sizeof(TDistInfo), &classes::AnaCombiBaseRef,
                  CodeOf(&DistDestroy)),
    {CodeOf(&classes::Abstract<0>), CodeOf(&classes::Abstract<1>),
     CodeOf(&classes::Abstract<2>), CodeOf(&classes::Abstract<3>),
     CodeOf(&classes::Abstract<4>), CodeOf(&classes::CombiDraw),
     CodeOf(&classes::CombiCreate), CodeOf(&classes::CombiBuildText),
     CodeOf(&classes::Abstract<slot::PartAction>), CodeOf(&DistCreateWith),
     CodeOf(&classes::Abstract<slot::DrawPreview>), CodeOf(&DistAssign),
     CodeOf(&classes::AbstractHitTest), CodeOf(&classes::AbstractEdit),
     CodeOf(&classes::Abstract<slot::Calculate>)}};

template <typename Self>
DistTable MeasureTable(const DistTable& self, const uint8_t* name) {
  using E = Entries<Self>;
  // self is the table still being initialized. Only the address of its Slots is used, so no unset
  // entry is read.
  return {classes::Head(self.Slots, name, sizeof(Self), &DistInfoRef,
                        CodeOf(&DistDestroy)),
          {CodeOf(&classes::Abstract<0>), CodeOf(&classes::Abstract<1>),
           CodeOf(&classes::Abstract<2>), CodeOf(&classes::Abstract<3>),
           CodeOf(&classes::Abstract<4>), CodeOf(&E::Draw),
           CodeOf(&classes::CombiCreate), CodeOf(&E::BuildText),
           CodeOf(&E::PartAction), CodeOf(&E::CreateWith),
           CodeOf(&E::DrawPreview), CodeOf(&E::Assign), CodeOf(&E::HitTest),
           CodeOf(&E::Edit), CodeOf(&E::Calculate)}};
}

// MeasureTable is not constexpr, so this table may be filled during start-up; a static initializer
// in another file must not rely on its entries.
const DistTable kDist2Table =
    MeasureTable<TDist2Info>(kDist2Table, &kDist2Name.Length);
const DistTable kDist3Table =
    MeasureTable<TDist3Info>(kDist3Table, &kDist3Name.Length);

}  // namespace

// A class is identified by the address of its first slot, the same value its head received, and
// not by the start of the table.
const void* TDist2Info::Class() { return kDist2Table.Slots; }
const void* TDist3Info::Class() { return kDist3Table.Slots; }
const void* DistInfoClass() { return kDistInfoTable.Slots; }

}  // namespace zarvek
