#include "foreign_object.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "family/host_records.h"

namespace refhost {

namespace {
std::vector<const ForeignObject*>& Live() {
  static std::vector<const ForeignObject*> live;
  return live;
}
}  // namespace

ForeignObject::ForeignObject(int32_t kindId, const char* className)
    : name_(className ? className : "") {
  KindId = kindId;
  Live().push_back(this);
}

ForeignObject::~ForeignObject() {
  auto& live = Live();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void ZARVEK_STDCALL ForeignObject::Destroy() noexcept { delete this; }

const char* ZARVEK_STDCALL ForeignObject::ClassName() noexcept {
  return name_.c_str();
}

bool ZARVEK_STDCALL ForeignObject::Draw() noexcept {
  ++draws_;
  if (!OwnerImage || !OwnerImage->DisplayBitmap) return true;
  if (TextPos < 0 || TextPos >= zarvek::kTextBlockCount) return true;
  HDC dc = OwnerImage->DisplayBitmap->Canvas();
  const zarvek::TextBlockPosEntry& at = OwnerImage->TextBlockPos[TextPos];
  TEXTMETRICW tm = {};
  GetTextMetricsW(dc, &tm);
  for (int i = 0; i < zarvek::kLineCount; ++i) {
    const zarvek::TextLine& l = Lines[i];
    if (l.Length == 0) continue;
    TextOutA(dc, at.X, at.Y + i * tm.tmHeight, l.Chars,
             std::min<int>(l.Length, zarvek::kLineChars));
  }
  return true;
}

zarvek::TAnaCombiBase* ZARVEK_STDCALL ForeignObject::Create() noexcept {
  try {
    return new ForeignObject(KindId, name_.c_str());
  } catch (...) {
    return nullptr;
  }
}

void ForeignObject::SetLine(int line, const std::string& text) {
  if (line < 0 || line >= zarvek::kLineCount) return;
  zarvek::TextLine& l = Lines[line];
  size_t n = std::min<size_t>(text.size(), zarvek::kLineChars);
  std::memset(l.Chars, 0, sizeof l.Chars);
  std::memcpy(l.Chars, text.data(), n);
  l.Length = static_cast<uint8_t>(n);
}

int ForeignObject::Alive() { return static_cast<int>(Live().size()); }

ForeignObject* ForeignObject::Find(const void* obj) {
  for (const ForeignObject* f : Live())
    if (f == obj) return const_cast<ForeignObject*>(f);
  return nullptr;
}

bool IsFamilyCombi(zarvek::TAnaBase* obj) {
  if (!obj) return false;
  const char* a = nullptr;
  const char* b = nullptr;
  switch (obj->KindId) {
    case zarvek::kKindDistance:
      a = "TDist2Info";
      b = "TDist3Info";
      break;
    case zarvek::kKindRoi:
      a = "TOvRoiInfo";
      b = "TMnRoiInfo";
      break;
    case zarvek::kKindScale:
      a = "TCrossScale";
      b = "TGridScale";
      break;
    default:
      return false;
  }
  const char* name = obj->ClassName();
  return name && (std::strcmp(name, a) == 0 || std::strcmp(name, b) == 0);
}

}  // namespace refhost
