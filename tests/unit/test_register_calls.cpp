// Every slot of both measurement classes, and the destructor, called as
// the host's compiler calls them: registers set up by hand in assembly,
// stack arguments pushed in declaration order, the call made through the
// class table. Each call must remove exactly its own stack arguments,
// give EBX, ESI, EDI and EBP back, leave the direction flag clear and the
// x87 stack empty.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "dist_test_objects.h"
#include "family/object_classes.h"
#include "measure/dist_info.h"
#include "support/fpu.h"
#include "test_support.h"

// The call's set-up and what came back, shared with the assembly below.
extern "C" {
struct RawCall {
  const void* target;  // +0
  uint32_t eax;        // +4
  uint32_t edx;        // +8
  uint32_t ecx;        // +12
  int32_t stackCount;  // +16
  uint32_t stack[4];   // +20, pushed stack[0] first
  // Results.
  uint32_t outEax;        // +36
  int32_t espChange;      // +40: ESP after the call minus ESP before the pushes
  uint32_t outEbx;        // +44
  uint32_t outEsi;        // +48
  uint32_t outEdi;        // +52
  uint32_t outEbp;        // +56
  uint32_t outFlags;      // +60
  uint16_t fpuTags;       // +64: the x87 tag word (0xFFFF: empty)
  uint16_t fpuStatus;     // +66
  uint16_t fpuControlIn;  // +68: the host's x87 word for the call
  uint16_t fpuControlOut;  // +70: the word after it
};
static_assert(offsetof(RawCall, stack) == 20 &&
                  offsetof(RawCall, outEax) == 36 &&
                  offsetof(RawCall, fpuTags) == 64 &&
                  offsetof(RawCall, fpuControlIn) == 68,
              "the assembly reads these offsets");
void RawRegisterCall(RawCall* call);
RawCall* g_rawCall;
uint32_t g_rawEsp;
uint8_t g_rawFpuEnv[28];
}

asm(R"(
    .intel_syntax noprefix
    .text
    .globl _RawRegisterCall
_RawRegisterCall:
    push ebp
    push ebx
    push esi
    push edi
    mov ecx, [esp + 20]
    mov [_g_rawCall], ecx
    mov [_g_rawEsp], esp
    xor eax, eax
1:  cmp eax, [ecx + 16]
    jge 2f
    push dword ptr [ecx + 20 + eax * 4]
    inc eax
    jmp 1b
2:  mov ebx, 0x11111111
    mov esi, 0x22222222
    mov edi, 0x33333333
    mov ebp, 0x44444444
    fldcw [ecx + 68]
    mov eax, [ecx + 4]
    mov edx, [ecx + 8]
    push dword ptr [ecx]
    mov ecx, [ecx + 12]
    pop dword ptr [_g_rawCallTarget]
    call dword ptr [_g_rawCallTarget]
    push eax
    mov eax, [_g_rawCall]
    pop dword ptr [eax + 36]
    mov [eax + 44], ebx
    mov [eax + 48], esi
    mov [eax + 52], edi
    mov [eax + 56], ebp
    mov ecx, esp
    sub ecx, [_g_rawEsp]
    mov [eax + 40], ecx
    pushfd
    pop dword ptr [eax + 60]
    fnstcw [eax + 70]
    fnstenv [_g_rawFpuEnv]
    fldenv [_g_rawFpuEnv]
    mov cx, word ptr [_g_rawFpuEnv + 8]
    mov [eax + 64], cx
    mov cx, word ptr [_g_rawFpuEnv + 4]
    mov [eax + 66], cx
    mov esp, [_g_rawEsp]
    pop edi
    pop esi
    pop ebx
    pop ebp
    ret
    .data
_g_rawCallTarget:
    .long 0
    .text
    .att_syntax prefix
)");

