/*
 * Reserves the primitive with a full rollback on failure and writes each setting into it.
 * applySettings does nothing until a primitive is held, so it may run before the reservation.
 */
#include "source/acqrn/ai/tAIImmediateTransferSupervisor.h"

namespace nACQRT100 {

void tAIImmediateTransferSupervisor::reservePrimitive(tStatus2& status) {
  if (status.isFatal()) return;
  reserveWith(reserver_, status);
  if (status.isNotFatal() && primitive_ != nullptr) return;
  // A reservation that reports success but yields no primitive becomes an error here.
  if (status.isNotFatal()) status.raise(nERTRC100::kStatusWrongClass);
  // releasePrimitive skips its work on a fatal status, hence the separate one; merging then adds
  // its outcome to the caller's.
  tStatus2 scratch;
  releasePrimitive(scratch);
  status.merge(scratch);
}

void tAIImmediateTransferSupervisor::releasePrimitive(tStatus2& status) {
  if (status.isFatal()) return;
  reserver_.release(status);
  primitive_ = nullptr;
}

void tAIImmediateTransferSupervisor::applySettings(tStatus2& status) {
  nACQPM::tBaseAIImmediateTransferPrimitive* primitive = primitive_;
  if (status.isFatal() || primitive == nullptr) return;
  const tAIImmediateTransferSettings& settings = getSettings();
  primitive->configuration = settings.primitiveConfig;
  // Each option is written both ways, so a later 0 switches off what an earlier 1 had enabled.
  if (settings.readOption1 != 0) {
    primitive->enableReadOption1(status);
  } else {
    primitive->disableReadOption1(status);
  }
  if (settings.readOption2 != 0) {
    primitive->enableReadOption2(status);
  } else {
    primitive->disableReadOption2(status);
  }
  if (settings.readOption3 != 0) {
    primitive->enableReadOption3(status);
  } else {
    primitive->disableReadOption3(status);
  }
  primitive->readParameterA = settings.readParameterA;
  primitive->readParameterB = settings.readParameterB;
  primitive->setBufferKind(settings.readBufferKind);
  primitive->readTimeout().start(settings.readTimeoutValue, settings.readTimeoutUnit, status);
}

}  // namespace nACQRT100
