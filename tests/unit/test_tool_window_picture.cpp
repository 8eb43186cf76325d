// Pictures of the tool window for the README: the window's pixels copied
// into a DIB section and saved as PNG in the build folder
// (toolwindow-empty.png, toolwindow-dist2.png, toolwindow-dist3.png).
// The imaging codecs are reached through COM, loaded at run time so the
// unit tests link nothing beyond the library's own system libraries.
#include <gtest/gtest.h>
#include <wincodec.h>
#include <windows.h>

#include <string>
#include <vector>

#include "tool_window_session.h"
#include "window_driver.h"

namespace zarvek {
namespace {

using testing::Analysis;
using testing::TestImage;
using testing::ToolWindow;

// Identifiers of the codec classes and formats used (published values).
constexpr GUID kClsidImagingFactory = {
    0xcacaf262,
    0x9370,
    0x4615,
    {0xa1, 0x3b, 0x9f, 0x55, 0x39, 0xda, 0x4c, 0x0a}};
constexpr GUID kContainerPng = {
    0x1b7cfaf4,
    0x713f,
    0x473c,
    {0xbb, 0xcd, 0x61, 0x37, 0x42, 0x5f, 0xae, 0xaf}};
constexpr GUID kFormat24bppBgr = {
    0x6fddc324,
    0x4e03,
    0x4bfe,
    {0xb1, 0x85, 0x3d, 0x77, 0x76, 0x8d, 0xc9, 0x0c}};

template <typename T>
class Com {
 public:
  Com() = default;
  ~Com() {
    if (p_) p_->Release();
  }
  Com(const Com&) = delete;
  Com& operator=(const Com&) = delete;
  T* operator->() const { return p_; }
  T** Out() { return &p_; }
  T* get() const { return p_; }

 private:
  T* p_ = nullptr;
};

// A picture of a window.
struct Picture {
  int w = 0, h = 0;
  std::vector<uint8_t> bgr;  // top-down, 3 bytes a pixel, no padding
};

// The window's own pixels, caption included, every part repainted first.
Picture PrintWindowPicture(HWND hwnd) {
  refhost::Pixels shot;
  if (!refhost::CaptureWindow(hwnd, &shot)) return {};
  Picture pic;
  pic.w = shot.w;
  pic.h = shot.h;
  pic.bgr.resize(shot.px.size() * 3);
  for (size_t i = 0; i < shot.px.size(); ++i) {
    pic.bgr[3 * i] = shot.px[i] & 0xFF;
    pic.bgr[3 * i + 1] = (shot.px[i] >> 8) & 0xFF;
    pic.bgr[3 * i + 2] = (shot.px[i] >> 16) & 0xFF;
  }
  return pic;
}

// What is on screen of a window now, as it was last painted.
refhost::Pixels OnScreen(HWND hwnd) {
  refhost::Pixels shot;
  refhost::ScreenPixels(hwnd, &shot);
  return shot;
}

bool SavePng(const Picture& pic, const std::wstring& path) {
  HMODULE ole = LoadLibraryW(L"ole32.dll");
  if (!ole) return false;
  auto init = reinterpret_cast<HRESULT(WINAPI*)(void*, DWORD)>(
      reinterpret_cast<void*>(GetProcAddress(ole, "CoInitializeEx")));
  auto create = reinterpret_cast<HRESULT(WINAPI*)(REFCLSID, IUnknown*, DWORD,
                                                  REFIID, void**)>(
      reinterpret_cast<void*>(GetProcAddress(ole, "CoCreateInstance")));
  if (!init || !create) return false;
  init(nullptr, COINIT_APARTMENTTHREADED);
  bool ok = false;
  {
    Com<IWICImagingFactory> factory;
    Com<IWICStream> stream;
    Com<IWICBitmapEncoder> encoder;
    Com<IWICBitmapFrameEncode> frame;
    Com<IPropertyBag2> props;
    WICPixelFormatGUID format = kFormat24bppBgr;
    const UINT stride = static_cast<UINT>(pic.w) * 3;
    ok =
        SUCCEEDED(create(kClsidImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                         __uuidof(IWICImagingFactory),
                         reinterpret_cast<void**>(factory.Out()))) &&
        SUCCEEDED(factory->CreateStream(stream.Out())) &&
        SUCCEEDED(
            stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE)) &&
        SUCCEEDED(
            factory->CreateEncoder(kContainerPng, nullptr, encoder.Out())) &&
        SUCCEEDED(encoder->Initialize(stream.get(), WICBitmapEncoderNoCache)) &&
        SUCCEEDED(encoder->CreateNewFrame(frame.Out(), props.Out())) &&
        SUCCEEDED(frame->Initialize(props.get())) &&
        SUCCEEDED(frame->SetSize(static_cast<UINT>(pic.w),
                                 static_cast<UINT>(pic.h))) &&
        SUCCEEDED(frame->SetPixelFormat(&format)) &&
        IsEqualGUID(format, kFormat24bppBgr) &&
        SUCCEEDED(frame->WritePixels(static_cast<UINT>(pic.h), stride,
                                     static_cast<UINT>(pic.bgr.size()),
                                     const_cast<BYTE*>(pic.bgr.data()))) &&
        SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
  }
  auto uninit = reinterpret_cast<void(WINAPI*)()>(
      reinterpret_cast<void*>(GetProcAddress(ole, "CoUninitialize")));
  if (uninit) uninit();
  return ok;
}

// The build folder: the parent of the folder holding this program.
std::wstring BuildFolder() {
  wchar_t path[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring p(path, n);
  for (int i = 0; i < 2; ++i) p = p.substr(0, p.find_last_of(L"\\/"));
  return p;
}

// Pixels of the client area that differ from the button face: text,
// frames and glyphs.
int InkInRect(const Picture& pic, HWND hwnd, int x, int y, int w, int h) {
  RECT wr;
  GetWindowRect(hwnd, &wr);
  POINT origin = {0, 0};
  ClientToScreen(hwnd, &origin);
  const int ox = origin.x - wr.left, oy = origin.y - wr.top;
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  int ink = 0;
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) {
      const uint8_t* p = &pic.bgr[3 * ((oy + j) * pic.w + ox + i)];
      ink += RGB(p[2], p[1], p[0]) != face;
    }
  return ink;
}

TEST(ToolWindowPicture, SavesTheWindowInEachPageAsPng) {
  struct Case {
    const wchar_t* name;
    int page;
  };
  for (const Case& c :
       {Case{L"empty", ctl::NoSetTabSheet}, Case{L"dist2", ctl::Dist2TabSheet},
        Case{L"dist3", ctl::Dist3TabSheet}}) {
    SCOPED_TRACE(std::string(c.name, c.name + wcslen(c.name)));
    Analysis s;
    TestImage& img = s.AddImage(512, 512);
    if (c.page == ctl::Dist2TabSheet) s.AddDist2(img, 100, 380, 400, 150);
    if (c.page == ctl::Dist3TabSheet)
      s.AddDist3(img, 120, 400, 430, 330, 300, 90);
    s.Open();
    ASSERT_TRUE(s.PageShown(c.page));
    Picture pic = PrintWindowPicture(s.Form());
    ASSERT_GT(pic.w, 248);
    // The check box caption and the close button's caption and glyph
    // are drawn.
    EXPECT_GT(InkInRect(pic, s.Form(), 36, 268, 120, 17), 40);
    EXPECT_GT(InkInRect(pic, s.Form(), 140, 330, 80, 14), 40);
    const std::wstring path =
        BuildFolder() + L"\\toolwindow-" + c.name + L".png";
    EXPECT_TRUE(SavePng(pic, path));
    WIN32_FILE_ATTRIBUTE_DATA d = {};
    ASSERT_TRUE(GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &d));
    EXPECT_GT(d.nFileSizeLow, 1000u);
  }
}

