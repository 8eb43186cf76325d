/*
 * Decodes one page of a picture file into 0x00RRGGBB pixels and finds how many micrometres a pixel
 * spans. ReadImageFile opens the file through the Windows Imaging Component, copies the page by
 * one of two ways (16-bit grey stretched here, other formats converted by the component), then
 * reads the start of the file again as plain bytes for TiffPixelSize. That function and
 * TiffPixelMicrometres share one tag reader and need only a byte buffer. A failed decode gives
 * false and a message; a missing pixel size is no failure.
 */
#include "image_file.h"

#include <windows.h>
#include <wincodec.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "com_owner.h"
#include "support/handles.h"

namespace refhost {

namespace {

// The first bytes of a file: enough for a TIFF's first directory in the
// files we meet (the directory may sit anywhere; a bounded read keeps a
// huge file from being read twice).
std::vector<uint8_t> ReadHead(const std::wstring& path, size_t limit) {
  // Stays empty when the file cannot be opened or read, which the tag reader takes as no TIFF.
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
    // Cut to the bytes that really arrived, since the tag reader checks its offsets against this
    // size.
    data.resize(got);
  }
  return data;
}

// 41,943,040 values, which take 80 MiB at two bytes each.
constexpr size_t kKeepRawPixels = 40u << 20;

std::wstring HrText(const wchar_t* what, HRESULT hr) {
  // Running out of memory says nothing about the file.
  if (hr == E_OUTOFMEMORY || hr == HRESULT_FROM_WIN32(ERROR_NOT_ENOUGH_MEMORY))
    return L"There is not enough memory for this picture.";
  // The text with its eight hex digits takes 19 characters, so 64 are ample.
  wchar_t buf[64];
  swprintf(buf, 64, L" (error 0x%08lX)", static_cast<unsigned long>(hr));
  return std::wstring(what) + buf;
}

}  // namespace

namespace {

// The first directory's resolution, its unit and the description.
struct TiffTags {
  // Zero stands for no usable resolution; the callers test for more than 0.
  double xres = 0;
  uint32_t unit = 2;  // inch unless the file says otherwise
  std::string description;
};

// False means that the header, the directory or the resolution's value does not fit the bytes
// given. A directory without the wanted tags is still true and leaves the defaults in t.
bool ReadTiffTags(const uint8_t* data, size_t size, TiffTags* t) {
  if (!data || size < 8) return false;
  bool little;
  if (data[0] == 'I' && data[1] == 'I' && data[2] == 42 && data[3] == 0)
    little = true;
  else if (data[0] == 'M' && data[1] == 'M' && data[2] == 0 && data[3] == 42)
    little = false;
  else
    return false;
  // Neither reader checks bounds, so every offset has to be tested against size before it is read.
  auto u16 = [&](size_t at) -> uint32_t {
    return little ? data[at] | (data[at + 1] << 8)
                  : (data[at] << 8) | data[at + 1];
  };
  auto u32 = [&](size_t at) -> uint32_t {
    return little ? u16(at) | (u16(at + 2) << 16)
                  : (u16(at) << 16) | u16(at + 2);
  };
  const uint32_t ifd = u32(4);
  // Written as a subtraction after the first test, so a huge offset cannot wrap round and pass.
  if (ifd > size || size - ifd < 2) return false;
  const uint32_t count = u16(ifd);
  // Each entry takes 12 bytes: if 30 bytes follow the count, two entries fit and a count of 3
  // fails.
  if ((size - ifd - 2) / 12 < count) return false;
  for (uint32_t i = 0; i < count; ++i) {
    const size_t e = ifd + 2 + 12 * static_cast<size_t>(i);
    const uint32_t tag = u16(e), type = u16(e + 2), n = u32(e + 4);
    if (tag == 282 && type == 5 && n >= 1) {  // XResolution, RATIONAL
      // A rational takes eight bytes, too many for the entry's value field, which therefore holds
      // its offset.
      const uint32_t at = u32(e + 8);
      if (at > size || size - at < 8) return false;
      const uint32_t num = u32(at), den = u32(at + 4);
      // A zero denominator leaves xres at 0; 720000 over 10000 gives 72.
      if (den != 0) t->xres = static_cast<double>(num) / den;
    } else if (tag == 296 && type == 3 && n >= 1) {  // ResolutionUnit, SHORT
      // A SHORT stands in the first two bytes of the value field in either byte order, so it is
      // read with u16.
      t->unit = u16(e + 8);
    } else if (tag == 270 && type == 2 && n >= 1) {  // ImageDescription
      // Up to four bytes stand in the entry itself, longer text at an offset.
      const size_t at = n <= 4 ? e + 8 : u32(e + 8);
      // A description past the bytes read is left unread.
      if (at <= size && size - at >= n) {
        const char* text = reinterpret_cast<const char*>(data + at);
        // Ends at the first zero byte, or after n bytes when the text has none.
        t->description.assign(text, strnlen(text, n));
      }
    }
  }
  return true;
}

// Micrometres in one of the units ImageJ and OME write; 0 for another.
double UnitMicrometres(const std::string& unit) {
  // The spelling must match exactly, case included: "mm" gives 1000, "MM" gives 0.
  const std::pair<const char*, double> units[] = {
      {"micron", 1},    {"microns", 1}, {"um", 1},       {"\xC2\xB5m", 1},
      {"\xCE\xBCm", 1}, {"\xB5m", 1},   {"nm", 1e-3},    {"mm", 1e3},
      {"cm", 1e4},      {"m", 1e6},     {"inch", 25400}, {"in", 25400}};
  for (const auto& [name, um] : units)
    if (unit == name) return um;
  return 0;
}

// The value of key=... on a line of its own (ImageJ) or of key="..."
// (an XML attribute, OME); "" when absent.
std::string DescriptionValue(const std::string& text, const std::string& key,
                             bool attribute) {
  // The leading space keeps an attribute from matching the tail of a longer name, and the =" after
  // it keeps PhysicalSizeX from matching PhysicalSizeXUnit.
  const std::string look = attribute ? " " + key + "=\"" : key + "=";
  size_t at = 0;
  while ((at = text.find(look, at)) != std::string::npos) {
    // A plain key counts only at the start of a line, so a search for unit= passes over yunit= and
    // goes on.
    if (attribute || at == 0 || text[at - 1] == '\n') break;
    at += look.size();
  }
  if (at == std::string::npos) return std::string();
  at += look.size();
  const size_t end = text.find_first_of(attribute ? "\"" : "\r\n", at);
  // A value with no end mark runs to the end of the text.
  return text.substr(at, end == std::string::npos ? end : end - at);
}

}  // namespace

