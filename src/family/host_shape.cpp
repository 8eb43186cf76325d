/*
 * Walks from the image list to each image record, its object list and its display bitmap, testing
 * memory and class before going a level deeper. The first mismatch becomes a sentence in fault,
 * which stops the walk and is handed to the caller; an empty fault means all is well so far.
 */
#include "family/host_shape.h"

#include <cstdio>

namespace zarvek {
namespace {

std::string Name(const void* cls) {
  const vcl::NameView n = vcl::ClassNameOf(cls);
  return n.chars ? std::string(n.chars, n.length) : std::string();
}

// What is wrong with object as an instance of a class named base (or
// derived from it); empty when nothing.
std::string ShapeFault(const void* object, const char* what, const char* base) {
  // The order matters: the class pointer is read only from readable memory, and the class chain is
  // walked only once the table layout is known to be the classic one.
  if (!vcl::Readable(object, 4))
    return std::string(what) + " is not an object in readable memory";
  const void* cls = vcl::ClassOf(object);
  if (!vcl::IsClassPointer(cls)) {
    if (vcl::IsLaterClassPointer(cls))
      return std::string(what) +
             " has a class table of a later generation (its class pointer "
             "sits at -88, not at -76)";
    return std::string(what) +
           " has no class table of the classic layout (no class pointer at "
           "-76)";
  }
  if (!vcl::ClassChainHas(cls, base))
    return std::string(what) + " is a " + Name(cls) + ", not a " + base;
  return {};
}

}  // namespace

bool CheckHostShape(const vcl::List* images, std::string* why) {
  std::string fault = ShapeFault(images, "The image list", "TList");
  // Count and Items are read only after the list itself has passed. An empty list may have any
  // Items, since the loop below then never uses it.
  if (fault.empty() &&
      (images->Count < 0 ||
       (images->Count > 0 &&
        !vcl::Readable(images->Items, sizeof(void*) * size_t(images->Count)))))
    fault = "The image list's items are not readable";
  for (int32_t i = 0; fault.empty() && i < images->Count; ++i) {
    const auto* image = static_cast<const ImageRecord*>(images->At(i));
    char what[64];
    if (!vcl::Readable(image, sizeof *image)) {
      std::snprintf(what, sizeof what, "Image %d's record is not readable",
                    int(i));
      fault = what;
      break;
    }
    // An image without an object list (nil) has no entries; it says
    // nothing of the host's shape.
    std::snprintf(what, sizeof what, "The object list of image %d", int(i));
    if (image->Objects) fault = ShapeFault(image->Objects, what, "TObjectList");
    // A null bitmap is accepted like a null object list. After a bad object list the bitmap is
    // skipped, so the first fault is the one reported.
    if (fault.empty() && image->DisplayBitmap) {
      std::snprintf(what, sizeof what, "The display bitmap of image %d",
                    int(i));
      fault = ShapeFault(image->DisplayBitmap, what, "TBitmap");
    }
  }
  if (fault.empty()) return true;
  // The caller may pass null to get only the verdict; on success *why is left as it was.
  if (why) *why = fault;
  return false;
}

}  // namespace zarvek
