#include "source/acqpm/zarvo/ai/tZarvoAITimingControllerPrimitive.h"

#include "source/acqpm/zarvo/ai/aiRegisters.h"
#include "source/acqrl/tZarvoEnum.h"

namespace nACQPM {

namespace nReg = nAIRegister;
namespace nSource = nZarvoInterruptSource;
using nACQRT100::tZarvoEnum;
using nACQRT100::nZarvo::tRegister;

namespace {
constexpr u32 word(i32 value) { return static_cast<u32>(value); }
constexpr u32 flag(bool value) { return value ? 1 : 0; }
}  // namespace

tZarvoAITimingControllerPrimitive::tZarvoAITimingControllerPrimitive(
    const nACQRT100::tAITimingDescription* timing, const nACQRT100::tAIDescription* ai,
    const tZarvoBusResources& resources, tStatus2& status)
    : map_(resources.map()), helper_(resources.helper()), dispatcher_(resources.dispatcher()) {
  initialize(timing, ai, status);
}

bool tZarvoAITimingControllerPrimitive::isValid() const {
  return tBaseAITimingControllerPrimitive::isValid() && map_ != nullptr && helper_ != nullptr &&
         dispatcher_ != nullptr;
}

template <class F>
void tZarvoAITimingControllerPrimitive::bracketed(tStatus2& status, F&& body) {
  map_->strobe(nReg::kSequence, nReg::kSequenceOpen, &status);
  body();
  map_->strobe(nReg::kSequence, nReg::kSequenceClose, &status);
}

void tZarvoAITimingControllerPrimitive::setTimingMode(u32 mode, tStatus2& status) {
  if (status.isFatal()) return;
  record_.startMode = static_cast<i32>(mode);
  if (mode >= 1 && mode <= 3) startRoutine_ = mode;
}

void tZarvoAITimingControllerPrimitive::idleSampleClock(tStatus2& status) {
  set(nReg::kSampleClockSource, 0, status);
  set(nReg::kSampleClockBit15, 0, status);
  set(nReg::kSampleClockBit5, 1, status);
  set(nReg::kSampleClockBit6, 1, status);
  set(nReg::kClockSource, 0, status);
  set(nReg::kClockBit5, 0, status);
  set(nReg::kSecondTriggerSource, 0, status);
  set(nReg::kSecondTriggerBit14, 0, status);
  set(nReg::kSecondTriggerBit12, 1, status);
  set(nReg::kSecondTriggerBit13, 1, status);
}

void tZarvoAITimingControllerPrimitive::idleThirdTrigger(tStatus2& status) {
  const std::array<i32, 24>& w = record_.block.words;
  set(nReg::kThirdTriggerSource, 0, status);
  set(nReg::kThirdTriggerBit15, 0, status);
  set(nReg::kThirdTriggerBit5, 1, status);
  set(nReg::kThirdTriggerBit6, 1, status);
  set(nReg::kThirdClockSource, tZarvoEnum::validateClockSource(word(w[20]), &status), status);
  set(nReg::kThirdClockBit14, 0, status);
  set(nReg::kThirdClockBit12, 1, status);
  set(nReg::kThirdClockBit13, 1, status);
}

void tZarvoAITimingControllerPrimitive::commit(tStatus2& status) {
  if (status.isFatal()) return;
  const u32 mode = timingMode();
  set(nReg::kTimingOptionBit6, flag(record_.item5 == 1), status);
  if (mode >= 1) programStartTrigger(status);
  programSampleClock(mode, status);
  programConvert(mode, status);
  set(nReg::kTimingControlBit12, flag(record_.item14 == 1), status);
  set(nReg::kInternalSampleTimer, record_.sampleIntervalEnable, status);
  programTimingCounters(status);
  flushWrites(status);
  connectListeners(status);
  registerSocket(map_->getBus(), status);
  if (status.isNotFatal()) {
    suppressReprogram_ = 1;
    state_.setState2();
  }
  undoOnError(status, [&](tStatus2& scratch) { uncommit(scratch); });
}

void tZarvoAITimingControllerPrimitive::programStartTrigger(tStatus2& status) {
  const std::array<i32, 24>& w = record_.block.words;
  retrigger_ = kNoRetrigger;
  set(nReg::kTriggerConfigBit0, 0, status);
  set(nReg::kStartTriggerSource,
      word(w[0]) == kNoStartTrigger ? 0 : tZarvoEnum::validateTriggerSource(word(w[0]), &status), status);
  set(nReg::kStartTriggerEdge, flag(w[1] != 0), status);
}

void tZarvoAITimingControllerPrimitive::programSampleClock(u32 mode, tStatus2& status) {
  const std::array<i32, 24>& w = record_.block.words;
  if (mode < 2) {
    set(nReg::kClockBit11, 1, status);
    return idleSampleClock(status);
  }
  retrigger_ = kNoRetrigger;
  set(nReg::kTriggerConfigBit0, 0, status);
  set(nReg::kClockBit11, flag(w[2] == 1), status);
  set(nReg::kSampleClockSource, tZarvoEnum::validateAITimingSource(word(w[3]), &status), status);
  set(nReg::kSampleClockBit15, word(w[4]), status);
  set(nReg::kSampleClockBit5, word(w[5]), status);
  const bool externalClock = record_.sampleIntervalEnable == 0 && w[3] != 0 && w[3] != 18 && w[0] != 0;
  set(nReg::kSampleClockBit6, externalClock ? 0 : word(w[6]), status);
  set(nReg::kSampleClockInternal, flag(w[15] == 1), status);
  set(nReg::kClockSource, tZarvoEnum::validateClockSource(word(w[13]), &status), status);
  set(nReg::kClockBit5, word(w[14]), status);
  set(nReg::kSecondTriggerSource, w[7] == 32 ? 0 : tZarvoEnum::validateTriggerSource(word(w[7]), &status),
      status);
  set(nReg::kSecondTriggerBit14, word(w[8]), status);
  set(nReg::kSecondTriggerBit12, word(w[9]), status);
  set(nReg::kSecondTriggerBit13, word(w[10]), status);
}

void tZarvoAITimingControllerPrimitive::programConvert(u32 mode, tStatus2& status) {
  const std::array<i32, 24>& w = record_.block.words;
  if (mode < 3) {
    set(nReg::kConvertSource, w[2] != 0 ? 28 : tZarvoEnum::validateConvertSource(word(w[11]), &status),
        status);
    set(nReg::kConvertBit4, 0, status);
    idleThirdTrigger(status);
    set(nReg::kClockBit9, 0, status);
    set(nReg::kClockBit10, 0, status);
    return;
  }
  if (record_.convertMode == 2) {
    retrigger_ = flag(record_.postTriggerCount != 0);
    set(nReg::kTriggerConfigBit0, flag(record_.item4 == 0), status);
  } else {
    retrigger_ = kNoRetrigger;
    set(nReg::kTriggerConfigBit0, 0, status);
  }
  set(nReg::kConvertSource, tZarvoEnum::validateConvertSource(word(w[11]), &status), status);
  set(nReg::kConvertBit4, word(w[12]), status);
  set(nReg::kThirdTriggerSource, tZarvoEnum::validateTriggerSource(word(w[16]), &status), status);
  set(nReg::kThirdTriggerBit15, word(w[17]), status);
  set(nReg::kThirdTriggerBit5, word(w[18]), status);
  set(nReg::kThirdTriggerBit6, word(w[19]), status);
  if (retrigger_ == 1) {
    set(nReg::kThirdClockSource, tZarvoEnum::validateClockSource(word(w[20]), &status), status);
    set(nReg::kThirdClockBit14, word(w[21]), status);
    set(nReg::kThirdClockBit12, word(w[22]), status);
    set(nReg::kThirdClockBit13, word(w[23]), status);
    set(nReg::kPostTriggerCountValue, record_.postTriggerCount - 1, status);
    set(nReg::kRetriggerBit2, 1, status);
    set(nReg::kRetriggerBit1, 1, status);
  } else if (retrigger_ == 0) {
    set(nReg::kRetriggerBit2, 0, status);
    set(nReg::kRetriggerBit1, 0, status);
  }
  if (retrigger_ <= 1) set(nReg::kPreTriggerCountValue, record_.preTriggerCount - 1, status);
  set(nReg::kClockBit9, record_.item21, status);
  set(nReg::kClockBit10, record_.item22, status);
}

void tZarvoAITimingControllerPrimitive::connectListeners(tStatus2& status) {
  if (record_.listenerKind == 1) {
    addStartListener(&startCounter_, status, 1);
    startCounter_.reset();
  } else if (record_.listenerKind == 2) {
    addSampleClockListener(&sampleClockCounter_, status);
    sampleClockCounter_.reset();
  }
  if (startListeners_.hasActive()) startPair_.connect(*dispatcher_, nSource::kA3, status);
  if (sampleClockListeners_.hasActive()) sampleClockPair_.connect(*dispatcher_, nSource::kA4, status);
  if (endPairNeeded()) endPair_.connect(*dispatcher_, nSource::kA0, status);
}

void tZarvoAITimingControllerPrimitive::programTimingCounters(tStatus2& status) {
  if (status.isFatal()) return;
  const u32 mode = timingMode();
  const std::array<i32, 24>& w = record_.block.words;
  map_->strobe(nReg::kSequence, nReg::kSequenceOpen, &status);
  for (tRegister r : {nReg::kTimingOption, nReg::kTriggerConfig, nReg::kTimingControl, nReg::kClockConfig,
                      nReg::kSampleClockConfig, nReg::kThirdTriggerConfig}) {
    map_->flush(r, 0, &status);
  }
  if (mode >= 2 && w[0] == 0 && record_.sampleIntervalEnable != 0) {
    helper_->loadSampleIntervalTimer(record_.sampleIntervalFirst - 1, record_.sampleIntervalSecond - 1, 0, 1,
                                     &status);
  }
  if (mode == 3) {
    if (w[3] == 0) {
      helper_->loadConvertTimer(record_.convertFirst - 1, record_.convertSecond - 1, 0,
                                record_.convertMode == 2 ? 6 : 0, &status);
    }
    map_->flush(nReg::kPreTriggerCount, 0, &status);
    map_->flush(nReg::kPostTriggerCount, 0, &status);
    map_->writeAndClear(nReg::kCommand, map_->softcopy(nReg::kCommand) | nReg::kCommandLoadCounters, &status);
  }
  if (record_.samplesPerChannel > 1) helper_->loadDivisor(record_.samplesPerChannel - 1, &status);
  map_->setAndFlush(nReg::kNoRetriggering, flag(retrigger_ == kNoRetrigger), 0, &status);
  map_->setAndFlush(nReg::kRetriggering, flag(retrigger_ == 1), 0, &status);
  map_->strobe(nReg::kSequence, nReg::kSequenceClose, &status);
}

void tZarvoAITimingControllerPrimitive::reprogram(tStatus2& status) {
  if (suppressReprogram_ == 0) programTimingCounters(status);
}

void tZarvoAITimingControllerPrimitive::arm(tStatus2& status) {
  if (status.isFatal()) return;
  if (schedulerAction_ != nullptr) schedulerAction_->start(status);
  const u32 mode = timingMode();
  if (mode == 2) {
    set(nReg::kThirdTriggerSource, 0x1F, status);
    set(nReg::kThirdTriggerBit15, 1, status);
    set(nReg::kThirdTriggerBit5, 0, status);
    set(nReg::kThirdTriggerBit6, 0, status);
  }
  const bool internal = record_.sampleIntervalEnable == 1;
  const bool gateA = (mode == 2 || mode == 3) && sampleClockKind_ == 2 && internal;
  const bool gateB =
      mode == 3 && sampleClockKind_ == 2 && (record_.convertMode != 1 || record_.sampleIntervalEnable == 0);
  set(nReg::kGateA, flag(gateA), status);
  set(nReg::kGateB, flag(gateB), status);
  underInterruptLock(*dispatcher_, &status, [&](tStatus2* s) {
    if (hasStartInterruptListener()) dispatcher_->enableInterruptA3(s);
    if (sampleClockListeners_.hasActive()) dispatcher_->enableInterruptA4(s);
    if (endPairNeeded()) {
      // An acquisition halted as it ended, its interrupt disabled before the service came, leaves its
      // end standing; enabled with it, this arm's run would be taken to have ended before it began.
      dispatcher_->acknowledgeInterruptA0(s);
      dispatcher_->enableInterruptA0(s);
    }
  });
  if (status.isNotFatal()) {
    suppressReprogram_ = 0;
    resetEndOfAcquisition();
    state_.setState3();
  }
  // The arm command must not interleave with the interrupt service.
  underInterruptLock(*dispatcher_, &status, [&](tStatus2* s) {
    bracketed(*s, [&] {
      map_->flush(nReg::kThirdTriggerConfig, 0, s);
      map_->flush(nReg::kTimingControl, 0, s);
    });
    u32 command = map_->softcopy(nReg::kCommand) | nReg::kCommandArm;
    if (internal) command |= nReg::kCommandArmInternalTimer;
    map_->writeAndClear(nReg::kCommand, command, s);
  });
  flushWrites(status);
  undoOnError(status, [&](tStatus2& scratch) { disarm(scratch); });
}

void tZarvoAITimingControllerPrimitive::start(tStatus2& status) {
  if (status.isFatal()) return;
  if (startRoutine_ == 0) {
    status.raise(nERTRC100::kStatusInvalidRequest);
    return;
  }
  resetEndOfAcquisition();
  if (startRoutine_ == 1) {
    helper_->strobeCommandBit0Locked(&status);
  } else if (startRoutine_ == 2) {
    helper_->writeStartStrobe4(&status);
  } else {
    helper_->writeStartStrobe1(&status);
  }
}

void tZarvoAITimingControllerPrimitive::stop(tStatus2& status) {
  if (status.isFatal() || timingMode() != 3) return;
  if (endPrimaryCalls_.get() == 0) {
    haltAcquisition(status);
    if (retrigger_ != kNoRetrigger && record_.item3 == 0 && status.isSuccess()) {
      status.raise(nERTRC100::kWarningStoppedEarly);
    }
    // The listeners hear of the end as if the hardware had ended.
    tStatus2 lockStatus;
    dispatcher_->synchronizeWithInterrupt([&] { handlePairPrimary(kEndPair); }, lockStatus);
  } else {
    suppressReprogram_ = 1;
  }
  i32 code = 0;
  // Set by the primary pass, which has run or was run just above.
  endPrimary_->wait(nKOSVA::kSyncForever, &code);
  if (endDeferredCalls_.get() == 0) handlePairDeferred(kEndPair);
  // Set by the deferred pass, which has run or was run just above.
  endDeferred_->wait(nKOSVA::kSyncForever, &code);
  resetEndOfAcquisition();
}

void tZarvoAITimingControllerPrimitive::haltAcquisition(tStatus2& status) {
  if (status.isFatal()) return;
  helper_->strobeCommandBit13Locked(&status);
  flushWrites(status);
}

void tZarvoAITimingControllerPrimitive::disarm(tStatus2& status) {
  if (status.isFatal()) return;
  haltAcquisition(status);
  underInterruptLock(*dispatcher_, &status, [&](tStatus2* s) {
    if (endPairNeeded()) dispatcher_->disableInterruptA0(s);
    if (sampleClockListeners_.hasActive()) dispatcher_->disableInterruptA4(s);
    if (hasStartInterruptListener() || startTriggerInterrupt_ != 0) dispatcher_->disableInterruptA3(s);
  });
  startTriggerInterrupt_ = 0;
  setGateBits(1, status);
  if (timingMode() == 2) {
    bracketed(status, [&] {
      set(nReg::kThirdTriggerSource, 0, status);
      set(nReg::kThirdTriggerBit15, 0, status);
      set(nReg::kThirdTriggerBit5, 0, status);
      set(nReg::kThirdTriggerBit6, 0, status);
      map_->flush(nReg::kThirdTriggerConfig, 0, &status);
    });
  }
  flushWrites(status);
  if (schedulerAction_ != nullptr) schedulerAction_->stop(status);
  if (status.isNotFatal()) state_.setState2();
}

void tZarvoAITimingControllerPrimitive::uncommit(tStatus2& status) {
  if (status.isFatal()) return;
  if (endPairNeeded()) endPair_.disconnect(*dispatcher_, nSource::kA0, status);
  if (sampleClockListeners_.hasActive()) sampleClockPair_.disconnect(*dispatcher_, nSource::kA4, status);
  if (startListeners_.hasActive()) startPair_.disconnect(*dispatcher_, nSource::kA3, status);
  if (record_.listenerKind == 1) {
    startListeners_.remove(&startCounter_, status);
    startCounter_.reset();
  } else if (record_.listenerKind == 2) {
    sampleClockListeners_.remove(&sampleClockCounter_, status);
    sampleClockCounter_.reset();
  }
  set(nReg::kTimingOptionBit6, 0, status);
  set(nReg::kStartTriggerSource, 0, status);
  set(nReg::kStartTriggerEdge, 0, status);
  set(nReg::kClockBit11, 0, status);
  idleSampleClock(status);
  idleThirdTrigger(status);
  set(nReg::kTimingControlBit12, 0, status);
  bracketed(status, [&] {
    for (tRegister r :
         {nReg::kTriggerConfig, nReg::kClockConfig, nReg::kSampleClockConfig, nReg::kThirdTriggerConfig}) {
      map_->flush(r, 0, &status);
    }
  });
  flushWrites(status);
  unregisterSocket();
  state_.setState1();
}

void tZarvoAITimingControllerPrimitive::enableStartTriggerInterrupt(tStatus2& status) {
  if (status.isFatal() || !startListeners_.hasActive()) return;
  startTriggerInterrupt_ = 1;
  underInterruptLock(*dispatcher_, &status, [&](tStatus2* s) { dispatcher_->enableInterruptA3(s); });
}

void tZarvoAITimingControllerPrimitive::setGateBits(u32 value, tStatus2& status) {
  if (status.isFatal()) return;
  bracketed(status, [&] {
    set(nReg::kGateA, value & 1, status);
    set(nReg::kGateB, value & 1, status);
    map_->flush(nReg::kTimingControl, 0, &status);
  });
}

}  // namespace nACQPM