// Uses the resolution tags alone, without the description or the check for 72 and 96 that
// TiffPixelSize makes. At 254 pixels per inch um becomes 100; on false it is left untouched.
bool TiffPixelMicrometres(const uint8_t* data, size_t size, double* um) {
  TiffTags t;
  if (!ReadTiffTags(data, size, &t) || !(t.xres > 0)) return false;
  if (t.unit == 2)
    *um = 25400.0 / t.xres;
  else if (t.unit == 3)
    *um = 10000.0 / t.xres;
  else
    return false;
  return true;
}

// Tries the sources in order: ImageJ's description, OME's, then the plain resolution tags. A
// description that lacks a usable unit or length falls through to the next.
FilePixelSize TiffPixelSize(const uint8_t* data, size_t size) {
  FilePixelSize p;
  TiffTags t;
  if (!ReadTiffTags(data, size, &t)) return p;
  const std::string& d = t.description;
  if (d.compare(0, 7, "ImageJ=") == 0 && t.xres > 0) {
    const double um = UnitMicrometres(DescriptionValue(d, "unit", false));
    if (um > 0) {
      p.kind = FilePixelSize::Calibrated;
      // xres counts pixels per unit, so with unit mm and 2000 pixels per unit a pixel is 1000 /
      // 2000 = 0.5 micrometres.
      p.micrometres = um / t.xres;
      p.perUnit = t.xres;
      p.from = "ImageJ";
      return p;
    }
  }
  if (d.find("<OME") != std::string::npos) {
    const std::string v = DescriptionValue(d, "PhysicalSizeX", true);
    const std::string unit = DescriptionValue(d, "PhysicalSizeXUnit", true);
    // An absent unit means micrometres; an unknown one gives 0 and fails the test below.
    const double um = unit.empty() ? 1 : UnitMicrometres(unit);
    char* end = nullptr;
    const double length = std::strtod(v.c_str(), &end);
    // The whole value must be a number, so "0.5 um" is not taken. The test for empty is needed
    // because strtod stops at the terminator of an empty string too.
    if (!v.empty() && *end == '\0' && length > 0 && um > 0) {
      p.kind = FilePixelSize::Calibrated;
      p.micrometres = length * um;
      p.from = "OME";
      return p;
    }
  }
  if (!(t.xres > 0)) return p;
  p.perUnit = t.xres;
  p.from = "resolution";
  if (t.unit == 2) {
    p.micrometres = 25400.0 / t.xres;
    // 72 and 96 per inch are what programs commonly write without having measured anything. The
    // size is still filled in, but the kind keeps ReadImageFile from taking it as the pixel size.
    p.kind = t.xres == 72 || t.xres == 96 ? FilePixelSize::Default
                                          : FilePixelSize::Calibrated;
  } else if (t.unit == 3) {
    p.micrometres = 10000.0 / t.xres;
    p.kind = FilePixelSize::Calibrated;
  } else {
    // Only perUnit is known here, so micrometres is not set.
    p.kind = FilePixelSize::NoUnit;
  }
  return p;
}

