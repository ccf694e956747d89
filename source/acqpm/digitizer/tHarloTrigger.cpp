/*
 * Programs the trigger side of the digitizer: pulses on the routing lines, the sample counts
 * around the trigger, and the source or level of each trigger side. The classes work on the
 * softcopies of one register map and flush what they set, so a field left unset keeps its earlier
 * value. tHarloTiming also carries out a handshake, because the device must take over new counts.
 * tHarloTrigger chooses between levels and a source from the settings, and both ways end in
 * writeLine.
 */
#include "source/acqpm/digitizer/tHarloTrigger.h"

#include "source/toolbox/tDeadlineTimer.h"

namespace nDGZRT4ACQRT100 {

using tMap = tTovanDigitizerRegisterMap;

void tHarloRouting::pulseLine(u32 line, tStatus2& status) {
  if (status.isFatal()) return;
  if (line != 2 && line != 3) return status.raise(nERTRC100::kStatusInvalidRequest);
  if (map_ == nullptr) return status.raise(nERTRC100::kStatusMissingObject);
  const u32 index = line == 2 ? nACQRT100::kTriggerLine2 : nACQRT100::kTriggerLine3;
  // Saved before the pulse bit is set, so the last write puts the whole register back as it was,
  // including the trigger code that shares it.
  const u32 before = map_->softcopy({index});
  map_->set(tMap::pulseBit(index), 1, &status);
  map_->flush({index}, 0, &status);
  map_->setAndFlush(tMap::tField{index, 0xFFFFFFFF, 0}, before, 0, &status);
}

// The trigger delay, converted to samples, moves from the post-trigger count to the pre-trigger
// count. With post 1000, pre 100, delay 300 and divider 2, the delay is 150 samples, the counts
// become 850 and 250, and the registers get 849 and 249.
void tHarloTiming::configure(tHarloTimingState& state, tTovanDigitizerRegisterMap& map,
                             const tDigitizerConfig& settings, tStatus2& status) {
  if (status.isFatal()) return;
  const u32 divider = settings.clockDivider();
  // Refused before the state is touched, and before the division below.
  if (divider == 0) return status.raise(nERTRC100::kStatusValueOutOfRange);
  state.postCount = settings.postTriggerSamples();
  state.preCount = settings.preTriggerSamples();
  state.divider = divider;
  state.delaySamples = settings.triggerDelay() / divider;
  // The signed view shows a delay longer than the post-trigger part: 1000 - 2000 gives -1000,
  // which becomes a count of 0.
  const i32 remaining = static_cast<i32>(state.postCount - state.delaySamples);
  state.postCount = remaining < 0 ? 0 : static_cast<u32>(remaining);
  state.preCount += state.delaySamples;

  // The register holds the count less one; a count of 0 is also written as 0 rather than wrapping
  // to 0xFFFFFFFF.
  map.set(tMap::kPostTriggerCountWord, state.postCount == 0 ? 0 : state.postCount - 1, &status);
  map.flush(tMap::reg(nACQRT100::kPostTriggerCount), 0, &status);
  map.set(tMap::kPreTriggerCountWord, state.preCount == 0 ? 0 : state.preCount - 1, &status);
  map.flush(tMap::reg(nACQRT100::kPreTriggerCount), 0, &status);

  // The bus refuses a read while it holds writes, and an earlier write the device refused (the run
  // bit of a failed stop, say) stays there; unchanged counts write nothing, so send it now.
  map.bus().flushWrites(status);
  nACQRT100::iFieldRegister& busy = *map.getRegister(nACQRT100::kTimingHandshakeRead);
  nACQRT100::iFieldRegister& request = *map.getRegister(nACQRT100::kTimingHandshakeWrite);
  if (busy.readField(1, &status) == 0 || status.isFatal()) return;
  // The digitizer takes new counts only after it has seen the request bit; it is asked again every
  // 10 us for 10 ms, and once more after that.
  auto askAgain = [&] {
    request.setFieldAndFlush(1, 1, &status, 0);
    nACQRT100::tDeadlineTimer::waitFor(10, nKOSVA::kTimeUnitMicroseconds);
    // An error also ends the asking, so it is not followed by the not-ready status.
    return busy.readField(1, &status) == 0 || status.isFatal();
  };
  nACQRT100::tDeadlineTimer deadline;
  i32 code = 0;
  deadline.setTimeout(10, nKOSVA::kTimeUnitMilliseconds, &code);
  deadline.start(&code);
  while (deadline.getElapsedTime(nKOSVA::kTimeUnitMilliseconds, &code) < 10) {
    if (askAgain()) return;
  }
  // If the thread was held up past the 10 ms, this last request still gives the device a chance to
  // answer.
  if (!askAgain()) status.raise(nERTRC100::kStatusDigitizerNotReady);
}

// Code and pulse bit share the line's register and go out in one flush. A null pulse leaves that
// bit as the softcopy has it.
void tHarloTrigger::writeLine(u32 code, const u32* pulse, tStatus2& status) {
  const u32 line = lineRegister();
  map_->set(tMap::triggerCode(line), code, &status);
  if (pulse != nullptr) map_->set(tMap::pulseBit(line), *pulse, &status);
  map_->flush({line}, 0, &status);
}

// Only side b can trigger on levels; side a is set up from its source even when the trigger kind
// is 2.
void tHarloTrigger::configure(const tDigitizerConfig& settings, tStatus2& status) {
  if (side_ == tSide::b && settings.triggerKind() == 2) {
    return programLevel(settings.levelA(), settings.levelB(), settings.levelMode(), settings.levelFlag(),
                        status);
  }
  configureSource(settings, status);
}

void tHarloTrigger::programLevel(u32 levelA, u32 levelB, u32 levelMode, u32 levelFlag, tStatus2& status) {
  if (status.isFatal()) return;
  if (map_ == nullptr) return status.raise(nERTRC100::kStatusMissingObject);
  struct tMode {
    u32 code;
    // True puts levelA in the low field and levelB in the high one; false swaps them.
    bool aLow;
  };
  tMode mode{};
  switch (levelMode) {
    case 1:
      // Mode 1 lets the flag choose between the results of modes 6 and 5: flag 1 gives code 0 with
      // levelB low, flag 0 gives code 1 with levelA low.
      mode = levelFlag != 0 ? tMode{0, false} : tMode{1, true};
      break;
    case 2:
      mode = {levelFlag != 0 ? 0u : 1u, false};
      break;
    case 3:
      mode = {2, false};
      break;
    case 4:
      mode = {3, false};
      break;
    case 5:
      mode = {1, true};
      break;
    case 6:
      mode = {0, false};
      break;
    default:
      return status.raise(nERTRC100::kStatusInvalidRequest);
  }
  writeLine(mode.code, nullptr, status);
  if (status.isFatal()) return;
  if (side_ == tSide::a) return status.raise(nERTRC100::kStatusInvalidRequest);
  map_->set(tMap::kLevelLow, mode.aLow ? levelA : levelB, &status);
  map_->set(tMap::kLevelHigh, mode.aLow ? levelB : levelA, &status);
  map_->flush(tMap::reg(nACQRT100::kTriggerLevels), 0, &status);
}

// Source kind 0 gives code 0 without a pulse, kind 2 code 0 with one, and kind 1 takes its code
// from the sub-kind. On side b, kind 1 also needs trigger kind 0 or 1, and 0 sets the pulse:
// sub-kind 2 with trigger kind 0 writes code 1 and pulse 1.
void tHarloTrigger::configureSource(const tDigitizerConfig& settings, tStatus2& status) {
  if (status.isFatal()) return;
  if (map_ == nullptr) return status.raise(nERTRC100::kStatusMissingObject);
  const u32 kind = settings.sourceKind(index());
  const u32 subKind = settings.sourceSubKind(index());
  u32 code = 0;
  u32 pulse = 0;
  bool known = true;
  if (kind == 2) {
    pulse = 1;
  } else if (kind == 1) {
    known = subKind == 1 || subKind == 2;
    code = subKind == 2 ? 1 : 0;
    if (side_ == tSide::b) {
      known = known && settings.triggerKind() <= 1;
      pulse = settings.triggerKind() == 0 ? 1 : 0;
    }
  } else {
    known = kind == 0;
  }
  // Unknown combinations stop here, before the line register is changed.
  if (!known) return status.raise(nERTRC100::kStatusInvalidRequest);
  writeLine(code, &pulse, status);
}

}  // namespace nDGZRT4ACQRT100
