// The session commands that set up images, panels and slots, call the
// plug-in's entry points, and drive the tool window and the paste window.
#include <cstdlib>
#include <new>
#include <stdexcept>

#include "session_internal.h"

namespace refhost {
namespace script {

// ---- images, panels and slots ----

namespace {

// One key=value word of an image command into the setup.
void SetImageKey(ImageSetup& setup, const std::string& k,
                 const std::string& v) {
  // Stores one value and leaves the check of the sizes to Image, which sees them all. Words are
  // applied in order, so a key given twice keeps its last value. A key with a leading v, except vw
  // and vh, sets the view's counterpart of the field without it.
  if (k == "name")
    setup.fileName = v;
  else if (k == "w")
    setup.width = Int(v);
  else if (k == "h")
    setup.height = Int(v);
  else if (k == "vw")
    setup.viewWidth = Int(v);
  else if (k == "vh")
    setup.viewHeight = Int(v);
  else if (k == "mag")
    setup.magnification = static_cast<int16_t>(Int(v));
  else if (k == "vmag")
    setup.viewMagnification = static_cast<int16_t>(Int(v));
  else if (k == "cal")
    setup.calibration = static_cast<float>(Real(v));
  else if (k == "px")
    setup.posX = static_cast<float>(Real(v));
  else if (k == "py")
    setup.posY = static_cast<float>(Real(v));
  else if (k == "vpx")
    setup.viewPosX = static_cast<float>(Real(v));
  else if (k == "vpy")
    setup.viewPosY = static_cast<float>(Real(v));
  else if (k == "orient")
    setup.orientation = static_cast<int16_t>(Int(v));
  else if (k == "vorient")
    setup.viewOrientation = static_cast<int16_t>(Int(v));
  else if (k == "free")
    setup.freeAngle = Real(v);
  else if (k == "vfree")
    setup.viewFreeAngle = Real(v);
  else if (k == "kind")
    CopyCode(setup.kindCode, v);
  else if (k == "alt")
    CopyCode(setup.altKindCode, v);
  else if (k == "selected")
    setup.hostSelected = Int(v) != 0;
  else if (k == "picture") {
    if (v == "sample")
      setup.picture = Picture::Sample;
    else if (v == "fill")
      setup.picture = Picture::Fill;
    else
      throw Bad{"picture is sample or fill: " + v};
  } else if (k == "fill") {
    // The digits are red, green, blue from the left: FF8000 gives red 255, green 128, blue 0. RGB
    // then packs them with red in the lowest byte, so the number cannot be stored as it was read.
    long rgb = std::strtol(v.c_str(), nullptr, 16);
    setup.fillColor = RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
  } else {
    // A misspelt key stops the script instead of leaving a default in place unnoticed.
    throw Bad{"unknown image key: " + k};
  }
}

// The error of an image the host has no memory for.
Bad NoMemoryFor(const ImageSetup& setup) {
  // The true at the end is what RunSession hands on through outOfMemory, which lets its caller
  // tell a lack of memory from a mistake in the script.
  return Bad{"not enough memory for an image of " +
                 std::to_string(setup.width) + " x " +
                 std::to_string(setup.height),
             true};
}

}  // namespace

// All words are gathered in a local setup before the host is called, so a bad word adds no image.
void Runner::Image(const Words& w, int) {
  ImageSetup setup;
  for (size_t i = 1; i < w.size(); ++i) {
    // Only the first equals sign divides the word: name=a=b sets the name to a=b. An equals sign
    // at the end gives an empty value, which the numeric keys refuse.
    size_t eq = w[i].find('=');
    if (eq == std::string::npos) throw Bad{"expected key=value: " + w[i]};
    SetImageKey(setup, w[i].substr(0, eq), w[i].substr(eq + 1));
  }
  // Checked after the loop, since w and h may come in either order or be left out. Sizes within
  // the limit can still be too much: 32767 x 32767 is over a thousand million pixels, hence the
  // handlers below.
  if (setup.width <= 0 || setup.height <= 0 || setup.width > 32767 ||
      setup.height > 32767)
    throw Bad{"image sizes are 1 to 32767"};
  int index = -1;
  try {
    index = host_.AddImage(setup);
  } catch (const std::bad_alloc&) {
    throw NoMemoryFor(setup);
  } catch (const std::length_error&) {
    // A standard container throws length_error when asked for more elements than it can ever hold,
    // before it tries to allocate; for the script that is the same lack of memory.
    throw NoMemoryFor(setup);
  }
  out_ << "image " << index << " " << setup.fileName << "\n";
}

// A word's position is the panel number: panels 2 -1 0 shows slot 2 in panel 0, nothing in panel 1
// and slot 0 in panel 2. The count is checked before the host's panels are touched.
void Runner::Panels(const Words& w, int) {
  const std::vector<int> v = Ints(w);
  if (v.size() > static_cast<size_t>(zarvek::kMaxPanels))
    throw Bad{"at most 25 panels"};
  host_.SetPanels(v);
}

// Position is the slot and value the image, so slots 1 0 puts image 1 in slot 0. Together with
// Panels this makes the chain from panel to slot to image.
void Runner::Slots(const Words& w, int) { host_.SetSlotImages(Ints(w)); }

void Runner::ToolPos(const Words& w, int) {
  host_.View()->ToolLeft = Int(w[1]);
  host_.View()->ToolTop = Int(w[2]);
}

// Writes into the image's own record and asks for no repaint itself; the repaint command does
// that.
void Runner::Header(const Words& w, int) {
  zarvek::ImageRecord* r = host_.Image(ImageArg(w[1]));
  // Choosing the header first lets one chain of field names below serve both of them.
  zarvek::ImageHeader* h = nullptr;
  if (w[2] == "view")
    h = &r->ViewHdr;
  else if (w[2] == "image")
    h = &r->ImageHdr;
  else
    throw Bad{"header is view or image: " + w[2]};
  const std::string& f = w[3];
  const std::string& v = w[4];
  if (f == "mag")
    h->Magnification = static_cast<int16_t>(Int(v));
  else if (f == "cal")
    h->Calibration = static_cast<float>(Real(v));
  else if (f == "px")
    h->PosX = static_cast<float>(Real(v));
  else if (f == "py")
    h->PosY = static_cast<float>(Real(v));
  else if (f == "orient")
    h->Orientation = static_cast<int16_t>(Int(v));
  else if (f == "free")
    h->FreeAngle = Real(v);
  else
    throw Bad{"unknown header field: " + f};
}

// Any number but 0 selects, and the byte stored is exactly 0 or 1.
void Runner::Select(const Words& w, int) {
  host_.Image(ImageArg(w[1]))->HostSelected =
      static_cast<uint8_t>(Arg(w, 2, 1) != 0 ? 1 : 0);
}

// A label that is missing or given as auto leaves the numbering to the host through kAutoLabel. To
// give a label the script must also give the selected word before it.
void Runner::Foreign(const Words& w, int) {
  int label = kAutoLabel;
  if (w.size() > 5 && w[5] != "auto") label = Int(w[5]);
  if (!host_.AddForeignObject(ImageArg(w[1]), Int(w[2]), w[3].c_str(),
                              Arg(w, 4, 0) != 0, label))
    throw Bad{"cannot add the object"};
}

// ---- calls to the plug-in ----

void Runner::Load(const Words& w, int) {
  // A path in the script wins over the one in the options.
  if (!host_.Load(w.size() > 1 ? Wide(w[1]) : opt_.dllPath))
    throw Bad{"cannot load the plug-in"};
}

// Loads the plug-in on first need, so a script may begin with open; Start and Close below do not
// do this.
void Runner::Open(const Words& w, int) {
  EnsureLoaded();
  host_.Open(Arg(w, 1, 8), Arg(w, 2, 77));
}

void Runner::Start(const Words&, int) { host_.Start(); }

void Runner::Close(const Words& w, int) {
  host_.Close(static_cast<uint8_t>(Arg(w, 1, 0)));
}

// Shared by Down and Up, whose words are the same. A press stays down until the script releases
// it, so other commands can run in between.
void Runner::Button(const Words& w, bool down) {
  int p = Int(w[1]), x = Int(w[2]), y = Int(w[3]);
  auto button = static_cast<uint8_t>(Arg(w, 4, 0));
  auto shift = static_cast<uint8_t>(Arg(w, 5, 0));
  if (down)
    host_.MouseDown(p, x, y, button, shift);
  else
    host_.MouseUp(p, x, y, button, shift);
}

void Runner::Down(const Words& w, int) { Button(w, true); }

void Runner::Up(const Words& w, int) { Button(w, false); }

void Runner::Move(const Words& w, int) {
  // A move names no button, so its shift state is word 4, not word 5 as in Button.
  host_.MouseMove(Int(w[1]), Int(w[2]), Int(w[3]),
                  static_cast<uint8_t>(Arg(w, 4, 0)));
}

// Does in one command what a down, several moves and an up would do, always with the left button.
void Runner::Drag(const Words& w, int) {
  int p = Int(w[1]), x1 = Int(w[2]), y1 = Int(w[3]), x2 = Int(w[4]),
      y2 = Int(w[5]);
  int steps = static_cast<int>(Arg(w, 6, 4));
  auto shift = static_cast<uint8_t>(Arg(w, 7, 0));
  // Steps is the divisor below, and the test stands before the press so that a refused drag leaves
  // no button down.
  if (steps < 1) throw Bad{"a drag has at least one step"};
  host_.MouseDown(p, x1, y1, 0, shift);
  // Line pumps only after the whole command, so the drag runs the message loop itself after the
  // press and each move, as separate commands would.
  host_.Pump();
  for (int i = 1; i <= steps; ++i) {
    // Multiplying before dividing keeps the rounding from adding up, and the last step lands
    // exactly on the end point. From 10 to 21 in 4 steps x goes 12, 15, 18, 21.
    host_.MouseMove(p, x1 + (x2 - x1) * i / steps, y1 + (y2 - y1) * i / steps,
                    shift);
    host_.Pump();
  }
  host_.MouseUp(p, x2, y2, 0, shift);
}

void Runner::Key(const Words& w, int) {
  host_.KeyDown(KeyCode(w[1]), static_cast<uint8_t>(Arg(w, 2, 0)));
}

void Runner::Wheel(const Words& w, int) {
  uint8_t flag = static_cast<uint8_t>(Arg(w, 1, 1));
  host_.Wheel(flag);
  // The cast makes the stream print a number; a uint8_t would come out as a character.
  out_ << "wheel flag " << int(flag) << "\n";
}

void Runner::Version(const Words&, int) {
  // One byte more than the seven printed, all zero at the start. The string is built with its
  // length, so it has seven characters even if some stay zero.
  char buf[8] = {};
  host_.GetVersionNo(buf);
  out_ << "version " << std::string(buf, 7) << "\n";
}

// ---- the tool window and the paste window ----

void Runner::Click(const Words& w, int) {
  Report(w, host_.ClickTool(ToolIdArg(w[1])));
}

void Runner::Focus(const Words& w, int) {
  Report(w, host_.FocusTool(ToolIdArg(w[1])));
}

void Runner::Type(const Words& w, int) {
  const int id = ToolIdArg(w[1]);
  // How the typing ends is settled before any text is sent, so a wrong third word types nothing.
  TypeEnd end = TypeEnd::None;
  if (w.size() > 3) {
    if (w[3] == "enter")
      end = TypeEnd::Enter;
    else if (w[3] == "leave")
      end = TypeEnd::Leave;
    else
      throw Bad{"typing ends with enter or leave: " + w[3]};
  }
  Report(w, host_.TypeTool(id, Utf16(w[2]), end));
}

void Runner::CloseTool(const Words&, int) {
  // Any result but Done ends the script here.
  if (host_.CloseToolWindow() != UiResult::Done) throw Bad{"no tool window"};
}

// Each of two pages has a paste button of its own, so the page shown decides which is clicked. On
// another page the command prints a line and the script goes on; a missing tool window is an
// error.
void Runner::PasteOpen(const Words& w, int) {
  // IsWindow is false for a null handle and for a window already destroyed, so both are caught
  // before the page is read.
  if (!IsWindow(host_.ToolWnd())) throw Bad{"no tool window"};
  const int page = host_.ReadTool().page;
  if (page == toolctl::Dist2TabSheet)
    Report(w, host_.ClickTool(toolctl::P2PasteButton));
  else if (page == toolctl::Dist3TabSheet)
    Report(w, host_.ClickTool(toolctl::P3PasteButton));
  else
    out_ << "paste-open ignored: no paste button shown\n";
}

void Runner::PasteMode(const Words& w, int) {
  // The window is asked for before the word is looked at, so without a paste window that is the
  // error reported, even if the word is wrong too.
  NeedPasteWindow();
  if (w[1] == "click")
    Report(w, host_.ClickPaste(pastectl::ClickImgRadioButton));
  else if (w[1] == "selected")
    Report(w, host_.ClickPaste(pastectl::SelectImgRadioButton));
  else
    throw Bad{"paste-mode is click or selected: " + w[1]};
}

void Runner::PasteExec(const Words& w, int) {
  NeedPasteWindow();
  Report(w, host_.ClickPaste(pastectl::PasteSelImgExecButton));
}

void Runner::PasteClose(const Words& w, int) {
  NeedPasteWindow();
  // The two ways stay apart because they reach the window differently: one clicks its button, the
  // other sends the close message of the caption's box.
  const std::string how = w.size() > 1 ? w[1] : "button";
  if (how == "button")
    Report(w, host_.ClickPaste(pastectl::CloseButton));
  else if (how == "caption")
    Report(w, host_.ClosePasteWindow());
  else
    throw Bad{"paste-close is button or caption: " + how};
}

}  // namespace script
}  // namespace refhost