namespace {

// A 16-bit grey page: stretched from its lowest to its highest value for
// the display's copy, the raw values kept beside it when they fit.
bool CopyGrey16(IWICBitmapFrameDecode* page, UINT w, UINT h, PictureBuffer* pic,
                DecodedFile* out, std::wstring* error) {
  auto raw =
      std::make_shared<std::vector<uint16_t>>(static_cast<size_t>(w) * h);
  std::vector<uint16_t>& grey = *raw;
  HRESULT hr =
      page->CopyPixels(nullptr, w * 2, static_cast<UINT>(grey.size() * 2),
                       reinterpret_cast<BYTE*>(grey.data()));
  if (FAILED(hr)) {
    *error = HrText(L"The picture in the file cannot be read.", hr);
    return false;
  }
  auto [lo, hi] = std::minmax_element(grey.begin(), grey.end());
  // At least 1, so an even page does not divide by zero; all its pixels become 0.
  const uint32_t base = *lo, span = std::max<uint32_t>(1, *hi - *lo);
  for (size_t i = 0; i < grey.size(); ++i) {
    // With values from 100 to 1100, 600 becomes 500 * 255 / 1000 = 127. The largest product, 65535
    // * 255, fits 32 bits.
    const uint32_t g = (static_cast<uint32_t>(grey[i] - base) * 255) / span;
    pic->pixels[i] = (g << 16) | (g << 8) | g;
  }
  // The raw values stay beside the display's copy unless that would
  // crowd a 32-bit process (a picture of more than 40 million pixels).
  if (grey.size() <= kKeepRawPixels) out->grey16 = std::move(raw);
  return true;
}

// Any other page, converted to 32-bit BGR.
bool CopyConverted(IWICImagingFactory* factory, IWICBitmapFrameDecode* page,
                   UINT w, PictureBuffer* pic, std::wstring* error) {
  ComPtr<IWICFormatConverter> converter;
  HRESULT hr = factory->CreateFormatConverter(converter.out());
  if (SUCCEEDED(hr))
    hr = converter->Initialize(page, GUID_WICPixelFormat32bppBGR,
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
  // The format's fourth byte carries no colour and may hold anything, while the pixels here are
  // kept as 0x00RRGGBB.
  for (uint32_t& p : pic->pixels) p &= 0x00FFFFFF;
  return true;
}

}  // namespace

bool ReadImageFile(const std::wstring& path, DecodedFile* out,
                   std::wstring* error, int frame) {
  std::wstring dummy;
  // Lets the code below write a message without testing for null each time.
  if (!error) error = &dummy;
  *out = DecodedFile();
  if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
    *error = L"The file does not exist or cannot be reached.";
    return false;
  }
  // Declared before the COM pointers, so it is destroyed after them and they are released while
  // COM is still running.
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
  UINT frames = 1;
  // When the count cannot be had, the file is treated as having one page.
  if (FAILED(decoder->GetFrameCount(&frames)) || frames < 1) frames = 1;
  out->frames = static_cast<int>(frames);
  if (frame < 0 || static_cast<UINT>(frame) >= frames) {
    *error = L"The file has no such page.";
    return false;
  }
  ComPtr<IWICBitmapFrameDecode> page;
  UINT w = 0, h = 0;
  hr = decoder->GetFrame(static_cast<UINT>(frame), page.out());
  if (SUCCEEDED(hr)) hr = page->GetSize(&w, &h);
  if (FAILED(hr)) {
    *error = HrText(L"The picture in the file cannot be read.", hr);
    return false;
  }
  // The limit also keeps the byte counts passed to CopyPixels within 32 bits: 32767 * 32767 * 4 is
  // 4,294,705,156, just below 2 to the 32nd.
  if (w == 0 || h == 0 || w > 32767 || h > 32767) {
    *error = L"The picture is empty or larger than 32767 pixels on a side.";
    return false;
  }
  auto pic = std::make_shared<PictureBuffer>();
  pic->width = static_cast<int>(w);
  pic->height = static_cast<int>(h);
  pic->pixels.resize(static_cast<size_t>(w) * h);
  WICPixelFormatGUID format{};
  page->GetPixelFormat(&format);
  out->grey = IsEqualGUID(format, GUID_WICPixelFormat16bppGray) ||
              IsEqualGUID(format, GUID_WICPixelFormat8bppGray) ||
              IsEqualGUID(format, GUID_WICPixelFormat4bppGray) ||
              IsEqualGUID(format, GUID_WICPixelFormat2bppGray) ||
              IsEqualGUID(format, GUID_WICPixelFormatBlackWhite);
  const bool copied =
      IsEqualGUID(format, GUID_WICPixelFormat16bppGray)
          ? CopyGrey16(page.get(), w, h, pic.get(), out, error)
          : CopyConverted(factory.get(), page.get(), w, pic.get(), error);
  if (!copied) return false;
  // Set only after the copy succeeded, so a failed read leaves no picture in out, though frames
  // and grey may be filled in.
  out->picture = std::move(pic);
  // Only a TIFF answers; other containers are not asked.
  std::vector<uint8_t> head = ReadHead(path, 1 << 20);
  out->fileSize = TiffPixelSize(head.data(), head.size());
  // A default resolution or one without a unit leaves hasPixelSize unset; the caller can still see
  // it in fileSize.
  if (out->fileSize.kind == FilePixelSize::Calibrated) {
    out->hasPixelSize = true;
    out->pixelMicrometres = out->fileSize.micrometres;
  }
  return true;
}

}  // namespace refhost
