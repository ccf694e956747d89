#include "source/acqpm/dio/tLineStateImage.h"

#include "platform/ertrc/statusCodes.h"

namespace nACQPM {

tLineStateImage::tLineStateImage(u32 size, tStatus2& status) {
  if (status.isFatal()) return;
  if (!bytes_.resize(size, 0)) status.raise(nERTRC100::kStatusAllocationFailed);
}

}  // namespace nACQPM