namespace zarvek {
namespace {

using testing::TestImage;
constexpr COLORREF kWhite = RGB(255, 255, 255);

uint32_t U(const void* p) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
}

// Calls numbered slot n (or a negative table entry) of cls with the given
// registers and stack arguments, and checks the convention.
RawCall Call(const void* cls, int offset, uint32_t eax, uint32_t edx,
             uint32_t ecx, std::initializer_list<uint32_t> stack) {
  RawCall c = {};
  std::memcpy(&c.target, static_cast<const char*>(cls) + offset, 4);
  c.eax = eax;
  c.edx = edx;
  c.ecx = ecx;
  for (uint32_t v : stack) c.stack[c.stackCount++] = v;
  // A host word of 53-bit precision with the invalid-operation and
  // zero-divide exceptions unmasked.
  c.fpuControlIn = 0x0272;
  const uint16_t before = FpuScope::ControlWord();
  RawRegisterCall(&c);
  FpuScope::SetControlWord(before);
  EXPECT_EQ(c.espChange, 0) << "the callee removes its own stack arguments";
  EXPECT_EQ(c.outEbx, 0x11111111u);
  EXPECT_EQ(c.outEsi, 0x22222222u);
  EXPECT_EQ(c.outEdi, 0x33333333u);
  EXPECT_EQ(c.outEbp, 0x44444444u);
  EXPECT_EQ(c.outFlags & 0x400u, 0u) << "direction flag clear";
  EXPECT_EQ(c.fpuTags, 0xFFFF) << "x87 stack empty";
  // The word reads back with bit 6 set.
  EXPECT_EQ(c.fpuControlOut | 0x40, 0x0272 | 0x40)
      << "the host's x87 word back";
  return c;
}

RawCall CallSlot(const void* obj, int n, uint32_t edx = 0, uint32_t ecx = 0,
                 std::initializer_list<uint32_t> stack = {}) {
  return Call(vcl::ClassOf(obj), 4 * n, U(obj), edx, ecx, stack);
}

template <typename T>
int32_t At(const void* obj, int offset) {
  T v;
  std::memcpy(&v, static_cast<const char*>(obj) + offset, sizeof v);
  return static_cast<int32_t>(v);
}

struct Layout {
  const char* name;
  TDistInfo* (*make)();
  int points;      // 2 or 3
  int firstCoord;  // offset of X1
};
TDistInfo* Make2() { return new TDist2Info(kKindDistance, 5); }
TDistInfo* Make3() { return new TDist3Info(kKindDistance, 5); }
const Layout kLayouts[] = {{"TDist2Info", Make2, 2, 276},
                           {"TDist3Info", Make3, 3, 292}};

class RegisterCalls : public ::testing::Test {
 protected:
  // A finished measurement from (10, 20) to (100, 20) (and point 3 at
  // (10, 80)) in a 320 x 240 image shown 1:1.
  TDistInfo* Placed(const Layout& l) {
    TDistInfo* m = image_.Objects().Push(l.make());
    m->OwnerImage = image_.Record();
    m->PlaceState = kPlaceFinished;
    m->LabelIndex = 0;
    m->TextPos = 0;
    const int32_t xy[] = {10, 20, 100, 20, 10, 80};
    for (int i = 0; i < 2 * l.points; ++i)
      std::memcpy(reinterpret_cast<char*>(m) + l.firstCoord + 4 * i, &xy[i], 4);
    return m;
  }
  TestImage image_;
};

TEST_F(RegisterCalls, EverySlotAndTheDestructor) {
  for (const Layout& l : kLayouts) {
    SCOPED_TRACE(l.name);
    TDistInfo* m = Placed(l);
    const void* cls = vcl::ClassOf(m);

    // 14 Calculate, 7 BuildText, 5 Draw.
    m->UpdateState = 0;
    CallSlot(m, slot::Calculate);
    long double length = LoadExt(*reinterpret_cast<const Ext80*>(
        reinterpret_cast<const char*>(m) + 248));
    EXPECT_NEAR(static_cast<double>(length), 90.0 * 0.5 * 1000 * 320 / 512000,
                1e-9);
    CallSlot(m, slot::BuildText);
    EXPECT_EQ(std::string(m->Lines[0].Chars, m->Lines[0].Length),
              "A1:-150,+100");
    image_.Bitmap().Fill(kWhite);
    RawCall draw = CallSlot(m, slot::Draw);
    EXPECT_EQ(draw.outEax & 0xFF, 1u) << "true in AL";
    EXPECT_NE(image_.Bitmap().Pixel(50, 20), kWhite) << "the leg drawn";

    // 8 PartAction: EDX part.
    EXPECT_EQ(CallSlot(m, slot::PartAction, kPartPoint2).outEax, 3u);
    EXPECT_EQ(CallSlot(m, slot::PartAction, kPartLeg).outEax, 1u);

    // 12 HitTest: EDX mode, ECX X; Y, Cursor, Part pushed in that order.
    int16_t cursor = 0x5555;
    int32_t part = 0x55555555;
    RawCall hit = CallSlot(m, slot::HitTest, 0, 50, {20, U(&cursor), U(&part)});
    EXPECT_EQ(hit.outEax, 1u);
    EXPECT_EQ(part, kPartLeg);
    EXPECT_EQ(cursor, -22);
    // X and Y swapped, (20, 50) lies off every leg.
    cursor = 0x5555;
    EXPECT_EQ(
        CallSlot(m, slot::HitTest, 0, 20, {50, U(&cursor), U(&part)}).outEax,
        0u);
    EXPECT_EQ(cursor, 0);

    // 13 Edit: EDX op, ECX part; x, DownX, y, DownY pushed in that order.
    CallSlot(m, slot::Edit, kEditSetCoord, 2, {7, 1111, 2222, 3333});
    EXPECT_EQ(At<int32_t>(m, l.firstCoord + 8), 7) << "X2 set from x";
    CallSlot(m, slot::Edit, kEditBegin, kPartLeg, {0, 0, 0, 0});
    ASSERT_NE(m->EditCopy, nullptr);
    CallSlot(m, slot::Edit, kEditMove, kPartLeg, {15, 10, 28, 20});
    EXPECT_EQ(At<int32_t>(m, l.firstCoord), 15) << "X1 moved by x - DownX";
    EXPECT_EQ(At<int32_t>(m, l.firstCoord + 4), 28) << "Y1 moved by y - DownY";
    CallSlot(m, slot::Edit, kEditEnd, kPartLeg, {0, 0, 0, 0});
    EXPECT_EQ(m->EditCopy, nullptr);

    // 10 DrawPreview: EDX the thumbnail's bitmap.
    testing::DibBitmap thumb(96, 96);
    thumb.Fill(kWhite);
    CallSlot(m, slot::DrawPreview, U(thumb.AsObject()));
    int lit = 0;
    for (int y = 0; y < 96; ++y)
      for (int x = 0; x < 96; ++x) lit += thumb.Pixel(x, y) != kWhite;
    EXPECT_GT(lit, 0) << "the legs drawn into the thumbnail";

    // 9 CreateWith on the class: DL 1, ECX KindId, SubId pushed.
    const int32_t live = classes::LiveInstances();
    RawCall made = Call(cls, 4 * slot::CreateWith, U(cls), 1, 8, {0x1234});
    void* copy = reinterpret_cast<void*>(uintptr_t{made.outEax});
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(vcl::ClassOf(copy), cls);
    EXPECT_EQ(At<int32_t>(copy, 4), 8);
    EXPECT_EQ(At<int32_t>(copy, 8), 0x1234);
    EXPECT_EQ(At<int32_t>(copy, 232), kPlaceNew);
    EXPECT_EQ(classes::LiveInstances(), live + 1);

    // 11 Assign: EDX the source.
    CallSlot(copy, slot::Assign, U(m));
    EXPECT_EQ(At<int32_t>(copy, l.firstCoord), 15);
    EXPECT_EQ(At<int32_t>(copy, 232), kPlaceFinished);

    // -4 Destroy with DL 1 frees it.
    Call(cls, vcl::at::Destroy, U(copy), 1, 0, {});
    EXPECT_EQ(classes::LiveInstances(), live);

    // 6 Create on the class: DL 1, a zero-filled object of the class.
    RawCall bare = Call(cls, 4 * slot::Create, U(cls), 1, 0, {});
    void* obj = reinterpret_cast<void*>(uintptr_t{bare.outEax});
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(vcl::ClassOf(obj), cls);
    EXPECT_EQ(At<int32_t>(obj, 24), -1);  // TextPos
    EXPECT_EQ(At<int32_t>(obj, l.firstCoord), 0);
    // Destroy with DL 0 runs the body only: the object stays allocated.
    Call(cls, vcl::at::Destroy, U(obj), 0, 0, {});
    EXPECT_EQ(classes::LiveInstances(), live + 1);
    Call(cls, vcl::at::Destroy, U(obj), 1, 0, {});
    EXPECT_EQ(classes::LiveInstances(), live);

    // Slots 0-4 answer 0 and remove nothing.
    for (int n = 0; n < slot::kReserved; ++n)
      EXPECT_EQ(CallSlot(m, n).outEax, 0u) << "slot " << n;
  }
}

// TDistInfo's abstract slots answer 0 and remove their own stack
// arguments (HitTest three, Edit four).
TEST_F(RegisterCalls, AbstractSlotsOfTDistInfo) {
  const void* cls = DistInfoClass();
  TDistInfo* m = Placed(kLayouts[0]);
  int16_t cursor = 0;
  int32_t part = 0;
  for (int n : {slot::PartAction, slot::DrawPreview, slot::Calculate})
    EXPECT_EQ(Call(cls, 4 * n, U(m), 0, 0, {}).outEax, 0u) << n;
  EXPECT_EQ(
      Call(cls, 4 * slot::HitTest, U(m), 0, 50, {20, U(&cursor), U(&part)})
          .outEax,
      0u);
  EXPECT_EQ(part, 0) << "nothing written";
  Call(cls, 4 * slot::Edit, U(m), kEditSetCoord, 2, {7, 0, 0, 0});
  EXPECT_EQ(At<int32_t>(m, 284), 100) << "nothing moved";
}

}  // namespace
}  // namespace zarvek
