#include "source/acqrn/ai/tBaseAI_WFNSCSupervisor.h"

#include "source/toolbox/tParameterBlockValidateHelper.h"

namespace nACQRT100 {

tBaseAI_WFNSCSupervisor::tBaseAI_WFNSCSupervisor() {
  setUpAI({.commit = 1, .arm = 1, .disarm = 1, .uncommit = 1});
}

void tBaseAI_WFNSCSupervisor::writeParameters(tStatus2& status) {
  nACQPM::tBaseAI_WFNSCPrimitive* primitive = getPrimitive();
  if (status.isFatal() || primitive == nullptr) return;
  const tAI_WFNSCSettings& settings = getSettings();
  primitive->lateIsWarning = static_cast<u32>(settings.lateIsWarning);
  primitive->pollingWait = static_cast<u32>(settings.pollingWait);
  primitive->warmupSampleCount = settings.warmupSampleCount;
  primitive->waitWhenLate = settings.waitWhenLate;
}

void tBaseAI_WFNSCSupervisor::controlParameter(u32 code, nRSLAY100::iControlParameterBlock* inBlock,
                                               nRSLAY100::iControlParameterBlock* outBlock,
                                               tStatus2& status) {
  const bool disabled = getSettings().waitDisabled != 0;
  if (code == kWaitForNextSampleClock) {
    if (disabled) return;
    checkCommitted(status);
    wait(status);
    return;
  }
  if (code != kWaitForNextSampleClockWithTimeout) {
    tAISupervisor::controlParameter(code, inBlock, outBlock, status);
    return;
  }
  tParameterBlockValidateHelper::validate(inBlock, status);
  if (status.isFatal()) return;
  i32 blockCode = 0;
  const u32 timeout = inBlock->readU32(blockCode);
  tParameterBlockValidateHelper::mergeBlockStatus(tStatus2(blockCode), status);
  if (disabled) return;
  checkCommitted(status);
  // Control reaches here only with a primitive held: without one it has already reported -50004.
  getPrimitive()->setTimeout(timeout, status);
  wait(status);
}

void tBaseAI_WFNSCSupervisor::wait(tStatus2& status) {
  if (status.isFatal()) return;
  if (getSettings().pollingWait != 0) {
    getPrimitive()->waitPolled(status);
  } else {
    getPrimitive()->waitForEvent(status);
  }
}

void tBaseAI_WFNSCSupervisor::waitForNextSampleClock(tStatus2& status) {
  if (status.isFatal() || getSettings().waitDisabled != 0) return;
  checkCommitted(status);
  if (status.isNotFatal() && getPrimitive() == nullptr) status.raise(nERTRC100::kStatusMissingObject);
  if (status.isFatal() || getRuntimeFacade()->beginSampleClockWait(status) == 0) return;
  wait(status);
  tStatus2 scratch;
  getRuntimeFacade()->endSampleClockWait(scratch);
  status.merge(scratch);
}

void tBaseAI_WFNSCSupervisor::requestCancel(tStatus2& status) {
  if (status.isFatal() || getState() < nRSLAY100::kStateCommitted || getPrimitive() == nullptr) return;
  getPrimitive()->requestCancel();
}

}  // namespace nACQRT100
