// The host's object model at the binary boundary, written once.
//
// The host is built by an Object Pascal compiler with the classic 32-bit
// VCL. Every object starts with its class pointer. The class pointer is
// the address of the class table's numbered slot 0; slot n sits at
// +4 * n. TObject's own entries sit at negative offsets (ClassTableHead
// below). Every virtual method, constructor and destructor is called in
// the register convention: Self in EAX, the next two 32-bit arguments in
// EDX and ECX, the rest pushed in declaration order (the last one nearest
// the return address) and removed by the callee; a Boolean comes back in
// AL, a 32-bit result in EAX; EBX, ESI, EDI and EBP survive.
//
// GCC states that convention as regparm(3) with stdcall. It pushes stack
// arguments right to left, so a C++ declaration lists them in reverse,
// and it always fills all three register slots (every declaration here
// has three register parameters, used or not).
//
// Lists and bitmaps are the host's objects: ImageRecordList a TList,
// each image's Objects a TObjectList owning its items, DisplayBitmap a
// TBitmap. Only their fields and virtual methods are reachable; their
// static code is not.
#pragma once
#include <windows.h>

#include <cstdint>
#include <cstring>

#include "family/abi.h"

#define ZARVEK_REGISTER __attribute__((regparm(3), stdcall))

namespace zarvek {
namespace vcl {

// ---- the class table ----

// TObject's entries, in memory order, ending just before slot 0.
struct ClassTableHead {
  const void* SelfPtr;       // -76: the class pointer itself
  const void* IntfTable;     // -72
  const void* AutoTable;     // -68
  const void* InitTable;     // -64: managed fields
  const void* TypeInfo;      // -60
  const void* FieldTable;    // -56
  const void* MethodTable;   // -52
  const void* DynamicTable;  // -48
  const uint8_t* ClassName;  // -44: a ShortString
  int32_t InstanceSize;      // -40
  // -36: the address of a variable holding the parent's class pointer;
  // null for the root.
  const void* const* Parent;
  const void* SafeCallException;  // -32
  const void* AfterConstruction;  // -28
  const void* BeforeDestruction;  // -24
  const void* Dispatch;           // -20
  const void* DefaultHandler;     // -16
  const void* NewInstance;        // -12
  const void* FreeInstance;       // -8
  const void* Destroy;            // -4
};
constexpr int kHeadSize = 76;
ZARVEK_ASSERT_SIZE(ClassTableHead, kHeadSize);

// Offsets from the class pointer.
namespace at {
constexpr int SelfPtr = -76;
constexpr int ClassName = -44;
constexpr int InstanceSize = -40;
constexpr int Parent = -36;
constexpr int SafeCallException = -32;
constexpr int AfterConstruction = -28;
constexpr int BeforeDestruction = -24;
constexpr int Dispatch = -20;
constexpr int DefaultHandler = -16;
constexpr int NewInstance = -12;
constexpr int FreeInstance = -8;
constexpr int Destroy = -4;
// The later VCL generation keeps SelfPtr here (its head is 88 bytes).
constexpr int LaterSelfPtr = -88;
}  // namespace at
#define ZARVEK_ASSERT_HEAD(field, name)                                       \
  static_assert(int(offsetof(ClassTableHead, field)) - kHeadSize == at::name, \
                #field " sits at its documented offset")
ZARVEK_ASSERT_HEAD(SelfPtr, SelfPtr);
ZARVEK_ASSERT_HEAD(ClassName, ClassName);
ZARVEK_ASSERT_HEAD(InstanceSize, InstanceSize);
ZARVEK_ASSERT_HEAD(Parent, Parent);
ZARVEK_ASSERT_HEAD(SafeCallException, SafeCallException);
ZARVEK_ASSERT_HEAD(AfterConstruction, AfterConstruction);
ZARVEK_ASSERT_HEAD(BeforeDestruction, BeforeDestruction);
ZARVEK_ASSERT_HEAD(Dispatch, Dispatch);
ZARVEK_ASSERT_HEAD(DefaultHandler, DefaultHandler);
ZARVEK_ASSERT_HEAD(NewInstance, NewInstance);
ZARVEK_ASSERT_HEAD(FreeInstance, FreeInstance);
ZARVEK_ASSERT_HEAD(Destroy, Destroy);
#undef ZARVEK_ASSERT_HEAD

// A whole class table: the head, then N numbered slots. The class
// pointer is Slots (slot 0), also for a class without numbered slots.
template <int N>
struct ClassTable {
  ClassTableHead Head;
  const void* Slots[N > 0 ? N : 1];
  const void* Class() const { return Slots; }
};
static_assert(offsetof(ClassTable<3>, Slots) == kHeadSize,
              "slot 0 follows the head directly");

// A ShortString of static storage: a length byte and the characters.
// Ours carry a terminating zero as well (not counted).
template <size_t N>
struct ShortName {
  uint8_t Length;
  char Chars[N];
};
template <size_t N>
constexpr ShortName<N> MakeName(const char (&text)[N]) {
  ShortName<N> s{static_cast<uint8_t>(N - 1), {}};
  for (size_t i = 0; i < N; ++i) s.Chars[i] = text[i];
  return s;
}

// TObject's entries in the register convention.
using SafeCallExceptionFn = int32_t ZARVEK_REGISTER (*)(void* self,
                                                        void* exceptObject,
                                                        void* exceptAddr);
using VoidMethodFn = void ZARVEK_REGISTER (*)(void* self, int32_t, int32_t);
using MessageFn = void ZARVEK_REGISTER (*)(void* self, void* message, int32_t);
using NewInstanceFn = void* ZARVEK_REGISTER (*)(const void* cls, int32_t,
                                                int32_t);
// Destroy: DL (the low byte of outer) non-zero for the outermost call,
// which then frees the instance.
using DestroyFn = void ZARVEK_REGISTER (*)(void* self, int32_t outer, int32_t);

constexpr HRESULT kSafeCallUnexpected = static_cast<HRESULT>(0x8000FFFFL);

// The flag in DL of a constructor (called on a class: allocate) or a
// destructor (the outermost call: free). Only the low byte counts.
inline bool DlSet(int32_t dl) { return (dl & 0xFF) != 0; }

// ---- reading tables ----

inline const void* ClassOf(const void* object) {
  return *static_cast<const void* const*>(object);
}

template <typename T>
T Entry(const void* cls, int offset) {
  T value;
  std::memcpy(&value, static_cast<const char*>(cls) + offset, sizeof value);
  return value;
}

// A ShortString's length and characters.
struct NameView {
  const char* chars = nullptr;
  uint8_t length = 0;
  bool Is(const char* text) const {
    size_t n = std::strlen(text);
    return chars && n == length && std::memcmp(chars, text, n) == 0;
  }
};

inline NameView ClassNameOf(const void* cls) {
  const uint8_t* s = Entry<const uint8_t*>(cls, at::ClassName);
  if (!s) return {};
  return {reinterpret_cast<const char*>(s + 1), s[0]};
}

inline int32_t InstanceSizeOf(const void* cls) {
  return Entry<int32_t>(cls, at::InstanceSize);
}

inline const void* ParentOf(const void* cls) {
  const void* const* p = Entry<const void* const*>(cls, at::Parent);
  return p ? *p : nullptr;
}

// Numbered slot n of a class.
inline const void* SlotOf(const void* cls, int n) {
  return Entry<const void*>(cls, 4 * n);
}

// ---- calls into objects ----

// Free: nothing for null, otherwise the destructor at -4 with DL 1.
inline void FreeObject(void* object) {
  if (!object) return;
  auto destroy = Entry<DestroyFn>(ClassOf(object), at::Destroy);
  destroy(object, 1, 0);
}

// ---- checking shapes before trusting them ----

// True when n bytes from p lie in committed, readable memory.
inline bool Readable(const void* p, size_t n) {
  if (!p) return false;
  const char* from = static_cast<const char*>(p);
  const char* end = from + n;
  if (end < from) return false;
  while (from < end) {
    MEMORY_BASIC_INFORMATION mi = {};
    if (!VirtualQuery(from, &mi, sizeof mi) || mi.State != MEM_COMMIT)
      return false;
    const DWORD readable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY |
                           PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE |
                           PAGE_EXECUTE_WRITECOPY;
    if (!(mi.Protect & readable) || (mi.Protect & (PAGE_GUARD | PAGE_NOACCESS)))
      return false;
    from = static_cast<const char*>(mi.BaseAddress) + mi.RegionSize;
  }
  return true;
}

// A class pointer of the classic layout: its head is readable, its
// SelfPtr is itself and its name is readable.
inline bool IsClassPointer(const void* cls) {
  if (!Readable(static_cast<const char*>(cls) - kHeadSize, kHeadSize))
    return false;
  if (Entry<const void*>(cls, at::SelfPtr) != cls) return false;
  const uint8_t* name = Entry<const uint8_t*>(cls, at::ClassName);
  return Readable(name, 1) && Readable(name, 1u + name[0]);
}

// A class pointer of the later generation (SelfPtr at -88).
inline bool IsLaterClassPointer(const void* cls) {
  const char* head = static_cast<const char*>(cls) + at::LaterSelfPtr;
  return Readable(head, 4) && Entry<const void*>(cls, at::LaterSelfPtr) == cls;
}

// An object whose class pointer is of the classic layout.
inline bool IsObject(const void* object) {
  return Readable(object, 4) && IsClassPointer(ClassOf(object));
}

// Whether the class or one of its ancestors has the given name. Every
// step is checked, so a broken chain ends the walk.
constexpr int kMaxChainDepth = 64;
inline bool ClassChainHas(const void* cls, const char* name) {
  for (int depth = 0; cls && depth < kMaxChainDepth; ++depth) {
    if (!IsClassPointer(cls)) return false;
    if (ClassNameOf(cls).Is(name)) return true;
    const void* const* parent = Entry<const void* const*>(cls, at::Parent);
    if (!parent) return false;
    if (!Readable(parent, sizeof *parent)) return false;
    cls = *parent;
  }
  return false;
}

// ---- the host's lists ----

// TList: the item array, the count and the capacity. The array belongs
// to the host's memory manager: only Grow (through the table) changes it.
struct List {
  const void* ClassPtr;
  void** Items;  // FList
  int32_t Count;
  int32_t Capacity;

  void* At(int32_t i) const { return Items[i]; }
};
ZARVEK_ASSERT_OFFSET(List, Items, 4);
ZARVEK_ASSERT_OFFSET(List, Count, 8);
ZARVEK_ASSERT_OFFSET(List, Capacity, 12);
ZARVEK_ASSERT_SIZE(List, 16);

// TObjectList: a TList that frees the objects it is notified of deleting
// when it owns them.
struct ObjectList : List {
  uint8_t OwnsObjects;
  uint8_t Padding[3];
};
ZARVEK_ASSERT_OFFSET(ObjectList, OwnsObjects, 16);
ZARVEK_ASSERT_SIZE(ObjectList, 20);

// TList's virtual methods: Grow at slot 0, Notify at slot 1.
namespace list_slot {
constexpr int Grow = 0;
constexpr int Notify = 1;
}  // namespace list_slot
enum Notification : int32_t { lnAdded = 0, lnExtracted = 1, lnDeleted = 2 };
using GrowFn = void ZARVEK_REGISTER (*)(List* self, int32_t, int32_t);
using NotifyFn = void ZARVEK_REGISTER (*)(List* self, void* item,
                                          int32_t action);

// Appends as TList.Add does: Grow through the table when full, store,
// count up, notify. The index, or -1 when Grow made no room.
inline int32_t ListAppend(List* list, void* item) {
  const int32_t index = list->Count;
  if (index == list->Capacity) {
    Entry<GrowFn>(list->ClassPtr, 4 * list_slot::Grow)(list, 0, 0);
    if (list->Count != index || list->Capacity <= index) return -1;
  }
  list->Items[index] = item;
  list->Count = index + 1;
  if (item)
    Entry<NotifyFn>(list->ClassPtr, 4 * list_slot::Notify)(list, item, lnAdded);
  return index;
}

// Deletes as TList.Delete does: range check, take the item, count down,
// move the tail, then notify (an owning list frees the object there).
inline bool ListDelete(List* list, int32_t index) {
  if (index < 0 || index >= list->Count) return false;
  void* item = list->Items[index];
  const int32_t count = --list->Count;
  if (index < count)
    std::memmove(list->Items + index, list->Items + index + 1,
                 sizeof(void*) * static_cast<size_t>(count - index));
  if (item)
    Entry<NotifyFn>(list->ClassPtr, 4 * list_slot::Notify)(list, item,
                                                           lnDeleted);
  return true;
}

// Any VCL object seen only through its class pointer (a TBitmap).
struct Object {
  const void* ClassPtr;
};

}  // namespace vcl
}  // namespace zarvek
