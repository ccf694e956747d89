#include "source/acqpm/zarvo/ai/tAI_DMATransferPrimitive.h"

#include <iterator>

#include "platform/ertrc/statusCodes.h"
#include "source/acqpm/zarvo/ai/aiDMASelect.h"

namespace nACQPM {

using namespace nERTRC100;
namespace nReg = nAIRegister;

namespace {
// How long the end of the acquisition waits for the controller to settle, in milliseconds.
constexpr u64 kSettleMs = 10;
// How long disarm waits for the worker's report.
constexpr u32 kWorkerDoneMs = 5000;
}  // namespace

tAI_DMATransferPrimitive::tAI_DMATransferPrimitive(nACQRT100::tZarvo* map, iAITimingControllerEvents& timing,
                                                   tBaseAI_ADCPrimitive& adc,
                                                   tBaseAIDeviceFIFOPrimitive& fifo,
                                                   const nOBMOD100::tGUID* deviceGUID, tStatus2& status)
    : map_(map) {
  initialize(timing, adc, fifo, deviceGUID, status);
}

bool tAI_DMATransferPrimitive::isValid() const {
  return map_ != nullptr && tBaseAI_DMATransferPrimitive::isValid();
}

void tAI_DMATransferPrimitive::attach(tStatus2& status) {
  if (status.isFatal()) return;
  worker_.createThread(status);
  fifo_->addErrorListener(this, status);
  adc_->addListener(adcListener(), status);
  timing_->addDataListener(endListener(), status);
  undoOnError(status, [this](tStatus2& scratch) { detach(scratch); });
}

void tAI_DMATransferPrimitive::detach(tStatus2& status) {
  timing_->removeDataListener(endListener(), status);
  adc_->removeListener(adcListener(), status);
  if (status.isNotFatal()) fifo_->removeErrorListener(this, status);
  worker_.requestExit(status);
  worker_.destroyThread(status);
}

void tAI_DMATransferPrimitive::select(u32 code, tStatus2& status) { writeAIDMASelect(*map_, code, status); }

void tAI_DMATransferPrimitive::arm(tStatus2& status) {
  if (status.isFatal()) return;
  // The channel is unlinked (all ones) until the linker sets it; only 16 channels exist.
  const u32 channel = channel_ & 0xFF;
  if (channel >= std::size(kDMAChannelSelectCodes)) return status.raise(kStatusValueOutOfRange);
  // An error event ended the worker (or is ending it), or its action failed; this arm needs one
  // to report.
  if (worker_.hasEnded() || worker_.isExitRequested()) {
    tStatus2 scratch;
    worker_.destroyThread(scratch);
    worker_.createThread(status);
  }
  select(kDMAChannelSelectCodes[channel], status);
  deadline_.reset();
  if (status.isNotFatal()) {
    i32 code = kStatusSuccess;
    deadline_.setTimeout(kSettleMs, nKOSVA::kTimeUnitMilliseconds, &code);
    if (code < 0) status.raise(code);
  }
  worker_.signalAction(status);
  if (status.isNotFatal()) report_.open();
  undoOnError(status, [this](tStatus2& scratch) { disarm(scratch); });
}

void tAI_DMATransferPrimitive::disarm(tStatus2& status) {
  if (status.isFatal()) return;
  select(0, status);
  worker_.requestStop(status);
  worker_.waitForActionDone(kWorkerDoneMs, status);
}

void tAI_DMATransferPrimitive::handleEndOfAcquisition(tStatus2& status) {
  deadline_.reset();
  i32 code = kStatusSuccess;
  if (status.isNotFatal()) deadline_.start(&code);
  // The controller's settle bit; a wait that runs out of time goes on all the same.
  for (;;) {
    map_->refresh(nReg::kDMAStatus, &status);
    if (map_->get(nReg::kDMAStatusBusy, &status) == 0 || status.isFatal()) break;
    if (deadline_.getElapsedTime(deadline_.getTimeoutUnit(), &code) >= deadline_.getTimeout() || code < 0)
      break;
  }
  if (status.isNotFatal()) worker_.wake(status);
}

}  // namespace nACQPM
