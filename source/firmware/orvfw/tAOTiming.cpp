#include "source/firmware/orvfw/tAOTiming.h"

#include "source/acqrl/tZarvoEnum.h"

namespace nORVFW {

namespace {

using nACQRT100::tZarvoEnum;

u8 flag(bool value) { return value ? 1 : 0; }
u8 low(u32 value) { return static_cast<u8>(value); }
u8 low(i32 value) { return static_cast<u8>(value); }

}  // namespace

tAOTiming::tSettings tAOTiming::commitSettingsOf(const nACQRT100::tOutputTimingConfig& config,
                                                 const tSignals& signals) {
  return {
      low(tZarvoEnum::validateClockSource(signals[0], nullptr)),
      flag(signals[1] == 1),
      flag(signals[0] != 0),
      low(tZarvoEnum::validateAOTriggerSource(signals[2], nullptr)),
      flag(signals[3] == 1),
      low(config.item6),
      low(config.item7),
      low(config.item8),
      flag(config.item10 == 1),
      low(tZarvoEnum::validateUpdateSource(signals[4], nullptr)),
      flag(signals[5] == 1),
      low(config.item9),
      flag(config.item5 == 1),
      low(config.item12),
      low(config.item13),
      low(config.item14),
      low(config.item15),
      config.item16 >= 1 && config.item16 <= 3 ? low(config.item16) : u8{0},
      low(config.item17),
      flag(signals[6] != 0),
      low(tZarvoEnum::validateTriggerSource(signals[6], nullptr)),
      flag(signals[7] == 1),
  };
}

bool tAOTiming::commitListOf(const nACQRT100::tOutputTimingConfig& config, nKOSVA::tVector<u8>& list) {
  list.clear();
  if (!list.reserve(config.channels.size())) return false;
  for (u32 entry : config.channels) list.pushBack(low(entry));
  return true;
}

}  // namespace nORVFW
