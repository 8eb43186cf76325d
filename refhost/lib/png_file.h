// Writing 32-bit pixel buffers as PNG files through the Windows imaging
// component.
#pragma once
#include <cstdint>
#include <string>

namespace refhost {

// pixels: 0x00RRGGBB, rows top-down. The picture is encoded in memory and
// then written all or nothing (zarvek::WriteWholeFile): 0, or the error
// code of what failed (ERROR_NOT_ENOUGH_MEMORY when encoding ran out).
unsigned long WritePngFile(const std::wstring& path, const uint32_t* pixels,
                           int width, int height);
// The same, true when written.
bool WritePng(const std::wstring& path, const uint32_t* pixels, int width,
              int height);

}  // namespace refhost
