/*
 * Feeds output samples to the board's FIFO, from direct writes, from a sample source that
 * interrupts call on, or by DMA. commit programs the channel order, the FIFO mode and the
 * interrupt handlers; arm resets the FIFO, clears old events and fills it for the first time;
 * disarm silences the sources and reports the final status. While running, the primary handlers
 * refill the FIFO or note an error, and the deferred handler then disarms this object and its
 * timing partner. The two levels share atomic counters and flags, and a generation number keeps a
 * late deferred pass from ending the next run.
 */
#include "source/acqpm/zarvo/ao/tZarvoAO_FIFOPrimitive.h"

#include "platform/ertrc/statusCodes.h"
#include "platform/stdsc/tDeviceGUIDStatusDescription.h"
#include "source/acqpm/ao/tBaseAOTimingControllerPrimitive.h"
#include "source/acqpm/zarvo/ao/aoRegisters.h"

namespace nACQPM {

namespace nReg = nAORegister;
namespace nSource = nZarvoInterruptSource;
using nACQRT100::nZarvo::tGroupLocks;
using nIRQSV100::kInterruptHandled;
using nIRQSV100::kInterruptHandledDeferred;
using nIRQSV100::kInterruptNotMine;
using namespace nERTRC100;

namespace {

constexpr nKOSVA::tSyncParam kRegisterLock{1, nKOSVA::kSyncKindMutex, 0};
// The reset's guard time: the FIFO takes samples again 700 ns after the reset.
constexpr u64 kGuardTime = 700;
// Indexed by pair number, so the order must match the pair enumeration: commit connects
// pairs_[pair] to the source at the same index, and handlePairPrimary tests that same source.
constexpr u32 kPairSources[] = {nSource::kB5,     nSource::kB8,     nSource::kC0,
                                nSource::kC0 + 1, nSource::kC0 + 2, nSource::kC0 + 3};
constexpr u32 kMaxChannel = nReg::kPositionCount - 1;
constexpr u32 kMaxDMAChannel = 15;

template <std::size_t... j>
consteval std::array<nACQRT100::nZarvo::tField, sizeof...(j)> positions(std::index_sequence<j...>) {
  return {nReg::channelPosition(j)...};
}
constexpr auto kPositions = positions(std::make_index_sequence<nReg::kPositionCount>());

u32 flag(bool on) { return on ? 1 : 0; }

}  // namespace

tZarvoAO_FIFOPrimitive::tZarvoAO_FIFOPrimitive(const nACQRT100::tAODescription* description,
                                               const tZarvoBusResources& resources,
                                               nOBMOD100::tObject* device, tStatus2& status)
    : map_(resources.map()),
      helper_(resources.helper()),
      deviceGUID_(&resources.guid()),
      dispatcher_(resources.dispatcher()) {
  attachBase(description, device, status);
  if (status.isFatal()) return;
  i32 code = 0;
  registerLock_ = nKOSVA::syncOpen(kRegisterLock, &code);
  if (registerLock_ == nullptr) {
    status.raise(code != 0 ? code : kStatusAllocationFailed);
    return;
  }
  state_.setState1();
}

tZarvoAO_FIFOPrimitive::~tZarvoAO_FIFOPrimitive() {
  tStatus2 scratch;
  // The sources go quiet before their handlers are disconnected, and the lock is closed last.
  disableSources(nullptr);
  disconnectAll(pairs_, kPairSources, *dispatcher_, scratch);
  nKOSVA::syncClose(registerLock_, nullptr);
}

void tZarvoAO_FIFOPrimitive::flushWrites(tStatus2* status) {
  if (nACQRT100::holdsError(status)) return;
  tStatus2 scratch;
  map_->getBus()->flushWrites(status != nullptr ? *status : scratch);
}

void tZarvoAO_FIFOPrimitive::fail(i32 code) {
  // The first error wins. Later ones are usually consequences of it, and disarm hands finalStatus_
  // to the sample source.
  if (finalStatus_.isNotFatal()) finalStatus_.raise(code);
}

// A failed read answers 1, here as in the three functions below. For this flag that means full, so
// refuses turns the write down instead of risking an overrun.
u32 tZarvoAO_FIFOPrimitive::fifoStatusFlagA(tStatus2& status) {
  const u32 value = map_->refresh(nReg::kStatus, &status);
  return status.isFatal() ? 1 : flag((value & nReg::kFIFOFullBit) != 0);
}
u32 tZarvoAO_FIFOPrimitive::fifoStatusFlagB(tStatus2& status) {
  const u32 value = map_->refresh(nReg::kStatus, &status);
  return status.isFatal() ? 1 : flag((value & nReg::kFIFOEmptyBit) != 0);
}
u32 tZarvoAO_FIFOPrimitive::fifoStatusFlagC(tStatus2& status) {
  const u32 value = map_->refresh(nReg::kStatus, &status);
  return status.isFatal() ? 1 : flag((value & nReg::kFIFOHalfFullBit) != 0);
}
u32 tZarvoAO_FIFOPrimitive::fifoStatusFlagD(tStatus2& status) {
  const u32 value = map_->refresh(nReg::kStatus, &status);
  return status.isFatal() ? 1 : flag((value & nReg::kDataRequestBit) != 0);
}

u32 tZarvoAO_FIFOPrimitive::isInterruptPending(tStatus2& status) {
  const u32 conditions = map_->refresh(nReg::kConditionStatus, &status);
  const u32 value = map_->refresh(nReg::kStatus, &status);
  return flag((value & nReg::kErrorBit) != 0 || (conditions & 0xF) != 0);
}

void tZarvoAO_FIFOPrimitive::programChannelOrder(tStatus2& status) {
  if (status.isFatal()) return;
  // Settings choose the order: each entry names a position register, and there are 16.
  if (channelCount > channelCapacity_ || channelCount > channelOrder_.size())
    return status.raise(kStatusValueOutOfRange);
  for (u32 i = 0; i < channelCount; ++i) {
    if (channelOrder_[i] > kMaxChannel) return status.raise(kStatusValueOutOfRange);
  }
  helper_->programAOFIFOMode(1, channelCount - 1, &status);
  // Every position is first marked as not scanned, so channels of an earlier order drop out. With
  // the order 2, 0, channel 2 then gets position 0 and channel 0 gets position 1. A channel listed
  // twice keeps its later position. The flushes come last, so the board gets only the finished
  // values.
  for (const nACQRT100::nZarvo::tField position : kPositions) map_->set(position, nReg::kNotScanned, &status);
  for (u32 i = 0; i < channelCount; ++i) map_->set(kPositions[channelOrder_[i]], i, &status);
  for (const nACQRT100::nZarvo::tField position : kPositions)
    map_->flush(nACQRT100::nZarvo::tRegister{position.index}, 0, &status);
  flushWrites(&status);
}

bool tZarvoAO_FIFOPrimitive::checkDMAChannel(tStatus2& status) const {
  if ((dmaChannelNumber & 0xFF) <= kMaxDMAChannel) return true;
  status.raise(kStatusValueOutOfRange);
  return false;
}

void tZarvoAO_FIFOPrimitive::commit(tStatus2& status) {
  if (status.isFatal()) return;
  // Checked before anything is programmed, because the low byte of dmaChannelNumber indexes
  // kDMAChannelSelectCodes further down.
  if (dataSourceKind == kSourceDMA && !checkDMAChannel(status)) return;
  programChannelOrder(status);
  // A nonzero fifoMode overwrites the setting itself, so prefill and refill also work with
  // condition 2 afterwards.
  if (fifoMode != 0) transferCondition = 2;
  helper_->programAOFIFOControl(transferCondition <= 3 ? transferCondition : 0, fifoMode, &status);
  if (dataSourceKind == kSourceDMA && status.isNotFatal()) {
    {
      tGroupLocks locks(*map_, {nReg::kDMASelectRegister}, &status);
      map_->setAndFlush(nReg::kAODMASelect, kDMAChannelSelectCodes[dmaChannelNumber & 0xFF], 1, &status);
    }
    flushWrites(&status);
  }
  if (dataSourceKind != kSourceNone) {
    for (u32 pair = 0; pair < kPairCount; ++pair) {
      // Only the stream source is refilled by interrupt; DMA needs just the error and condition
      // pairs. Pairs that are already connected are skipped, so a second commit does not connect
      // them twice.
      if (pair == kDataRequestPair && dataSourceKind != kSourceStream) continue;
      if (pairs_[pair].isConnected() == 0) pairs_[pair].connect(*dispatcher_, kPairSources[pair], status);
    }
  }
  if (fifoMode != 0 && dataSourceKind == kSourceDMA && status.isNotFatal()) {
    if (dmaChannel == nullptr) {
      status.raise(kStatusMissingObject);
    } else {
      dmaChannel->registerCompletion({nDMACO100::kCompletionFirstTransfer, this}, status);
      // Remembers whether the registration succeeded, so that uncommit takes back only what was
      // really registered.
      registeredWithChannel_ = flag(status.isNotFatal());
    }
  }
  state_.setState2();
  undoOnError(status, [&](tStatus2& scratch) { uncommit(scratch); });
}

void tZarvoAO_FIFOPrimitive::uncommit(tStatus2& status) {
  if (status.isFatal() || state_.isState1() != 0) return;
  if (state_.isState3() != 0 || state_.isState4() != 0) {
    // The steps that use a scratch status run even if an earlier one failed, and their errors are
    // merged afterwards. An object that is still armed is disarmed first, while its handlers are
    // connected.
    tStatus2 scratch;
    disarm(scratch);
    status.merge(scratch);
  }
  disconnectAll(pairs_, kPairSources, *dispatcher_, status);
  if (dataSourceKind == kSourceDMA) {
    tStatus2 scratch;
    {
      tGroupLocks locks(*map_, {nReg::kDMASelectRegister}, &scratch);
      map_->setAndFlush(nReg::kAODMASelect, 0, 1, &scratch);
    }
    flushWrites(&scratch);
    status.merge(scratch);
  }
  if (registeredWithChannel_ != 0 && dmaChannel != nullptr) {
    tStatus2 scratch;
    dmaChannel->unregisterCompletion({nDMACO100::kCompletionFirstTransfer, this}, scratch);
    if (scratch.isNotFatal()) registeredWithChannel_ = 0;
    status.merge(scratch);
  }
  state_.setState1();
}

void tZarvoAO_FIFOPrimitive::resetFIFO(tStatus2& status) {
  if (status.isFatal()) return;
  map_->setAndFlush(nReg::kFIFOReset, 1, 1, &status);
  // The reset must have reached the board before the guard timer starts, or the 700 ns would be
  // counted from too early a moment. arm waits for the timer before it lets samples in.
  flushWrites(&status);
  i32 code = 0;
  if (guardTimer_.isRunning()) guardTimer_.stop(&code);
  guardTimer_.setTimeout(kGuardTime, nKOSVA::kTimeUnitNanoseconds, &code);
  guardTimer_.start(&code);
  samplesWritten_.store(0);
}

void tZarvoAO_FIFOPrimitive::disableSources(tStatus2* status) {
  // The lock makes each test and its disable one step with respect to the interrupt handlers.
  underInterruptLock(*dispatcher_, status, [&](tStatus2* s) {
    if (dispatcher_->isEnabled(nSource::kB5)) dispatcher_->disableInterruptB5(s);
    if (dispatcher_->isEnabled(nSource::kB8)) dispatcher_->disableInterruptB8(s);
    for (u32 k = 0; k < 4; ++k) {
      if (dispatcher_->isEnabled(nSource::kC0 + k)) dispatcher_->disableInterruptC(k, s);
    }
  });
}

void tZarvoAO_FIFOPrimitive::prefill(tStatus2& status) {
  // The budget counts calls of fillOne. With condition 1, two channels and a half depth of 4096,
  // at most 4098 calls are made; conditions 2 and 3 stop at the full depth.
  const u32 budget = transferCondition == 1                             ? channelCount + halfDepth_
                     : transferCondition == 2 || transferCondition == 3 ? fifoDepth_
                                                                        : channelCount;
  u32 answer = 0;
  u32 taken = 0;
  do {
    answer = sampleSource != nullptr ? sampleSource->fillOne(status) : 0;
    samplesWritten_.fetch_add(answer);
    ++taken;
  } while (answer == 1 && samplesWritten_.load() != sampleCount && taken < budget);
  // Either the source gave out or the whole generation is already in the FIFO. Only the first is
  // an error, and it goes to finalStatus_, not to status, so arm still succeeds and disarm reports
  // the shortage.
  if (answer != 1 || samplesWritten_.load() == sampleCount) {
    allWritten_.store(1);
    if (samplesWritten_.load() != sampleCount && finalStatus_.isNotFatal())
      nSTDSC100::raiseForDevice(finalStatus_, kStatusOutputSourceShortAtStart, deviceGUID_);
  }
}

void tZarvoAO_FIFOPrimitive::setHold(u32 hold, tStatus2& status) {
  if (status.isFatal()) return;
  {
    tGroupLocks locks(*map_, {nReg::kHoldRegister}, &status);
    i32 code = 0;
    nKOSVA::tSyncLockGuard guard(*registerLock_, &code);
    map_->setAndFlush(nReg::kHold, hold, 0, &status);
  }
  flushWrites(&status);
}

void tZarvoAO_FIFOPrimitive::arm(tStatus2& status) {
  if (status.isFatal()) return;
  if (firstTransferEvent_ != nullptr) firstTransferEvent_->reset(nullptr);
  resetFIFO(status);
  for (u32 i = 0; i < channelCount; ++i) map_->writeAndClear(nReg::kFIFOData, 0, &status);
  resetFIFO(status);
  // Events latched in an earlier run are acknowledged before the sources are enabled; otherwise
  // they would interrupt at once and end the new run.
  map_->strobe(nReg::kStatusAcknowledge, nReg::kAcknowledgeError, &status);
  for (const nACQRT100::nZarvo::tField acknowledge : nReg::kConditionAcknowledge)
    map_->setAndFlush(acknowledge, 1, 1, &status);
  if (dataSourceKind != kSourceNone) {
    underInterruptLock(*dispatcher_, &status, [&](tStatus2* s) {
      dispatcher_->enableInterruptB5(s);
      for (u32 k = 0; k < 4; ++k) dispatcher_->enableInterruptC(k, s);
    });
  }
  sampleWritten_ = 0;
  finalStatus_.clear();
  stopped_.store(0);
  i32 code = 0;
  // Waits out what is left of the guard time from the second reset, since samples sent earlier
  // could be lost.
  guardTimer_.sleepUntilExpired(&code);
  guardTimer_.stop(&code);
  if (dataSourceKind == kSourceDMA) {
    setHold(1, status);
  } else if (dataSourceKind == kSourceStream && status.isNotFatal()) {
    samplesWritten_.store(0);
    allWritten_.store(0);
    // The FIFO is filled before B8 is enabled, so refill cannot draw on the sample source and
    // samplesWritten_ at the same time as prefill.
    if (fifoDepth_ != 0) prefill(status);
    underInterruptLock(*dispatcher_, &status, [&](tStatus2* s) { dispatcher_->enableInterruptB8(s); });
  }
  // The state is set even after an error, and the disarm below then takes it back to state 2.
  // finalStatusReported_ is cleared only on success, so a failed arm does not start a new report.
  state_.setState3();
  if (status.isNotFatal()) {
    finalStatusReported_ = 0;
  } else {
    tStatus2 scratch;
    disarm(scratch);
  }
}

void tZarvoAO_FIFOPrimitive::disarm(tStatus2& status) {
  if (status.isFatal()) return;
  // handlePairDeferred already holds endLock_ when it calls this, so the mutex must allow the same
  // thread to lock it again. A stop from another thread waits here until such a pass is through.
  std::lock_guard ending(endLock_);
  i32 code = 0;
  nKOSVA::tSyncLockGuard guard(*registerLock_, &code);
  if (code < 0) status.raise(code);
  stopped_.store(1);
  disableSources(&status);
  // No source of this generation can be seen from here on.
  underInterruptLock(*dispatcher_, nullptr, [&](tStatus2*) { generation_.fetch_add(1); });
  if (dataSourceKind == kSourceDMA) {
    map_->setAndFlush(nReg::kHold, 0, 0, &status);
    flushWrites(&status);
  }
  // The flag limits the report to one per run, however often disarm is called. The sources are off
  // by now, so the handlers no longer change finalStatus_.
  if (finalStatusReported_ == 0 && dataSourceKind != kSourceNone) {
    if (sampleSource != nullptr) sampleSource->reportFinalStatus(finalStatus_);
    finalStatusReported_ = 1;
  }
  state_.setState2();
}

void tZarvoAO_FIFOPrimitive::writeData(const i16* data, u32 count, tStatus2& status) {
  map_->writeFifo(nReg::kFIFOData, std::span(data, count), &status);
}

void tZarvoAO_FIFOPrimitive::writeUpdated(const i16* data, u32 count, tStatus2& status) {
  // If no update has been noted since the last acknowledgement, the timing partner is strobed
  // before the new samples go in. The acknowledgement below then makes the next call look for a
  // fresh update.
  if ((map_->refresh(nReg::kStatus, &status) & nReg::kUpdateBit) == 0 && timingPartner_ != nullptr)
    timingPartner_->softwareStrobe(status);
  writeData(data, count, status);
  flushWrites(&status);
  map_->strobe(nReg::kStatusAcknowledge, nReg::kAcknowledgeUpdate, &status);
  if (isInterruptPending(status) != 1 || status.isFatal()) return;
  // sampleWritten_ still describes the time before this call, because the callers set it
  // afterwards. The first write after arm therefore gives no warning, and an error or warning
  // already in status is kept.
  if (sampleWritten_ != 0 && status.isSuccess()) status.raise(kWarningUpdatePending);
  map_->strobe(nReg::kStatusAcknowledge, nReg::kAcknowledgeError, &status);
  map_->setAndFlush(nReg::kConditionAcknowledgeAll, 0xF, 1, &status);
}

bool tZarvoAO_FIFOPrimitive::refuses(u32 count, bool block, tStatus2& status) {
  const bool full = block ? fifoDepth_ >= 1 : fifoDepth_ > 1;
  bool refused = (full && fifoStatusFlagA(status) == 1) || (fifoDepth_ == 0 && fifoStatusFlagB(status) == 0);
  if (block) refused = refused || (fifoDepth_ != 0 ? fifoDepth_ <= count : channelCount <= count);
  // A failed status read counts as full, and its own error is kept in place of the refusal. For a
  // block the size matters too: with a depth of 8192, a block of 8191 can pass and one of 8192 is
  // refused.
  if (refused && status.isNotFatal()) status.raise(kStatusOutputWriteRefused);
  return refused;
}

// One flush of the posted writes per call, after the burst: what the caller does next (read the FIFO's
// status for another round, strobe or start the timing) must find the samples on the board.
u32 tZarvoAO_FIFOPrimitive::writeSamples(const i16* data, u32 count, tStatus2& status) {
  if (status.isFatal()) return 0;
  if (dataSourceKind != kSourceNone) {
    writeData(data, count, status);
    flushWrites(&status);
  } else if (fifoOption != 0) {
    writeUpdated(data, count, status);
  } else {
    if (refuses(count, true, status)) return 0;
    writeData(data, count, status);
    flushWrites(&status);
  }
  if (count != 0) sampleWritten_ = 1;
  return count;
}

u32 tZarvoAO_FIFOPrimitive::writeSample(const i16* data, tStatus2& status) {
  if (status.isFatal()) return 0;
  if (dataSourceKind == kSourceNone && fifoOption != 0) {
    // fifoOption counts only without a data source; with one, the sample goes straight to the FIFO
    // with no check for room.
    writeUpdated(data, 1, status);
  } else if (dataSourceKind != kSourceNone || !refuses(1, false, status)) {
    writeData(data, 1, status);
    flushWrites(&status);
  }
  sampleWritten_ = 1;
  return 1;
}

// Interrupt level from here on: the dispatcher has read the status registers into their softcopies.

u32 tZarvoAO_FIFOPrimitive::handleError(u32 status) {
  tStatus2 scratch;
  map_->strobe(nReg::kSequence, nReg::kSequenceOpen, &scratch);
  map_->setAndFlush(nReg::kHalt, 1, 1, &scratch);
  map_->strobe(nReg::kSequence, nReg::kSequenceClose, &scratch);
  // An error seen together with the end of the generation is not a failure: B5 is switched off,
  // and neither finalStatus_ nor stopped_ changes, so no deferred pass follows from it.
  if ((status & nReg::kGenerationEndBit) != 0) {
    dispatcher_->disableInterruptB5(nullptr);
    tStatus2 acknowledge;
    map_->strobe(nReg::kStatusAcknowledge, nReg::kAcknowledgeError, &acknowledge);
    return kInterruptHandled;
  }
  disableSources(nullptr);
  map_->strobe(nReg::kStatusAcknowledge, nReg::kAcknowledgeError, &scratch);
  // A status of its own lets the FIFO be read even if one of the writes above failed. The flag
  // tells a FIFO that ran empty from other update errors.
  tStatus2 flags;
  fail(fifoStatusFlagB(flags) == 1 ? kStatusOutputFIFOEmpty : kStatusOutputUpdateError);
  allWritten_.store(1);
  stopped_.store(1);
  return kInterruptHandledDeferred;
}

void tZarvoAO_FIFOPrimitive::refill() {
  tStatus2 scratch;
  for (;;) {
    const u32 status = map_->refresh(nReg::kStatus, &scratch);
    if ((status & nReg::kDataRequestBit) == 0 || allWritten_.load() != 0 || scratch.isFatal()) return;
    u32 request = refillChunk_;
    if (fifoStatusFlagC(scratch) != 1) {
      request = transferCondition == 1 || transferCondition == 2 ? halfDepth_ : channelCount;
      // secondaryCondition takes the request before it is cut to what is left. With 10000 samples
      // in all, 9000 written and a half depth of 4096, it becomes 4096 while only 1000 are
      // requested.
      secondaryCondition = request;
      const u64 left = sampleCount - samplesWritten_.load();
      if (request >= left) request = static_cast<u32>(left);
    } else {
      secondaryCondition = request;
    }
    const u32 written = sampleSource != nullptr ? sampleSource->fillFIFO(request, scratch) : 0;
    samplesWritten_.fetch_add(written);
    if (written != 0 && samplesWritten_.load() != sampleCount) continue;
    // Reached when the source gave nothing or the last sample is in. Setting allWritten_ ends the
    // refilling and makes handlePairPrimary switch B8 off. Only the first case is an error, and it
    // does not stop the samples already in the FIFO.
    allWritten_.store(1);
    if (samplesWritten_.load() != sampleCount) fail(kStatusOutputSourceStarved);
    return;
  }
}

u32 tZarvoAO_FIFOPrimitive::handlePairPrimary(u32 pair) {
  const u32 status = map_->softcopy(nReg::kStatus);
  u32 answer = kInterruptNotMine;
  if (pair == kErrorPair) {
    if (dispatcher_->isEnabled(nSource::kB5) && (status & nReg::kErrorBit) != 0) answer = handleError(status);
  } else if (pair == kDataRequestPair) {
    // The FIFO counts as full only if all three bits agree; any other combination goes to refill,
    // which reads the status afresh.
    const bool full = (status & nReg::kFIFOFullBit) != 0 && (status & nReg::kFIFOHalfFullBit) != 0 &&
                      (status & nReg::kFIFOEmptyBit) == 0;
    if (dispatcher_->isEnabled(nSource::kB8) && !full) {
      refill();
      answer = kInterruptHandled;
    }
  } else {
    const u32 k = pair - kFirstConditionPair;
    // Pair kFirstConditionPair + 2 gives k = 2, so it answers to source kC0 + 2 and to bit 4 of
    // the condition status.
    if (dispatcher_->isEnabled(nSource::kC0 + k) &&
        (map_->softcopy(nReg::kConditionStatus) & (1u << k)) != 0) {
      disableSources(nullptr);
      tStatus2 acknowledge;
      map_->setAndFlush(nReg::kConditionAcknowledge[k], 1, 1, &acknowledge);
      fail(kStatusOutputUpdateError);
      allWritten_.store(1);
      stopped_.store(1);
      answer = kInterruptHandledDeferred;
    }
  }
  // Two endings meet here. Once all samples are written, B8 has no more work, but the FIFO may
  // still be playing out, so nothing is disarmed. Only stopped_ leads to the deferred pass, and
  // the generation stored for it says which run it may end.
  const bool ended = stopped_.load() != 0 || (pair == kDataRequestPair && allWritten_.load() != 0);
  if (!ended || answer == kInterruptNotMine) return answer;
  if (dispatcher_->isEnabled(nSource::kB8)) dispatcher_->disableInterruptB8(nullptr);
  if (stopped_.load() == 0) return answer;
  endSeenIn_.store(generation_.load());
  return kInterruptHandledDeferred;
}

u32 tZarvoAO_FIFOPrimitive::handlePairDeferred(u32) {
  std::lock_guard ending(endLock_);
  // The stop of that generation came first and did all this; the board may already run the next.
  if (endSeenIn_.exchange(kNoGeneration) != generation_.load()) return 0;
  tStatus2 scratch;
  disarm(scratch);
  if (timingPartner_ != nullptr) timingPartner_->disarm(scratch);
  return 0;
}

}  // namespace nACQPM
