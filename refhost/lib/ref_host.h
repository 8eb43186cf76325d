// The reference host: plays the closed imaging host for tests, the session
// runner and the benchmark. It knows the plug-in family only through the
// family headers and loads the real plug-in DLL by name.
//
// One Host owns a hidden host window (class "ZarvekRefHost") that logs and
// handles the five host messages, a hidden application window, the image
// list with one record, object list and display bitmap per image, the
// display state and the display map, and the records it passes to the
// plug-in's entry points.
#pragma once
#include <windows.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "family/ana_base.h"
#include "family/control_ids.h"
#include "family/host_messages.h"
#include "family/vcl.h"
#include "family/host_records.h"
#include "host_list.h"
#include "picture.h"
#include "window_driver.h"

namespace refhost {

// Byte offsets of the distance plug-in's measurement fields, as this host
// reads them from objects in its lists (tied to the classes' declarations
// at compile time by the unit tests, test_host_copies.cpp).
namespace off {
constexpr int PlaceState = 232;
constexpr int EditCopy = 236;
constexpr int MeasureKind = 240;
constexpr int UpdateState = 244;
// Two-point measurement.
constexpr int D2Distance = 248;
constexpr int D2LineAngle = 264;
constexpr int D2X1 = 276;  // X1, Y1, X2, Y2 follow as int32
// Three-point measurement.
constexpr int D3Distance12 = 248;
constexpr int D3Distance13 = 264;
constexpr int D3VertexAngle = 280;
constexpr int D3X1 = 292;  // X1, Y1, X2, Y2, X3, Y3 follow as int32
}  // namespace off

// Asks a measurement of the plug-in to bring itself up to date at its
// next Draw (its UpdateState field), as a host does after changing what
// it was computed from.
inline void SetUpdateState(void* measurement, zarvek::UpdateStateValue v) {
  const int32_t value = v;
  std::memcpy(static_cast<uint8_t*>(measurement) + off::UpdateState, &value,
              sizeof value);
}

// Control identifiers of the plug-in's two windows, as the plug-in
// documents them. The host finds a control through the window's handle
// by its identifier, at any depth.
namespace toolctl = zarvek::ctl;
namespace pastectl = zarvek::pastectl;

// The name of a control identifier listed above; "" for any other.
const char* ControlName(int id);

// The tool window as the user sees it, read through its window handle.
struct ToolView {
  bool exists = false;  // the window handle the plug-in gave is a window
  bool shown = false, enabled = false;
  // Control holding the keyboard focus: its identifier, 0 for the window
  // itself, -1 for a window elsewhere or none.
  int focus = -1;
  bool dist2Down = false, dist3Down = false;
  // toolctl::Dist2TabSheet, Dist3TabSheet or NoSetTabSheet; 0 when none
  // of them is shown.
  int page = 0;
  bool pageControlEnabled = false;
  // The shown coordinate page's edits, X and Y of each point in turn.
  std::vector<std::wstring> edits;
  bool pasteEnabled = false;  // the shown coordinate page's paste button
  LitPixels thumbnail;        // the shown coordinate page's thumbnail
  bool bkStsTicked = false;
  std::string readout;
};

// The paste window as the user sees it.
struct PasteView {
  bool exists = false, shown = false;
  // 0: ClickImgRadioButton selected, 1: SelectImgRadioButton, -1: neither.
  int mode = -1;
  bool execEnabled = false;
  LitPixels figure;  // the thumbnail
};

enum class Picture {
  Sample,   // calibrated grid with a few shapes
  Fill,     // one colour
  Decoded,  // the pixels in ImageSetup::decoded (a picture read from a file)
};

struct ImageSetup {
  std::string fileName = "sample.tif";
  int width = 512, height = 512;        // ImageHdr
  int viewWidth = -1, viewHeight = -1;  // ViewHdr and display bitmap; -1 = same
  int16_t magnification = 1000;         // ImageHdr
  int16_t viewMagnification = 1000;     // ViewHdr
  float calibration = 0.5f;             // both headers
  float posX = 0, posY = 0;             // ImageHdr
  float viewPosX = 0, viewPosY = 0;     // ViewHdr
  int16_t orientation = 0, viewOrientation = 0;
  double freeAngle = 0, viewFreeAngle = 0;
  char kindCode[4] = {'B', 'M', 'P', ' '};     // ViewHdr (and ImageHdr)
  char altKindCode[4] = {'B', 'M', 'P', ' '};  // ViewHdr (and ImageHdr)
  bool hostSelected = false;
  // false: the record's Objects is nil, as a host may leave an image it
  // has just added (the host keeps its list, and Objects(image) gives it).
  bool objectList = true;
  Picture picture = Picture::Sample;
  COLORREF fillColor = RGB(64, 64, 64);  // Picture::Fill, and outside the image
  // Picture::Decoded: the image's own pixels, width x height of them; the
  // host keeps a reference, not a copy.
  std::shared_ptr<const PictureBuffer> decoded;
};

// One host message as the host window received it.
struct LoggedMessage {
  UINT msg = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  // Copy of the 128 bytes behind lParam for 0x1402, 0x1410 and 0x1416;
  // zeros for the others.
  std::array<uint8_t, zarvek::kMessageBlockSize> block{};
  // Posted (the host's message loop dispatched it), or sent (it reached
  // the window procedure straight from SendMessage).
  bool posted = false;

