// The operations of the seeded run as the host performs them: the
// entry points, the tool and paste windows driven as a user would, and
// the host's own changes behind the plug-in's back.
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "foreign_object.h"
#include "fuzz_runner.h"

namespace validate {

namespace {
using Answer7 = uint32_t(__stdcall*)(int32_t, int32_t, int32_t, int32_t,
                                     int32_t, int32_t, int32_t);
using Answer2 = uint32_t(__stdcall*)(int32_t, int32_t);
}  // namespace

// Loads the plug-in and sets up what the steps start from: control words, settings file and three
// images shown in three panels. It returns false before touching the file when the plug-in does
// not load.
bool Runner::Init(const std::wstring& dllPath) {
  if (!host_.Load(dllPath)) return false;
  dll_ = RangeOf(host_.Module());
  // CheckMeasurement tests that the class tables and slots of the plug-in's objects lie in this
  // range.
  cw_ = kHostWords[opt_.seed % 4];
  // The two words are picked by different base-4 digits of the seed, so 16 seeds in a row cover
  // every pair. Seed 6 takes entry 2 of the first table and entry 1 of the second.
  mxcsr_ = kHostMxcsr[(opt_.seed / 4) % 4];
  ini_ = L".\\AnaCombiInfo.ini";
  // Written afresh for each run, as CheckSettings compares the file with this text after every
  // step.
  WriteWhole(ini_.c_str(), kIniOriginal);
  refhost::ImageSetup a;
  a.fileName = "first.tif";
  host_.AddImage(a);
  refhost::ImageSetup b;
  b.fileName = "second.tif";
  b.width = 300, b.height = 200, b.viewWidth = 600, b.viewHeight = 400;
  b.viewMagnification = 2000;
  host_.AddImage(b);
  refhost::ImageSetup c;
  c.fileName = "third.tif";
  c.width = 256, c.height = 256;
  c.viewOrientation = 1;
  c.picture = refhost::Picture::Fill;
  host_.AddImage(c);
  host_.SetPanels({0, 1, 2});
  return true;
}

// Sets CombiCount from what the list holds now, as a host must after it has changed the list
// itself. An image without a list keeps its count.
void Runner::Recount(int image) {
  zarvek::ImageRecord* rec = host_.Image(image);
  refhost::RefList* list = host_.Objects(image);
  if (!rec || !list) return;
  int n = 0;
  for (int32_t i = 0; i < list->Count; ++i)
    if (refhost::IsFamilyCombi(static_cast<TAnaBase*>(list->At(i)))) ++n;
  rec->CombiCount = n;
}

// Draws all the entries of the list, foreign objects as well as the plug-in's, and counts each as
// a call.
void Runner::DrawAll(int image) {
  refhost::RefList* list = host_.Objects(image);
  if (!list) return;
  for (int32_t i = 0; i < list->Count; ++i) {
    void* obj = list->At(i);
    zarvek::call::Draw(obj);
    ++t_.calls;
  }
}

// The operations as the host performs them.
void Runner::RunOpen(const int32_t* a) {
  Call(host_.Open(a[0], a[1]), "OpenAnalysis");
}

void Runner::RunStart(const int32_t*) { Call(host_.Start(), "StartAnalysis"); }

// A non-zero a[0] is the quiet close, which Run treats apart when it judges the lock.
void Runner::RunClose(const int32_t* a) {
  Call(host_.Close(static_cast<uint8_t>(a[0])), "CloseAnalysis");
}

void Runner::RunDown(const int32_t* a) {
  Call(host_.MouseDown(a[0], a[1], a[2], static_cast<uint8_t>(a[3]),
                       static_cast<uint8_t>(a[4])),
       "ImageMouseOn");
}

void Runner::RunMove(const int32_t* a) {
  Call(host_.MouseMove(a[0], a[1], a[2], static_cast<uint8_t>(a[3])),
       "ImageMouseMove");
}

void Runner::RunUp(const int32_t* a) {
  Call(host_.MouseUp(a[0], a[1], a[2], static_cast<uint8_t>(a[3]),
                     static_cast<uint8_t>(a[4])),
       "ImageMouseOff");
}

// A whole drag in one step, with four values packed in a[5]: moves in the low byte, release in bit
// 8, button in bits 16 to 23 and shift in bits 24 to 31. 0x02010103 is three moves with a release,
// button 1 and shift 2.
void Runner::RunDrag(const int32_t* a) {
  const int moves = a[5] & 0xFF;
  const bool release = (a[5] & 0x100) != 0;
  const auto button = static_cast<uint8_t>((a[5] >> 16) & 0xFF);
  const auto shift = static_cast<uint8_t>((a[5] >> 24) & 0xFF);
  Call(host_.MouseDown(a[0], a[1], a[2], button, shift), "ImageMouseOn");
  host_.Pump();
  for (int k = 1; k <= moves; ++k) {
    // Evenly spaced points that end exactly on the target: from 10 to 40 in three moves gives 20,
    // 30 and 40. The arithmetic is 64-bit because extreme coordinates would overflow 32 bits. With
    // no moves the loop is skipped, so nothing is divided by zero.
    int64_t x = a[1] + (static_cast<int64_t>(a[3]) - a[1]) * k / moves;
    int64_t y = a[2] + (static_cast<int64_t>(a[4]) - a[2]) * k / moves;
    Call(host_.MouseMove(a[0], static_cast<int32_t>(x), static_cast<int32_t>(y),
                         shift),
         "ImageMouseMove");
    host_.Pump();
  }
  // Without the release the button stays down for the steps that follow.
  if (release)
    Call(host_.MouseUp(a[0], a[3], a[4], button, shift), "ImageMouseOff");
}

void Runner::RunKey(const int32_t* a) {
  Call(host_.KeyDown(static_cast<uint16_t>(a[0]), static_cast<uint8_t>(a[1])),
       "KeyDown");
}

void Runner::RunWheel(const int32_t* a) {
  uint8_t flag = static_cast<uint8_t>(a[0]);
  Call(host_.Wheel(flag), "ImageWheel");
  // Whatever value went in, the flag has to come back as 0. An earlier wrong answer is kept, so
  // the report names the first one.
  if (flag != 0 && badResult_.empty()) badResult_ = "ImageWheel flag";
}

void Runner::RunVersion(const int32_t*) {
  char buf[12];
  // The fill shows how far the plug-in writes: the seven characters of the version must be there
  // and the five after them untouched, so even a terminating zero fails.
  std::memset(buf, 'x', sizeof buf);
  host_.GetVersionNo(buf);
  ++t_.calls;
  if (std::memcmp(buf, "1.1.1.0xxxxx", 12) != 0 && badResult_.empty())
    badResult_ = "GetVersionNo";
}

// Calls one of the plain exports and checks its fixed answer. An export that is not found counts
// as a wrong answer too.
void Runner::RunAnswer(const int32_t* a) {
  const char* name = AnswerExport(a[0]);
  FARPROC f = host_.Export(name);
  ++t_.calls;
  if (!f) {
    badResult_ = name;
    return;
  }
  uint32_t r;
  // With __stdcall the callee takes the arguments off the stack, so the type has to match the
  // export's argument count: two for CreateAnaObj, seven for the others.
  if (std::strcmp(name, "CreateAnaObj") == 0)
    r = reinterpret_cast<Answer2>(reinterpret_cast<void*>(f))(a[1], a[2]);
  else
    r = reinterpret_cast<Answer7>(reinterpret_cast<void*>(f))(
        a[1], a[2], a[1], a[2], a[1], a[2], a[1]);
  bool zero = std::strcmp(name, "EditOpenAna") == 0 ||
              std::strcmp(name, "GetNowImage") == 0 ||
              std::strcmp(name, "CreateAnaObj") == 0;
  // The three named exports must answer 0 in all 32 bits. The others answer in the low byte only,
  // so 0xABCD0001 is accepted.
  if ((zero ? r != 0 : (r & 0xFF) != 1) && badResult_.empty())
    badResult_ = name;
}

void Runner::RunClickTool(const int32_t* a) {
  host_.ClickTool(a[0]);
  ++t_.calls;
}

void Runner::RunFocusTool(const int32_t* a) {
  host_.FocusTool(a[0]);
  ++t_.calls;
}

// a[1] and a[2] index the tables directly, so they have to be drawn within range; a[2] runs from 0
// to 2.
void Runner::RunTypeTool(const int32_t* a) {
  const refhost::TypeEnd ends[] = {
      refhost::TypeEnd::None, refhost::TypeEnd::Enter, refhost::TypeEnd::Leave};
  host_.TypeTool(a[0], kTexts[a[1]], ends[a[2]]);
  ++t_.calls;
}

void Runner::RunCloseTool(const int32_t*) {
  host_.CloseToolWindow();
  ++t_.calls;
}

void Runner::RunClickPaste(const int32_t* a) {
  if (a[0] == 0) {
    // The paste button of whichever page is shown.
    if (host_.ClickTool(refhost::toolctl::P2PasteButton) !=
        refhost::UiResult::Done)
      host_.ClickTool(refhost::toolctl::P3PasteButton);
  } else {
    host_.ClickPaste(a[0]);
  }
  ++t_.calls;
}

void Runner::RunClosePaste(const int32_t* a) {
  if (a[0] == 0)
    host_.ClickPaste(refhost::pastectl::CloseButton);
  else
    host_.ClosePasteWindow();
  ++t_.calls;
}

void Runner::RunHostDelete(const int32_t* a) {
  // Steps hold raw numbers, fitted here to the images there are now; the max keeps the remainder
  // defined when there are none.
  int image = a[0] % std::max(1, Images());
  refhost::RefList* list = host_.Objects(image);
  if (!list || list->Count == 0) return;
  int32_t index = a[1] % list->Count;
  list->Delete(index);
  // The host deleted the entry itself, so it also has to bring the image's count up to date.
  Recount(image);
}

// Adds an object that the plug-in did not make. Some carry the plug-in's own class names or a name
// in another case, so code that tells objects apart by name or id is put to the test.
void Runner::RunHostForeign(const int32_t* a) {
  int image = a[0] % std::max(1, Images());
  struct Kind {
    int32_t id;
    const char* names[2];
  };
  const Kind kinds[] = {
      {10, {"TCrossScale", "TGridScale"}}, {10, {"TCrossScale", "TGridScale"}},
      {10, {"TGridScale", "TCrossScale"}}, {9, {"TOvRoiInfo", "TMnRoiInfo"}},
      {8, {"TDist2Info", "TDist3Info"}},   {3, {"TLineInfo", "TTextInfo"}},
      {10, {"TScaleBar", "tcrossscale"}},  {0, {"TAnaBase", "TAnaCombiBase"}}};
  // Indexed without a remainder: a[1] has to be 0 to 7 and a[2] 0 or 1.
  const Kind& k = kinds[a[1]];
  host_.AddForeignObject(image, k.id, k.names[a[2]], a[3] != 0);
}

// Changes one header field behind the plug-in's back. a[1] picks the view or the image header,
// a[2] the field and a[3] the value, reduced to the length of that field's table. With a[1] 0,
// a[2] 6 and a[3] 9 the image width becomes sizes[3], 100.
void Runner::RunHostHeader(const int32_t* a) {
  int image = a[0] % std::max(1, Images());
  zarvek::ImageRecord* rec = host_.Image(image);
  if (!rec) return;
  zarvek::ImageHeader& h = a[1] ? rec->ViewHdr : rec->ImageHdr;
  const int16_t mags[] = {0, 1, -1000, 500, 1000, 1000, 2000, 32767};
  const float cals[] = {0.0f, 0.5f, 1.0f, -1.0f, 1e-30f, 1e30f, 0.25f};
  const float poss[] = {0.0f, -100.0f, -1e6f, 100.5f, 1e6f, 32767.0f, 7.0f};
  const double frees[] = {0, 30, 45, 90, 180, -45, 359.5, 1e-9};
  const int16_t sizes[] = {0, 1, 2, 100, 512, 1000};
  const int v = a[3];
  switch (a[2]) {
    case 0:
      h.Magnification = mags[v % 8];
      break;
    case 1:
      h.Calibration = cals[v % 7];
      break;
    case 2:
      h.PosX = poss[v % 7];
      break;
    case 3:
      h.PosY = poss[v % 7];
      break;
    case 4:
      h.Orientation = static_cast<int16_t>(v % 8);
      break;
    case 5:
      h.FreeAngle = frees[v % 8];
      break;
    case 6:
    case 7: {
      int16_t& field = a[2] == 6 ? h.Width : h.Height;
      field = sizes[v % 6];
      // The points check uses the image header's size, so only a change there exempts the present
      // entries. UpdateExemptions drops an exemption once its object has left the list.
      if (!a[1]) {
        // Measurements placed before keep the points of the old size.
        refhost::RefList* list = host_.Objects(image);
        for (int32_t i = 0; list && i < list->Count; ++i)
          resized_[image].insert(list->At(i));
      }
      break;
    }
  }
}

// Adds an image whose properties are digits of two numbers. With a[1] 38 the width is sizes[3],
// 300, the height sizes[2], 64, and the list is present since 38 / 25 is 1. With a[0] 9 the name
// is empty and the orientation 1.
void Runner::RunHostAppend(const int32_t* a) {
  // The cap keeps the per-image work after each step bounded.
  if (Images() >= 12) return;
  refhost::ImageSetup st;
  const char* names[] = {"new.tif", "NEW.BMP",      "new.bmp.tif",
                         "",        "dir.bmp\\pic", "a.b.c"};
  const int sizes[] = {1, 2, 64, 300, 512};
  st.fileName = names[a[0] % 6];
  st.width = sizes[a[1] % 5];
  st.height = sizes[(a[1] / 5) % 5];
  st.viewOrientation = static_cast<int16_t>((a[0] / 6) % 8);
  st.picture = refhost::Picture::Fill;
  // One image in four comes without an object list, as a host may add it.
  st.objectList = (a[1] / 25) % 4 != 0;
  host_.AddImage(st);
}

void Runner::RunHostPanels(const int32_t* a) {
  // Seeded from the step's own argument, so the step makes the same draws in any subset of the
  // sequence that leaves the same images.
  Rng r(static_cast<uint32_t>(a[1]));
  std::vector<int> panels(a[0]);
  for (int& p : panels) p = r.Chance(85) ? r.Below(std::min(Images(), 25)) : -1;
  host_.SetPanels(panels);
  // 0 gives the 25 slots random images, with -1 for none; 1 gives each slot the image of its own
  // number; other values leave the slots as they were.
  if (a[2] == 0) {
    std::vector<int> slots(25);
    for (int& s2 : slots) s2 = r.Chance(90) ? r.Below(Images()) : -1;
    host_.SetSlotImages(slots);
  } else if (a[2] == 1) {
    std::vector<int> slots;
    for (int i = 0; i < 25; ++i) slots.push_back(i);
    host_.SetSlotImages(slots);
  }
}

void Runner::RunHostSelect(const int32_t* a) {
  zarvek::ImageRecord* rec = host_.Image(a[0] % std::max(1, Images()));
  if (rec) rec->HostSelected = static_cast<uint8_t>(a[1]);
}

// A negative a[0] draws the lists of all images, any other value that of one image.
void Runner::RunHostDraw(const int32_t* a) {
  if (a[0] < 0) {
    for (int i = 0; i < Images(); ++i) DrawAll(i);
  } else {
    DrawAll(a[0] % std::max(1, Images()));
  }
}

void Runner::RunHostHitTest(const int32_t* a) {
  int image = a[0] % std::max(1, Images());
  refhost::RefList* list = host_.Objects(image);
  for (int32_t i = 0; list && i < list->Count; ++i) {
    auto* obj = static_cast<TAnaBase*>(list->At(i));
    if (!Ours(obj)) continue;
    // The two outputs start from recognizable non-zero values. What HitTest leaves in them is not
    // judged here; the step is about the call itself and what Check finds after it.
    int16_t cursor = 0x5555;
    int32_t part = 0x55555555;
    zarvek::call::HitTest(obj, a[1], a[2], a[3], &cursor, &part);
    ++t_.calls;
  }
}

// Nothing to do here, since Run pumps the host's messages after every step.
void Runner::RunPump(const int32_t*) { return; }

void Runner::RunRepaint(const int32_t* a) { host_.Repaint(a[0]); }

void Runner::Exec(const Step& s) {
  // A row per operation, in the order of Op.
  static void (Runner::*const kRuns[])(const int32_t*) = {
      &Runner::RunOpen,        &Runner::RunStart,      &Runner::RunClose,
      &Runner::RunDown,        &Runner::RunMove,       &Runner::RunUp,
      &Runner::RunDrag,        &Runner::RunKey,        &Runner::RunWheel,
      &Runner::RunVersion,     &Runner::RunAnswer,     &Runner::RunClickTool,
      &Runner::RunFocusTool,   &Runner::RunTypeTool,   &Runner::RunCloseTool,
      &Runner::RunClickPaste,  &Runner::RunClosePaste, &Runner::RunHostDelete,
      &Runner::RunHostForeign, &Runner::RunHostHeader, &Runner::RunHostAppend,
      &Runner::RunHostPanels,  &Runner::RunHostSelect, &Runner::RunHostDraw,
      &Runner::RunHostHitTest, &Runner::RunPump,       &Runner::RunRepaint,
  };
  // This catches a missing row but not two rows swapped, so a new operation has to go in at the
  // same place here as in Op.
  static_assert(sizeof kRuns / sizeof kRuns[0] == OpCount,
                "a row per operation");
  (this->*kRuns[s.op])(s.a);
}

// A host's lists do not grow without end over a day: past 40 entries it
// deletes the oldest ones (as a user clearing an image would), which
// keeps a long run's steps equally cheap. Its message log goes likewise.
void Runner::Trim() {
  // The log is read in order, since each message is judged against the state the one before it
  // left.
  for (const refhost::LoggedMessage& m : host_.Log()) {
    if (m.msg != zarvek::kMsgHostControls) continue;
    // The messages pair: an enabling one only after a disabling one, and
    // no second disabling one before the enabling one.
    const bool disabling = m.wParam == 1;
    // Equal values mean a message that changes nothing: disabling while locked, or enabling while
    // not. Only the first such break in a step is kept for the report.
    if (disabling == locked_ && pairing_.empty())
      pairing_ = disabling ? "the host's controls were disabled twice"
                           : "the host's controls were enabled without a "
                             "disabling message before";
    // Follows the latest message even after a break, so one mistake is not reported again for each
    // later message.
    locked_ = disabling;
  }
  // Dropped once judged, so that the next step sees only its own messages.
  host_.TakeLog();
  for (int image = 0; image < Images(); ++image) {
    refhost::RefList* list = host_.Objects(image);
    while (list->Count > 40) list->Delete(0);
    Recount(image);
  }
}

}  // namespace validate
