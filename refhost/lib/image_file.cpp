#include "image_file.h"

#include <windows.h>
#include <wincodec.h>

#include <algorithm>
#include <vector>

#include "com_owner.h"
#include "support/handles.h"

namespace refhost {

namespace {

// The first bytes of a file: enough for a TIFF's first directory in the
// files we meet (the directory may sit anywhere; a bounded read keeps a
// huge file from being read twice).
std::vector<uint8_t> ReadHead(const std::wstring& path, size_t limit) {
  std::vector<uint8_t> data;
  zarvek::UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return data;
  HANDLE h = file.get();
  LARGE_INTEGER size{};
  if (GetFileSizeEx(h, &size)) {
    size_t n = static_cast<size_t>(
        std::min<LONGLONG>(size.QuadPart, static_cast<LONGLONG>(limit)));
    data.resize(n);
    DWORD got = 0;
    if (!ReadFile(h, data.data(), static_cast<DWORD>(n), &got, nullptr))
      got = 0;
    data.resize(got);
  }
  return data;
}

std::wstring HrText(const wchar_t* what, HRESULT hr) {
  // Running out of memory says nothing about the file.
  if (hr == E_OUTOFMEMORY ||
      hr == HRESULT_FROM_WIN32(ERROR_NOT_ENOUGH_MEMORY))
    return L"There is not enough memory for this picture.";
  wchar_t buf[64];
  swprintf(buf, 64, L" (error 0x%08lX)", static_cast<unsigned long>(hr));
  return std::wstring(what) + buf;
}

}  // namespace

bool TiffPixelMicrometres(const uint8_t* data, size_t size, double* um) {
  if (!data || size < 8) return false;
  bool little;
  if (data[0] == 'I' && data[1] == 'I' && data[2] == 42 && data[3] == 0)
    little = true;
  else if (data[0] == 'M' && data[1] == 'M' && data[2] == 0 && data[3] == 42)
    little = false;
  else
    return false;
  auto u16 = [&](size_t at) -> uint32_t {
    return little ? data[at] | (data[at + 1] << 8)
                  : (data[at] << 8) | data[at + 1];
  };
  auto u32 = [&](size_t at) -> uint32_t {
    return little ? u16(at) | (u16(at + 2) << 16)
                  : (u16(at) << 16) | u16(at + 2);
  };
  const uint32_t ifd = u32(4);
  if (ifd > size || size - ifd < 2) return false;
  const uint32_t count = u16(ifd);
  if ((size - ifd - 2) / 12 < count) return false;
  double xres = 0;
  uint32_t unit = 2;  // inch unless the file says otherwise
  for (uint32_t i = 0; i < count; ++i) {
    const size_t e = ifd + 2 + 12 * static_cast<size_t>(i);
    const uint32_t tag = u16(e), type = u16(e + 2), n = u32(e + 4);
    if (tag == 282 && type == 5 && n >= 1) {  // XResolution, RATIONAL
      const uint32_t at = u32(e + 8);
      if (at > size || size - at < 8) return false;
      const uint32_t num = u32(at), den = u32(at + 4);
      if (den != 0) xres = static_cast<double>(num) / den;
    } else if (tag == 296 && type == 3 && n >= 1) {  // ResolutionUnit, SHORT
      unit = u16(e + 8);
    }
  }
  if (!(xres > 0)) return false;
  if (unit == 2)
    *um = 25400.0 / xres;
  else if (unit == 3)
    *um = 10000.0 / xres;
  else
    return false;
  return true;
}

bool ReadImageFile(const std::wstring& path, DecodedFile* out,
                   std::wstring* error) {
  std::wstring dummy;
  if (!error) error = &dummy;
  *out = DecodedFile();
  if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
    *error = L"The file does not exist or cannot be reached.";
    return false;
  }
  ComScope com;
  if (!com.ok()) {
    *error = L"The imaging component could not be started.";
    return false;
  }
  ComPtr<IWICImagingFactory> factory;
  HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr,
                                CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                reinterpret_cast<void**>(factory.out()));
  if (FAILED(hr)) {
    *error = HrText(L"The imaging component could not be started.", hr);
    return false;
  }
  ComPtr<IWICBitmapDecoder> decoder;
  hr = factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ,
                                          WICDecodeMetadataCacheOnDemand,
                                          decoder.out());
  if (FAILED(hr)) {
    *error = HrText(L"The file is not a picture this system can read.", hr);
    return false;
  }
  ComPtr<IWICBitmapFrameDecode> frame;
  UINT w = 0, h = 0;
  hr = decoder->GetFrame(0, frame.out());
  if (SUCCEEDED(hr)) hr = frame->GetSize(&w, &h);
  if (FAILED(hr)) {
    *error = HrText(L"The picture in the file cannot be read.", hr);
    return false;
  }
  if (w == 0 || h == 0 || w > 32767 || h > 32767) {
    *error = L"The picture is empty or larger than 32767 pixels on a side.";
    return false;
  }
  auto pic = std::make_shared<PictureBuffer>();
  pic->width = static_cast<int>(w);
  pic->height = static_cast<int>(h);
  pic->pixels.resize(static_cast<size_t>(w) * h);
  WICPixelFormatGUID format{};
  frame->GetPixelFormat(&format);
  if (IsEqualGUID(format, GUID_WICPixelFormat16bppGray)) {
    std::vector<uint16_t> grey(static_cast<size_t>(w) * h);
    hr = frame->CopyPixels(nullptr, w * 2, static_cast<UINT>(grey.size() * 2),
                           reinterpret_cast<BYTE*>(grey.data()));
    if (FAILED(hr)) {
      *error = HrText(L"The picture in the file cannot be read.", hr);
      return false;
    }
    auto [lo, hi] = std::minmax_element(grey.begin(), grey.end());
    const uint32_t base = *lo, span = std::max<uint32_t>(1, *hi - *lo);
    for (size_t i = 0; i < grey.size(); ++i) {
      const uint32_t g = (static_cast<uint32_t>(grey[i] - base) * 255) / span;
      pic->pixels[i] = (g << 16) | (g << 8) | g;
    }
  } else {
    ComPtr<IWICFormatConverter> converter;
    hr = factory->CreateFormatConverter(converter.out());
    if (SUCCEEDED(hr))
      hr = converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGR,
                                 WICBitmapDitherTypeNone, nullptr, 0,
                                 WICBitmapPaletteTypeCustom);
    if (SUCCEEDED(hr))
      hr = converter->CopyPixels(nullptr, w * 4,
                                 static_cast<UINT>(pic->pixels.size() * 4),
                                 reinterpret_cast<BYTE*>(pic->pixels.data()));
    if (FAILED(hr)) {
      *error = HrText(L"The picture's pixel format cannot be shown.", hr);
      return false;
    }
    for (uint32_t& p : pic->pixels) p &= 0x00FFFFFF;
  }
  out->picture = std::move(pic);
  // Only a TIFF answers; other containers are not asked.
  std::vector<uint8_t> head = ReadHead(path, 1 << 20);
  double um = 0;
  if (TiffPixelMicrometres(head.data(), head.size(), &um)) {
    out->hasPixelSize = true;
    out->pixelMicrometres = um;
  }
  return true;
}

}  // namespace refhost
