#include "source/firmware/orvfw/tAITimingController.h"

#include "source/acqrl/tZarvoEnum.h"

namespace nORVFW {

namespace {

using nACQRT100::tZarvoEnum;

constexpr u32 kNoTrigger = 0x7FFF0000;
constexpr u32 kNoSecondTrigger = 32;

u8 flag(bool value) { return value ? 1 : 0; }
u8 low(u32 value) { return static_cast<u8>(value); }

}  // namespace

tAITimingController::tConfiguration tAITimingController::configurationOf(
    const nACQRT100::tAITimingConfig& config) {
  // Entry n of the 24-word block, counted from 1 as the firmware's table counts it.
  const auto entry = [&config](u32 n) { return static_cast<u32>(config.block.words[n - 1]); };
  const auto trigger = [](u32 code) { return low(tZarvoEnum::validateTriggerSource(code, nullptr)); };
  const auto clock = [](u32 code) { return low(tZarvoEnum::validateClockSource(code, nullptr)); };
  const bool counted = config.convertMode == 2;
  tConfiguration values;
  values.counts = {config.sampleIntervalFirst, config.sampleIntervalSecond, config.convertFirst,
                   config.convertSecond,       config.preTriggerCount - 1,  config.postTriggerCount - 1};
  values.divisor = static_cast<u16>(config.samplesPerChannel);
  values.settings = {
      flag(config.item5 == 1),
      entry(1) == kNoTrigger ? u8{0} : trigger(entry(1)),
      flag(entry(2) != 0),
      flag(entry(3) == 1),
      low(tZarvoEnum::validateAITimingSource(entry(4), nullptr)),
      low(entry(5)),
      low(entry(6)),
      low(entry(7)),
      entry(8) == kNoSecondTrigger ? u8{0} : trigger(entry(8)),
      low(entry(9)),
      low(entry(10)),
      low(entry(11)),
      low(tZarvoEnum::validateConvertSource(entry(12), nullptr)),
      low(entry(13)),
      flag(config.item14 == 1),
      flag(config.startMode == 2),
      flag(entry(16) == 1),
      clock(entry(14)),
      low(entry(15)),
      trigger(entry(17)),
      low(entry(18)),
      low(entry(19)),
      low(entry(20)),
      flag(counted),
      clock(entry(21)),
      low(entry(22)),
      low(entry(23)),
      low(entry(24)),
      low(config.item21),
      low(config.item22),
      flag(!counted),
      flag(counted && config.postTriggerCount != 0),
      flag(counted && config.postTriggerCount == 0),
  };
  return values;
}

}  // namespace nORVFW
