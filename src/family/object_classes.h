// The class tables of this library's own classes, and the pieces every
// one of them is made of: TObject's entries as this library implements
// them, the constructor and destructor frames of the register
// convention, and the abstract slot.
//
// The chain is TObject -> TAnaBase -> TAnaCombiBase (here) -> TDistInfo
// -> TDist2Info / TDist3Info (measure/class_tables.cpp). TObject is the
// library's own stand-in for the root.
#pragma once
#include <windows.h>

#include <cstdint>

#include "family/ana_base.h"
#include "family/vcl.h"
#include "family/vcl_shapes.h"
#include "support/boundary.h"

namespace zarvek {
namespace classes {

// ---- TObject's entries ----
// SafeCallException, AfterConstruction, BeforeDestruction, Dispatch and
// DefaultHandler are the stand-ins' (vcl_shapes.h). The rest:
// InstanceSize bytes of this library's heap, zero-filled, with the class
// pointer set; null when the heap has no room.
void* ZARVEK_REGISTER NewInstance(const void* cls, int32_t, int32_t) noexcept;
void ZARVEK_REGISTER FreeInstance(void* self, int32_t, int32_t) noexcept;
// TObject's destructor: no body of its own.
void ZARVEK_REGISTER DestroyObject(void* self, int32_t outer, int32_t) noexcept;

// The same heap for C++ allocations of our classes.
void* AllocateInstance(size_t size) noexcept;
void ReleaseInstance(void* p) noexcept;
// Instances of this library's heap alive now.
int32_t LiveInstances();
// Told of every allocation and release of that heap, when set (the unit
// tests count allocations and watch objects being freed through it).
struct InstanceHeapObserver {
  void (*allocated)(size_t size);
  void (*released)(const void* p);
};
void ObserveInstanceHeap(const InstanceHeapObserver* observer);

// ---- frames ----

// A constructor: on a class (flag set) it allocates through the class's
// NewInstance, runs the body and calls AfterConstruction; on an object
// (flag 0) it runs the body alone. The object, or null.
template <typename Body>
void* Construct(const void* target, int32_t flag, Body&& body) noexcept {
  return Guarded<void*>("constructor", nullptr, [&]() -> void* {
    void* object = const_cast<void*>(target);
    if (vcl::DlSet(flag)) {
      object = vcl::Entry<vcl::NewInstanceFn>(target, vcl::at::NewInstance)(
          target, 0, 0);
      if (!object) return nullptr;
    }
    body(static_cast<TAnaBase*>(object));
    if (vcl::DlSet(flag))
      vcl::Entry<vcl::VoidMethodFn>(vcl::ClassOf(object),
                                    vcl::at::AfterConstruction)(object, 0, 0);
    return object;
  });
}

// A destructor: the outermost call (DL set) runs BeforeDestruction, the
// body, then FreeInstance; an inner one the body alone.
template <typename Body>
void Destruct(void* self, int32_t outer, Body&& body) noexcept {
  GuardedVoid("Destroy", [&] {
    const void* cls = vcl::ClassOf(self);
    if (vcl::DlSet(outer))
      vcl::Entry<vcl::VoidMethodFn>(cls, vcl::at::BeforeDestruction)(self, 0,
                                                                     0);
    body(static_cast<TAnaBase*>(self));
    if (vcl::DlSet(outer))
      vcl::Entry<vcl::VoidMethodFn>(cls, vcl::at::FreeInstance)(self, 0, 0);
  });
}

// An abstract slot: reports the call and returns 0, touching nothing. It
// removes no stack arguments; HitTest and Edit have their own below.
template <int Slot>
int32_t ZARVEK_REGISTER Abstract(void* self, int32_t, int32_t) noexcept;
int32_t ZARVEK_REGISTER AbstractHitTest(void* self, int32_t, int32_t, int32_t*,
                                        int16_t*, int32_t) noexcept;
int32_t ZARVEK_REGISTER AbstractEdit(void* self, int32_t, int32_t, int32_t,
                                     int32_t, int32_t, int32_t) noexcept;
void ReportAbstract(const void* self, int slot) noexcept;

template <int Slot>
int32_t ZARVEK_REGISTER Abstract(void* self, int32_t, int32_t) noexcept {
  ReportAbstract(self, Slot);
  return 0;
}

// The head of one of our classes: the stand-ins' TObject entries, with
// this library's NewInstance and FreeInstance (its own heap) and the
// class's own destructor.
vcl::ClassTableHead Head(const void* self, const uint8_t* name, int32_t size,
                         const void* const* parent, const void* destroy);

// ---- the family's classes ----
const void* ObjectClass();
const void* AnaBaseClass();
const void* AnaCombiBaseClass();
// The variables the children's Parent entries point to.
extern const void* const AnaCombiBaseRef;

// TAnaCombiBase's slots, for the classes below it.
bool ZARVEK_REGISTER CombiDraw(void* self, int32_t, int32_t) noexcept;
void* ZARVEK_REGISTER CombiCreate(const void* target, int32_t flag,
                                  int32_t) noexcept;
void ZARVEK_REGISTER CombiBuildText(void* self, int32_t, int32_t) noexcept;
// TAnaCombiBase's constructor body: TextPos and LabelIndex -1, no lines.
void CombiCreateBody(TAnaCombiBase* obj);

}  // namespace classes
}  // namespace zarvek
