/*
 * Carries the output DMA transfer through the phases of a run: commit takes the FIFO and registers
 * the listeners, arm holds the FIFO back, start or disarm lets it go, stop reports the outcome,
 * and uncommit gives back what commit took. Stops and errors arrive through callbacks and are
 * gathered in outcome_, from which finalReport informs the coordinator. The FIFO is reached
 * through timingController_, so a non-null FIFO also proves that the controller is linked. The
 * second class hears of the first data movement from the coordinator instead of a DMA channel.
 */
#include "source/acqpm/aoRefactor/tAO_DMATransferPrimitive.h"

namespace nACQPM {

void tAO_DMATransferPrimitive::open(const char* source, tStatus2& status) {
  source_ = source;
  outcome_.setSource(source);
  if (status.isFatal()) return;
  if (!outcome_.hasLock()) return status.raise(nERTRC100::kStatusInvalidRequest);
  i32 code = 0;
  firstTransferEvent_ = nKOSVA::syncOpen({1, nKOSVA::kSyncKindNotificationEvent, 12}, &code);
  // A missing event without a negative code is still an error for the caller.
  if (firstTransferEvent_ == nullptr) status.raise(code < 0 ? code : nERTRC100::kStatusAllocationFailed);
}

tAO_DMATransferPrimitive::~tAO_DMATransferPrimitive() { nKOSVA::syncClose(firstTransferEvent_, nullptr); }

void tAO_DMATransferPrimitive::raise(i32 code, tStatus2& status) const {
  if (status.isNotFatal()) status.raise(code, nERTRC100::kComponentModule, source_, 0);
}

void tAO_DMATransferPrimitive::configure(const tAOOutputDMAConfig& config, tStatus2& status) {
  // Later phases read config_ again, so it must stay the same from commit to uncommit: uncommit
  // decides by it which listeners to remove.
  if (status.isNotFatal() && &config != &config_) config_ = config;
}

void tAO_DMATransferPrimitive::commit(tStatus2& status) {
  if (status.isFatal()) return;
  if (fifo() == nullptr) return raise(nERTRC100::kStatusMissingObject, status);
  fifo()->setOwner(this, status);
  const bool owner = status.isNotFatal();
  if (config_.noCompletionCheck == 0) timingController_->setStopListener(this, status);
  // True only if the listener was really set, so the rollback does not clear one that was never
  // registered.
  const bool listener = config_.noCompletionCheck == 0 && status.isNotFatal();
  if (config_.waitForFirstTransfer != 0) listenForFirstTransfer(true, status);
  if (status.isNotFatal()) return;
  // A failed commit leaves neither the FIFO nor the timing controller holding this primitive, which
  // its supervisor may delete before any uncommit.
  tStatus2 scratch;
  if (listener) timingController_->clearStopListener(scratch);
  // An error from clearing the listener must not reach clearOwner.
  scratch.clear();
  if (owner) fifo()->clearOwner(scratch);
}

void tAO_DMATransferPrimitive::arm(tStatus2& status) {
  if (status.isFatal()) return;
  if (fifo() == nullptr) return raise(nERTRC100::kStatusMissingObject, status);
  outcome_.reset();
  // A signal left from the previous run would let start go on before this run has moved data.
  if (firstTransferEvent_ != nullptr) firstTransferEvent_->reset(nullptr);
  fifo()->setHold(1, status);
}

void tAO_DMATransferPrimitive::start(tStatus2& status) {
  if (status.isFatal() || config_.waitForFirstTransfer == 0) return;
  if (fifo() == nullptr || firstTransferEvent_ == nullptr)
    return raise(nERTRC100::kStatusMissingObject, status);
  i32 waited = 0;
  // The event was last cleared in arm, so a transfer that came between arm and start ends the wait
  // at once. On a time-out the hold stays.
  if (firstTransferEvent_->wait(kFirstTransferTimeoutMs, &waited) == 0)
    return raise(nERTRC100::kStatusTimeout, status);
  fifo()->setHold(0, status);
}

void tAO_DMATransferPrimitive::stop(tStatus2& status) {
  if (status.isFatal()) return;
  // Only stop can ask for the check for an unfinished generation; the reports made from callbacks
  // pass false.
  finalReport(config_.noCompletionCheck == 0, status);
}

void tAO_DMATransferPrimitive::disarm(tStatus2& status) {
  // With waitForFirstTransfer the release belongs to start; otherwise the hold set by arm ends
  // here.
  if (status.isFatal() || config_.waitForFirstTransfer != 0) return;
  if (fifo() == nullptr) return raise(nERTRC100::kStatusMissingObject, status);
  fifo()->setHold(0, status);
}

void tAO_DMATransferPrimitive::uncommit(tStatus2& status) {
  if (status.isFatal()) return;
  // Comes before the FIFO test, so the first-transfer listener is removed even when no FIFO can be
  // reached.
  if (config_.waitForFirstTransfer != 0) listenForFirstTransfer(false, status);
  if (fifo() == nullptr) return raise(nERTRC100::kStatusMissingObject, status);
  if (config_.noCompletionCheck == 0) timingController_->clearStopListener(status);
  fifo()->clearOwner(status);
}

void tAO_DMATransferPrimitive::setCoordinator(nDMACO100::iCompletionSink* sink, tStatus2& status) {
  if (status.isNotFatal()) completionSink_ = sink;
}

void tAO_DMATransferPrimitive::setChannel(nDMACO100::tDMAChannel* channel, tStatus2& status) {
  if (status.isNotFatal()) dmaChannel_ = channel;
}

void tAO_DMATransferPrimitive::setTimingController(iOutputTimingControllerPrimitive* controller,
                                                   tStatus2& status) {
  if (status.isNotFatal()) timingController_ = controller;
}

void tAO_DMATransferPrimitive::setChannelIndex(u32 index, tStatus2& status) {
  if (status.isFatal()) return;
  if (fifo() == nullptr) return raise(nERTRC100::kStatusMissingObject, status);
  fifo()->setChannelIndex(index, status);
}

void tAO_DMATransferPrimitive::clearChannelIndex(tStatus2& status) {
  if (status.isFatal()) return;
  if (fifo() == nullptr) return raise(nERTRC100::kStatusMissingObject, status);
  fifo()->clearChannelIndex(status);
}

void tAO_DMATransferPrimitive::listenForFirstTransfer(bool on, tStatus2& status) {
  if (status.isFatal()) return;
  if (dmaChannel_ == nullptr) return raise(nERTRC100::kStatusMissingObject, status);
  const nDMACO100::tDMACompletionRecord record{nDMACO100::kCompletionFirstTransfer, this};
  if (on) return dmaChannel_->registerCompletion(record, status);
  dmaChannel_->unregisterCompletion(record, status);
}

void tAO_DMATransferPrimitive::finalReport(bool stopCheck, tStatus2& status) {
  outcome_.report(
      stopCheck, timingController_,
      [this](const tStatus2& outcome, tStatus2& s) {
        if (completionSink_ == nullptr) return;
        // The sink starts with a clean status, so an error or warning already in s does not keep
        // it from hearing the outcome.
        tStatus2 scratch;
        completionSink_->complete(outcome, scratch);
        s.merge(scratch);
      },
      status);
}

void tAO_DMATransferPrimitive::notifyError(const tStatus2& error) {
  outcome_.merge(error);
  tStatus2 scratch;
  finalReport(false, scratch);
}

u32 tAO_DMATransferPrimitive::outputStopped(u32 aborted) {
  outcome_.judgeStop(aborted, starvedCode(), timingController_, fifo());
  return 2;
}

void tAO_DMATransferPrimitive::reportFinalStatus() {
  tStatus2 scratch;
  finalReport(false, scratch);
}

void tAO_DMATransferPrimitive::signalFirstTransfer() {
  if (firstTransferEvent_ != nullptr) firstTransferEvent_->set(nullptr);
}

void tVanticAO_DMATransferPrimitive::setChannel(nDMACO100::tDMAChannel* /*channel*/, tStatus2& status) {
  // dmaChannel_ stays null in this class, so the base listenForFirstTransfer could only fail; the
  // override below takes its place.
  raise(nERTRC100::kStatusUnsupported, status);
}

void tVanticAO_DMATransferPrimitive::notifyDataMovementComplete(const tStatus2& /*outcome*/,
                                                                tStatus2& /*status*/) {
  signalFirstTransfer();
}

void tVanticAO_DMATransferPrimitive::listenForFirstTransfer(bool on, tStatus2& status) {
  if (status.isFatal()) return;
  // With waitForFirstTransfer the coordinator must therefore be set before commit.
  if (completionSink_ == nullptr) return raise(nERTRC100::kStatusMissingObject, status);
  completionSink_->setDataMovementObserver(on ? this : nullptr, status);
}

}  // namespace nACQPM
