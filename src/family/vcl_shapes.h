// Stand-ins of the host's VCL objects with the classic class-table
// layout, for any module that has to hand such an object over: the
// hosts of this project build their lists and display bitmaps from them,
// and the library its thumbnails' bitmaps.
//
// Classes are built at run time (StandInClass): a name, an instance
// size, a parent and numbered slots, with TObject's entries filled in.
// The field offsets of the bitmap and canvas stand-ins are this
// project's own; the real ones are not published, and the plug-in finds
// them by identity (vcl_canvas.h).
#pragma once
#include <windows.h>

#include <cstdint>
#include <cstring>

#include "family/vcl.h"

namespace zarvek {
namespace vcl {

// ---- TObject's entries of a stand-in ----
namespace standin {
inline int32_t ZARVEK_REGISTER SafeCallException(void*, void*, void*) noexcept {
  return kSafeCallUnexpected;
}
inline void ZARVEK_REGISTER Nothing(void*, int32_t, int32_t) noexcept {}
inline void ZARVEK_REGISTER DefaultHandler(void*, void*, int32_t) noexcept {}
inline void ZARVEK_REGISTER Dispatch(void* self, void* message,
                                     int32_t) noexcept {
  Entry<MessageFn>(ClassOf(self), at::DefaultHandler)(self, message, 0);
}
// From the process heap, zero-filled, class pointer set.
inline void* ZARVEK_REGISTER NewInstance(const void* cls, int32_t,
                                         int32_t) noexcept {
  const int32_t size = InstanceSizeOf(cls);
  if (size < 4) return nullptr;
  void* p = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, size_t(size));
  if (p) *static_cast<const void**>(p) = cls;
  return p;
}
inline void ZARVEK_REGISTER FreeInstance(void* self, int32_t,
                                         int32_t) noexcept {
  HeapFree(GetProcessHeap(), 0, self);
}
// TObject.Destroy: no body; the outermost call frees through the table.
inline void ZARVEK_REGISTER Destroy(void* self, int32_t outer,
                                    int32_t) noexcept {
  if (!DlSet(outer)) return;
  const void* cls = ClassOf(self);
  Entry<VoidMethodFn>(cls, at::BeforeDestruction)(self, 0, 0);
  Entry<VoidMethodFn>(cls, at::FreeInstance)(self, 0, 0);
}
}  // namespace standin

template <typename Fn>
const void* CodeOf(Fn fn) {
  return reinterpret_cast<const void*>(fn);
}

// A class table's head with TObject's entries of the stand-ins; a class
// replaces those it overrides.
inline ClassTableHead StandardHead(const void* self, const uint8_t* name,
                                   int32_t instanceSize,
                                   const void* const* parent) {
  ClassTableHead h = {};
  h.SelfPtr = self;
  h.ClassName = name;
  h.InstanceSize = instanceSize;
  h.Parent = parent;
  h.SafeCallException = CodeOf(&standin::SafeCallException);
  h.AfterConstruction = CodeOf(&standin::Nothing);
  h.BeforeDestruction = CodeOf(&standin::Nothing);
  h.Dispatch = CodeOf(&standin::Dispatch);
  h.DefaultHandler = CodeOf(&standin::DefaultHandler);
  h.NewInstance = CodeOf(&standin::NewInstance);
  h.FreeInstance = CodeOf(&standin::FreeInstance);
  h.Destroy = CodeOf(&standin::Destroy);
  return h;
}

// A class table made at run time. Not movable: the table points to
// itself.
template <int N>
class StandInClass {
 public:
  // A null name leaves the ClassName entry nil.
  StandInClass(const char* name, int32_t instanceSize,
               const void* const* parent) {
    std::memset(&table_, 0, sizeof table_);
    std::memset(name_, 0, sizeof name_);
    const size_t n = name ? std::strlen(name) : 0;
    name_[0] =
        static_cast<uint8_t>(n < sizeof name_ - 2 ? n : sizeof name_ - 2);
    if (name) std::memcpy(name_ + 1, name, name_[0]);
    table_.Head = StandardHead(table_.Slots, name ? name_ : nullptr,
                               instanceSize, parent);
    ref_ = table_.Slots;
  }
  StandInClass(const StandInClass&) = delete;
  StandInClass& operator=(const StandInClass&) = delete;

