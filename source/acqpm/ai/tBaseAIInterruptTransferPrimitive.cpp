#include "source/acqpm/ai/tBaseAIInterruptTransferPrimitive.h"

namespace nACQPM {

using namespace nERTRC100;

void tBaseAIInterruptTransferPrimitive::initialize(iAITimingControllerEvents& timing,
                                                   tBaseAI_ADCPrimitive& adc,
                                                   tBaseAIDeviceFIFOPrimitive& fifo,
                                                   const nOBMOD100::tGUID* deviceGUID, u32 granule,
                                                   tStatus2& status) {
  timing_ = &timing;
  adc_ = &adc;
  fifo_ = &fifo;
  deviceGUID_ = deviceGUID;
  granule_ = granule;
  status.merge(opened_);
  // The call limit divides by the granule, and a granule of 0 would move nothing for ever.
  if (granule == 0) {
    if (status.isNotFatal()) status.raise(kStatusValueOutOfRange);
    return;
  }
  callLimit_ = fifo.fifoSize() * 2 / granule;
}

bool tBaseAIInterruptTransferPrimitive::isValid() const {
  const u32 word = lifeCycle_.get();
  return timing_ != nullptr && deviceGUID_ != nullptr && report_.hasLock() && granule_ != 0 &&
         word >= kIdle && word <= kArmed;
}

void tBaseAIInterruptTransferPrimitive::handleDeferred(tPrimitive* /*source*/, tStatus2& status) {
  endWithError(kStatusFIFOOverflow, status);
}

void tBaseAIInterruptTransferPrimitive::report(const tStatus2& outcome, tStatus2& status) {
  report_.send(
      writer_ != nullptr, [&] { writer_->complete(outcome, status); }, status);
}

void tBaseAIInterruptTransferPrimitive::endWithError(i32 code, tStatus2& status) {
  tStatus2 local;
  local.raise(code);
  timing_->haltAcquisition(status);
  report(local, status);
}

u32 tBaseAIInterruptTransferPrimitive::writeSamples(u32 samples, tStatus2& status) {
  const u32 width = fifo_->sampleBytes();
  return writer_->writeFromSource(samples * width, status) / width;
}

u32 tBaseAIInterruptTransferPrimitive::moveData(tStatus2& status) {
  if (writer_ == nullptr || fifo_->isDataAvailable(status) == 0) return 1;
  tStatus2 local;
  u32 moved = 0;
  for (;;) {
    const u32 units = fifo_->config().words[2];
    const u32 wanted = units * granule_;
    if (writeSamples(wanted, local) < wanted) {
      if (local.isNotFatal()) local.raise(kStatusStreamBufferFull);
      break;
    }
    moved += units;
    if (moved >= callLimit_) {
      local.raise(kStatusTooMuchData);
      break;
    }
    if (fifo_->isDataAvailable(local) == 0) {
      if (local.isNotFatal()) return 1;
      break;
    }
  }
  timing_->haltAcquisition(status);
  // The interrupt level takes no lock; the latch's exchange keeps the deferred reporters out.
  if (report_.claim()) writer_->complete(local, status);
  status.merge(local);
  return 1;
}

}  // namespace nACQPM
