// TObject's entries as this library implements them, and the class
// tables of TObject, TAnaBase and TAnaCombiBase.
#include "family/object_classes.h"

#include <cstdio>
#include <cstring>

#include "family/result_blocks.h"

namespace zarvek {
namespace classes {
namespace {

// Our own heap: objects outlive the analysis and are freed by whoever
// deletes them from the host's lists, so the heap stays for the process.
HANDLE Heap() {
  // Created on first use and kept in the static. If creation fails, the null handle stays and each
  // AllocateInstance returns null.
  static HANDLE heap = HeapCreate(0, 0, 0);
  return heap;
}

// Changed only by interlocked calls, and only when the heap call succeeded, so failed allocations
// and failed frees are not counted.
LONG live = 0;
const InstanceHeapObserver* observer = nullptr;

}  // namespace

// Keeps the pointer, not a copy: the observer must outlive its registration. Null turns observing
// off.
void ObserveInstanceHeap(const InstanceHeapObserver* o) { observer = o; }

void* AllocateInstance(size_t size) noexcept {
  HANDLE heap = Heap();
  // Told before the attempt, with the size as requested, so an allocation that then fails is
  // reported too.
  if (observer && observer->allocated) observer->allocated(size);
  void* p = heap ? HeapAlloc(heap, HEAP_ZERO_MEMORY, size ? size : 1) : nullptr;
  if (p) InterlockedIncrement(&live);
  return p;
}

void ReleaseInstance(void* p) noexcept {
  if (!p) return;
  // Told before the memory is freed, while the observer can still read the object.
  if (observer && observer->released) observer->released(p);
  if (HeapFree(Heap(), 0, p)) InterlockedDecrement(&live);
}

int32_t LiveInstances() { return live; }

void* ZARVEK_REGISTER NewInstance(const void* cls, int32_t, int32_t) noexcept {
  const int32_t size = vcl::InstanceSizeOf(cls);
  // An instance must at least hold its class pointer; a smaller size yields null, and Construct
  // then gives up before running the body.
  if (size < static_cast<int32_t>(sizeof(void*))) return nullptr;
  void* object = AllocateInstance(static_cast<size_t>(size));
  // Has to be set before Construct goes on, because it finds AfterConstruction through the
  // object's own class pointer.
  if (object) *static_cast<const void**>(object) = cls;
  return object;
}

void ZARVEK_REGISTER FreeInstance(void* self, int32_t, int32_t) noexcept {
  ReleaseInstance(self);
}

void ZARVEK_REGISTER DestroyObject(void* self, int32_t outer,
                                   int32_t) noexcept {
  // The empty body suits all three classes here, as none has anything to release beyond its own
  // memory. With outer set, Destruct still runs BeforeDestruction and FreeInstance.
  Destruct(self, outer, [](TAnaBase*) {});
}

void ReportAbstract(const void* self, int slot) noexcept {
  char text[96];
  vcl::NameView name;
  if (self) name = vcl::ClassNameOf(vcl::ClassOf(self));
  // The name is printed by its length, and snprintf cuts a text too long for the buffer.
  std::snprintf(text, sizeof text, "Zarvek: abstract slot %d of %.*s called\n",
                slot, name.length, name.chars ? name.chars : "");
  OutputDebugStringA(text);
}

// Three of the six arguments travel on the stack and the callee must remove them (12 bytes).
// Abstract in this slot would leave the caller's stack off by that much.
int32_t ZARVEK_REGISTER AbstractHitTest(void* self, int32_t, int32_t, int32_t*,
                                        int16_t*, int32_t) noexcept {
  ReportAbstract(self, slot::HitTest);
  return 0;
}

// As above, with seven arguments: four on the stack, 16 bytes to remove.
int32_t ZARVEK_REGISTER AbstractEdit(void* self, int32_t, int32_t, int32_t,
                                     int32_t, int32_t, int32_t) noexcept {
  ReportAbstract(self, slot::Edit);
  return 0;
}

vcl::ClassTableHead Head(const void* self, const uint8_t* name, int32_t size,
                         const void* const* parent, const void* destroy) {
  vcl::ClassTableHead h = vcl::StandardHead(self, name, size, parent);
  // These two must be replaced together: FreeInstance returns memory to this library's heap, so it
  // has to come from there.
  h.NewInstance = vcl::CodeOf(&NewInstance);
  h.FreeInstance = vcl::CodeOf(&FreeInstance);
  h.Destroy = destroy;
  return h;
}

// ---- TAnaCombiBase's slots ----

void CombiCreateBody(TAnaCombiBase* obj) {
  // -1 means no rank and no letter yet, since 0 is already a valid value for both.
  obj->TextPos = -1;
  obj->LabelIndex = -1;
  for (TextLine& line : obj->Lines) line.Length = 0;
}

bool ZARVEK_REGISTER CombiDraw(void* self, int32_t, int32_t) noexcept {
  return Guarded("slot Draw", true, [&] {
    return DrawTextBlock(static_cast<TAnaCombiBase*>(self));
  });
}

void* ZARVEK_REGISTER CombiCreate(const void* target, int32_t flag,
                                  int32_t) noexcept {
  return Construct(target, flag, [](TAnaBase* obj) {
    CombiCreateBody(static_cast<TAnaCombiBase*>(obj));
  });
}

void ZARVEK_REGISTER CombiBuildText(void* self, int32_t, int32_t) noexcept {
  GuardedVoid("slot BuildText",
              [&] { ClearText(static_cast<TAnaCombiBase*>(self)); });
}

// ---- the tables ----
namespace {

constexpr auto kObjectName = vcl::MakeName("TObject");
constexpr auto kAnaBaseName = vcl::MakeName("TAnaBase");
constexpr auto kCombiName = vcl::MakeName("TAnaCombiBase");

// Declared ahead because each table's initializer takes the address of its own Slots, and the
// variables below take it too. That address is the class pointer objects carry.
extern const vcl::ClassTable<0> kObjectTable;
extern const vcl::ClassTable<slot::Draw + 1> kAnaBaseTable;
extern const vcl::ClassTable<slot::kCombiSlots> kCombiTable;

// A child's Parent entry holds the address of such a variable, not the class pointer itself, hence
// the &ObjectRef and &AnaBaseRef below.
const void* const ObjectRef = kObjectTable.Slots;
const void* const AnaBaseRef = kAnaBaseTable.Slots;

const vcl::ClassTable<0> kObjectTable = {
    Head(kObjectTable.Slots, &kObjectName.Length, 4, nullptr,
         vcl::CodeOf(&DestroyObject)),
    {nullptr}};

// The table ends at Draw, so slots 6 and up must not be called on this class.
const vcl::ClassTable<slot::Draw + 1> kAnaBaseTable = {
    Head(kAnaBaseTable.Slots, &kAnaBaseName.Length, sizeof(TAnaBase),
         &ObjectRef, vcl::CodeOf(&DestroyObject)),
    {vcl::CodeOf(&Abstract<0>), vcl::CodeOf(&Abstract<1>),
     vcl::CodeOf(&Abstract<2>), vcl::CodeOf(&Abstract<3>),
     vcl::CodeOf(&Abstract<4>), vcl::CodeOf(&Abstract<slot::Draw>)}};

// An entry's position is its slot number: CombiDraw, sixth in the list, is slot 5. Inserting or
// reordering entries would make the host call the wrong function.
const vcl::ClassTable<slot::kCombiSlots> kCombiTable = {
    Head(kCombiTable.Slots, &kCombiName.Length, sizeof(TAnaCombiBase),
         &AnaBaseRef, vcl::CodeOf(&DestroyObject)),
    {vcl::CodeOf(&Abstract<0>), vcl::CodeOf(&Abstract<1>),
     vcl::CodeOf(&Abstract<2>), vcl::CodeOf(&Abstract<3>),
     vcl::CodeOf(&Abstract<4>), vcl::CodeOf(&CombiDraw),
     vcl::CodeOf(&CombiCreate), vcl::CodeOf(&CombiBuildText)}};

}  // namespace

// Outside the unnamed namespace, unlike the other two, because classes in other files name it as
// their parent.
const void* const AnaCombiBaseRef = kCombiTable.Slots;

const void* ObjectClass() { return kObjectTable.Slots; }
const void* AnaBaseClass() { return kAnaBaseTable.Slots; }
const void* AnaCombiBaseClass() { return kCombiTable.Slots; }

}  // namespace classes
}  // namespace zarvek
