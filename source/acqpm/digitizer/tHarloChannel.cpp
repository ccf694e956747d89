#include "source/acqpm/digitizer/tHarloChannel.h"

#include <array>

namespace nDGZRT4ACQRT100 {

using nACQRT100::kChannelRelays;

namespace {

// Bits 8-12, 24 and 25 of the front end by range code, and the code's range group.
struct tRange {
  u32 code;
  u32 bits;
  u32 group;
};
constexpr u32 b(u32 n) { return 1u << n; }
constexpr std::array<tRange, 10> kRanges{{
    {0, b(9) | b(11) | b(12) | b(25), 2},
    {2, b(9) | b(10) | b(12) | b(25), 2},
    {3, b(9) | b(12) | b(25), 2},
    {7, b(8) | b(11) | b(12) | b(25), 0},
    {8, b(8) | b(10) | b(12) | b(25), 0},
    {9, b(8) | b(12) | b(25), 0},
    {11, b(11) | b(12) | b(24), 1},
    {12, b(10) | b(12) | b(24), 1},
    {13, b(12) | b(24), 1},
    {15, b(24), 1},
}};
// In the order the hardware is given them.
constexpr std::array<u32, 7> kRangeBits{25, 24, 9, 8, 10, 11, 12};

// Enable bits of relays 0-3 in the relay register, for channel 0 and channel 1.
constexpr u32 kRelayEnableBits[2][tHarloChannel::kRelayCount] = {{0, 8, 2, 10}, {1, 9, 3, 11}};
constexpr u32 kRelayCodeMask = 0x1F;

void sleepMs(u32 milliseconds) { nKOSVA::tTimerTimeWasterSleep::instance().waste(milliseconds); }

}  // namespace

void tHarloChannel::setFrontEndBit(u32 bitNumber, u32 on, tStatus2& status) {
  map_->set(tTovanDigitizerRegisterMap::bitOf(frontEnd(), bitNumber), on != 0 ? 1 : 0, &status);
}

u32 tHarloChannel::frontEndBit(u32 bitNumber) const {
  return (map_->softcopy({frontEnd()}) >> bitNumber) & 1;
}

void tHarloChannel::flushFrontEnd(tStatus2& status) {
  const u32 shadow = map_->softcopy({frontEnd()});
  if (shadow == lastFrontEnd_) return;
  map_->flush({frontEnd()}, 0, &status);
  if (status.isNotFatal()) lastFrontEnd_ = shadow;
}

void tHarloChannel::sendDaughtercardValue(u32 value, tStatus2& status) {
  if (lastDaughtercard_ == value) return;
  const tHarloDaughtercardRegMap::tField field = tHarloDaughtercardRegMap::channelValue(index_);
  daughtercard_->set(field, value, &status);
  daughtercard_->flush({field.index}, 0, &status);
  if (status.isNotFatal()) lastDaughtercard_ = value;
}

void tHarloChannel::armSettling(u64 milliseconds, tStatus2& status) {
  if (timers_ != nullptr && status.isNotFatal())
    timers_->add(milliseconds, nKOSVA::kTimeUnitMilliseconds, status);
}

void tHarloChannel::setRange(u32 code, tStatus2& status) {
  if (status.isFatal()) return;
  const tRange* range = nullptr;
  for (const tRange& each : kRanges) {
    if (each.code == code) range = &each;
  }
  if (range == nullptr) return status.raise(nERTRC100::kStatusInvalidRequest);
  for (u32 bitNumber : kRangeBits) setFrontEndBit(bitNumber, range->bits & b(bitNumber), status);
  rangeGroup_ = range->group;
}

void tHarloChannel::setRelayEnable(u32 relay, u32 on, tStatus2& status) {
  if (relay >= kRelayCount) return;
  map_->set(tTovanDigitizerRegisterMap::bitOf(kChannelRelays, kRelayEnableBits[index_][relay]),
            on != 0 ? 1 : 0, &status);
}

void tHarloChannel::setRelayCode(u32 relay, u32 code, tStatus2& status) {
  if (status.isFatal() || relay >= kRelayCount || relayCodes_[relay] == code) return;
  setRelayEnable(relay, 1, status);
  map_->set(tTovanDigitizerRegisterMap::kRelayCode, code, &status);
  map_->flush(tTovanDigitizerRegisterMap::reg(kChannelRelays), 0, &status);
  if (status.isFatal()) return;
  relayCodes_[relay] = code;
  setRelayEnable(relay, 0, status);
  // The relay needs time to switch, longer for a higher code; only the code's five bits reach it.
  sleepMs(2 * (code & kRelayCodeMask) + 3);
}

void tHarloChannel::setDefaults(tStatus2& status) {
  if (status.isFatal()) return;
  const u32 previousGroup = rangeGroup_;
  setRange(0, status);
  setFrontEndBit(16, 1, status);
  setFrontEndBit(0, 1, status);
  setFrontEndBit(1, 0, status);
  if (status.isFatal()) return;
  sendDaughtercardValue(kDefaultDaughtercardValue, status);
  flushFrontEnd(status);
  if (rangeGroup_ != previousGroup) armSettling(kRangeSettlingMs, status);
  if (relayCodes_[2] == kNothingSent) setRelayCode(2, 15, status);
  if (relayCodes_[3] == kNothingSent) setRelayCode(3, 15, status);
}

void tHarloChannel::configure(const tDigitizerConfig& settings, tStatus2& status) {
  if (status.isFatal()) return;
  if (index_ >= settings.groups.size()) return status.raise(nERTRC100::kStatusDigitizerSetupRefused);
  const nACQRT100::tDigitizerGroup& group = settings.groups[index_];
  if (group.configured() == 0) return setDefaults(status);
  const u32 previousGroup = rangeGroup_;
  setRange(group.rangeCode(), status);
  if (status.isFatal()) return;
  setFrontEndBit(16, group.coupling() != 6 ? 1 : 0, status);
  const u32 oldBit0 = frontEndBit(0);
  setFrontEndBit(0, group.frontEndBit0Off() == 0 ? 1 : 0, status);
  const u32 oldBit1 = frontEndBit(1);
  const u32 newBit1 = settings.generalMode() == 2 && group.frontEndBit1Request() == 1 ? 1 : 0;
  setFrontEndBit(1, newBit1, status);
  flushFrontEnd(status);
  if (group.frontEndBit0Off() != 0 && (oldBit0 == 1 || (oldBit1 == 1 && newBit1 == 0))) {
    armSettling(kCouplingSettlingMs, status);
  }
  sendDaughtercardValue(group.daughtercardValue(), status);
  if (rangeGroup_ != previousGroup) armSettling(kRangeSettlingMs, status);
  const u32 code = group.rangeCode();
  if (code <= 3) {
    setRelayCode(2, group.firstRelayCode(), status);
    setRelayCode(3, group.secondRelayCode(), status);
  } else if (code <= 9) {
    setRelayCode(0, group.firstRelayCode(), status);
    setRelayCode(1, group.secondRelayCode(), status);
  }
}

void tHarloClockDivider::configure(const tDigitizerConfig& settings, tStatus2& status) {
  if (status.isFatal()) return;
  if (map_ == nullptr) return status.raise(nERTRC100::kStatusMissingObject);
  map_->set(tTovanDigitizerRegisterMap::kDividerMinusOne, (settings.clockDivider() - 1) & 0xFFFF, &status);
  map_->flush(tTovanDigitizerRegisterMap::reg(nACQRT100::kSampleClockDivider), 0, &status);
}

}  // namespace nDGZRT4ACQRT100
