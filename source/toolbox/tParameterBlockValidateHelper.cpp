#include "source/toolbox/tParameterBlockValidateHelper.h"

namespace nACQRT100 {

void tParameterBlockValidateHelper::validate(const nRSLAY100::iControlParameterBlock* block,
                                             tStatus2& status) {
  if (status.isNotFatal() && block == nullptr) status.raise(nERTRC100::kStatusMissingObject);
}

void tParameterBlockValidateHelper::mergeBlockStatus(const tStatus2& blockStatus, tStatus2& status) {
  if (status.isFatal()) return;
  if (blockStatus.isFatal()) {
    status = blockStatus;
  } else if (blockStatus.getCode() == nERTRC100::kStatusBlockTooShort) {
    status.raise(nERTRC100::kStatusInvalidRequest);
  }
}

}  // namespace nACQRT100
