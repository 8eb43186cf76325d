// Placeholders for behaviour not built yet. Each entry goes away when its
// real implementation lands in its own file.
#include "family/combi.h"
#include "measure/calc.h"
#include "measure/dist_info.h"
#include "measure/dist_proc.h"
#include "measure/geometry.h"
#include "measure/result_text.h"

namespace zarvek {

// --- combination base (family/combi.cpp) ---
int32_t CurrentBkSts = 0;
const wchar_t kSettingsPath[] = L".\\AnaCombiInfo.ini";
bool IsCombiObject(TAnaBase*) { return false; }
void RenumberCombi(ImageRecord*) {}
int32_t LowestFreeLabel(ImageRecord*) { return 0; }
int32_t AddToImage(TAnaCombiBase* obj, bool) {
  return obj->OwnerImage->Objects->Add(obj);
}
void RemoveFromImage(ImageRecord* image, int32_t index) {
  image->Objects->Delete(index);
}
char LabelLetter(const TAnaCombiBase* obj) {
  return static_cast<char>('A' + obj->LabelIndex);
}
bool DrawTextBlock(TAnaCombiBase*) { return true; }
void ClearText(TAnaCombiBase*) {}
void SetLine(TAnaCombiBase*, int, const char*) {}
int32_t ReadBkSts() { return 0; }
void WriteBkSts(HostList*, int32_t) {}

// --- geometry (measure/geometry.cpp) ---
ViewTransform BuildViewTransform(ImageRecord* image) {
  ViewTransform vt = {};
  vt.ImageW = image->ImageHdr.Width;
  vt.ImageH = image->ImageHdr.Height;
  vt.ViewW = image->ViewHdr.Width;
  vt.ViewH = image->ViewHdr.Height;
  vt.Scale = 1;
  vt.CentreX = (vt.ImageW - 1) / 2.0;
  vt.CentreY = (vt.ImageH - 1) / 2.0;
  vt.Mirror = 1;
  return vt;
}
IntPoint ImageToView(int32_t x, int32_t y, const ViewTransform&) { return {x, y}; }
IntPoint ViewToImage(int32_t x, int32_t y, const ViewTransform&) { return {x, y}; }
IntPoint RotateAboutViewCentre(int32_t x, int32_t y, const ViewTransform&) { return {x, y}; }
int32_t DistanceToSegment(IntPoint, IntPoint, IntPoint) { return 0; }
void DrawHandle(HDC, int32_t, int32_t) {}
bool PointInHandle(int32_t, int32_t, int32_t, int32_t) { return false; }
void PlaceEndLabels(int32_t, int32_t, IntPoint p1, IntPoint p2,
                    const ViewTransform&, IntPoint* q1, IntPoint* q2) {
  *q1 = p1;
  *q2 = p2;
}

// --- measurement objects (measure/dist_info.cpp) ---
TDistInfo::~TDistInfo() {}
int TDistInfo::PointCount() const { return 2; }
int32_t* TDistInfo::PointX(int) { return nullptr; }
int32_t* TDistInfo::PointY(int) { return nullptr; }
int32_t TDistInfo::MeasureKindOfClass() const { return 0; }
void TDistInfo::AssignDistInfo(TAnaBase*) {}
void TDistInfo::ReleaseEditCopy() {}
TDist2Info::TDist2Info() {}
TDist2Info::TDist2Info(int32_t, int32_t) {}
TDist3Info::TDist3Info() {}
TDist3Info::TDist3Info(int32_t, int32_t) {}
void ZARVEK_STDCALL TDist2Info::Destroy() { delete this; }
void ZARVEK_STDCALL TDist3Info::Destroy() { delete this; }
const char* ZARVEK_STDCALL TDist2Info::ClassName() { return "TDist2Info"; }
const char* ZARVEK_STDCALL TDist3Info::ClassName() { return "TDist3Info"; }
int32_t ZARVEK_STDCALL TDist2Info::Reserved0() { return 0; }
int32_t ZARVEK_STDCALL TDist2Info::Reserved1() { return 0; }
int32_t ZARVEK_STDCALL TDist2Info::Reserved2() { return 0; }
int32_t ZARVEK_STDCALL TDist2Info::Reserved3() { return 0; }
int32_t ZARVEK_STDCALL TDist2Info::Reserved4() { return 0; }
int32_t ZARVEK_STDCALL TDist3Info::Reserved0() { return 0; }
int32_t ZARVEK_STDCALL TDist3Info::Reserved1() { return 0; }
int32_t ZARVEK_STDCALL TDist3Info::Reserved2() { return 0; }
int32_t ZARVEK_STDCALL TDist3Info::Reserved3() { return 0; }
int32_t ZARVEK_STDCALL TDist3Info::Reserved4() { return 0; }
TAnaCombiBase* ZARVEK_STDCALL TDist2Info::Create() { return new TDist2Info(); }
TAnaCombiBase* ZARVEK_STDCALL TDist3Info::Create() { return new TDist3Info(); }
TDistInfo* ZARVEK_STDCALL TDist2Info::CreateWith(int32_t k, int32_t s) { return new TDist2Info(k, s); }
TDistInfo* ZARVEK_STDCALL TDist3Info::CreateWith(int32_t k, int32_t s) { return new TDist3Info(k, s); }
void ZARVEK_STDCALL TDist2Info::Assign(TAnaBase*) {}
void ZARVEK_STDCALL TDist3Info::Assign(TAnaBase*) {}
void TDist2Info::SetPoints(int32_t, int32_t, int32_t, int32_t) {}
void TDist3Info::SetPoints(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}
TDistInfo* AsDistInfo(void*) { return nullptr; }
TDist2Info* AsDist2(void*) { return nullptr; }
TDist3Info* AsDist3(void*) { return nullptr; }

// --- calculation (measure/calc.cpp) ---
long double PixelLength(const ImageHeader&) { return 1; }
void ZARVEK_STDCALL TDist2Info::Calculate() {}
void ZARVEK_STDCALL TDist3Info::Calculate() {}

// --- result text (measure/result_text.cpp) ---
void ZARVEK_STDCALL TDist2Info::BuildText() {}
void ZARVEK_STDCALL TDist3Info::BuildText() {}

// --- drawing (measure/draw.cpp) ---
bool ZARVEK_STDCALL TDist2Info::Draw() { return true; }
bool ZARVEK_STDCALL TDist3Info::Draw() { return true; }
void ZARVEK_STDCALL TDist2Info::DrawPreview(PreviewImage*) {}
void ZARVEK_STDCALL TDist3Info::DrawPreview(PreviewImage*) {}

// --- hit testing and editing (measure/edit.cpp) ---
int32_t ZARVEK_STDCALL TDist2Info::PartAction(int32_t) { return 0; }
int32_t ZARVEK_STDCALL TDist3Info::PartAction(int32_t) { return 0; }
int32_t ZARVEK_STDCALL TDist2Info::HitTest(int32_t, int32_t, int32_t, int16_t* c, int32_t*) { *c = 0; return 0; }
int32_t ZARVEK_STDCALL TDist3Info::HitTest(int32_t, int32_t, int32_t, int16_t* c, int32_t*) { *c = 0; return 0; }
void ZARVEK_STDCALL TDist2Info::Edit(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}
void ZARVEK_STDCALL TDist3Info::Edit(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}

// --- placing (measure/placing.cpp) ---
bool TDistProc::DrawDown(int32_t, int32_t, int32_t, uint8_t) { return true; }
bool TDistProc::DrawMove(int32_t, int32_t, int32_t) { return true; }
bool TDistProc::DrawUp(int32_t, int32_t, int32_t, uint8_t) { return true; }

// --- selecting and moving (measure/editing.cpp) ---
bool TDistProc::EditDown(int32_t, int32_t, int32_t, uint8_t) { return true; }
bool TDistProc::EditMove(int32_t, int32_t, int32_t, uint8_t) { return true; }
bool TDistProc::EditUp(int32_t, int32_t, int32_t, uint8_t) { return true; }
void TDistProc::AbandonDrag() {}

}  // namespace zarvek
