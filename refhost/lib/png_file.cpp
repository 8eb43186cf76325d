/*
 * Packs a top-down buffer of 32-bit pixels into 24-bit rows and writes them as a PNG with the
 * Windows Imaging Component. WritePng sets up factory, stream, encoder and frame in that order,
 * each built on the one before, and returns false at the first step that fails.
 */
#include "png_file.h"

#include <windows.h>
#include <wincodec.h>

#include <vector>

#include "com_owner.h"

namespace refhost {

bool WritePng(const std::wstring& path, const uint32_t* pixels, int width,
              int height) {
  if (!pixels || width <= 0 || height <= 0) return false;
  // Declared before the interface pointers, so that it is destroyed after all of them.
  ComScope com;
  if (!com.ok()) return false;
  ComPtr<IWICImagingFactory> factory;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr,
                              CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                              reinterpret_cast<void**>(factory.out()))))
    return false;
  ComPtr<IWICStream> stream;
  if (FAILED(factory->CreateStream(stream.out())) ||
      FAILED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE)))
    return false;
  ComPtr<IWICBitmapEncoder> encoder;
  if (FAILED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr,
                                    encoder.out())) ||
      FAILED(encoder->Initialize(stream.get(), WICBitmapEncoderNoCache)))
    return false;
  ComPtr<IWICBitmapFrameEncode> frame;
  ComPtr<IPropertyBag2> props;
  if (FAILED(encoder->CreateNewFrame(frame.out(), props.out())) ||
      FAILED(frame->Initialize(props.get())) ||
      FAILED(frame->SetSize(width, height)))
    return false;
  // SetPixelFormat may replace the format with one the encoder prefers, hence the comparison after
  // the call: the rows below are packed as BGR and would not suit another layout.
  WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
  if (FAILED(frame->SetPixelFormat(&format)) ||
      !IsEqualGUID(format, GUID_WICPixelFormat24bppBGR))
    return false;
  // Rows are packed without padding: a width of 5 gives a stride of 15 bytes.
  const UINT stride = static_cast<UINT>(width) * 3;
  std::vector<BYTE> rows(static_cast<size_t>(stride) * height);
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
  // The frame has to be committed before the encoder.
  if (FAILED(frame->WritePixels(height, stride, static_cast<UINT>(rows.size()),
                                rows.data())) ||
      FAILED(frame->Commit()) || FAILED(encoder->Commit()))
    return false;
  return true;
}

}  // namespace refhost