  int32_t I32(int offset) const;
  int16_t I16(int offset) const;
  // The block as the family's struct of its message.
  template <typename Block>
  Block As() const {
    static_assert(sizeof(Block) == zarvek::kMessageBlockSize, "a whole block");
    Block b;
    std::memcpy(&b, block.data(), sizeof b);
    return b;
  }
};

// Readable form of one message with its decoded block, one line.
std::string Describe(const LoggedMessage& m);

// Label value for AddForeignObject: the lowest letter free in the image,
// as the other plug-in's own adding would give it.
constexpr int32_t kAutoLabel = -2;

class Host {
 public:
  Host();
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  HWND HostWindow() const;
  HWND AppWindow() const;
  // A host with a window of its own hands that window to the plug-in as
  // the application window (HostStartInfo.AppHandle) from the next Open
  // on; null goes back to the hidden one. The caller keeps it alive and
  // destroys it (with any window the plug-in left owned by it) while the
  // plug-in is still loaded.
  void UseAppWindow(HWND app);

  // ---- images, panels, slots ----
  // Adds an image record with its object list and display bitmap (drawn
  // with its picture at once); returns its image index. No panel shows
  // anything until SetPanels; until SetSlotImages, slot s shows image s.
  // The bitmap keeps the view size given here; header fields changed
  // later are used by the next repaint.
  int AddImage(const ImageSetup& setup);
  // Takes an image away as the host closes a picture: its objects are
  // destroyed through their own classes, its record leaves the image
  // list (the later images move up) and its bitmap goes. Panels and slots
  // are the caller's to set again. False for no such image.
  bool RemoveImage(int image);
  int ImageCount() const;
  zarvek::ImageRecord* Image(int image);
  // The host's lists (VCL-shaped; the host adds and deletes through
  // them as its own code does).
  RefList* Images();
  RefList* Objects(int image);
  // Panel p shows display slot slots[p] (-1 none); PanelCount = size.
  void SetPanels(std::vector<int> slots);
  // Slot s shows image images[s]; slots past the list show none (-1).
  void SetSlotImages(std::vector<int> images);
  zarvek::ViewState* View();
  // PanelCount as given, past the 25 entries of the panel table too; the
  // memory after the table then holds entries showing slot 0.
  void SetRawPanelCount(int32_t count);
  zarvek::DisplayMap* Map();
  // Gives an image a display bitmap of a new view size (ViewHdr.Width
  // and Height follow) and renders its picture into it; false when the
  // bitmap cannot be made (the old one stays).
  bool ResizeView(int image, int viewWidth, int viewHeight);
  // Image index shown in a panel, -1 when none.
  int PanelImage(int panel) const;

  // The display bitmap of an image: its device context and its pixels
  // (0x00RRGGBB, top-down rows of the bitmap's width). Pixel gives
  // 0xFFFFFFFF outside the bitmap.
  HDC Canvas(int image);
  int BitmapWidth(int image) const;
  int BitmapHeight(int image) const;
  uint32_t Pixel(int image, int x, int y) const;
  const uint32_t* Pixels(int image) const;
  // The DC still holds the host's pen, brush, font, text and background
  // colours and the opaque mode (what an object's Draw must leave).
  bool CanvasAsSet(int image) const;
  // Delete calls on any of the host's lists with an index out of range.
  int ListErrors() const;

