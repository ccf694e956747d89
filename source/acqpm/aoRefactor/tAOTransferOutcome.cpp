#include "source/acqpm/aoRefactor/tAOTransferOutcome.h"

namespace nACQPM {

void tAOTransferOutcome::reset() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    outcome_ = tStatus2();
  }
  report_.open();
}

void tAOTransferOutcome::record(i32 code) {
  std::lock_guard<std::mutex> guard(lock_);
  if (outcome_.isFatal()) return;
  outcome_.clear();
  outcome_.raise(code, nERTRC100::kComponentModule, source_, 0);
}

void tAOTransferOutcome::merge(const tStatus2& other) {
  if (other.getCode() == 0) return;
  std::lock_guard<std::mutex> guard(lock_);
  outcome_.merge(other);
}

void tAOTransferOutcome::judgeStop(u32 aborted, i32 starved, iOutputTimingControllerPrimitive* timing,
                                   iAO_FIFOPrimitive* fifo) {
  tStatus2 scratch;
  if (timing != nullptr) timing->stop(scratch);
  if (aborted != 0) return record(nERTRC100::kStatusOutputUpdateError);
  if (timing != nullptr &&
      (timing->isStopExpected(scratch) != 0 || timing->isGenerationComplete(scratch) != 0))
    return;
  const bool ranDry = fifo != nullptr && fifo->outputStateFlag() != 0;
  record(ranDry ? starved : nERTRC100::kStatusOutputUpdateError);
}

}  // namespace nACQPM
