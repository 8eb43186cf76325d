// Placeholders for behaviour not built yet. Each entry goes away when its
// real implementation lands in its own file.
#include "family/combi.h"
#include "measure/calc.h"
#include "measure/dist_info.h"
#include "measure/dist_proc.h"
#include "measure/geometry.h"
#include "measure/result_text.h"

namespace zarvek {



}  // namespace zarvek
