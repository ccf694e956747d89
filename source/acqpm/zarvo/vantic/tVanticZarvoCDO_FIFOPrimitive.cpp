/*
 * Turns calls on the output FIFO into firmware requests through frame_, which hands each lambda a
 * tCDO_FIFO and a status. Commit attaches the event sources and sends the configuration; after
 * that a run connects the clock with startDMA, starts, stops and clears. phase_ follows the run
 * from kStarted through kStopped to kSettled, and startDMA reads it to decide whether an earlier
 * run must be cleaned up first. Here startFIFO does no such cleanup, so the clock connection has
 * to come before the start.
 */
#include "source/acqpm/zarvo/vantic/tVanticZarvoCDO_FIFOPrimitive.h"

#include "source/firmware/orvfw/tCDO_FIFO.h"

namespace nACQPM {

using nORVFW::tCDO_FIFO;

namespace {
constexpr const char* kSource = "tVanticZarvoCDO_FIFOPrimitive";
// Handed to attachListened together with kConnectOrder, three entries each. The FIFO-empty source
// is not among them: commit attaches it separately.
constexpr u32 kSources[3] = {nCDIOSource::kOutputStop, nCDIOSource::kOutputError,
                             nCDIOSource::kOutputDataRequest};
constexpr u32 kConnectOrder[3] = {tFIFOInterruptHub::kListC, tFIFOInterruptHub::kListA,
                                  tFIFOInterruptHub::kListB};
}  // namespace

tVanticZarvoCDO_FIFOPrimitive::tVanticZarvoCDO_FIFOPrimitive(const tCDIOFIFOConfig* config,
                                                             iCDIOInterruptSources* sources,
                                                             const tVanticPrimitiveContext& context,
                                                             tStatus2& status) {
  initializeObservable(config, sources, status);
  frame_.open(context.dispatcher, context.pool, status);
}

template <class Method>
void tVanticZarvoCDO_FIFOPrimitive::call(tStatus2& status, Method method) {
  frame_.call<tCDO_FIFO>(status, method);
}

bool tVanticZarvoCDO_FIFOPrimitive::isConsistent() const {
  return frame_.dispatcher() != nullptr && tBaseCDO_FIFOPrimitive::isConsistent();
}

u32 tVanticZarvoCDO_FIFOPrimitive::writeSamples(const u8* buffer, u32 byteCount, tStatus2& status) {
  if (status.isFatal()) return 0;
  const u32 width = bytesPerSample();
  nKOSVA::tVector<u32> samples;
  u32 consumed = 0;
  // A width of 0 must stay out of the loop, as the inner loop would then consume nothing and the
  // outer one never end.
  while (buffer != nullptr && width != 0 && consumed < byteCount) {
    u32 sample = 0;
    // With a width of 2 the bytes 34 12 78 56 (hex) become the samples 0x1234 and 0x5678. A fifth
    // byte would make a third sample with only its low byte filled, and count as consumed. The
    // shift fits widths up to 4, the bytes of a u32.
    for (u32 i = 0; i < width && consumed < byteCount; ++i) sample |= u32(buffer[consumed++]) << (8 * i);
    samples.pushBack(sample);
  }
  // Checked once after packing, before anything goes out, so a list with samples missing is not
  // sent. The count returned is still that of the bytes packed, so only the status tells of the
  // failure.
  if (samples.allocationFailed() != 0) {
    status.raise(nERTRC100::kStatusAllocationFailed);
    return consumed;
  }
  call(status, [&](tCDO_FIFO& fifo, tStatus2& s) {
    fifo.callMethod14(std::span<const u32>(samples.data(), samples.size()), s);
  });
  return consumed;
}

u32 tVanticZarvoCDO_FIFOPrimitive::writeSample(u32 word, tStatus2& status) {
  call(status, [&](tCDO_FIFO& fifo, tStatus2& s) { fifo.callMethod13(word, s); });
  return status.isFatal() ? 0 : bytesPerSample();
}

bool tVanticZarvoCDO_FIFOPrimitive::isFlag4Set(tStatus2&) { return false; }

bool tVanticZarvoCDO_FIFOPrimitive::isErrorConditionSet(tStatus2&) { return false; }

bool tVanticZarvoCDO_FIFOPrimitive::isFull(tStatus2& status) {
  // Starts as 1, while canTakeBlock starts the same query from 0: without an answer the FIFO is
  // reported neither full nor able to take a block.
  u8 room = 1;
  call(status, [&](tCDO_FIFO& fifo, tStatus2& s) { fifo.callMethod18(room, s); });
  return room == 0;
}

bool tVanticZarvoCDO_FIFOPrimitive::isEmpty(tStatus2& status) {
  u8 empty = 0;
  call(status, [&](tCDO_FIFO& fifo, tStatus2& s) { fifo.callMethod17(empty, s); });
  return empty != 0;
}

bool tVanticZarvoCDO_FIFOPrimitive::canTakeBlock(tStatus2& status) {
  u8 room = 0;
  call(status, [&](tCDO_FIFO& fifo, tStatus2& s) { fifo.callMethod18(room, s); });
  return room != 0;
}

void tVanticZarvoCDO_FIFOPrimitive::startFIFO(tStatus2& status) {
  if (status.isFatal()) return;
  // Whatever the answer: a start the firmware applied may still have been lost on its way back.
  phase_ = kStarted;
  call(status, [](tCDO_FIFO& fifo, tStatus2& s) { fifo.callMethod08(s); });
  state_.set(3);
}

void tVanticZarvoCDO_FIFOPrimitive::stopFIFO(tStatus2& status) {
  if (status.isFatal()) return;
  call(status, [](tCDO_FIFO& fifo, tStatus2& s) { fifo.callMethod09(s); });
  u32 started = kStarted;
  // The status was not fatal on entry, so a clear one here means that this request went through.
  // The exchange accepts only kStarted, which keeps a late or repeated stop from turning a settled
  // FIFO back into a stopped one.
  if (status.isNotFatal()) phase_.compare_exchange_strong(started, kStopped);
}

void tVanticZarvoCDO_FIFOPrimitive::clearFIFO(tStatus2& status) {
  if (status.isFatal()) return;
  call(status, [](tCDO_FIFO& fifo, tStatus2& s) { fifo.callMethod10(s); });
  u32 stopped = kStopped;
  // Settles only from kStopped. A clear sent while the phase is kStarted, as when the stop failed,
  // leaves it there, and the next startDMA stops and clears again.
  if (status.isNotFatal()) phase_.compare_exchange_strong(stopped, kSettled);
}

void tVanticZarvoCDO_FIFOPrimitive::strobeOutput(tStatus2& status) {
  call(status, [](tCDO_FIFO& fifo, tStatus2& s) { fifo.callMethod11(s); });
}

void tVanticZarvoCDO_FIFOPrimitive::clearFlag4(tStatus2& status) { refuseOnUSB(kSource, &status); }

void tVanticZarvoCDO_FIFOPrimitive::startDMA(u32 source, tStatus2& status) {
  if (status.isFatal()) return;
  // A stop or clear the firmware refused at the last run's end left the FIFO running: connected to
  // the clock it would drive this run's samples before its start, or run dry at once.
  if (phase_ != kSettled) {
    // Neither result is tested here: a fatal stop makes clearFIFO return at once, and the phase
    // then keeps its value for a later attempt. After a run whose stop and clear both succeeded,
    // this block is skipped.
    stopFIFO(status);
    clearFIFO(status);
  }
  // Keeps the low byte only, so 0x103 becomes index 3.
  const u8 index = static_cast<u8>(source);
  call(status, [&](tCDO_FIFO& fifo, tStatus2& s) { fifo.callMethod15(index, s); });
}

void tVanticZarvoCDO_FIFOPrimitive::stopDMA(u32, tStatus2& status) {
  call(status, [](tCDO_FIFO& fifo, tStatus2& s) { fifo.callMethod16(s); });
}

void tVanticZarvoCDO_FIFOPrimitive::applyInterruptMode(tStatus2& status) { refuseOnUSB(kSource, &status); }
void tVanticZarvoCDO_FIFOPrimitive::applyModeBit8(tStatus2& status) { refuseOnUSB(kSource, &status); }
void tVanticZarvoCDO_FIFOPrimitive::applyModeBit9(tStatus2& status) { refuseOnUSB(kSource, &status); }

u32 tVanticZarvoCDO_FIFOPrimitive::getInterruptMode(tStatus2&) { return interruptMode != 0 ? 1 : 2; }

void tVanticZarvoCDO_FIFOPrimitive::commit(tStatus2& status) {
  if (status.isFatal()) return;
  attachListened(kConnectOrder, kSources, status);
  // Attached only when someone has joined the fourth list, so listeners must be added before the
  // commit.
  if (hasListener(kFourthList))
    sources_->attach(nCDIOSource::kOutputFourth, fourth_.primary(), fourth_.secondary(), status);
  // Only a mode of 1 goes out as 1; 0 and every other value go out as 0.
  const u32 outputMode = interruptMode == 1 ? 1 : 0;
  call(status, [&](tCDO_FIFO& fifo, tStatus2& s) { fifo.callMethod12(outputMode, modeBit8, modeBit9, s); });
  state_.set(2);
  // Reached also when an attach or the request failed, so that uncommit can take back what was
  // done. The early return above has nothing to undo.
  undoOnError(status, [this](tStatus2& scratch) { uncommit(scratch); });
}

}  // namespace nACQPM
