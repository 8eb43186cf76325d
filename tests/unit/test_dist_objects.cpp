// The measurement objects as the host sees them: fields at fixed byte
// offsets, slots called by index through the raw virtual table, and
// construction, copying, clamping and destruction.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "family/result_blocks.h"
#include "measure/dist_info.h"
#include "test_support.h"

namespace zarvek {
namespace {

using testing::FakeFamilyObject;
using testing::TestImage;

// ---- the host's view: raw offsets and raw slots ----

template <typename T>
T At(const void* obj, size_t offset) {
  // A memcpy instead of a cast pointer: fields of differing types are read out of one untyped
  // block without breaking the aliasing or alignment rules.
  T v;
  std::memcpy(&v, static_cast<const char*>(obj) + offset, sizeof v);
  return v;
}

// The class pointer, its negative entries and its numbered slots, read
// as a host reads them.
const void* ClassOf(const void* obj) { return At<const void*>(obj, 0); }
// Slots are four bytes apart, the pointer size of a 32-bit host, so slot 6 is read at +24.
const void* Slot(const void* cls, int n) { return At<const void*>(cls, 4 * n); }
// The negative offset is added to the pointer first and At is given 0, because the offset
// parameter of At is an unsigned size_t.
const void* TableEntry(const void* cls, int offset) {
  return At<const void*>(static_cast<const char*>(cls) + offset, 0);
}

// The first three integer arguments go in EAX, EDX and ECX, any further one on the stack, and the
// callee pops it. A type that leaves out an argument or changes the order would put values in the
// wrong registers.
#define REG __attribute__((regparm(3), stdcall))
using DestroyFn = void REG (*)(void*, int32_t, int32_t);
using ReservedFn = int32_t REG (*)(void*, int32_t, int32_t);
using CreateFn = void* REG (*)(const void*, int32_t, int32_t);
using CreateWithFn = void* REG (*)(const void*, int32_t, int32_t, int32_t);
using AssignFn = void REG (*)(void*, void*, int32_t);

// The entry at -44 points to a length byte followed by the characters, with no terminator to rely
// on: for TDist2Info the byte is 10 and the text starts one byte later.
std::string NameOf(const void* cls) {
  const auto* s = static_cast<const uint8_t*>(TableEntry(cls, -44));
  return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}
std::string HostClassName(void* obj) { return NameOf(ClassOf(obj)); }
// Free: the destructor at -4 with DL 1.
void HostDestroy(void* obj) {
  // The 1 travels in DL and asks for the memory to be freed too; the last 0 just fills ECX. The
  // object must not be used afterwards.
  reinterpret_cast<DestroyFn>(TableEntry(ClassOf(obj), -4))(obj, 1, 0);
}
// The virtual constructors, called on the object's class with DL 1.
void* HostCreateWith(void* obj, int32_t kind, int32_t sub) {
  // The object only lends its class. The result is a new object which the caller must destroy
  // separately. The class goes in EAX, 1 in EDX, kind in ECX and sub on the stack.
  const void* cls = ClassOf(obj);
  return reinterpret_cast<CreateWithFn>(Slot(cls, slot::CreateWith))(cls, 1,
                                                                     kind, sub);
}
void* HostCreate(void* obj) {
  // As in HostCreateWith, obj is only asked for its class and stays as it is; the trailing 0 fills
  // ECX.
  const void* cls = ClassOf(obj);
  return reinterpret_cast<CreateFn>(Slot(cls, slot::Create))(cls, 1, 0);
}
void HostAssign(void* target, void* source) {
  // The slot is looked up in the target's class, so that class decides what is copied. The source
  // is passed on unexamined and may be null or a foreign object.
  reinterpret_cast<AssignFn>(Slot(ClassOf(target), slot::Assign))(target,
                                                                  source, 0);
}

// What one measurement class must look like in memory. The results lie from 248 up to firstCoord,
// the coordinates from there to the end of the object.
struct ClassLayout {
  const char* name;
  size_t size;
  int32_t measureKind;
  size_t firstCoord;  // offset of X1
  int coordCount;
  TDistInfo* (*make)();
};

TDistInfo* MakeDist2() { return new TDist2Info(kKindDistance, 0); }
TDistInfo* MakeDist3() { return new TDist3Info(kKindDistance, 0); }

// The numbers must agree with each other: 276 + 4 * 4 = 292 for two points and 292 + 4 * 6 = 316
// for three.
const ClassLayout kClasses[] = {
    {"TDist2Info", 292, kMeasureDist2, 276, 4, MakeDist2},
    {"TDist3Info", 316, kMeasureDist3, 292, 6, MakeDist3},
};

TEST(MeasurementLayout, CreateWithThroughTheRawTable) {
  for (const ClassLayout& c : kClasses) {
    SCOPED_TRACE(c.name);
    TDistInfo* prototype = c.make();
    // Two different values, one passed in a register and one on the stack, so that swapped or lost
    // arguments show in KindId and SubId.
    void* obj = HostCreateWith(prototype, 8, 0x1234);
    // Gone before the checks start: the new object must stand on its own and share nothing with
    // the one that lent its class.
    HostDestroy(prototype);
    ASSERT_NE(obj, nullptr);

    EXPECT_EQ(HostClassName(obj), c.name);
    EXPECT_EQ(At<int32_t>(obj, 4), 8);       // KindId
    EXPECT_EQ(At<int32_t>(obj, 8), 0x1234);  // SubId
    EXPECT_EQ(At<uint8_t>(obj, 12), 0);      // AuxFlag1
    EXPECT_EQ(At<uint8_t>(obj, 13), 0);      // Selected
    EXPECT_EQ(At<uint8_t>(obj, 14), 0);      // AuxFlag2
    EXPECT_EQ(At<uint32_t>(obj, 16), 0u);    // OwnerImage
    EXPECT_EQ(At<int32_t>(obj, 20), 0);      // TextBackground
    EXPECT_EQ(At<int32_t>(obj, 24), -1);     // TextPos
    EXPECT_EQ(At<int32_t>(obj, 28), -1);     // LabelIndex
    // Six text lines of 33 bytes each, from 32 to 230; the next field checked starts at 232. A
    // first byte of 0 means an empty line.
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(At<uint8_t>(obj, 32 + 33 * i), 0) << i;
    EXPECT_EQ(At<int32_t>(obj, 232), -1);   // PlaceState
    EXPECT_EQ(At<uint32_t>(obj, 236), 0u);  // EditCopy
    EXPECT_EQ(At<int32_t>(obj, 240), c.measureKind);
    EXPECT_EQ(At<int32_t>(obj, 244), 0);  // UpdateState
    // Checked byte by byte, so the gaps between the ten-byte results count as well: for TDist2Info
    // these are the 28 bytes from 248 to 275.
    for (size_t off = 248; off < c.firstCoord; ++off)
      EXPECT_EQ(At<uint8_t>(obj, off), 0) << "result byte " << off;
    // Coordinates start as kAbsent and not as 0, since 0 is a valid pixel position.
    for (int i = 0; i < c.coordCount; ++i)
      EXPECT_EQ(At<int32_t>(obj, c.firstCoord + 4 * i), kAbsent) << i;
    // The last coordinate ends exactly at the instance size, so there is no padding at the tail.
    EXPECT_EQ(c.firstCoord + 4 * c.coordCount, c.size);

    // Slots 0-4 exist and do nothing harmful.
    for (int s = 0; s <= 4; ++s)
      EXPECT_EQ(reinterpret_cast<ReservedFn>(Slot(ClassOf(obj), s))(obj, 0, 0),
                0);
    HostDestroy(obj);
  }
}

TEST(MeasurementLayout, ArgumentlessCreateLeavesZeros) {
  for (const ClassLayout& c : kClasses) {
    SCOPED_TRACE(c.name);
    TDistInfo* prototype = c.make();
    void* obj = HostCreate(prototype);
    HostDestroy(prototype);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(HostClassName(obj), c.name);
    EXPECT_EQ(At<int32_t>(obj, 4), 0);    // KindId
    EXPECT_EQ(At<int32_t>(obj, 24), -1);  // TextPos
    EXPECT_EQ(At<int32_t>(obj, 28), -1);  // LabelIndex
    // Here PlaceState is 0, where CreateWith gives -1. TextPos and LabelIndex are -1 after either
    // constructor.
    EXPECT_EQ(At<int32_t>(obj, 232), 0);  // PlaceState
    EXPECT_EQ(At<int32_t>(obj, 240), 0);  // MeasureKind
    // This loop runs to the end of the object and so takes in the coordinates, which this
    // constructor leaves at 0 instead of kAbsent.
    for (size_t off = 248; off < c.size; ++off)
      EXPECT_EQ(At<uint8_t>(obj, off), 0) << off;
    // The class still tells its point count, whatever MeasureKind holds.
    EXPECT_EQ(
        static_cast<TDistInfo*>(static_cast<TAnaBase*>(obj))->PointCount(),
        c.coordCount / 2);
    HostDestroy(obj);
  }
}

// The class tables as the host walks them: SelfPtr, name, instance size
// and parent at their negative offsets, the tables a class without
// managed fields or run-time type information does not have left nil,
// and the slots and TObject entries a class inherits shared with its
// parent.
TEST(MeasurementLayout, ClassTablesOfTheClassicLayout) {
  struct Level {
    const char* name;
    int32_t size;
  };
  // From the class up to the root. Each parent's size is the offset where its child's own fields
  // begin: KindId at 4, TextPos at 24, PlaceState at 232 and the results at 248.
  const Level chain2[] = {{"TDist2Info", 292},
                          {"TDistInfo", 248},
                          {"TAnaCombiBase", 232},
                          {"TAnaBase", 24},
                          {"TObject", 4}};
  const Level chain3[] = {{"TDist3Info", 316},
                          {"TDistInfo", 248},
                          {"TAnaCombiBase", 232},
                          {"TAnaBase", 24},
                          {"TObject", 4}};
  const struct {
    TDistInfo* (*make)();
    const Level* chain;
  } classes[] = {{MakeDist2, chain2}, {MakeDist3, chain3}};
  for (const auto& c : classes) {
    TDistInfo* obj = c.make();
    const void* cls = ClassOf(obj);
    SCOPED_TRACE(NameOf(cls));
    const void* level = cls;
    for (int i = 0; i < 5; ++i) {
      SCOPED_TRACE(c.chain[i].name);
      ASSERT_NE(level, nullptr);
      // The entry at -76 holds the address of the class itself, which confirms that the walk has
      // landed on a real class table before the other entries are read.
      EXPECT_EQ(TableEntry(level, -76), level);  // SelfPtr
      for (int off = -72; off <= -48; off += 4)
        EXPECT_EQ(TableEntry(level, off), nullptr) << off;
      EXPECT_EQ(NameOf(level), c.chain[i].name);
      EXPECT_EQ(At<int32_t>(static_cast<const char*>(level) - 40, 0),
                c.chain[i].size);
      // TObject's entries are the root's in every class.
      for (int off = -32; off <= -8; off += 4)
        EXPECT_NE(TableEntry(level, off), nullptr) << off;
      // The parent entry at -36 points to a cell that holds the parent's class pointer, so
      // reaching the parent takes two reads. In the root the entry itself is nil and must not be
      // followed.
      const auto* parent =
          static_cast<const void* const*>(TableEntry(level, -36));
      level = parent ? *parent : nullptr;
    }
    EXPECT_EQ(level, nullptr) << "TObject has no parent";

    // What the measurement classes inherit: Create (slot 6) from
    // TAnaCombiBase, the destructor from TDistInfo.
    const void* dist = *static_cast<const void* const*>(TableEntry(cls, -36));
    // Two steps up from the measurement class: dist is TDistInfo and combi is TAnaCombiBase.
    const void* combi = *static_cast<const void* const*>(TableEntry(dist, -36));
    EXPECT_EQ(Slot(cls, slot::Create), Slot(combi, slot::Create));
    // Equal addresses mean inherited, different ones overridden: TDistInfo keeps the Draw of its
    // parent, and the concrete class brings its own.
    EXPECT_EQ(Slot(dist, slot::Draw), Slot(combi, slot::Draw));
    EXPECT_NE(Slot(cls, slot::Draw), Slot(combi, slot::Draw));
    // Both measurement classes are destroyed through the entry of TDistInfo, which differs from
    // the one above it. Cleanup added to that destructor therefore reaches both.
    EXPECT_EQ(TableEntry(cls, -4), TableEntry(dist, -4));
    EXPECT_NE(TableEntry(dist, -4), TableEntry(combi, -4));
    HostDestroy(obj);
  }
}

// ---- recognising our objects ----

TEST(MeasurementClass, RecognisedByTableNotByName) {
  auto* d2 = new TDist2Info(kKindDistance, 0);
  auto* d3 = new TDist3Info(kKindDistance, 0);
  // These carry our class names but have class tables of their own. Code that compared names would
  // take them for ours and read fields they do not have.
  auto* impostor = new FakeFamilyObject(kKindDistance, "TDist2Info");
  auto* impostor3 = new FakeFamilyObject(kKindDistance, "TDist3Info");

  EXPECT_EQ(AsDist2(d2), d2);
  EXPECT_EQ(AsDist3(d2), nullptr);
  EXPECT_EQ(AsDistInfo(d2), d2);
  EXPECT_EQ(AsDist3(d3), d3);
  EXPECT_EQ(AsDist2(d3), nullptr);
  EXPECT_EQ(AsDistInfo(d3), d3);
  for (TAnaBase* other :
       {static_cast<TAnaBase*>(impostor), static_cast<TAnaBase*>(impostor3)}) {
    EXPECT_TRUE(IsCombiObject(other));  // a block of the family all the same
    EXPECT_EQ(AsDistInfo(other), nullptr);
    EXPECT_EQ(AsDist2(other), nullptr);
    EXPECT_EQ(AsDist3(other), nullptr);
  }
  EXPECT_EQ(AsDistInfo(nullptr), nullptr);

  // Points are counted from 0 and the accessors return the address of the field itself, so callers
  // can write through it. Past the last point they return null: index 3 for three points, 2 for
  // two.
  EXPECT_EQ(d3->PointX(2), &d3->X3);
  EXPECT_EQ(d3->PointY(2), &d3->Y3);
  EXPECT_EQ(d3->PointX(3), nullptr);
  EXPECT_EQ(d2->PointY(1), &d2->Y2);
  EXPECT_EQ(d2->PointX(2), nullptr);
  EXPECT_FALSE(d2->IsDist3());
  EXPECT_TRUE(d3->IsDist3());

  for (TAnaBase* obj :
       {static_cast<TAnaBase*>(d2), static_cast<TAnaBase*>(d3),
        static_cast<TAnaBase*>(impostor), static_cast<TAnaBase*>(impostor3)})
    obj->Destroy();
}

// ---- Assign ----

Ext80 Pattern(uint8_t seed) {
  // Ten consecutive byte values, so Pattern(21) is 21 to 30. The seeds used below are far enough
  // apart that no two patterns share a byte, and a swapped, cut short or recalculated result
  // shows.
  Ext80 e;
  for (int i = 0; i < 10; ++i) e.bytes[i] = static_cast<uint8_t>(seed + i);
  return e;
}

bool Same(const Ext80& a, const Ext80& b) {
  // Compared as bytes, because the patterns are not meant as numbers and a floating-point
  // comparison could miss a changed bit.
  return std::memcmp(a.bytes, b.bytes, sizeof a.bytes) == 0;
}

// The target's own part, which Assign never touches.
struct OwnPart {
  int32_t kind, sub;
  uint8_t aux1, selected, aux2;
  ImageRecord* owner;
  int32_t background, textPos, label;
  TextLine lines[kLineCount];
  TDistInfo* editCopy;
};

// Gives the target values that differ from those of a new object, so that an Assign which
// overwrites or resets them is noticed. KindId and EditCopy stay as the constructor left them.
void Personalise(TDistInfo* m, ImageRecord* owner) {
  m->SubId = 31;
  m->AuxFlag1 = 1;
  m->Selected = 1;
  m->AuxFlag2 = 1;
  m->OwnerImage = owner;
  m->TextBackground = 1;
  m->TextPos = 2;
  m->LabelIndex = 3;
  SetLine(m, 0, "own text");
}

// A copy by value, taken before Assign runs; ExpectOwnPartKept compares the object with it
// afterwards.
OwnPart OwnPartOf(const TDistInfo* m) {
  OwnPart p;
  p.kind = m->KindId;
  p.sub = m->SubId;
  p.aux1 = m->AuxFlag1;
  p.selected = m->Selected;
  p.aux2 = m->AuxFlag2;
  p.owner = m->OwnerImage;
  p.background = m->TextBackground;
  p.textPos = m->TextPos;
  p.label = m->LabelIndex;
  std::memcpy(p.lines, m->Lines, sizeof p.lines);
  p.editCopy = m->EditCopy;
  return p;
}

void ExpectOwnPartKept(const TDistInfo* m, const OwnPart& p) {
  EXPECT_EQ(m->KindId, p.kind);
  EXPECT_EQ(m->SubId, p.sub);
  EXPECT_EQ(m->AuxFlag1, p.aux1);
  EXPECT_EQ(m->Selected, p.selected);
  EXPECT_EQ(m->AuxFlag2, p.aux2);
  EXPECT_EQ(m->OwnerImage, p.owner);
  EXPECT_EQ(m->TextBackground, p.background);
  EXPECT_EQ(m->TextPos, p.textPos);
  EXPECT_EQ(m->LabelIndex, p.label);
  // All bytes of all lines, including what lies behind the end of a text.
  EXPECT_EQ(std::memcmp(m->Lines, p.lines, sizeof p.lines), 0);
  EXPECT_EQ(m->EditCopy, p.editCopy);
}

class AssignTest : public ::testing::Test {
 protected:
  // A finished source in another image, with letter A.
  TDist3Info* FinishedDist3() {
    auto* s = new TDist3Info(9, 5);
    s->OwnerImage = other_.Record();
    s->LabelIndex = 0;
    s->PlaceState = kPlaceFinished;
    // The source for TDist3Info has UpdateState 2 and the one for TDist2Info has 1. Neither is the
    // 0 of a new object, so the value found in the target must have been copied.
    s->UpdateState = 2;
    s->X1 = 10, s->Y1 = 11, s->X2 = 12, s->Y2 = 13, s->X3 = 14, s->Y3 = 15;
    s->Distance12 = Pattern(1);
    s->Distance13 = Pattern(21);
    s->VertexAngle = Pattern(41);
    return s;
  }
  TDist2Info* FinishedDist2() {
    auto* s = new TDist2Info(9, 5);
    s->OwnerImage = other_.Record();
    s->PlaceState = kPlaceFinished;
    s->UpdateState = 1;
    s->X1 = 20, s->Y1 = 21, s->X2 = 22, s->Y2 = 23;
    s->Distance = Pattern(61);
    s->LineAngle = Pattern(81);
    return s;
  }

