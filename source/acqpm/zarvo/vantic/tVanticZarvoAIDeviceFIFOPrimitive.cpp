/*
 * Drives the firmware's analog-input FIFO object through idle, committed and armed, with one
 * firmware call per step. commit and arm move up, disarm and uncommit move down, and the down
 * steps double as the undo of a failed up step. The state in lifeCycle_ records which steps were
 * entered, and the destructor reads it to decide what to take back. Queries and reads that the
 * board does not offer end in one shared refusal.
 */
#include "source/acqpm/zarvo/vantic/tVanticZarvoAIDeviceFIFOPrimitive.h"

#include "source/firmware/orvfw/tAIDeviceFIFO.h"

namespace nACQPM {

namespace {

using nORVFW::tAIDeviceFIFO;

// Returns 0 so that a refusing method can report the error and answer in one statement. Takes a
// pointer because two of the callers are handed one.
u32 refuseHere(tStatus2* status) {
  refuseOnUSB("tVanticZarvoAIDeviceFIFOPrimitive", status);
  return 0;
}

}  // namespace

tVanticZarvoAIDeviceFIFOPrimitive::tVanticZarvoAIDeviceFIFOPrimitive(
    const nACQRT100::tAIFIFODescription* descriptor, const tVanticPrimitiveContext& context, u32 simulated,
    tStatus2& status)
    : frame_(context.dispatcher, context.pool, status) {
  // If this fails, the call below sends nothing, since the frame checks the status first.
  initialize(descriptor, status);
  if (simulated != 0) return;
  frame_.call<tAIDeviceFIFO>(status, [](tAIDeviceFIFO& fifo, tStatus2& s) { fifo.callMethod08(s); });
}

tVanticZarvoAIDeviceFIFOPrimitive::~tVanticZarvoAIDeviceFIFOPrimitive() {
  tStatus2 scratch;
  // An armed FIFO passes both tests: disarm sets kCommitted, which the next line then finds.
  if (lifeCycle_.get() == kArmed) disarm(scratch);
  if (lifeCycle_.get() == kCommitted) uncommit(scratch);
}

void tVanticZarvoAIDeviceFIFOPrimitive::commit(tStatus2& status) {
  if (status.isFatal()) return;
  const u32 sampleWidth = config_.readFactor();
  frame_.call<tAIDeviceFIFO>(status,
                             [&](tAIDeviceFIFO& fifo, tStatus2& s) { fifo.callMethod09(sampleWidth, s); });
  // The state must move before the undo. The other way round, this line would overwrite the kIdle
  // that uncommit sets.
  lifeCycle_.set(kCommitted);
  undoOnError(status, [&](tStatus2& scratch) { uncommit(scratch); });
}

void tVanticZarvoAIDeviceFIFOPrimitive::arm(tStatus2& status) {
  if (status.isFatal()) return;
  frame_.call<tAIDeviceFIFO>(status, [](tAIDeviceFIFO& fifo, tStatus2& s) { fifo.callMethod10(s); });
  lifeCycle_.set(kArmed);
  // disarm leaves kCommitted, so a failed arm falls back one step and the commit stays in force.
  undoOnError(status, [&](tStatus2& scratch) { disarm(scratch); });
}

void tVanticZarvoAIDeviceFIFOPrimitive::disarm(tStatus2& status) {
  if (status.isFatal()) return;
  frame_.call<tAIDeviceFIFO>(status, [](tAIDeviceFIFO& fifo, tStatus2& s) { fifo.callMethod11(s); });
  lifeCycle_.set(kCommitted);
}

void tVanticZarvoAIDeviceFIFOPrimitive::uncommit(tStatus2& status) {
  if (status.isFatal()) return;
  frame_.call<tAIDeviceFIFO>(status, [](tAIDeviceFIFO& fifo, tStatus2& s) { fifo.callMethod12(s); });
  lifeCycle_.set(kIdle);
}

// Needs no status check of its own, because the frame sends nothing under an error.
void tVanticZarvoAIDeviceFIFOPrimitive::clear(tStatus2& status) {
  frame_.call<tAIDeviceFIFO>(status, [](tAIDeviceFIFO& fifo, tStatus2& s) { fifo.callMethod13(s); });
}

// Answers without a firmware call and raises nothing, unlike the refused queries below.
u32 tVanticZarvoAIDeviceFIFOPrimitive::getDataCondition(tStatus2& status) {
  return status.isFatal() ? 0xFFFFFFFF : 0;
}

u32 tVanticZarvoAIDeviceFIFOPrimitive::readStatusBit10(tStatus2& status) { return refuseHere(&status); }
u32 tVanticZarvoAIDeviceFIFOPrimitive::isEmpty(tStatus2& status) { return refuseHere(&status); }
u32 tVanticZarvoAIDeviceFIFOPrimitive::isFull(tStatus2& status) { return refuseHere(&status); }
u32 tVanticZarvoAIDeviceFIFOPrimitive::isHalfFull(tStatus2& status) { return refuseHere(&status); }
void tVanticZarvoAIDeviceFIFOPrimitive::enableDataInterrupt(tStatus2& status) { refuseHere(&status); }
void tVanticZarvoAIDeviceFIFOPrimitive::disableDataInterrupt(tStatus2* status) { refuseHere(status); }

u32 tVanticZarvoAIDeviceFIFOPrimitive::readSamples(void* /*destination*/, u32 /*count*/, tStatus2& status) {
  return refuseHere(&status);
}

bool tVanticZarvoAIDeviceFIFOPrimitive::readSample(void* /*destination*/, tStatus2& status) {
  // The refusal's 0 turns into false, meaning no sample was read.
  return refuseHere(&status) != 0;
}

void tVanticZarvoAIDeviceFIFOPrimitive::applyConfiguration(tStatus2& status) { refuseHere(&status); }
void tVanticZarvoAIDeviceFIFOPrimitive::enableErrorInterrupt(tStatus2& status) { refuseHere(&status); }
void tVanticZarvoAIDeviceFIFOPrimitive::disableErrorInterrupt(tStatus2* status) { refuseHere(status); }

}  // namespace nACQPM
