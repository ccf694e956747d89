/*
 * Ends a DMA transfer in one of two ways and tells the completion sink how it went. A FIFO or
 * converter event goes through endWithError, which asks the worker to exit, halts the timing and
 * reports a fixed code. Otherwise completionAction polls the FIFO on the worker and reports the
 * status it gathered. Both paths use the pointers that initialize sets, so it has to run first.
 */
#include "source/acqpm/ai/tBaseAI_DMATransferPrimitive.h"

#include "platform/ertrc/statusCodes.h"
#include "platform/kosva/tClock.h"

namespace nACQPM {

using namespace nERTRC100;

namespace {
// How long the worker sleeps between two looks at the FIFO.
constexpr u64 kDrainPollNs = 10'000'000;
}  // namespace

void tBaseAI_DMATransferPrimitive::initialize(iAITimingControllerEvents& timing, tBaseAI_ADCPrimitive& adc,
                                              tBaseAIDeviceFIFOPrimitive& fifo,
                                              const nOBMOD100::tGUID* deviceGUID, tStatus2& status) {
  timing_ = &timing;
  adc_ = &adc;
  fifo_ = &fifo;
  deviceGUID_ = deviceGUID;
  status.merge(opened_);
}

tBaseAI_DMATransferPrimitive::~tBaseAI_DMATransferPrimitive() {
  // The worker's action reads this object's members: it ends before they go.
  tStatus2 scratch;
  // Each call has its own status, so an error from the exit request is not carried into
  // destroyThread.
  worker_.requestExit(scratch);
  tStatus2 destroy;
  worker_.destroyThread(destroy);
}

bool tBaseAI_DMATransferPrimitive::isValid() const {
  return timing_ != nullptr && deviceGUID_ != nullptr && report_.hasLock();
}

void tBaseAI_DMATransferPrimitive::configure(const u32* transferConfig, tStatus2& status) {
  if (status.isFatal() || transferConfig == nullptr || transferConfig == &transferConfig_) return;
  transferConfig_ = *transferConfig;
}

// Answering 1 asks for the deferred pass, where the transfer is ended.
u32 tBaseAI_DMATransferPrimitive::handleInterrupt(tPrimitive* /*source*/, tStatus2& /*status*/) { return 1; }

void tBaseAI_DMATransferPrimitive::handleDeferred(tPrimitive* /*source*/, tStatus2& status) {
  endWithError(kStatusFIFOOverflow, status);
}

void tBaseAI_DMATransferPrimitive::tADCFace::handleDeferred(tPrimitive* /*source*/, tStatus2& status) {
  owner_.endWithError(kStatusADCError, status);
}

void tBaseAI_DMATransferPrimitive::report(const tStatus2& outcome, tStatus2& status, bool atDataEnd) {
  nDMACO100::iCompletionSink* sink = sink_.load();
  report_.send(
      sink != nullptr,
      [&] {
        if (atDataEnd) {
          sink->completeAtDataEnd(outcome, status);
        } else {
          sink->complete(outcome, status);
        }
      },
      status);
}

void tBaseAI_DMATransferPrimitive::endWithError(i32 code, tStatus2& status) {
  tStatus2 local;
  local.raise(code);
  worker_.requestExit(status);
  timing_->haltAcquisition(status);
  report(local, status);
}

u32 tBaseAI_DMATransferPrimitive::completionAction(tStatus2& status) {
  u32 empty = fifo_->isEmpty(status);
  // An exit request, a stop request or an error also ends the polling, and the report below is
  // still sent.
  while (empty == 0 && !worker_.isExitRequested() && !worker_.isStopRequested() && status.isNotFatal()) {
    nKOSVA::clock().sleepNs(kDrainPollNs);
    empty = fifo_->isEmpty(status);
  }
  if (status.isFatal()) {
    // The worker's status already holds the error, so the halt gets a fresh one.
    tStatus2 halt;
    timing_->haltAcquisition(halt);
  }
  tStatus2 reporting;
  report(status, reporting);
  return 1;
}

}  // namespace nACQPM