// Coordinates rewritten by a refresh are on screen at once, exactly as
// the edit's own repaint draws them, and leave the edit nothing to paint
// later: on the page of a selected measurement and on the disabled page
// of one being placed.
TEST(ToolWindowPicture, RewrittenCoordinatesAreOnScreenAsTheEditPaintsThem) {
  for (const bool placing : {false, true}) {
    SCOPED_TRACE(placing ? "being placed" : "selected");
    Analysis s;
    TestImage& img = s.AddImage(512, 512);
    TDist2Info* m = s.AddDist2(img, 100, 380, 400, 150);
    s.Open();
    if (placing) s.Placing(0, m);
    ToolWindow()->UpdateView();
    testing::Pump();
    const HWND edit = s.Ctl(ctl::Dist2EXEdit);
    const refhost::Pixels before = OnScreen(edit);
    ASSERT_GT(before.w, 0);

    m->X2 = 250;
    ToolWindow()->UpdateView();
    ASSERT_EQ(s.Text(ctl::Dist2EXEdit), L"-6");
    EXPECT_FALSE(GetUpdateRect(edit, nullptr, FALSE));
    const refhost::Pixels shown = OnScreen(edit);
    RedrawWindow(edit, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    const refhost::Pixels repainted = OnScreen(edit);

    EXPECT_NE(shown.px, before.px) << "the new value is not on screen";
    EXPECT_EQ(shown.px, repainted.px);
  }
}

// What a refresh changes on the page beyond the coordinates (another
// page shown, the page enabled or disabled as a placement starts or
// ends) is on screen at once too, exactly as a repaint draws it.
TEST(ToolWindowPicture, PageChangedByARefreshIsOnScreenAtOnce) {
  enum class Change { Deselect, Select, StartPlacing };
  struct Case {
    const char* name;
    bool selectedBefore;
    Change change;
  } cases[] = {
      {"the measurement's page gives way to the empty page", true,
       Change::Deselect},
      {"the empty page gives way to the measurement's page", false,
       Change::Select},
      {"the page is disabled as a placement starts", true,
       Change::StartPlacing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Analysis s;
    TestImage& img = s.AddImage(512, 512);
    TDist2Info* m = s.AddDist2(img, 100, 380, 400, 150, c.selectedBefore);
    s.Open();
    testing::Pump();
    const HWND page = s.Ctl(ctl::PageControl1);
    const refhost::Pixels before = OnScreen(page);
    ASSERT_GT(before.w, 0);

    switch (c.change) {
      case Change::Deselect:
        m->Selected = 0;
        break;
      case Change::Select:
        m->Selected = 1;
        break;
      case Change::StartPlacing:
        s.Placing(0, m);
        break;
    }
    ToolWindow()->UpdateView();
    const refhost::Pixels shown = OnScreen(page);
    RedrawWindow(page, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    const refhost::Pixels repainted = OnScreen(page);

    EXPECT_NE(shown.px, before.px) << "the change is not on screen";
    EXPECT_EQ(shown.px, repainted.px);
  }
}

}  // namespace
}  // namespace zarvek
