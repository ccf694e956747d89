/*
 * Programs the analog trigger's source, mode and two levels, and takes it back to an idle setting.
 * Commit writes all of them, waits out the settling time and only then moves to state 2; start
 * sets the enable afterwards. The destructor and stopIfCommitted act only on a committed trigger,
 * while construction and uncommit idle the hardware regardless.
 */
#include "source/acqpm/zarvo/ai/tZarvoAnalogTriggerPrimitive.h"

#include "platform/busdv/tBus.h"

namespace nACQPM {

namespace nZarvo = nACQRT100::nZarvo;

namespace {
constexpr nKOSVA::tTimerTimeUnit kMicroseconds = 2;
// Indices count from 0 while the header numbers the parameters from 1: parameter 1, the source, is
// index 0.
constexpr u32 kSourceParameter = 0, kModeParameter = 1, kLevelAParameter = 2, kLevelBParameter = 3;
}  // namespace

void tZarvoLevelRegister::setValue(u16 value, tStatus2& status) {
  map_->setAndFlush(index_ == 0 ? nZarvo::kR158Whole : nZarvo::kR159Whole, value, 0, &status);
}

tZarvoAnalogTriggerPrimitive::tZarvoAnalogTriggerPrimitive(const tZarvoLevelRegister& levelA,
                                                           const tZarvoLevelRegister& levelB,
                                                           u32 settlingTime, tZarvoBusResources& resources,
                                                           tStatus2& status)
    : map_(resources.map()), levelA_(levelA), levelB_(levelB) {
  i32 code = 0;
  settling_.setTimeout(settlingTime, kMicroseconds, &code);
  // The timer reports through a plain code; only a negative one is an error, and it does not
  // replace an earlier fatal status.
  if (code < 0 && status.isNotFatal()) status.raise(code);
  idle(status);
  lifeState_.setState1();
}

tZarvoAnalogTriggerPrimitive::~tZarvoAnalogTriggerPrimitive() {
  if (lifeState_.getState() != kCommitted) return;
  tStatus2 scratch;
  idle(scratch);
  lifeState_.setState1();
}

// Mode 3 gives code 4 and mode 4 gives code 6; a mode of 5 or more falls back to code 0.
u32 tZarvoAnalogTriggerPrimitive::modeCode(u32 mode) {
  constexpr u32 kCodes[] = {0, 1, 2, 4, 6};
  return mode < 5 ? kCodes[mode] : 0;
}

// Sources 0 and 2, and values from 4 up, give code 1. Code 3 is not among the results, so it stays
// the mark of an idle trigger.
u32 tZarvoAnalogTriggerPrimitive::sourceCode(u32 source) {
  constexpr u32 kCodes[] = {1, 0, 1, 2};
  return source < 4 ? kCodes[source] : 1;
}

void tZarvoAnalogTriggerPrimitive::flushWrites(tStatus2& status) {
  if (status.isNotFatal()) map_->getBus()->flushWrites(status);
}

void tZarvoAnalogTriggerPrimitive::programSource(tStatus2& status) {
  map_->set(nZarvo::kR73Bits0To1, sourceCode(parameters_[kSourceParameter]), &status);
  map_->flush(nZarvo::kR73, 0, &status);
}

void tZarvoAnalogTriggerPrimitive::commit(tStatus2& status) {
  if (status.isFatal()) return;
  {
    // R16 holds the mode and both enables, so commit, start and idle change its softcopy under the
    // same group lock.
    nZarvo::tGroupLocks lock(*map_, {nZarvo::kR16}, &status);
    programSource(status);
    map_->set(nZarvo::kR16Bits0To2, modeCode(parameters_[kModeParameter]), &status);
    map_->flush(nZarvo::kR16, 0, &status);
    flushWrites(status);
  }
  levelA_.setValue(static_cast<u16>(parameters_[kLevelAParameter]), status);
  levelB_.setValue(static_cast<u16>(parameters_[kLevelBParameter]), status);
  // Flushed before the timer starts, so that the settling time counts from levels that have
  // reached the board.
  flushWrites(status);
  if (status.isNotFatal()) {
    i32 code = 0;
    settling_.start(&code);
    settling_.sleepUntilExpired(&code);
    settling_.reset();
    if (code < 0) status.raise(code);
  }
  if (status.isNotFatal()) lifeState_.setState2();
  if (status.isNotFatal()) return;
  // The status is fatal here and uncommit would return at once on it, hence the scratch one.
  tStatus2 scratch;
  uncommit(scratch);
}

void tZarvoAnalogTriggerPrimitive::start(tStatus2& status) {
  if (status.isFatal()) return;
  nZarvo::tGroupLocks lock(*map_, {nZarvo::kR16}, &status);
  map_->setAndFlush(nZarvo::kR16Bit3, 1, 0, &status);
  const u32 mode = parameters_[kModeParameter];
  // Only modes 3 and 4, the ones with codes 4 and 6, take the extra enable in bit 5.
  if (mode != 3 && mode != 4) return;
  map_->setAndFlush(nZarvo::kR16Bit5, 1, 0, &status);
  flushWrites(status);
}

void tZarvoAnalogTriggerPrimitive::idle(tStatus2& status) {
  if (status.isFatal()) return;
  {
    nZarvo::tGroupLocks lock(*map_, {nZarvo::kR16}, &status);
    map_->setAndFlush(nZarvo::kR16Bit3, 0, 0, &status);
    // The cleared enable goes out before the source changes, so the trigger is not live while its
    // input is switched.
    flushWrites(status);
    map_->set(nZarvo::kR73Bits0To1, kSourceIdle, &status);
    map_->flush(nZarvo::kR73, 1, &status);
  }
  levelA_.setValue(0, status);
  levelB_.setValue(0, status);
  flushWrites(status);
}

void tZarvoAnalogTriggerPrimitive::uncommit(tStatus2& status) {
  if (status.isFatal()) return;
  idle(status);
  lifeState_.setState1();
}

void tZarvoAnalogTriggerPrimitive::stopIfCommitted() {
  if (lifeState_.getState() != kCommitted) return;
  tStatus2 scratch;
  uncommit(scratch);
}

}  // namespace nACQPM
