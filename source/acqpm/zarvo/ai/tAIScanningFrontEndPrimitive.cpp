/*
 * Programs the channel list or a single-channel configuration into the controller and tracks the
 * range-select register. commit writes the range if it changed, starts the settling timer when
 * needed and then programs the channels; arm later waits out that settling. The protected
 * overrides supply the register writes for either form, and both forms take effect through
 * commitChannelList. Register writes are followed by a bus flush where their order matters.
 */
#include "source/acqpm/zarvo/ai/tAIScanningFrontEndPrimitive.h"

#include "source/acqpm/zarvo/ai/aiRegisters.h"

namespace nACQPM {

namespace nReg = nAIRegister;

namespace {
// The board also measures one input of its second bank alone.
constexpr tSingleChannelMode kModes[] = {
    {274, 0, true, {0, 1, 2, 6, 7, 7}},
    {274, 8, true, {0, 1, 3, 6, 7, 7}},
    {274, 267, true, {0, 1, 0, 1, 7, 7}},
    {275, 257, false, {0, 0, 0, 6, 5, 7}},
};
}  // namespace

tAIScanningFrontEndPrimitive::tAIScanningFrontEndPrimitive(
    const nACQRT100::tAIFrontEndDescription* descriptor, const tZarvoBusResources& resources,
    tStatus2& status)
    : map_(resources.map()), helper_(resources.helper()) {
  initializeFrontEnd(descriptor, status);
}

bool tAIScanningFrontEndPrimitive::isValid() const {
  return tBaseAIScanningFrontEndPrimitive::isValid() && map_ != nullptr && helper_ != nullptr;
}

std::span<const tSingleChannelMode> tAIScanningFrontEndPrimitive::singleChannelModes() const {
  return kModes;
}

// Only the exact pairing of offset 4 with 8 channels answers true; a null descriptor answers
// false.
bool tAIScanningFrontEndPrimitive::shiftsUpperBank() const {
  return descriptor_ != nullptr && descriptor_->channelOffset == 4 && descriptor_->channelCount == 8;
}

void tAIScanningFrontEndPrimitive::commit(tStatus2& status) {
  if (status.isFatal()) return;
  if (listFailed()) status.raise(nERTRC100::kStatusAllocationFailed);
  // An empty list has no first channel to select the range for.
  if (status.isNotFatal() && !block_.channels.empty() && descriptor_ != nullptr &&
      descriptor_->rangeSelect != 0) {
    const i32 value = static_cast<i32>(block_.channels[0].rangeSelect);
    // lastRangeSelect_ starts at -1, so the first commit writes the register even for 0. If the
    // values then run 0, 2, 2, the register gets 0, then 1, then no write, and only the change to
    // 2 restarts the timer. The remembered value survives uncommit.
    const bool changed = value != lastRangeSelect_;
    if (changed) {
      map_->setAndFlush(nReg::kRangeSelect, value != 0 ? 1 : 0, 1, &status);
      lastRangeSelect_ = value;
    }
    flushWrites(status);
    if (changed && value != 0) restartTimer(status);
  }
  programChannelList(status, 0);
  if (status.isNotFatal()) state_.setState2();
  // Undoing goes through uncommit with a fresh status, because uncommit returns at once on a fatal
  // one.
  undoOnError(status, [&](tStatus2& scratch) { uncommit(scratch); });
}

void tAIScanningFrontEndPrimitive::refreshChannelList(tStatus2& status, u32 suppress) {
  // A nonzero suppress leaves the programmed list untouched.
  if (suppress == 0) programChannelList(status, 0);
}

void tAIScanningFrontEndPrimitive::arm(tStatus2& status) { waitOutSettling(status); }

// Only pending writes and the state are dealt with here; the channel list and range stay in the
// registers.
void tAIScanningFrontEndPrimitive::uncommit(tStatus2& status) {
  if (status.isFatal()) return;
  flushWrites(status);
  state_.setState1();
}

void tAIScanningFrontEndPrimitive::prepareChannelList(tStatus2& status, u32 /*argument*/) {
  // The register keeps no pulse bit after a write.
  map_->setAndFlush(nReg::kConfigFIFOClear, 1, 1, &status);
}

void tAIScanningFrontEndPrimitive::programSingleConfiguration(const std::array<u32, 6>& constants,
                                                              u32 secondValue, u32 gainCode, u32 /*unused*/,
                                                              tStatus2& status) {
  map_->setAndFlush(nReg::kSingleB, 0, 0, &status);
  // The set calls collect the fields and the one flush below sends them together, so the
  // controller does not see a partly filled configuration. Constants of {0, 1, 2, 6, 7, 7} put 0
  // in kSingleA, 1 in kSingleB and 7 in kSingleF.
  map_->set(nReg::kSingleA, constants[0], &status)
      .set(nReg::kSingleB, constants[1], &status)
      .set(nReg::kSingleC, constants[2], &status)
      .set(nReg::kSingleD, constants[3], &status)
      .set(nReg::kSingleE, constants[4], &status)
      .set(nReg::kSingleF, constants[5], &status)
      .set(nReg::kSingleRangeBit, secondValue, &status)
      .set(nReg::kSingleGain, gainCode, &status)
      .set(nReg::kSingleBit21, 0, &status)
      .set(nReg::kSingleChannelMode, 1, &status);
  map_->flush(nReg::kSingleConfig, 1, &status);
  flushWrites(status);
  // The configuration takes effect with the same strobe as a list.
  commitChannelList(status);
}

void tAIScanningFrontEndPrimitive::beginChannelEntries(tStatus2& status) {
  // Clears the mode bit that programSingleConfiguration sets; otherwise an earlier single-channel
  // setup would still be selected while a list is loaded.
  map_->setAndFlush(nReg::kSingleChannelMode, 0, 0, &status);
}

void tAIScanningFrontEndPrimitive::writeChannelEntry(u16 word, tStatus2& status) {
  map_->setAndFlush(nReg::kChannelConfig, word, 1, &status);
  flushWrites(status);
}

// The strobe must follow the last entry or the finished single configuration, since it makes what
// was written before it take effect.
void tAIScanningFrontEndPrimitive::commitChannelList(tStatus2& status) {
  helper_->setAIConfigStrobe(&status);
  flushWrites(status);
}

}  // namespace nACQPM
