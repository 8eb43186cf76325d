// The reference host reads the measurements' fields at byte offsets of
// its own (it sees the family, not the measurement classes): each copy
// must name the field the classes declare.
#include "measure/dist_info.h"
#include "ref_host.h"

namespace zarvek {
namespace {

namespace off = refhost::off;

ZARVEK_ASSERT_OFFSET(TDistInfo, PlaceState, off::PlaceState);
ZARVEK_ASSERT_OFFSET(TDistInfo, EditCopy, off::EditCopy);
ZARVEK_ASSERT_OFFSET(TDistInfo, MeasureKind, off::MeasureKind);
ZARVEK_ASSERT_OFFSET(TDistInfo, UpdateState, off::UpdateState);
ZARVEK_ASSERT_OFFSET(TDist2Info, Distance, off::D2Distance);
ZARVEK_ASSERT_OFFSET(TDist2Info, LineAngle, off::D2LineAngle);
ZARVEK_ASSERT_OFFSET(TDist2Info, X1, off::D2X1);
ZARVEK_ASSERT_OFFSET(TDist3Info, Distance12, off::D3Distance12);
ZARVEK_ASSERT_OFFSET(TDist3Info, Distance13, off::D3Distance13);
ZARVEK_ASSERT_OFFSET(TDist3Info, VertexAngle, off::D3VertexAngle);
ZARVEK_ASSERT_OFFSET(TDist3Info, X1, off::D3X1);

}  // namespace
}  // namespace zarvek
