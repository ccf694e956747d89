/*
 * Turns calls on the input FIFO into firmware requests: the lambdas given to frame_ receive a
 * tCDI_FIFO and a status, and results come back through captured locals. phase_ ties the runs
 * together: a start sets kStarted, an answered stop moves it to kStopped and an answered clear to
 * kSettled. Both startDMA and startFIFO go through settle first, so whichever comes first in a run
 * cleans up after the last one. Stop and clear go through callLocked, each with its own lock.
 */
#include "source/acqpm/zarvo/vantic/tVanticZarvoCDI_FIFOPrimitive.h"

#include <algorithm>

#include "source/acqpm/cdio/tCDIODMATransferLink.h"
#include "source/firmware/orvfw/tCDI_FIFO.h"

namespace nACQPM {

using nORVFW::tCDI_FIFO;

namespace {
constexpr const char* kSource = "tVanticZarvoCDI_FIFOPrimitive";
}  // namespace

tVanticZarvoCDI_FIFOPrimitive::tVanticZarvoCDI_FIFOPrimitive(const tCDIOFIFOConfig* config,
                                                             iCDIOInterruptSources* sources,
                                                             const tVanticPrimitiveContext& context,
                                                             tStatus2& status) {
  initializeHub(config, sources, status);
  // After a failed hub setup both locks stay null and the frame is never opened.
  if (status.isFatal()) return;
  stopLock_ = openTransferLock(nKOSVA::kSyncKindLock, 0, status);
  clearLock_ = openTransferLock(nKOSVA::kSyncKindLock, 0, status);
  frame_.open(context.dispatcher, context.pool, status);
}

tVanticZarvoCDI_FIFOPrimitive::~tVanticZarvoCDI_FIFOPrimitive() {
  nKOSVA::syncClose(stopLock_, nullptr);
  nKOSVA::syncClose(clearLock_, nullptr);
}

template <class Method>
void tVanticZarvoCDI_FIFOPrimitive::call(tStatus2& status, Method method) {
  frame_.call<tCDI_FIFO>(status, method);
}

bool tVanticZarvoCDI_FIFOPrimitive::isConsistent() const {
  return frame_.dispatcher() != nullptr && tBaseCDI_FIFOPrimitive::isConsistent();
}

u32 tVanticZarvoCDI_FIFOPrimitive::readSamples(u8* buffer, u32 byteCount, tStatus2& status) {
  // The local sent tells whether the lambda ran at all, not whether the firmware agreed. With
  // byteCount 8, an answer of 6 bytes copies and returns 6, and one of 10 bytes is cut to 8, so
  // the caller's buffer is never overrun.
  nKOSVA::tVector<u8> samples;
  bool sent = false;
  call(status, [&](tCDI_FIFO& fifo, tStatus2& s) {
    sent = true;
    fifo.callMethod12(byteCount, bytesPerSample(), samples, s);
  });
  if (!sent || buffer == nullptr) return 0;
  const u32 copied = std::min<u32>(byteCount, static_cast<u32>(samples.size()));
  std::copy_n(samples.begin(), copied, buffer);
  return copied;
}

bool tVanticZarvoCDI_FIFOPrimitive::isStopConditionSet(tStatus2&) { return false; }

bool tVanticZarvoCDI_FIFOPrimitive::isErrorConditionSet(tStatus2&) { return false; }

bool tVanticZarvoCDI_FIFOPrimitive::isFlag17Set(tStatus2& status) {
  refuseOnUSB(kSource, &status);
  return false;
}

bool tVanticZarvoCDI_FIFOPrimitive::isEmpty(tStatus2& status) {
  // Starts as 1, so without an answer the FIFO counts as empty; isBlockReady starts from 0 for the
  // same effect, and neither invites a read of samples nobody confirmed.
  u8 empty = 1;
  call(status, [&](tCDI_FIFO& fifo, tStatus2& s) { fifo.callMethod16(empty, s); });
  return empty != 0;
}

bool tVanticZarvoCDI_FIFOPrimitive::isBlockReady(tStatus2& status) {
  u8 available = 0;
  call(status, [&](tCDI_FIFO& fifo, tStatus2& s) { fifo.callMethod17(available, s); });
  return available != 0;
}

void tVanticZarvoCDI_FIFOPrimitive::settle(tStatus2& status) {
  if (status.isFatal() || phase_ == kSettled) return;
  // The stop must come first, as clearFIFO settles only from kStopped. From kStopped the stop is
  // sent again but leaves the phase alone, and the clear completes it. If the stop ends in a fatal
  // status, clearFIFO sends nothing and the phase stays unsettled for the next attempt.
  stopFIFO(status);
  clearFIFO(status);
}

void tVanticZarvoCDI_FIFOPrimitive::startFIFO(tStatus2& status) {
  // An immediate read connects no clock: its start is the first request of its run.
  settle(status);
  if (status.isFatal()) return;
  // Whatever the answer: a start the firmware applied may still have been lost on its way back.
  phase_ = kStarted;
  call(status, [](tCDI_FIFO& fifo, tStatus2& s) { fifo.callMethod08(s); });
  state_.set(3);
}

// The method is a plain function pointer, so the lambdas passed in cannot capture; that is why the
// frame is handed to them as an argument. The guard lives until the return, so the request is made
// entirely under the lock.
bool tVanticZarvoCDI_FIFOPrimitive::callLocked(nKOSVA::tSync* lock, tStatus2& status,
                                               void (*method)(tVanticCallFrame&, tStatus2&)) {
  if (status.isFatal()) return false;
  if (lock == nullptr) {
    status.raise(nERTRC100::kStatusMissingObject);
    return false;
  }
  i32 code = 0;
  nKOSVA::tSyncLockGuard guard(*lock, &code);
  if (!guard.isHeld()) return false;
  method(frame_, status);
  return status.isNotFatal();
}

void tVanticZarvoCDI_FIFOPrimitive::stopFIFO(tStatus2& status) {
  const bool answered = callLocked(stopLock_, status, [](tVanticCallFrame& frame, tStatus2& s) {
    frame.call<tCDI_FIFO>(s, [](tCDI_FIFO& fifo, tStatus2& c) { fifo.callMethod09(c); });
  });
  u32 started = kStarted;
  // Moves on only from kStarted: a stop on a settled FIFO leaves it settled, and a repeated one
  // leaves kStopped. The lock is already released here, so the exchange has to be atomic. It needs
  // a local for the expected value because a failed exchange overwrites it.
  if (answered) phase_.compare_exchange_strong(started, kStopped);
}

void tVanticZarvoCDI_FIFOPrimitive::clearFIFO(tStatus2& status) {
  const bool answered = callLocked(clearLock_, status, [](tVanticCallFrame& frame, tStatus2& s) {
    frame.call<tCDI_FIFO>(s, [](tCDI_FIFO& fifo, tStatus2& c) { fifo.callMethod10(c); });
  });
  u32 stopped = kStopped;
  // A clear without an answered stop before it finds kStarted and changes nothing, so the next run
  // still settles the FIFO.
  if (answered) phase_.compare_exchange_strong(stopped, kSettled);
}

bool tVanticZarvoCDI_FIFOPrimitive::getInterruptMode(tStatus2& status) {
  // A status that is already fatal answers true, whatever the mode is.
  return status.isFatal() || interruptMode != 0;
}

void tVanticZarvoCDI_FIFOPrimitive::startDMA(u32 source, tStatus2& status) {
  if (status.isFatal()) return;
  settle(status);
  // Only the low byte survives: a source of 0x102 connects index 2.
  const u8 index = static_cast<u8>(source);
  call(status, [&](tCDI_FIFO& fifo, tStatus2& s) { fifo.callMethod13(index, s); });
}

void tVanticZarvoCDI_FIFOPrimitive::stopDMA(u32, tStatus2& status) {
  call(status, [](tCDI_FIFO& fifo, tStatus2& s) { fifo.callMethod14(s); });
}

void tVanticZarvoCDI_FIFOPrimitive::applyInterruptMode(tStatus2& status) {
  // A larger mode is passed over silently, with the status left as it was.
  if (interruptMode > 1) return;
  call(status, [&](tCDI_FIFO& fifo, tStatus2& s) { fifo.callMethod11(interruptMode, s); });
}

void tVanticZarvoCDI_FIFOPrimitive::applySettingA(tStatus2& status) {
  call(status, [&](tCDI_FIFO& fifo, tStatus2& s) { fifo.callMethod15(settingA, s); });
}

}  // namespace nACQPM
