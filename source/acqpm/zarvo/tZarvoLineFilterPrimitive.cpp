#include "source/acqpm/zarvo/tZarvoLineFilterPrimitive.h"

#include "platform/ertrc/statusCodes.h"

namespace nACQPM {

namespace nZ = nACQRT100::nZarvo;

namespace {
constexpr u32 kLargestFilter = 3;

bool validFilters(const u32* filters, u32 count) {
  for (u32 line = 0; line < count; ++line)
    if (filters[line] > kLargestFilter) return false;
  return true;
}
}  // namespace

void tZarvoLineFilterPrimitive::commit(const u32* pfi, u32 pfiCount, const u32* lintra, u32 lintraCount,
                                       tStatus2& status) {
  if (status.isFatal()) return;
  if (pfiCount > kPFILines || lintraCount > kLintraLines || (pfiCount != 0 && pfi == nullptr) ||
      (lintraCount != 0 && lintra == nullptr) || !validFilters(pfi, pfiCount) ||
      !validFilters(lintra, lintraCount)) {
    return status.raise(nERTRC100::kStatusValueOutOfRange);
  }
  nZ::tGroupLocks locks(*map_, {nZ::kR94, nZ::kR95}, &status);
  for (u32 line = 0; line < pfiCount; ++line) map_->set(nZ::kR94Pairs[line], pfi[line], &status);
  for (u32 line = 0; line < lintraCount; ++line) map_->set(nZ::kR95Pairs[line], lintra[line], &status);
  map_->flush(nZ::kR94, 0, &status);
  map_->flush(nZ::kR95, 0, &status);
}

}  // namespace nACQPM
