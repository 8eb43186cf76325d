// Analysis objects shared by the whole plug-in family and the host.
// Objects stay in the host's image lists after a plug-in has closed; the
// host draws and destroys them through their virtual slots, so field
// offsets and slot order below are fixed.
#pragma once
#include "family/abi.h"
#include "family/host_objects.h"

namespace zarvek {

struct ImageRecord;

// The root object class has two standard slots ahead of the numbered
// ones: Destroy (frees the object in the module that created it) and
// ClassName. Numbered slot n sits at table index kRootSlots + n.
constexpr int kRootSlots = 2;
constexpr int VtableIndex(int slot) { return kRootSlots + slot; }

class TAnaBase {
 public:
  // Root slots.
  virtual void ZARVEK_STDCALL Destroy() = 0;
  virtual const char* ZARVEK_STDCALL ClassName() = 0;
  // Slots 0-4: reserved by the family; they keep the numbering of the
  // slots above them.
  virtual int32_t ZARVEK_STDCALL Reserved0() = 0;
  virtual int32_t ZARVEK_STDCALL Reserved1() = 0;
  virtual int32_t ZARVEK_STDCALL Reserved2() = 0;
  virtual int32_t ZARVEK_STDCALL Reserved3() = 0;
  virtual int32_t ZARVEK_STDCALL Reserved4() = 0;
  // Slot 5: paints the object onto its image's display bitmap.
  virtual bool ZARVEK_STDCALL Draw() = 0;

  int32_t KindId = 0;
  int32_t SubId = 0;
  uint8_t AuxFlag1 = 0;
  uint8_t Selected = 0;
  uint8_t AuxFlag2 = 0;
  uint8_t Padding0 = 0;
  ImageRecord* OwnerImage = nullptr;
  int32_t TextBackground = 0;

 protected:
  TAnaBase() = default;
  ~TAnaBase() = default;
};
ZARVEK_ASSERT_OFFSET(TAnaBase, KindId, 4);
ZARVEK_ASSERT_OFFSET(TAnaBase, SubId, 8);
ZARVEK_ASSERT_OFFSET(TAnaBase, AuxFlag1, 12);
ZARVEK_ASSERT_OFFSET(TAnaBase, Selected, 13);
ZARVEK_ASSERT_OFFSET(TAnaBase, AuxFlag2, 14);
ZARVEK_ASSERT_OFFSET(TAnaBase, OwnerImage, 16);
ZARVEK_ASSERT_OFFSET(TAnaBase, TextBackground, 20);
ZARVEK_ASSERT_SIZE(TAnaBase, 24);

constexpr int kLineCount = 6;
constexpr int kLineChars = 32;

// One text line: a length byte and up to 32 ANSI characters.
struct TextLine {
  uint8_t Length;
  char Chars[kLineChars];
};
ZARVEK_ASSERT_SIZE(TextLine, 33);

// Combination-info base: a lettered six-line result block.
class TAnaCombiBase : public TAnaBase {
 public:
  // Slot 6: a new object of the same class, made by the argument-less
  // constructor.
  virtual TAnaCombiBase* ZARVEK_STDCALL Create() = 0;
  // Slot 7: fills the six lines (the base empties them).
  virtual void ZARVEK_STDCALL BuildText() = 0;

  int32_t TextPos = -1;     // rank among the image's combination objects
  int32_t LabelIndex = -1;  // 0 = A ... 3 = D, -1 none
  TextLine Lines[kLineCount] = {};
  uint8_t Padding1[2] = {};

 protected:
  TAnaCombiBase() = default;
  ~TAnaCombiBase() = default;
};
ZARVEK_ASSERT_OFFSET(TAnaCombiBase, TextPos, 24);
ZARVEK_ASSERT_OFFSET(TAnaCombiBase, LabelIndex, 28);
ZARVEK_ASSERT_OFFSET(TAnaCombiBase, Lines, 32);
ZARVEK_ASSERT_SIZE(TAnaCombiBase, 232);

// Kind numbers of the family's combination objects.
constexpr int32_t kKindDistance = 8;
constexpr int32_t kKindRoi = 9;
constexpr int32_t kKindScale = 10;

}  // namespace zarvek
