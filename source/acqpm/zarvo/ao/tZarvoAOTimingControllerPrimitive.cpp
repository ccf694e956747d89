/*
 * Runs the analog-output timing engine from commit to uncommit and follows a generation through
 * four interrupt pairs. State 1 is uncommitted, 2 committed, 3 armed and 4 running; the running
 * state is entered by start or, with an external start trigger, by the trigger's interrupt. A
 * generation ends through stop or through a primary interrupt pass whose deferred pass disarms the
 * engine and the FIFO. A generation number, advanced by each disarm, lets the deferred pass tell
 * whether the end it was called for is already dealt with.
 */
#include "source/acqpm/zarvo/ao/tZarvoAOTimingControllerPrimitive.h"

#include "platform/ertrc/statusCodes.h"
#include "platform/stdsc/tDeviceGUIDStatusDescription.h"
#include "source/acqpm/zarvo/ao/aoRegisters.h"
#include "source/acqrl/tZarvoEnum.h"

namespace nACQPM {

namespace nReg = nAORegister;
namespace nSource = nZarvoInterruptSource;
using nACQRT100::tZarvoEnum;
using nACQRT100::nZarvo::tGroupLocks;
using nIRQSV100::kInterruptHandled;
using nIRQSV100::kInterruptHandledDeferred;
using nIRQSV100::kInterruptNotMine;

namespace {

// The dispatcher's source of each adaptor pair.
constexpr u32 kPairSources[] = {nSource::kB1, nSource::kB6, nSource::kB0, nSource::kB2};
// The sources that disarm and the destructor mask. B5 is not in the list; the end handler masks
// it.
constexpr u32 kArmedSources[] = {nSource::kB0, nSource::kB1, nSource::kB6, nSource::kB2};

constexpr nACQRT100::nZarvo::tField kLoadA = nACQRT100::tZarvoMap::whole(nReg::kIntervalLoadA);
constexpr nACQRT100::nZarvo::tField kLoadB = nACQRT100::tZarvoMap::whole(nReg::kIntervalLoadB);

u32 flag(bool on) { return on ? 1 : 0; }

}  // namespace

tZarvoAOTimingControllerPrimitive::tZarvoAOTimingControllerPrimitive(
    const nACQRT100::tAODescription* description, const tZarvoBusResources& resources, u32 contextFlag,
    tBaseAO_FIFOPrimitive* fifo, nOBMOD100::tObject* device, tStatus2& status)
    : map_(resources.map()),
      helper_(resources.helper()),
      deviceGUID_(&resources.guid()),
      dispatcher_(resources.dispatcher()) {
  attachBase(description, contextFlag, fifo, device, status);
  if (status.isFatal()) return;
  // The engine is reset first, so that the option modes are written on top of a known state.
  helper_->resetAOTimingEngine(&status);
  // A description without timing options leaves the modes as the reset set them.
  const nACQRT100::tAOTimingOptions* options = description != nullptr ? description->timing : nullptr;
  if (options != nullptr) {
    helper_->programAOTimingModes((*options)[0], (*options)[1], (*options)[2], (*options)[3], (*options)[4],
                                  &status);
  }
  if (status.isNotFatal()) state_.setState1();
}

tZarvoAOTimingControllerPrimitive::~tZarvoAOTimingControllerPrimitive() {
  tStatus2 scratch;
  // Sources are masked before the pairs are disconnected, so that none fires into a handler being
  // removed.
  underInterruptLock(*dispatcher_, nullptr, [&](tStatus2*) {
    for (const u32 source : kArmedSources) {
      if (dispatcher_->isEnabled(source)) disableSource(source, nullptr);
    }
  });
  disconnectAll(pairs_, kPairSources, *dispatcher_, scratch);
}

// Accepts a null status and lends the bus a scratch one; does nothing when the status already
// holds an error.
void tZarvoAOTimingControllerPrimitive::flushWrites(tStatus2* status) {
  if (nACQRT100::holdsError(status)) return;
  tStatus2 scratch;
  map_->getBus()->flushWrites(status != nullptr ? *status : scratch);
}

// A source that is not listed is ignored.
void tZarvoAOTimingControllerPrimitive::disableSource(u32 source, tStatus2* status) {
  switch (source) {
    case nSource::kB0:
      return dispatcher_->disableInterruptB0(status);
    case nSource::kB1:
      return dispatcher_->disableInterruptB1(status);
    case nSource::kB2:
      return dispatcher_->disableInterruptB2(status);
    case nSource::kB5:
      return dispatcher_->disableInterruptB5(status);
    case nSource::kB6:
      return dispatcher_->disableInterruptB6(status);
    default:
      return;
  }
}

// Used by commit and by each later arm, since a finished generation has used up the counts. Repeat
// modes 1 and 2 count as repeating.
void tZarvoAOTimingControllerPrimitive::loadCounters(tStatus2& status) {
  const tAOTimingParameters& p = parameters;
  const bool repeating = p.repeatMode == 1 || p.repeatMode == 2;
  helper_->loadAOIntervalCounter(flag(repeating), p.firstBufferUpdates, p.bufferUpdates, p.bufferCount,
                                 &status);
  // For a repeating generation this is the first buffer's count less one: 1000 updates give 999.
  // Otherwise it is all ones.
  countReload_ = repeating ? p.firstBufferUpdates - 1 : 0xFFFFFFFF;
}

// Writes the whole timing setup, connects the interrupt pairs and leaves the sources masked for
// arm to enable. The timebase and its options change only between the open and close strobes.
void tZarvoAOTimingControllerPrimitive::commit(tStatus2& status) {
  if (status.isFatal()) return;
  const tAOTimingParameters& p = parameters;
  setTimeout(timeout_, status);
  {
    tGroupLocks locks(*map_, {nReg::kTimebase}, &status);
    map_->strobe(nReg::kSequence, nReg::kSequenceOpen, &status);
    map_->set(nReg::kExternalTimebaseSource,
              tZarvoEnum::validateClockSource(p.externalTimebaseSource, &status), &status);
    map_->set(nReg::kExternalTimebaseOption, flag(p.externalTimebaseOption == 1), &status);
    // Source 0 stands for no external timebase, so it clears the enable whatever code was written
    // above.
    map_->set(nReg::kExternalTimebase, flag(p.externalTimebaseSource != 0), &status);
    map_->flush(nReg::kTimebase, 0, &status);
    map_->strobe(nReg::kSequence, nReg::kSequenceClose, &status);
  }
  helper_->programAOUpdateSource(tZarvoEnum::validateAOTriggerSource(p.startTriggerSource, &status),
                                 flag(p.startTriggerInverted == 1), p.startTriggerOption1,
                                 p.startTriggerOption2, p.startTriggerOption3, p.startTriggerOption4,
                                 flag(p.startTriggerOption5 == 1), &status);
  loadCounters(status);
  // Load register A counts as the one in use from here on; updateWhileRunning compares this with
  // the board's own status.
  activeLoadB_ = 0;
  helper_->loadAOBufferCounters(
      tZarvoEnum::validateTriggerSource(p.intervalTimebaseSource, &status),
      flag(p.intervalTimebaseInverted == 1), tZarvoEnum::validateUpdateSource(p.updateSource, &status),
      flag(p.updateSourceInverted == 1), p.updateInterval, p.intervalOption, p.firstUpdateInterval, &status);
  helper_->programAOTriggerMode(p.outputOption1, p.outputOption2, p.outputOption3, &status);
  for (u32 pair = 0; pair < kPairCount; ++pair) {
    // The update pair is needed only in repeat mode 2 without polling; without its connection
    // enableUpdateInterrupt does nothing.
    if (pair == kUpdatePair && !(p.repeatMode == 2 && p.pollingWait == 0)) continue;
    // Skipping connected pairs lets commit run again without connecting them twice.
    if (pairs_[pair].isConnected() == 0) pairs_[pair].connect(*dispatcher_, kPairSources[pair], status);
  }
  // Committed even on an error, so that the undo below disconnects the pairs stored before it.
  state_.setState2();
  totalUpdates_.store(0);
  // The counters were loaded just above, so the first arm must not load them again.
  firstArm_ = 1;
  undoOnError(status, [&](tStatus2& scratch) { uncommit(scratch); });
}

void tZarvoAOTimingControllerPrimitive::uncommit(tStatus2& status) {
  // State 1 means there is nothing to undo, so a second call has no effect.
  if (status.isFatal() || state_.isState1() != 0) return;
  if (state_.isState3() != 0 || state_.isState4() != 0) {
    // The disarm gets its own status, merged afterwards, so it starts from a status that holds no
    // error.
    tStatus2 scratch;
    disarm(scratch);
    status.merge(scratch);
  }
  disconnectAll(pairs_, kPairSources, *dispatcher_, status);
  {
    tGroupLocks locks(*map_, {nReg::kTimebase, nReg::kMode}, &status);
    map_->strobe(nReg::kSequence, nReg::kSequenceOpen, &status);
    map_->setAndFlush(nReg::kExternalTimebase, 0, 0, &status);
    // The mode is left in two steps and the start trigger cleared whatever the softcopies say: the
    // engine may have changed them since they were last written.
    map_->set(nReg::kModeBits6To7, 0, &status).set(nReg::kModeBits8To10, 7, &status);
    map_->flush(nReg::kMode, 1, &status);
    map_->setAndFlush(nReg::kModeBits11To15, 0, 1, &status);
    map_->setAndFlush(nReg::kStartTriggerSource, 0, 1, &status);
    map_->strobe(nReg::kSequence, nReg::kSequenceClose, &status);
  }
  state_.setState1();
}

// Prepares one generation: reloads the counters unless this is the first arm after commit, enables
// the interrupts it needs, then arms the engine with or without the FIFO. An error anywhere
// disarms again.
void tZarvoAOTimingControllerPrimitive::arm(tStatus2& status) {
  if (status.isFatal()) return;
  const tAOTimingParameters& p = parameters;
  cancelled_.store(0);
  waitCount_ = 0;
  if (firstArm_ != 0) {
    firstArm_ = 0;
  } else {
    loadCounters(status);
  }
  underInterruptLock(*dispatcher_, &status, [&](tStatus2* s) {
    // The end of a generation that came as its stop disabled the source still stands, and would end
    // this generation as soon as the source is enabled: it is acknowledged first, as a stop request
    // does.
    if (p.repeatMode == 0) {
      map_->strobe(nReg::kStatusAcknowledge, nReg::kAcknowledgeStopB, s);
      dispatcher_->enableInterruptB0(s);
    }
    // Source 0 is a software start, for which start() sets the running state itself, so no trigger
    // interrupt is wanted.
    if (p.startTriggerSource != 0) dispatcher_->enableInterruptB1(s);
  });
  if (p.repeatMode == 2 && p.pollingWait == 0) lastCount_ = 0;
  finished_.store(0);
  setControlFlag(0, status);
  // Repeat mode 2 arms without the FIFO even when withoutFIFO is 0.
  const u32 withFIFO = flag(p.withoutFIFO == 0 && p.repeatMode != 2);
  map_->strobe(nReg::kSequence, nReg::kSequenceOpen, &status);
  map_->setAndFlush(nReg::kArmWithFIFO, withFIFO, 0, &status);
  map_->strobe(nReg::kSequence, nReg::kSequenceClose, &status);
  helper_->waitForRegisterBits(withFIFO, 1, &status);
  if (status.isNotFatal()) state_.setState3();
  undoOnError(status, [&](tStatus2& scratch) { disarm(scratch); });
}

// Halts the engine, puts the load select back, masks the sources and advances the generation, then
// wakes whoever waits for the end. It is called by stop, by uncommit, by the deferred end pass and
// as the undo of arm.
void tZarvoAOTimingControllerPrimitive::disarm(tStatus2& status) {
  if (status.isFatal()) return;
  // The deferred end pass already holds this lock when it calls disarm, so the mutex has to be
  // recursive.
  std::lock_guard guard(endLock_);
  underInterruptLock(*dispatcher_, &status, [&](tStatus2* s) {
    map_->strobe(nReg::kSequence, nReg::kSequenceOpen, s);
    map_->setAndFlush(nReg::kHalt, 1, 1, s);
    map_->strobe(nReg::kSequence, nReg::kSequenceClose, s);
    // The load register in use switches back with a load strobe between two changes of the select.
    map_->setAndFlush(nReg::kLoadSelect, flag(activeLoadB_ == 0), 1, s);
    // With activeLoadB_ at 0 the select is written as 1, the strobe follows, and the select
    // returns to 0. The writes are forced, so none is dropped because the softcopy already
    // matches.
    map_->setAndFlush(nReg::kLoadStrobe, 1, 1, s);
    map_->setAndFlush(nReg::kLoadSelect, flag(activeLoadB_ != 0), 1, s);
  });
  // The halt reaches the board before the sources are masked in a second pass under the interrupt
  // lock.
  flushWrites(&status);
  underInterruptLock(*dispatcher_, &status, [&](tStatus2* s) {
    for (const u32 source : kArmedSources) {
      if (dispatcher_->isEnabled(source)) disableSource(source, s);
    }
    // No source of this generation can be seen from here on.
    generation_.fetch_add(1);
  });
  notifyDone();
  state_.setState2();
  running_.store(0);
}

// Asks for a stop that is reported through B6 and the stop pair. The old stop flag is acknowledged
// first and the source enabled before the request, so a stale stop is not taken for this one and a
// quick one is not missed.
void tZarvoAOTimingControllerPrimitive::requestStopA(tStatus2& status) {
  if (status.isFatal()) return;
  map_->strobe(nReg::kStatusAcknowledge, nReg::kAcknowledgeStopA, &status);
  flushWrites(&status);
  underInterruptLock(*dispatcher_, &status, [&](tStatus2* s) { dispatcher_->enableInterruptB6(s); });
  {
    tGroupLocks locks(*map_, {nReg::kCommand2}, &status);
    // Command 2 is shared by start, the stop requests, the interval switch and the counter
    // latches, so they change it under its group lock.
    map_->setAndFlush(nReg::kStopRequestA, 1, 1, &status);
  }
  flushWrites(&status);
}

// The same order as in requestStopA, but the end comes through B0 and the end pair, which does not
// require the running state.
void tZarvoAOTimingControllerPrimitive::requestStopB(tStatus2& status) {
  if (status.isFatal()) return;
  map_->strobe(nReg::kStatusAcknowledge, nReg::kAcknowledgeStopB, &status);
  flushWrites(&status);
  underInterruptLock(*dispatcher_, &status, [&](tStatus2* s) { dispatcher_->enableInterruptB0(s); });
  {
    tGroupLocks locks(*map_, {nReg::kCommand2}, &status);
    map_->setAndFlush(nReg::kStopRequestB, 1, 1, &status);
  }
  flushWrites(&status);
}

// Ends a generation from the caller's side. It halts the engine, disarms the FIFO if one is used,
// then this primitive, and last stores the updates actually generated.
void tZarvoAOTimingControllerPrimitive::stop(tStatus2& status) {
  if (status.isFatal()) return;
  underInterruptLock(*dispatcher_, &status, [&](tStatus2* s) { helper_->strobeRegister22Bit13(s); });
  state_.setState3();
  if (parameters.withoutFIFO == 0) {
    // Only a finite generation can be stopped early, and the warning must not replace an error or
    // warning already in the status.
    if (parameters.repeatMode == 0 && status.isSuccess())
      nSTDSC100::raiseForDevice(status, nERTRC100::kWarningStoppedEarly, deviceGUID_);
    if (fifo_ != nullptr) fifo_->disarm(status);
  }
  disarm(status);
  // The state is no longer 4, so the refresh argument of 1 is needed to read the counters instead
  // of getting the cached total.
  totalUpdates_.store(readTotalUpdates(status, 1));
}

// Does nothing with an external trigger source; the start-trigger interrupt then sets state 4 and
// the running flag.
void tZarvoAOTimingControllerPrimitive::start(tStatus2& status) {
  if (status.isFatal() || parameters.startTriggerSource != 0) return;
  {
    tGroupLocks locks(*map_, {nReg::kCommand2}, &status);
    map_->setAndFlush(nReg::kSoftwareStart, 1, 1, &status);
  }
  flushWrites(&status);
  if (status.isFatal()) return;
  state_.setState4();
  running_.store(1);
}

void tZarvoAOTimingControllerPrimitive::setControlFlag(u32 value, tStatus2& status) {
  if (status.isFatal()) return;
  map_->set(nReg::kControlFlag, value & 1, &status);
  map_->flush(nReg::kControlFlags, 0, &status);
  map_->flush(nReg::kControlFlags, 1, &status);
  if (status.isNotFatal()) controlFlag_ = flag(value != 0);
}

void tZarvoAOTimingControllerPrimitive::softwareStrobe(tStatus2& status) {
  if (status.isFatal()) return;
  // The software update is a command register strobe, made under the interrupt lock like the halt
  // and load strobes of disarm.
  underInterruptLock(*dispatcher_, &status,
                     [&](tStatus2* s) { map_->setAndFlush(nReg::kSoftwareUpdate, 1, 1, s); });
  flushWrites(&status);
}

// Changes the update interval during a generation by filling the load register that is not in use
// and asking the board to switch to it. Only one switch can be under way at a time.
void tZarvoAOTimingControllerPrimitive::updateWhileRunning(u32 value, tStatus2& status) {
  if (status.isFatal()) return;
  const bool switched = (map_->refresh(nReg::kStatus2, &status) & nReg::kLoadBInUseBit) != 0;
  if (status.isFatal()) return;
  // The board still uses the other register than the one last selected, so the earlier switch has
  // not happened yet. Nothing has been changed at this point and the caller can try again.
  if (switched != (activeLoadB_ != 0)) return status.raise(nERTRC100::kStatusIntervalSwitchPending);
  activeLoadB_ = flag(activeLoadB_ == 0);
  {
    tGroupLocks locks(*map_, {nReg::kCommand2}, &status);
    const nACQRT100::nZarvo::tField selected = activeLoadB_ != 0 ? kLoadB : kLoadA;
    const nACQRT100::nZarvo::tField other = activeLoadB_ != 0 ? kLoadA : kLoadB;
    // The register takes the interval less one, 500 being written as 499, so the value must be at
    // least 1. It is written before the switch strobe, which puts it to use.
    map_->setAndFlush(selected, value - 1, 1, &status);
    map_->setAndFlush(nReg::kSwitchLoad, 1, 1, &status);
    map_->setAndFlush(other, parameters.firstUpdateInterval - 1, 1, &status);
  }
  flushWrites(&status);
  // Kept only when the writes succeeded, so that the parameters match the board.
  if (status.isNotFatal()) parameters.updateInterval = value;
}

u32 tZarvoAOTimingControllerPrimitive::readCounterC(tStatus2& status) {
  if (status.isFatal()) return 0;
  const u32 value = map_->refresh(nReg::kCounterC, &status);
  return status.isFatal() ? 0 : value;
}

// Holds the counter with its latch bit, reads it and lets it go. The caller must hold the command
// 2 group lock. The latch bit survives in the softcopy, so it has to be written back to 0.
// 0xFFFFFFFF marks a failure.
u32 tZarvoAOTimingControllerPrimitive::latchAndRead(nACQRT100::nZarvo::tField latch,
                                                    nACQRT100::nZarvo::tRegister counter, tStatus2& status) {
  map_->setAndFlush(latch, 1, 1, &status);
  const u32 value = map_->refresh(counter, &status);
  map_->setAndFlush(latch, 0, 1, &status);
  return status.isFatal() ? 0xFFFFFFFF : value;
}

u32 tZarvoAOTimingControllerPrimitive::readUpdateCounter(tStatus2& status) {
  if (status.isFatal()) return 0xFFFFFFFF;
  tGroupLocks locks(*map_, {nReg::kCommand2}, &status);
  return latchAndRead(nReg::kLatchUpdateCounter, nReg::kUpdateCounter, status);
}

u32 tZarvoAOTimingControllerPrimitive::readBufferCounter(tStatus2& status) {
  if (status.isFatal()) return 0xFFFFFFFF;
  tGroupLocks locks(*map_, {nReg::kCommand2}, &status);
  return latchAndRead(nReg::kLatchBufferCounter, nReg::kBufferCounter, status);
}

// Works out the updates generated so far from the two down-counters. Outside the running state it
// returns the cached total unless refresh is set, and an error also returns the cached total.
u64 tZarvoAOTimingControllerPrimitive::readTotalUpdates(tStatus2& status, u32 refresh) {
  if (status.isFatal()) return totalUpdates_.load();
  if (state_.isState4() == 0 && refresh == 0) return totalUpdates_.load();
  u32 uc = 0, bc = 0;
  {
    // Both latches are set before either read and under one lock, so that the two counts belong
    // together.
    tGroupLocks locks(*map_, {nReg::kCommand2}, &status);
    // The latches are used only while the engine runs; after a disarm the bits are written as 0
    // and the counters are read as they stand.
    const u32 latch = running_.load();
    map_->setAndFlush(nReg::kLatchUpdateCounter, latch, 1, &status);
    map_->setAndFlush(nReg::kLatchBufferCounter, latch, 1, &status);
    uc = map_->refresh(nReg::kUpdateCounter, &status);
    bc = map_->refresh(nReg::kBufferCounter, &status);
    map_->setAndFlush(nReg::kLatchUpdateCounter, 0, 1, &status);
    map_->setAndFlush(nReg::kLatchBufferCounter, 0, 1, &status);
  }
  if (status.isFatal()) return totalUpdates_.load();
  const tAOTimingParameters& p = parameters;
  // Example: bufferCount 5 and bc 3 give 2 buffers begun. With a first buffer of 1000, later ones
  // of 500 and uc at 499, the next line gives 1000 - 499 - 1 = 500, and the total is 1 * 500 + 500
  // = 1000: the first buffer is complete and the second has just begun.
  const i64 buffersDone = i64(p.bufferCount) - i64(bc);
  // Signed, because this part alone can be negative when later buffers are longer than the first;
  // the sum below evens it out.
  const i64 first = i64(p.firstBufferUpdates) - i64(uc) - 1;
  const i64 total = buffersDone == 1 ? first : (buffersDone - 1) * i64(p.bufferUpdates) + first;
  totalUpdates_.store(static_cast<u64>(total));
  return static_cast<u64>(total);
}

void tZarvoAOTimingControllerPrimitive::setupExtra(tStatus2& status) {
  if (status.isFatal()) return;
  {
    tGroupLocks locks(*map_, {nReg::kPFIDirection}, &status);
    map_->setAndFlush(nReg::kPFILine5Output, 1, 1, &status);
  }
  {
    tGroupLocks locks(*map_, {nReg::kTimebase}, &status);
    map_->setAndFlush(nReg::kTimebaseBits0To1, 3, 0, &status);
  }
  flushWrites(&status);
}

u32 tZarvoAOTimingControllerPrimitive::isUpdatePending(tStatus2& status) {
  const u32 value = map_->refresh(nReg::kStatus, &status);
  // A failed read counts as pending, so that a caller does not take an error for a finished
  // update.
  return status.isFatal() ? 1 : flag((value & nReg::kUpdateBit) != 0);
}

void tZarvoAOTimingControllerPrimitive::acknowledgeUpdate(tStatus2& status) {
  map_->strobe(nReg::kStatusAcknowledge, nReg::kAcknowledgeUpdate, &status);
}

void tZarvoAOTimingControllerPrimitive::enableUpdateInterrupt(tStatus2& status) {
  // Without a connected pair nobody would handle B2, so it stays masked.
  if (status.isFatal() || pairs_[kUpdatePair].isConnected() == 0) return;
  underInterruptLock(*dispatcher_, &status, [&](tStatus2* s) { dispatcher_->enableInterruptB2(s); });
}

// Interrupt level: the dispatcher has read the status register into its softcopy.
u32 tZarvoAOTimingControllerPrimitive::handlePairPrimary(u32 pair) {
  // A status bit can be set while its source is masked, so each case also asks the dispatcher
  // whether the source is enabled before it claims the interrupt.
  const u32 status = map_->softcopy(nReg::kStatus);
  switch (pair) {
    case kStartTriggerPair:
      if (state_.isState4() != 0 || (status & nReg::kStartTriggerBit) == 0 ||
          !dispatcher_->isEnabled(nSource::kB1))
        return kInterruptNotMine;
      // The start trigger is needed once per generation, so its source is masked as soon as it has
      // been seen.
      dispatcher_->disableInterruptB1(nullptr);
      state_.setState4();
      running_.store(1);
      return kInterruptHandled;
    case kStopPair:
      if (state_.isState4() == 0 || (status & nReg::kStopSeenBit) == 0 ||
          !dispatcher_->isEnabled(nSource::kB6))
        return kInterruptNotMine;
      dispatcher_->disableInterruptB6(nullptr);
      // Records which generation ended; the deferred pass compares this with the current number
      // after taking its locks.
      endSeenIn_.store(generation_.load());
      return kInterruptHandledDeferred;
    case kEndPair: {
      if ((status & nReg::kGenerationEndBit) == 0 || !dispatcher_->isEnabled(nSource::kB0))
        return kInterruptNotMine;
      dispatcher_->disableInterruptB0(nullptr);
      // A finite generation runs its FIFO empty at the end: that is no error.
      if (dispatcher_->isEnabled(nSource::kB5)) dispatcher_->disableInterruptB5(nullptr);
      tStatus2 scratch;
      if (parameters.bufferUpdates != 0) map_->setAndFlush(nReg::kEndStrobe, 1, 1, &scratch);
      endSeenIn_.store(generation_.load());
      return kInterruptHandledDeferred;
    }
    case kUpdatePair:
      if ((status & nReg::kUpdateBit) == 0 || !dispatcher_->isEnabled(nSource::kB2)) return kInterruptNotMine;
      // The update source stays enabled, and the event is set on each update without a deferred
      // pass.
      sampleClockEvent_->set(nullptr);
      return kInterruptHandled;
    default:
      return kInterruptNotMine;
  }
}

// Finishes a generation whose stop or end was seen by the primary pass. It takes the locks, checks
// that the generation is still the current one, stores the final total, disarms this primitive and
// the FIFO, and sets the finished flag last.
u32 tZarvoAOTimingControllerPrimitive::handlePairDeferred(u32) {
  const bool withFIFO = parameters.withoutFIFO == 0 && fifo_ != nullptr;
  // The FIFO's lock first: the FIFO's own pass holds it when it disarms this primitive.
  std::unique_lock<std::recursive_mutex> fifoEnding;
  // Held until the function returns, so both disarms below run under the FIFO's lock and this one.
  if (withFIFO) fifoEnding = std::unique_lock(fifo_->endLock());
  std::lock_guard guard(endLock_);
  // The stop of that generation came first and did all this; the board may already run the next.
  if (endSeenIn_.exchange(kNoGeneration) != generation_.load()) return 0;
  // The total is fixed before the disarms tell of the end: whoever they tell reads this total.
  const tAOTimingParameters& p = parameters;
  // The first buffer plus the others in full: bufferCount 3, bufferUpdates 1000 and a first buffer
  // of 500 give 2 * 1000 + 500 = 2500. The cast comes before the multiplication so that the
  // product cannot overflow 32 bits. bufferCount must be at least 1.
  totalUpdates_.store(u64(p.bufferCount - 1) * p.bufferUpdates + p.firstBufferUpdates);
  tStatus2 scratch;
  // Also advances the generation number, so another deferred pass for the same end finds nothing
  // left to do.
  disarm(scratch);
  if (withFIFO) fifo_->disarm(scratch);
  finished_.store(1);
  return 0;
}

}  // namespace nACQPM
