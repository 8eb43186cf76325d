#include "family/vcl_canvas.h"

#include <cstdint>

namespace zarvek {
namespace {

constexpr int32_t kMaxFieldsScanned = 4096;  // bytes of an instance

bool IsDc(HANDLE h) {
  if (!h) return false;
  const DWORD type = GetObjectType(h);
  return type == OBJ_MEMDC || type == OBJ_DC;
}

// The bytes of an object worth scanning: its instance size, checked.
int32_t ScanSize(const void* object) {
  const int32_t size = vcl::InstanceSizeOf(vcl::ClassOf(object));
  if (size <= 4) return 0;
  const int32_t n = size < kMaxFieldsScanned ? size : kMaxFieldsScanned;
  return vcl::Readable(object, static_cast<size_t>(n)) ? n : 0;
}

template <typename T>
T FieldAt(const void* object, int32_t offset) {
  return vcl::Entry<T>(object, offset);
}

// The offset of the field of bitmap holding its canvas; 0 when none.
int32_t FindCanvasField(const void* bitmap) {
  const int32_t size = ScanSize(bitmap);
  for (int32_t off = 4; off + 4 <= size; off += 4) {
    const void* p = FieldAt<const void*>(bitmap, off);
    if (p && vcl::IsObject(p) && vcl::ClassChainHas(vcl::ClassOf(p), "TCanvas"))
      return off;
  }
  return 0;
}

// The offset of the field of canvas holding a device context; 0 when
// none.
int32_t FindDcField(const void* canvas) {
  const int32_t size = ScanSize(canvas);
  for (int32_t off = 4; off + 4 <= size; off += 4)
    if (IsDc(FieldAt<HANDLE>(canvas, off))) return off;
  return 0;
}

struct Layout {
  const void* bitmapClass = nullptr;
  int32_t canvasField = 0;
  const void* canvasClass = nullptr;
  int32_t dcField = 0;  // 0 until a device context was seen
};

// A few bitmap classes at most live in one host; the oldest entry makes
// room for a new one.
constexpr int kLayouts = 8;
Layout layouts[kLayouts];
int nextLayout = 0;

Layout* Known(const void* cls) {
  for (Layout& l : layouts)
    if (l.bitmapClass == cls) return &l;
  return nullptr;
}

}  // namespace

HDC FindCanvasDc(const vcl::Object* bitmap) {
  if (!bitmap) return nullptr;
  const void* cls = bitmap->ClassPtr;
  Layout* l = Known(cls);
  if (!l) {
    if (!vcl::IsObject(bitmap)) return nullptr;
    const int32_t field = FindCanvasField(bitmap);
    if (!field) return nullptr;
    l = &layouts[nextLayout];
    nextLayout = (nextLayout + 1) % kLayouts;
    *l = Layout{cls, field, vcl::ClassOf(FieldAt<const void*>(bitmap, field)),
                0};
  }
  const void* canvas = FieldAt<const void*>(bitmap, l->canvasField);
  if (!canvas) return nullptr;
  if (vcl::ClassOf(canvas) != l->canvasClass) {
    // Another kind of canvas than last time: look again.
    if (!vcl::IsObject(canvas) ||
        !vcl::ClassChainHas(vcl::ClassOf(canvas), "TCanvas"))
      return nullptr;
    l->canvasClass = vcl::ClassOf(canvas);
    l->dcField = 0;
  }
  if (!l->dcField) l->dcField = FindDcField(canvas);
  if (!l->dcField) return nullptr;
  HDC dc = FieldAt<HDC>(canvas, l->dcField);
  return IsDc(dc) ? dc : nullptr;
}

}  // namespace zarvek
