#pragma once
// The digitizer's trigger and record-length logic: the routing object pulses a trigger line, the
// timing step programs the two sample counts and waits until the digitizer takes them, and the two
// trigger objects program the trigger line registers and the trigger levels.
#include "source/acqrl/tTovanDigitizerRegisterMap.h"
#include "source/records/tDigitizerConfig.h"

namespace nDGZRT4ACQRT100 {

using nACQRT100::tDigitizerConfig;
using nACQRT100::tTovanDigitizerRegisterMap;
using nERTRC100::tStatus2;

class tHarloRouting {
 public:
  void attach(tTovanDigitizerRegisterMap& map, tStatus2& status) {
    if (status.isNotFatal()) map_ = &map;
  }
  // Line 2 pulses trigger line register 2, line 3 register 3: the pulse bit set and written, then the
  // register as it was. A pulse bit already set changes nothing. -50150 for another line, -50004 while
  // not attached.
  void pulseLine(u32 line, tStatus2& status);

 private:
  tTovanDigitizerRegisterMap* map_ = nullptr;
};

// The sample counts of an acquisition as the timing step programmed them; the data fetcher reads them.
struct tHarloTimingState {
  u32 postCount = 0;
  u32 preCount = 0;
  u32 divider = 0;
  u32 delaySamples = 0;
};

class tHarloTiming {
 public:
  // The trigger delay in samples moves from the post-trigger to the pre-trigger count; each count
  // less one is written, whatever writes the bus still holds are sent, and then the digitizer's
  // handshake bit is awaited for 10 ms, asked again every 10 us. -50005 for a clock divider of 0,
  // -200386 when the digitizer stays busy.
  static void configure(tHarloTimingState& state, tTovanDigitizerRegisterMap& map,
                        const tDigitizerConfig& settings, tStatus2& status);
};

class tHarloTrigger {
 public:
  // A drives trigger line 2 from trigger source 2; B drives line 3 from source 3 and also holds the
  // two trigger levels.
  enum class tSide { a, b };
  explicit tHarloTrigger(tSide side) : side_(side) {}

  void attach(tTovanDigitizerRegisterMap& map, tStatus2& status) {
    if (status.isNotFatal()) map_ = &map;
  }
  // A programs its source; B its levels when the trigger kind is 2, else its source.
  void configure(const tDigitizerConfig& settings, tStatus2& status);
  // The trigger code of the level mode into the line register, then the two levels in the order the
  // mode gives them. -50150 for an unknown mode; -50150 after writing the line register when the
  // object holds no levels.
  void programLevel(u32 levelA, u32 levelB, u32 levelMode, u32 levelFlag, tStatus2& status);
  // The trigger code and pulse bit of the object's trigger source; -50150 for a kind, sub-kind or
  // trigger kind without a row, with nothing written.
  void configureSource(const tDigitizerConfig& settings, tStatus2& status);

  u32 index() const { return side_ == tSide::a ? 2 : 3; }
  u32 lineRegister() const { return side_ == tSide::a ? nACQRT100::kTriggerLine2 : nACQRT100::kTriggerLine3; }

 private:
  void writeLine(u32 code, const u32* pulse, tStatus2& status);

  tSide side_;
  tTovanDigitizerRegisterMap* map_ = nullptr;
};

}  // namespace nDGZRT4ACQRT100
