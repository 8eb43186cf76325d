// Writing 32-bit pixel buffers as PNG files through the Windows imaging
// component.
#pragma once
#include <cstdint>
#include <string>

namespace refhost {

// pixels: 0x00RRGGBB, rows top-down. Returns false on any failure.
bool WritePng(const std::wstring& path, const uint32_t* pixels, int width,
              int height);

}  // namespace refhost