  // The target belongs to own_ and the sources to other_, so an OwnerImage copied by mistake would
  // be a different pointer.
  TestImage own_;
  TestImage other_;
};

// Assign within one class copies state, points and every byte of the
// results, and keeps the target's own part.
TEST_F(AssignTest, SameClassGivesAnEqualMeasurement) {
  const struct {
    const char* name;
    TDistInfo* (*target)();
    int32_t measureKind;
    int32_t updateState;
    std::vector<int32_t> coords;  // x1, y1, x2, ... of the source
    std::vector<size_t> results;  // offsets of the 80-bit results
  } cases[] = {
      {"TDist3Info",
       MakeDist3,
       kMeasureDist3,
       2,
       {10, 11, 12, 13, 14, 15},
       {248, 264, 280}},
      {"TDist2Info", MakeDist2, kMeasureDist2, 1, {20, 21, 22, 23}, {248, 264}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The number of coordinates picks the source: six for three points, four for two. The casts
    // give both branches one common type.
    TDistInfo* src = c.coords.size() == 6
                         ? static_cast<TDistInfo*>(FinishedDist3())
                         : static_cast<TDistInfo*>(FinishedDist2());
    TDistInfo* dst = c.target();
    Personalise(dst, own_.Record());
    // Must come after Personalise and before HostAssign, or the comparison below would prove
    // nothing.
    OwnPart before = OwnPartOf(dst);

    HostAssign(dst, src);
    EXPECT_EQ(dst->MeasureKind, c.measureKind);
    EXPECT_EQ(dst->PlaceState, kPlaceFinished);
    EXPECT_EQ(dst->UpdateState, c.updateState);
    const PointView points = dst->Points();
    // An ASSERT, because the loop below uses the target's point count to index the expected
    // coordinates.
    ASSERT_EQ(2 * points.Count(), static_cast<int>(c.coords.size()));
    for (int k = 0; k < 2 * points.Count(); ++k)
      EXPECT_EQ(points.Coord(k), c.coords[k]) << "coordinate " << k;
    for (size_t off : c.results)
      EXPECT_TRUE(Same(At<Ext80>(dst, off), At<Ext80>(src, off)))
          << "result at +" << off;
    ExpectOwnPartKept(dst, before);
    src->Destroy();
    dst->Destroy();
  }
}

TEST_F(AssignTest, OtherClassCopiesOnlyTheState) {
  TDist3Info* src = FinishedDist3();
  auto* dst = new TDist2Info(kKindDistance, 0);
  dst->X1 = 1, dst->Y1 = 2, dst->X2 = 3, dst->Y2 = 4;
  dst->Distance = Pattern(100);
  HostAssign(dst, src);
  // The target now carries the MeasureKind of a three-point measurement but is still a TDist2Info
  // with two points. Code that needs the point count or the fields must therefore go by the class
  // and not by MeasureKind.
  EXPECT_EQ(dst->MeasureKind, kMeasureDist3);
  EXPECT_EQ(dst->PlaceState, kPlaceFinished);
  EXPECT_EQ(dst->UpdateState, 2);
  EXPECT_EQ(dst->X1, 1);
  EXPECT_EQ(dst->Y1, 2);
  EXPECT_EQ(dst->X2, 3);
  EXPECT_EQ(dst->Y2, 4);
  EXPECT_TRUE(Same(dst->Distance, Pattern(100)));
  src->Destroy();
  dst->Destroy();
}

// Another plug-in's object, even one calling itself TDist2Info, is no
// measurement of ours: nothing is copied (and nothing read beyond it).
TEST_F(AssignTest, NonMeasurementSourceChangesNothing) {
  auto* impostor = new FakeFamilyObject(kKindDistance, "TDist2Info");
  impostor->TextPos = 5;
  for (TDistInfo* dst : {static_cast<TDistInfo*>(FinishedDist2()),
                         static_cast<TDistInfo*>(FinishedDist3())}) {
    // The full size of the concrete class, so the comparison covers the class pointer, the points
    // and the results, and not just the fields of TDistInfo.
    const size_t size =
        dst->IsDist3() ? sizeof(TDist3Info) : sizeof(TDist2Info);
    std::unique_ptr<char[]> before(new char[size]);
    std::memcpy(before.get(), dst, size);
    HostAssign(dst, impostor);
    // A null source is accepted and treated like a foreign one: it changes nothing.
    HostAssign(dst, nullptr);
    EXPECT_EQ(std::memcmp(before.get(), dst, size), 0);
    dst->Destroy();
  }
  impostor->Destroy();
}

// ---- SetPoints ----

TEST(SetPoints, ClampsIntoTheImage) {
  // Valid positions are 0 to 99 across and 0 to 79 down, so 100 and 80 are already outside and
  // become 99 and 79.
  TestImage image(100, 80);
  // In the third row x3 = -9998 is an ordinary coordinate and becomes 0. In the last row x3 is
  // kAbsent, which exempts the whole point: y3 stays 12345 though it is far outside.
  const struct {
    int32_t in[6];
    int32_t out[6];
  } cases[] = {
      {{5, 6, 7, 8, 9, 10}, {5, 6, 7, 8, 9, 10}},
      {{-5, -1, 150, 90, 100, 80}, {0, 0, 99, 79, 99, 79}},
      {{99, 79, 0, 0, -9998, 81}, {99, 79, 0, 0, 0, 79}},
      {{kAbsent, kAbsent, 200, -3, kAbsent, 12345},
       {0, 0, 99, 0, kAbsent, 12345}},  // only point 3 may be absent
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "in " << c.in[0] << "," << c.in[1] << " " << c.in[2] << ","
                 << c.in[3] << " " << c.in[4] << "," << c.in[5]);
    const int32_t* i = c.in;
    const int32_t* o = c.out;
    auto* d3 = new TDist3Info(kKindDistance, 0);
    // Set before SetPoints, which takes the limits from the owning image.
    d3->OwnerImage = image.Record();
    d3->SetPoints(i[0], i[1], i[2], i[3], i[4], i[5]);
    EXPECT_EQ(d3->X1, o[0]);
    EXPECT_EQ(d3->Y1, o[1]);
    EXPECT_EQ(d3->X2, o[2]);
    EXPECT_EQ(d3->Y2, o[3]);
    EXPECT_EQ(d3->X3, o[4]);
    EXPECT_EQ(d3->Y3, o[5]);
    d3->Destroy();

    // The two-point class gets the first four numbers of the same row and must clamp them alike.
    auto* d2 = new TDist2Info(kKindDistance, 0);
    d2->OwnerImage = image.Record();
    d2->SetPoints(i[0], i[1], i[2], i[3]);
    EXPECT_EQ(d2->X1, o[0]);
    EXPECT_EQ(d2->Y1, o[1]);
    EXPECT_EQ(d2->X2, o[2]);
    EXPECT_EQ(d2->Y2, o[3]);
    d2->Destroy();
  }
}

TEST(SetPoints, EmptyImageClampsToZero) {
  // With no pixels the upper limit, size - 1, would be -1. The lower limit wins, so 5, -5 and 7
  // all end as 0 and no coordinate turns negative.
  TestImage image(0, 0);
  auto* d2 = new TDist2Info(kKindDistance, 0);
  d2->OwnerImage = image.Record();
  d2->SetPoints(5, -5, 0, 7);
  EXPECT_EQ(d2->X1, 0);
  EXPECT_EQ(d2->Y1, 0);
  EXPECT_EQ(d2->X2, 0);
  EXPECT_EQ(d2->Y2, 0);
  d2->Destroy();
}

// ---- destruction ----

TEST(MeasurementLifetime, DestroyDuringADragReleasesTheEditCopy) {
  for (const ClassLayout& c : kClasses) {
    SCOPED_TRACE(c.name);
    TDistInfo* m = c.make();
    // Created from the class pointer of m, so the copy has the same class and the HostAssign that
    // follows copies points and results as well.
    auto* copy = static_cast<TDistInfo*>(
        call::CreateWith(m->ClassPtr, kKindDistance, 0));
    HostAssign(copy, m);
    // From here on m owns the copy. The test must not destroy it itself, or it would be freed
    // twice.
    m->EditCopy = copy;
    // The watch has to be set while the copy still exists; WatchedFreed then tells whether that
    // block was released.
    testing::WatchFree(copy);
    HostDestroy(m);  // as the host does when it drops the entry
    EXPECT_TRUE(testing::WatchedFreed());
  }
}

TEST(MeasurementLifetime, DeletingTheListEntryDestroysTheObject) {
  TestImage image;
  TDist2Info* m = new TDist2Info(kKindDistance, 0);
  m->OwnerImage = image.Record();
  AddToImage(m, true);
  auto* copy =
      static_cast<TDistInfo*>(call::CreateWith(m->ClassPtr, kKindDistance, 0));
  m->EditCopy = copy;
  testing::WatchFree(copy);
  // Takes out entry 0, the only one. Both m and its copy are gone after this call, so the checks
  // below look only at the list and the watch.
  RemoveFromImage(image.Record(), 0);
  EXPECT_EQ(image.Objects().Count, 0);
  EXPECT_TRUE(testing::WatchedFreed());
}

}  // namespace
}  // namespace zarvek
