#pragma once
// The analog-input timing engine.
#include <array>

#include "source/firmware/firmwareNames.h"
#include "source/records/tAITimingConfig.h"

namespace nORVFW {

using namespace nACQRT100::nFirmwareNames;

struct tAITimingController : nACQRT100::tRemoteObject<tAITimingController> {
  static constexpr u8 kApiId = 3;
  static constexpr u8 kClassId = 19;
  static constexpr const char* kSourceFile = "tAITimingController";
  using tRemoteObject::tRemoteObject;

  // The 40 configuration values in wire order: values 1 to 6, value 7, values 8 to 40.
  struct tConfiguration {
    std::array<u32, 6> counts{};
    u16 divisor = 0;
    std::array<u8, 33> settings{};
    bool operator==(const tConfiguration&) const = default;
  };
  // The values from a timing record as its primitive holds it once applied and completed. The
  // subtractions wrap, and wider fields travel as their low byte or low 16 bits.
  static tConfiguration configurationOf(const nACQRT100::tAITimingConfig& config);
  // A request limit below this many argument bytes sends the configuration in two halves.
  static constexpr u32 kWholeConfigurationLimit = 65;
  // The whole configuration under this object's transaction id: method 9 alone, or method 16 and,
  // when it left the status good, method 17.
  void callConfiguration(const tConfiguration& values, u32 requestLimit, tStatus2& status) {
    if (requestLimit >= kWholeConfigurationLimit) return callMethod09(values, status);
    callMethod16(values, status);
    if (status.isNotFatal()) callMethod17(values, status);
  }

  void callMethod08(tStatus2& status) { call<8>(status); }
  void callMethod09(const tConfiguration& values, tStatus2& status) {
    call<9>(status, in(raw(values.counts), values.divisor, raw(values.settings)));
  }
  void callMethod10(tStatus2& status) { call<10>(status); }
  void callMethod11(const u8& trigger, const u8& modeThreeTrigger, const u8& startListener,
                    const u8& sampleListener, tStatus2& status) {
    call<11>(status, in(trigger, modeThreeTrigger, startListener, sampleListener));
  }
  void callMethod12(tStatus2& status) { call<12>(status); }
  void callMethod13(u8& first, u8& countersLoaded, tStatus2& status) {
    call<13>(status, in(), out(first, countersLoaded));
  }
  void callMethod14(tStatus2& status) { call<14>(status); }
  void callMethod15(tStatus2& status) { call<15>(status); }
  void callMethod16(const tConfiguration& values, tStatus2& status) {
    call<16>(status, in(raw(values.counts)));
  }
  void callMethod17(const tConfiguration& values, tStatus2& status) {
    call<17>(status, in(values.divisor, raw(values.settings)));
  }
};

}  // namespace nORVFW