  const void* Class() const { return table_.Slots; }
  // The variable a child's Parent entry points to.
  const void* const* Ref() const { return &ref_; }
  void SetSlot(int n, const void* code) { table_.Slots[n] = code; }
  void SetDestroy(const void* code) { table_.Head.Destroy = code; }
  ClassTableHead& Head() { return table_.Head; }

 private:
  ClassTable<N> table_;
  uint8_t name_[64];
  const void* ref_;
};

// The root and the persistent base of the stand-ins.
inline const StandInClass<0>& ObjectStandIn() {
  static const StandInClass<0> c("TObject", 4, nullptr);
  return c;
}
inline const StandInClass<0>& PersistentStandIn() {
  static const StandInClass<0> c("TPersistent", 4, ObjectStandIn().Ref());
  return c;
}

// ---- a bitmap with a canvas holding a device context ----

// The canvas: a few handles that are not device contexts ahead of the
// one that is, as a canvas keeps its font, pen and brush.
struct CanvasShape {
  const void* ClassPtr;
  HFONT Font;
  HPEN Pen;
  HBRUSH Brush;
  int32_t PenPos[2];
  HDC Handle;
  int32_t LockCount;
};

// The bitmap: its size, a handle, another persistent object (no canvas)
// and, after them, the canvas.
struct BitmapShape {
  const void* ClassPtr;
  int32_t Width;
  int32_t Height;
  HBITMAP Handle;
  Object* Palette;
  int32_t Modified;
  CanvasShape* Canvas;
};

inline const StandInClass<0>& CanvasStandIn() {
  static const StandInClass<0> canvas("TCanvas", sizeof(CanvasShape),
                                      PersistentStandIn().Ref());
  return canvas;
}
// The canvas class of a bitmap derives from TCanvas.
inline const StandInClass<0>& BitmapCanvasStandIn() {
  static const StandInClass<0> c("TBitmapCanvas", sizeof(CanvasShape),
                                 CanvasStandIn().Ref());
  return c;
}
inline const StandInClass<0>& BitmapStandInClass() {
  static const StandInClass<0> graphic("TGraphic", 4,
                                       PersistentStandIn().Ref());
  static const StandInClass<0> bitmap("TBitmap", sizeof(BitmapShape),
                                      graphic.Ref());
  return bitmap;
}

// A TBitmap-shaped object over a device context the owner keeps. Not
// movable: the bitmap points to its canvas.
class BitmapStandIn {
 public:
  BitmapStandIn(HDC dc, int32_t width, int32_t height) {
    std::memset(&bitmap_, 0, sizeof bitmap_);
    std::memset(&canvas_, 0, sizeof canvas_);
    palette_.ClassPtr = PersistentStandIn().Class();
    canvas_.ClassPtr = BitmapCanvasStandIn().Class();
    bitmap_.ClassPtr = BitmapStandInClass().Class();
    bitmap_.Width = width;
    bitmap_.Height = height;
    bitmap_.Palette = &palette_;
    bitmap_.Canvas = &canvas_;
    SetDc(dc);
  }
  BitmapStandIn(const BitmapStandIn&) = delete;
  BitmapStandIn& operator=(const BitmapStandIn&) = delete;

  // The device context and the objects selected in it now.
  void SetDc(HDC dc) {
    canvas_.Handle = dc;
    canvas_.Font =
        dc ? static_cast<HFONT>(GetCurrentObject(dc, OBJ_FONT)) : nullptr;
    canvas_.Pen =
        dc ? static_cast<HPEN>(GetCurrentObject(dc, OBJ_PEN)) : nullptr;
    canvas_.Brush =
        dc ? static_cast<HBRUSH>(GetCurrentObject(dc, OBJ_BRUSH)) : nullptr;
    bitmap_.Handle =
        dc ? static_cast<HBITMAP>(GetCurrentObject(dc, OBJ_BITMAP)) : nullptr;
  }
  // A bitmap whose canvas was not made yet.
  void DropCanvas() { bitmap_.Canvas = nullptr; }

  Object* AsObject() { return reinterpret_cast<Object*>(&bitmap_); }
  BitmapShape& Shape() { return bitmap_; }

 private:
  BitmapShape bitmap_;
  CanvasShape canvas_;
  Object palette_;
};

}  // namespace vcl
}  // namespace zarvek
