// Whether the host's objects have the shape this library is built for:
// the classic VCL class-table layout, a TList of images, and per image a
// TObjectList of objects and a TBitmap to draw on. A host of another
// shape (another object model, a later VCL generation) is refused
// before anything of it is touched.
#pragma once
#include <string>

#include "family/host_records.h"

namespace zarvek {

// True when the host fits; otherwise false, and *why names what did not
// match.
bool CheckHostShape(const vcl::List* images, std::string* why);

}  // namespace zarvek
