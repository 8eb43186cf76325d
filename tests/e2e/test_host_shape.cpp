// A host whose objects are not of the classic VCL shape is refused at
// OpenAnalysis: one message box owned by the host window saying what did
// not match, the analysis-ended message, and nothing else: no window, no
// cursor message, no list touched.
#include <windows.h>

#include <string>

#include "e2e_host.h"
#include "family/vcl_shapes.h"
#include "message_box_answer.h"
#include "object_bytes.h"

namespace e2e {
namespace {

namespace vcl = zarvek::vcl;

// A COM-shaped list: a table of two functions, no class table before it.
struct ComList {
  struct Table {
    uintptr_t before[24];  // readable memory that is no class table
    const void* add;
    const void* del;
  };
  static void __stdcall Nothing(void*) {}
  Table table{{},
              reinterpret_cast<const void*>(&Nothing),
              reinterpret_cast<const void*>(&Nothing)};
  const void* vtable = &table.add;
  void** items = nullptr;
  int32_t count = 0;
};

// A class table of the later generation: its head is 88 bytes, SelfPtr
// at -88, and at -76 another entry.
struct LaterTable {
  const void* head[22];
  const void* slots[2];
  LaterTable() {
    for (auto& e : head) e = nullptr;
    head[0] = slots;  // SelfPtr at -88
  }
};

// Which of the host's objects a case replaces.
struct Case {
  enum Where { ImageList, Objects, Bitmap };
};

class HostShapeTest : public HostTest {
 protected:
  // Opens with the image list, the object list of image 0 or its display
  // bitmap replaced by obj, and checks the refusal.
  void ExpectRefused(Case::Where where, void* obj, const std::wstring& part) {
    zarvek::ImageRecord* rec = host.Image(0);
    vcl::ObjectList* objects = rec->Objects;
    vcl::Object* bitmap = rec->DisplayBitmap;
    const int32_t countBefore = objects->Count;
    const int growsBefore = host.Objects(0)->Grows();
    if (where == Case::Objects)
      rec->Objects = static_cast<vcl::ObjectList*>(obj);
    if (where == Case::Bitmap)
      rec->DisplayBitmap = static_cast<vcl::Object*>(obj);

    refhost::MessageBoxAnswer answer(host.HostWindow());
    ASSERT_EQ(host.OpenWith(where == Case::ImageList ? obj : host.Images()), 1);
    const std::wstring text = answer.Text();
    rec->Objects = objects;
    rec->DisplayBitmap = bitmap;

    EXPECT_EQ(answer.Boxes(), 1) << "one message box owned by the host window";
    EXPECT_NE(text.find(part), std::wstring::npos) << "message: " << text;
    EXPECT_EQ(host.StartInfo().ToolWnd, 0) << "no tool window";
    host.Pump();
    EXPECT_SEQUENCE(host.TakeLog(), {{kMsgAnalysisEnded, 0}});
    EXPECT_EQ(objects->Count, countBefore);
    EXPECT_EQ(host.Objects(0)->Grows(), growsBefore);
    // No analysis is open: the other entry points find none.
    EXPECT_EQ(host.Start(), 1);
    EXPECT_EQ(host.MouseDown(0, 10, 10), 1);
    EXPECT_EQ(host.KeyDown(46), 1);
    host.Pump();
    EXPECT_SEQUENCE(host.TakeLog(), {});
  }
};

TEST_F(HostShapeTest, HostsOfAnotherShapeAreRefused) {
  AddShownImage();
  ComList com;
  vcl::Object garbage = {reinterpret_cast<const void*>(uintptr_t{0x10})};
  LaterTable later;
  vcl::Object laterObject = {later.slots};
  vcl::StandInClass<2> stringList("TStringList", sizeof(vcl::List),
                                  vcl::ObjectStandIn().Ref());
  vcl::List named = {stringList.Class(), nullptr, 0, 0};
  vcl::StandInClass<2> plainList("TList", sizeof(vcl::List),
                                 vcl::ObjectStandIn().Ref());
  vcl::ObjectList notOwning = {};
  notOwning.ClassPtr = plainList.Class();
  vcl::StandInClass<0> picture("TPicture", 8, vcl::PersistentStandIn().Ref());
  vcl::Object pictureObject = {picture.Class()};

  const struct {
    const char* name;
    Case::Where where;
    void* obj;
    const wchar_t* part;
  } cases[] = {
      {"COM-shaped image list", Case::ImageList, &com,
       L"The image list has no class table of the classic layout"},
      {"garbage class pointer", Case::ImageList, &garbage,
       L"The image list has no class table of the classic layout"},
      {"later generation", Case::ImageList, &laterObject,
       L"The image list has a class table of a later generation"},
      {"wrong class name", Case::ImageList, &named,
       L"The image list is a TStringList, not a TList"},
      {"object list that is a plain TList", Case::Objects, &notOwning,
       L"The object list of image 0 is a TList, not a TObjectList"},
      {"COM-shaped object list", Case::Objects, &com,
       L"The object list of image 0 has no class table"},
      {"bitmap of another class", Case::Bitmap, &pictureObject,
       L"The display bitmap of image 0 is a TPicture, not a TBitmap"},
      {"bitmap of a later generation", Case::Bitmap, &laterObject,
       L"The display bitmap of image 0 has a class table of a later"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectRefused(c.where, c.obj, c.part);
  }

  // The host of the right shape is then served as usual.
  ASSERT_EQ(host.Open(), 1);
  EXPECT_NE(host.StartInfo().ToolWnd, 0);
  EXPECT_SEQUENCE(host.TakeLog(), {{kMsgSetCursor, 38}});
}

// An image without an object list is an empty image, not a host of
// another shape: the opening goes on as usual.
TEST_F(HostShapeTest, ImageWithoutAnObjectListIsNoOtherShape) {
  refhost::ImageSetup bare;
  bare.objectList = false;
  AddShownImage(bare);
  ASSERT_EQ(host.Open(), 1);
  EXPECT_NE(host.StartInfo().ToolWnd, 0);
  EXPECT_SEQUENCE(host.TakeLog(), {{kMsgSetCursor, 38}});
}

// A refusal while an analysis is open leaves none open: the open one
// ends first as a normal close ends it (the placement under way
// discarded, the selection cleared, the host's controls back), then the
// refusal's box, and one analysis-ended message for both.
TEST_F(HostShapeTest, RefusalOverAnOpenAnalysisEndsItFirst) {
  const int image = AddShownImage();
  OpenStarted();
  PlaceTwoPoint(0, 100, 100, 200, 150);  // selected, the tool off
  ClickToolControl(zarvek::ctl::Dist2SpeedButton);
  host.MouseDown(0, 300, 300);  // a placement under way
  ASSERT_EQ(host.Objects(image)->Count, 2);
  ASSERT_FALSE(host.ControlsEnabled());
  HWND oldTool = host.ToolWnd();
  host.TakeLog();

  vcl::Object garbage = {reinterpret_cast<const void*>(uintptr_t{0x10})};
  refhost::MessageBoxAnswer answer(host.HostWindow());
  ASSERT_EQ(host.OpenWith(&garbage), 1);
  EXPECT_EQ(answer.Boxes(), 1);
  host.Pump();
  EXPECT_SEQUENCE(host.TakeLog(),
                  {msgseq::Sent({kMsgSetCursor, 0}),
                   msgseq::Sent({kMsgRedrawPanel, 0, PanelBlock(0)}),
                   msgseq::Sent({kMsgHostControls, 0, ControlStates(1)}),
                   msgseq::Sent({kMsgRedrawPanel, 0, PanelBlock(0)}),
                   msgseq::Posted({kMsgAnalysisEnded, 0})});
  EXPECT_FALSE(IsWindow(oldTool)) << "the old tool window is gone";
  EXPECT_TRUE(host.ControlsEnabled());
  ASSERT_EQ(host.Objects(image)->Count, 1);
  EXPECT_EQ(U8(host.Objects(image)->At(0), 13), 0) << "selection cleared";
  // No analysis is open: the other entry points find none.
  host.MouseDown(0, 10, 10);
  host.KeyDown(46);
  host.Pump();
  EXPECT_SEQUENCE(host.TakeLog(), {});
  EXPECT_EQ(host.Objects(image)->Count, 1);
}

}  // namespace
}  // namespace e2e