  // ---- another plug-in's objects ----
  // A minimal family object of this host's own with the given kind and
  // class name. When it is a combination object by the family's rules it
  // is lettered (label kAutoLabel: lowest free; or the given one), ranked
  // and counted in CombiCount as its own plug-in would. Its Draw writes
  // its lines at its text block; its Destroy frees it.
  zarvek::TAnaCombiBase* AddForeignObject(int image, int32_t kindId,
                                          const char* className,
                                          bool selected = false,
                                          int32_t label = kAutoLabel);
  // Foreign objects alive in this process; Draw calls one received, -1
  // when obj is no live foreign object.
  static int ForeignAlive();
  static int ForeignDraws(const zarvek::TAnaBase* obj);

  // ---- the plug-in ----
  bool Load(const std::wstring& path = L"Zarvek.dll");
  HMODULE Module() const;
  // Frees the plug-in (FreeLibrary) as a host unloading it would, with
  // an open analysis, the plug-in's windows and the objects in the lists
  // left as they are. Load takes it again.
  void Unload();
  // Raw access to the exports, for ABI tests.
  FARPROC Export(const char* name) const;
  FARPROC ExportAt(int ordinal) const;

  // The entry points, called with records this host owns. Results are the
  // low byte of the return value (the one-byte boolean).
  uint8_t Open(int32_t kindId = 8, int32_t subId = 77);
  // Open with another object in place of the image list (a host of
  // another shape).
  uint8_t OpenWith(const void* imageList, int32_t kindId = 8,
                   int32_t subId = 77);
  uint8_t Start();
  uint8_t Close(uint8_t mode = 0);
  // The shift state of a move also holds the buttons pressed and not yet
  // released (bits 3 to 5, left, right, middle), as the host's own shift
  // state does; with MovesCarryButtons(false) a move passes its shift
  // argument alone, as a host whose moves carry no button bits does.
  void MovesCarryButtons(bool carry);
  uint8_t MouseDown(int panel, int x, int y, uint8_t button = 0,
                    uint8_t shift = 0);
  uint8_t MouseMove(int panel, int x, int y, uint8_t shift = 0);
  uint8_t MouseUp(int panel, int x, int y, uint8_t button = 0,
                  uint8_t shift = 0);
  // The button goes up outside every panel: no event reaches the plug-in
  // (its release is lost), and the moves after it hold the button no
  // more.
  void ReleaseOutside(uint8_t button = 0);
  uint8_t KeyDown(uint16_t vk, uint8_t shift = 0);
  // The events the plug-in only answers, passed as a host passes them:
  // KeyUp with a key record, KeyPress with the character in one, the
  // click and double click of a panel with a button record, and the
  // records ViewState and DisplayMap at their places.
  uint8_t KeyUp(uint16_t vk, uint8_t shift = 0);
  uint8_t KeyPress(uint16_t ch, uint8_t shift = 0);
  uint8_t Click(int panel, int x, int y, uint8_t shift = 0);
  uint8_t DblClick(int panel, int x, int y, uint8_t shift = 0);
  // Passes a wheel record holding flag; flag receives the record's value
  // afterwards.
  uint8_t Wheel(uint8_t& flag);
  void GetVersionNo(void* buffer);

  // The start record of the last Open (ToolWnd as the plug-in wrote it).
  zarvek::HostStartInfo& StartInfo();
  HWND ToolWnd() const;
  // The tool window's position readout (control 1001), "" without one.
  std::string ReadoutText() const;

  // ---- the plug-in's windows, driven as a user drives them ----
  // Only window messages a real click or key press produces reach the
  // windows, and only where the user could reach the control (shown and
  // enabled, with its parents and its window); the result tells why not.
  //
  // The paste window: a top-level window of this thread captioned
  // "貼り付け" and owned by the application window; null when none.
  HWND PasteWnd() const;
  // A control of either window by identifier; null when none.
  HWND ToolControl(int id) const;
  HWND PasteControl(int id) const;
  UiResult ClickTool(int id);
  UiResult ClickPaste(int id);
  UiResult FocusTool(int id);
  // Types into an edit of the tool window; leaving moves the focus on to
  // the check box.
  UiResult TypeTool(int id, const std::wstring& text, TypeEnd end);
  // The window's close request (WM_CLOSE), as the close box of a caption
  // gives it.
  UiResult CloseToolWindow();
  UiResult ClosePasteWindow();
  ToolView ReadTool() const;
  PasteView ReadPaste() const;
  // The window's pixels on the screen (frame and caption included) as a
  // PNG file; false when the window is not shown.
  bool SaveWindowPng(HWND window, const std::wstring& path) const;

