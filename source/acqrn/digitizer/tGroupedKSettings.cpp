#include "source/acqrn/digitizer/tGroupedKSettings.h"

namespace nDGZRT4ACQRT100 {

void tGroupedKSettings::setGroupCount(u32 count, tStatus2& status) {
  if (status.isFatal()) return;
  if (!config.groups.resize(count)) status.raise(nERTRC100::kStatusAllocationFailed);
}

u32 tGroupedKSettings::packedSize() const { return 1020 + 84 * groupCount(); }

}  // namespace nDGZRT4ACQRT100
