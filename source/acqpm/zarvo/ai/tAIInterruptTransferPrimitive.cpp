/*
 * Walks the interrupt transfer through its life cycle and finishes an acquisition in two stages.
 * attach hooks the object's listeners into the FIFO, the converter and the timing controller,
 * while most of the other transitions only move the life cycle word. When the acquisition ends,
 * handleEndOfAcquisition quiets the data interrupt and waits a bounded time.
 * handleEndOfAcquisitionDeferred then empties the FIFO, reports the result and turns the interrupt
 * back on. The report_ flag opened by arm makes both stages do nothing once a result is out.
 */
#include "source/acqpm/zarvo/ai/tAIInterruptTransferPrimitive.h"

#include "source/acqpm/zarvo/ai/aiRegisters.h"

namespace nACQPM {

using namespace nERTRC100;
namespace nReg = nAIRegister;

namespace {
// How long the end of the acquisition waits for the controller's status bit, in milliseconds.
constexpr u64 kSettleMs = 30;
}  // namespace

tAIInterruptTransferPrimitive::tAIInterruptTransferPrimitive(
    nACQRT100::tZarvo* map, iAITimingControllerEvents& timing, tBaseAI_ADCPrimitive& adc,
    tBaseAIDeviceFIFOPrimitive& fifo, const nOBMOD100::tGUID* deviceGUID, u32 granule, tStatus2& status)
    : map_(map) {
  initialize(timing, adc, fifo, deviceGUID, granule, status);
  i32 code = kStatusSuccess;
  // The timeout is set once here; each end of acquisition only resets and starts the timer.
  deadline_.setTimeout(kSettleMs, nKOSVA::kTimeUnitMilliseconds, &code);
}

tAIInterruptTransferPrimitive::~tAIInterruptTransferPrimitive() {
  const u32 word = lifeCycle_.get();
  // The range covers the states in which listeners are registered, so it relies on kAttached,
  // kCommitted and kArmed being ordered numbers. In kReserved nothing is hooked up and only the
  // word has to change.
  if (word >= kAttached && word <= kArmed) {
    tStatus2 scratch;
    detach(scratch);
    if (scratch.isNotFatal()) lifeCycle_.set(kIdle);
  } else if (word == kReserved) {
    lifeCycle_.set(kIdle);
  }
}

bool tAIInterruptTransferPrimitive::isValid() const {
  return map_ != nullptr && tBaseAIInterruptTransferPrimitive::isValid();
}

// setWord ignores the request under a fatal status, so a failed step leaves the life cycle where
// it was.
void tAIInterruptTransferPrimitive::prepare(tStatus2& status) { setWord(kReserved, status); }
void tAIInterruptTransferPrimitive::cleanup(tStatus2& status) { setWord(kIdle, status); }

void tAIInterruptTransferPrimitive::attach(tStatus2& status) {
  if (status.isFatal()) return;
  fifo_->addDataListener(dataListener(), status);
  fifo_->addErrorListener(this, status);
  adc_->addListener(adcListener(), status);
  timing_->addDataListener(endListener(), status);
  setWord(kAttached, status);
  // A failure at any registration removes the whole set again, so no listener is left pointing at
  // a half-attached object.
  undoOnError(status, [this](tStatus2& scratch) { detach(scratch); });
}

void tAIInterruptTransferPrimitive::detach(tStatus2& status) {
  timing_->removeDataListener(endListener(), status);
  adc_->removeListener(adcListener(), status);
  if (status.isFatal()) {
    lifeCycle_.set(kReserved);
    return;
  }
  fifo_->removeErrorListener(this, status);
  fifo_->removeDataListener(dataListener(), status);
  lifeCycle_.set(kReserved);
}

void tAIInterruptTransferPrimitive::commit(tStatus2& status) { setWord(kCommitted, status); }

void tAIInterruptTransferPrimitive::arm(tStatus2& status) {
  if (status.isFatal()) return;
  // Each data call moves this many FIFO units at a time; none would loop at interrupt level.
  if (fifo_->config().words[2] == 0) {
    status.raise(kStatusValueOutOfRange);
  } else {
    // The report is opened before the state becomes kArmed, so an armed transfer can still deliver
    // its one result.
    report_.open();
    lifeCycle_.set(kArmed);
  }
  undoOnError(status, [this](tStatus2& scratch) { disarm(scratch); });
}

void tAIInterruptTransferPrimitive::disarm(tStatus2& status) { setWord(kCommitted, status); }
void tAIInterruptTransferPrimitive::uncommit(tStatus2& status) { setWord(kAttached, status); }

u32 tAIInterruptTransferPrimitive::handleEndOfAcquisition(tStatus2& status) {
  if (report_.isReported() != 0) return 1;
  // The data interrupt goes off first so that the data mover does not take samples while the
  // deferred stage drains the same FIFO.
  fifo_->disableDataInterrupt(&status);
  deadline_.reset();
  i32 code = kStatusSuccess;
  deadline_.start(&code);
  // A bit that does not come in time ends the wait; the drain follows all the same.
  for (;;) {
    map_->refresh(nReg::kDMAStatus, &status);
    if (map_->get(nReg::kDMAStatusBusy, &status) != 0 || status.isFatal()) break;
    if (deadline_.getElapsedTime(deadline_.getTimeoutUnit(), &code) >= deadline_.getTimeout() || code < 0)
      break;
  }
  return 1;
}

void tAIInterruptTransferPrimitive::handleEndOfAcquisitionDeferred(tStatus2& status) {
  if (report_.isReported() != 0) return;
  // The drain keeps its own status: an error that arrives in the caller's status does not stop it,
  // and what goes wrong here is what gets reported.
  tStatus2 local;
  if (writer_ != nullptr && fifo_->isEmpty(local) == 0) {
    for (;;) {
      // Samples move one granule at a time. With a granule of 4, a return of 3 or less ends the
      // drain, and if no other error explains it, the stream buffer is taken to be full.
      if (writeSamples(granule_, local) < granule_) {
        if (local.isNotFatal()) local.raise(kStatusStreamBufferFull);
        break;
      }
      if (fifo_->isEmpty(local) != 0) break;
    }
  }
  if (local.isFatal()) timing_->haltAcquisition(status);
  report(local, status);
  fifo_->enableDataInterrupt(status);
}

}  // namespace nACQPM