  // ---- messages and host state ----
  // Messages received since the last TakeLog, in order.
  std::vector<LoggedMessage> TakeLog();
  const std::vector<LoggedMessage>& Log() const;
  // Dispatches every posted message of this thread (the analysis-ended
  // message, the tool window's deferred release).
  void Pump();
  // False between a disabling and the next enabling MsgHostControls.
  bool ControlsEnabled() const;
  int32_t LastCursor() const;
  // MsgAnalysisEnded has arrived since the last Open.
  bool AnalysisEnded() const;
  // An analysis is open: Open was called and neither Close nor
  // MsgAnalysisEnded has come since.
  bool AnalysisOpen() const;
  // Keeps (default) or stops keeping the message log. A long-running host
  // stops it, so handling a message stores nothing.
  void SetLogging(bool on);
  // Called after the host has handled each of the five messages (the
  // requested panels repainted, the state above updated).
  void SetMessageObserver(std::function<void(const LoggedMessage&)> observer);

  // ---- drawing ----
  // Renders the panel's image through its view headers into its display
  // bitmap and calls Draw of every object of the image in list order;
  // RepaintBare leaves out the objects. Panels showing no image are
  // skipped.
  void Repaint(int panel);
  void RepaintBare(int panel);
  // With the cache on, a repaint whose view mapping is unchanged copies
  // the picture rendered last time instead of mapping every pixel again
  // (the pixels are the same). Off by default.
  void SetRenderCache(bool on);
  // With area downscaling on, a view below 1:1 shows the picture reduced
  // by area (each view pixel the mean of the picture pixels it covers)
  // instead of one picture pixel per view pixel; at and above 1:1 the
  // pixels stay as they are. The reduced copy of each zoom step is kept
  // for the next repaints. Off by default.
  void SetAreaDownscale(bool on);
  // Reduced copies of large pictures (over 4 Mi pixels) made on a worker
  // thread: until a zoom step's copy is ready its view is drawn pixel by
  // pixel, and msg is posted to notify when copies are ready, which
  // AdoptReductions then takes, giving the images to repaint.
  void SetBackgroundReduction(HWND notify, UINT msg);
  std::vector<int> AdoptReductions();
  // Redraw requests handled so far (one per repainted panel).
  int RepaintCount() const;
  // Seconds spent so far in the host window's handling of the five host
  // messages (its repaints included): what a caller subtracts to get a
  // plug-in call's own time.
  double HostMessageSeconds() const;

  // Writes the display bitmap of an image, or of the image a panel shows,
  // as a PNG file, all or nothing; error (when given) receives 0 or the
  // error code of the write (ERROR_INVALID_PARAMETER: no such image).
  bool SaveImagePng(int image, const std::wstring& path,
                    unsigned long* error = nullptr);
  bool SavePanelPng(int panel, const std::wstring& path,
                    unsigned long* error = nullptr);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// A user's placing gestures on a panel, with the tool already chosen: a
// two-point measurement by a press, two moves and a release; a
// three-point one by the first leg's drag, then a move and a click for
// point 3.
inline void PlaceTwoPoint(Host& host, int panel, int x1, int y1, int x2,
                          int y2) {
  host.MouseDown(panel, x1, y1);
  host.MouseMove(panel, (x1 + x2) / 2, (y1 + y2) / 2);
  host.MouseMove(panel, x2, y2);
  host.MouseUp(panel, x2, y2);
}
inline void PlaceThreePoint(Host& host, int panel, int x1, int y1, int x2,
                            int y2, int x3, int y3) {
  host.MouseDown(panel, x1, y1);
  host.MouseMove(panel, x2, y2);
  host.MouseUp(panel, x2, y2);
  host.MouseMove(panel, x3, y3);
  host.MouseDown(panel, x3, y3);
  host.MouseUp(panel, x3, y3);
}

}  // namespace refhost
