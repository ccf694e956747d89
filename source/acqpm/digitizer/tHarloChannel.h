#pragma once
// One input channel of the USB digitizer: its group record of the settings becomes its front-end
// register, its 16-bit value on the daughter card and the switching of its relays, and a change of
// the analog path arms a settling timer that the next start waits out. The record remembers what it
// last sent, so an unchanged configuration writes nothing and arms nothing.
#include "source/acqpm/digitizer/tHarloTimerList.h"
#include "source/acqrl/tHarloDaughtercardRegMap.h"
#include "source/records/tDigitizerConfig.h"

namespace nDGZRT4ACQRT100 {

using nACQRT100::tDigitizerConfig;
using nACQRT100::tHarloDaughtercardRegMap;
using nACQRT100::tTovanDigitizerRegisterMap;

class tHarloChannel {
 public:
  static constexpr u32 kNothingSent = 0xFFFFFFFF;
  static constexpr u32 kRelayCount = 4;
  // Settling times, in ms: after a range group changes, and after the front end's bit 0 is cleared.
  static constexpr u64 kRangeSettlingMs = 110;
  static constexpr u64 kCouplingSettlingMs = 182;
  static constexpr u32 kDefaultDaughtercardValue = 2048;

  tHarloChannel(tTovanDigitizerRegisterMap& map, tHarloDaughtercardRegMap& daughtercard,
                tHarloTimerList* timers, u32 index)
      : map_(&map), daughtercard_(&daughtercard), timers_(timers), index_(index) {}

  // Applies the channel's group record; a record that says the channel is not configured gives the
  // defaults. -223408 when the settings hold no record for the channel; -50150 for a range code
  // outside the table, with nothing written.
  void configure(const tDigitizerConfig& settings, tStatus2& status);
  // Range code 0, front-end bits 16 and 0 set and 1 clear, the daughter-card value 2048, and relays 2
  // and 3 at code 15 the first time.
  void setDefaults(tStatus2& status);
  // The range code's bits in the front end's softcopy, and its range group; -50150 for a code
  // outside the table.
  void setRange(u32 code, tStatus2& status);
  // Sends `code` to a relay with the relay's enable bit, then clears the bit in the softcopy and
  // waits 2 ms per unit of the 5-bit code and 3 more. What was sent is remembered only when the write
  // succeeded.
  void setRelayCode(u32 relay, u32 code, tStatus2& status);
  // The relay's enable bit in the softcopy of the relay register; a relay outside 0-3 does nothing.
  void setRelayEnable(u32 relay, u32 on, tStatus2& status);

  u32 rangeGroup() const { return rangeGroup_; }
  u32 relayCode(u32 relay) const { return relayCodes_[relay]; }

 private:
  u32 frontEnd() const { return nACQRT100::kChannel0FrontEnd + index_; }
  void setFrontEndBit(u32 bitNumber, u32 on, tStatus2& status);
  u32 frontEndBit(u32 bitNumber) const;
  void flushFrontEnd(tStatus2& status);
  void sendDaughtercardValue(u32 value, tStatus2& status);
  void armSettling(u64 milliseconds, tStatus2& status);

  tTovanDigitizerRegisterMap* map_;
  tHarloDaughtercardRegMap* daughtercard_;
  tHarloTimerList* timers_;
  u32 index_;
  u32 relayCodes_[kRelayCount] = {kNothingSent, kNothingSent, kNothingSent, kNothingSent};
  u32 lastFrontEnd_ = kNothingSent;
  u32 lastDaughtercard_ = kNothingSent;
  u32 rangeGroup_ = kNothingSent;
};

// Writes the sample-clock divider register as the settings' divider minus one.
class tHarloClockDivider {
 public:
  void attach(tTovanDigitizerRegisterMap& map, tStatus2& status) {
    if (status.isNotFatal()) map_ = &map;
  }
  // Bits 0-15 of the divider register := (clockDivider - 1) AND 0xFFFF, then a flush that writes only
  // a change. -50004 while not attached.
  void configure(const tDigitizerConfig& settings, tStatus2& status);

 private:
  tTovanDigitizerRegisterMap* map_ = nullptr;
};

}  // namespace nDGZRT4ACQRT100
