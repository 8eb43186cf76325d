/*
 * Turns a 32-bit pixel buffer into a 24-bit PNG in two stages. WritePngFile checks its arguments
 * and has EncodePng build the whole file in memory; only a complete encoding goes on to the file
 * writer, so a failed one never touches the path. Inside, failures travel as HRESULTs, and CodeOf
 * converts them to the writer's kind of code on the way out. WritePng reduces that code to true or
 * false.
 */
#include "png_file.h"

#include <windows.h>
#include <wincodec.h>

#include <new>
#include <string>
#include <vector>

#include "com_owner.h"
#include "support/whole_file.h"

namespace refhost {

namespace {

// The error code behind a failed COM call, as the file writer gives its
// own.
DWORD CodeOf(HRESULT hr) {
  // Must come first: E_OUTOFMEMORY is 0x8007000E, itself a Win32-facility code, and the next line
  // would turn it into 14 instead of ERROR_NOT_ENOUGH_MEMORY (8).
  if (hr == E_OUTOFMEMORY) return ERROR_NOT_ENOUGH_MEMORY;
  // Unwraps a Win32 error: 0x80070005 becomes 5. Other failures pass through whole.
  if (HRESULT_FACILITY(hr) == FACILITY_WIN32) return HRESULT_CODE(hr);
  return static_cast<DWORD>(hr);
}

// The PNG file's bytes, encoded in memory; S_OK or the failure.
HRESULT EncodePng(const uint32_t* pixels, int width, int height,
                  std::string* out) {
  // Declared first so that it is destroyed last, after every interface pointer below has been
  // released.
  ComScope com;
  if (!com.ok()) return E_FAIL;
  ComPtr<IWICImagingFactory> factory;
  HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr,
                                CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                reinterpret_cast<void**>(factory.out()));
  if (FAILED(hr)) return hr;
  ComPtr<IStream> memory;
  // TRUE makes the stream own its memory block and free it on the final release, so the handle
  // fetched later must not be freed here.
  if (FAILED(hr = CreateStreamOnHGlobal(nullptr, TRUE, memory.out())))
    return hr;
  ComPtr<IWICStream> stream;
  if (FAILED(hr = factory->CreateStream(stream.out())) ||
      FAILED(hr = stream->InitializeFromIStream(memory.get())))
    return hr;
  ComPtr<IWICBitmapEncoder> encoder;
  if (FAILED(hr = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr,
                                         encoder.out())) ||
      FAILED(hr = encoder->Initialize(stream.get(), WICBitmapEncoderNoCache)))
    return hr;
  ComPtr<IWICBitmapFrameEncode> frame;
  ComPtr<IPropertyBag2> props;
  if (FAILED(hr = encoder->CreateNewFrame(frame.out(), props.out())) ||
      FAILED(hr = frame->Initialize(props.get())) ||
      FAILED(hr = frame->SetSize(width, height)))
    return hr;
  WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
  if (FAILED(hr = frame->SetPixelFormat(&format))) return hr;
  // SetPixelFormat may put a different format in its argument. The rows below are packed as blue,
  // green, red, so a substitute is refused.
  if (!IsEqualGUID(format, GUID_WICPixelFormat24bppBGR)) return E_FAIL;
  // Rows are packed without padding: a width of 5 gives 15 bytes.
  const UINT stride = static_cast<UINT>(width) * 3;
  std::vector<BYTE> rows;
  try {
    rows.resize(static_cast<size_t>(stride) * height);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  for (int y = 0; y < height; ++y) {
    const uint32_t* src = pixels + static_cast<size_t>(y) * width;
    BYTE* dst = &rows[static_cast<size_t>(y) * stride];
    for (int x = 0; x < width; ++x) {
      uint32_t c = src[x];
      dst[3 * x] = static_cast<BYTE>(c & 0xFF);              // blue
      dst[3 * x + 1] = static_cast<BYTE>((c >> 8) & 0xFF);   // green
      dst[3 * x + 2] = static_cast<BYTE>((c >> 16) & 0xFF);  // red
    }
  }
  // The frame is committed before the encoder, and both before the stream is read back; until then
  // the PNG is incomplete.
  if (FAILED(hr = frame->WritePixels(height, stride,
                                     static_cast<UINT>(rows.size()),
                                     rows.data())) ||
      FAILED(hr = frame->Commit()) || FAILED(hr = encoder->Commit()))
    return hr;
  HGLOBAL global = nullptr;
  if (FAILED(hr = GetHGlobalFromStream(memory.get(), &global))) return hr;
  // The length comes from the stream because the memory block behind it can be larger than the
  // data written.
  STATSTG stat = {};
  if (FAILED(hr = memory->Stat(&stat, STATFLAG_NONAME))) return hr;
  const void* data = GlobalLock(global);
  if (!data) return E_OUTOFMEMORY;
  try {
    out->assign(static_cast<const char*>(data),
                static_cast<size_t>(stat.cbSize.QuadPart));
  } catch (const std::bad_alloc&) {
    // Records the failure instead of returning, so that GlobalUnlock still runs.
    hr = E_OUTOFMEMORY;
  }
  GlobalUnlock(global);
  return hr;
}

}  // namespace

DWORD WritePngFile(const std::wstring& path, const uint32_t* pixels, int width,
                   int height) {
  if (!pixels || width <= 0 || height <= 0) return ERROR_INVALID_PARAMETER;
  std::string bytes;
  const HRESULT hr = EncodePng(pixels, width, height, &bytes);
  if (FAILED(hr)) return CodeOf(hr);
  return zarvek::WriteWholeFile(path, bytes);
}

bool WritePng(const std::wstring& path, const uint32_t* pixels, int width,
              int height) {
  return WritePngFile(path, pixels, width, height) == ERROR_SUCCESS;
}

}  // namespace refhost
