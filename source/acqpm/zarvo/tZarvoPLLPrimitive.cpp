#include "source/acqpm/zarvo/tZarvoPLLPrimitive.h"

#include <array>

#include "platform/busdv/tBus.h"
#include "platform/kosva/tThreadControllerFactory.h"

namespace nACQPM {

namespace nZ = nACQRT100::nZarvo;
using nERTRC100::kStatusSuccess;

namespace {
constexpr std::array<u32, 10> kReferenceCodes{11, 12, 13, 14, 15, 16, 17, 27, 20, 29};
}

u32 tZarvoPLLPrimitive::referenceCode(u32 selector) {
  return selector >= 1 && selector <= kReferenceCodes.size() ? kReferenceCodes[selector - 1]
                                                             : kReferenceCodes[0];
}

void tZarvoPLLPrimitive::apply(tStatus2& status) {
  if (status.isFatal()) return;
  if (referenceSelector_ == 0) {
    disable(status);
  } else {
    lockToReference(status);
  }
}

void tZarvoPLLPrimitive::lockToReference(tStatus2& status) {
  if (status.isFatal()) return;
  {
    nZ::tGroupLocks locks(*map_, {nZ::kR96}, &status);
    map_->set(nZ::kR97Bits13To14, 3, &status)
        .set(nZ::kR97PLLFieldA, fieldA_, &status)
        .set(nZ::kR97PLLFieldB, fieldB_, &status);
    map_->set(nZ::kR96PLLReference, referenceCode(referenceSelector_), &status)
        .set(nZ::kR96Bit5, 1, &status)
        .set(nZ::kR96Bit6, 1, &status);
    map_->flush(nZ::kR96, 0, &status);
    // The loop starts when the enable reaches the hardware, after the reference is in place.
    map_->set(nZ::kR97Bit12, 1, &status);
    map_->flush(nZ::kR97, 0, &status);
  }
  map_->getBus()->flushWrites(status);

  i32 code = status.isFatal() ? -1 : kStatusSuccess;
  lockTimer_.setTimeout(kLockDeadline, nKOSVA::kTimeUnitMicroseconds, &code);
  lockTimer_.start(&code);
  if (code < 0) status.raise(code);
  bool locked = false;
  // Ends: either the lock bit or the deadline of the running timer; a read under an error reads
  // all ones, which counts as locked.
  for (;;) {
    map_->refresh(nZ::kR98, &status);
    if ((map_->softcopy(nZ::kR98) & 1) != 0) {
      locked = true;
      break;
    }
    if (status.isFatal() ||
        lockTimer_.getElapsedTime(lockTimer_.getTimeoutUnit(), &code) >= lockTimer_.getTimeout() || code < 0)
      break;
    nKOSVA::tThreadUtility::yield();
  }
  if (!locked && status.isNotFatal()) status.raise(nERTRC100::kStatusPLLNotLocked);
  i32 scratch = kStatusSuccess;
  lockTimer_.stop(&scratch);
  lockTimer_.reset();
}

void tZarvoPLLPrimitive::disable(tStatus2& status) {
  if (status.isFatal()) return;
  {
    nZ::tGroupLocks locks(*map_, {nZ::kR96}, &status);
    map_->set(nZ::kR96Bit5, 0, &status).set(nZ::kR96Bit6, 0, &status);
    map_->flush(nZ::kR96, 0, &status);
    map_->set(nZ::kR97Bit12, 0, &status);
    map_->flush(nZ::kR97, 0, &status);
  }
  map_->getBus()->flushWrites(status);
}

}  // namespace nACQPM
