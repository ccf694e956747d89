#pragma once
// The timing of the updates of all analog-output channels.
#include <array>

#include "source/firmware/firmwareNames.h"
#include "source/records/tOutputTimingConfig.h"

namespace nORVFW {

using namespace nACQRT100::nFirmwareNames;

struct tAOTiming : nACQRT100::tRemoteObject<tAOTiming> {
  static constexpr u8 kApiId = 3;
  static constexpr u8 kClassId = 33;
  static constexpr const char* kSourceFile = "tAOTiming";
  using tRemoteObject::tRemoteObject;

  // Values 3 to 24 of the commit request, after its interval and its list.
  using tSettings = std::array<u8, 22>;
  // The eight signal words s0 to s7 that the timing primitive is handed.
  using tSignals = std::array<u32, 8>;
  // The commit request's values from the timing record and the signal words. Fields count from 0 in
  // the order of the record's external form, the list and the 64-bit value not counted.
  static u32 commitIntervalOf(const nACQRT100::tOutputTimingConfig& config) { return config.iterations - 1; }
  static tSettings commitSettingsOf(const nACQRT100::tOutputTimingConfig& config, const tSignals& signals);
  // The list travels one byte per entry, the low byte of each.
  static bool commitListOf(const nACQRT100::tOutputTimingConfig& config, nKOSVA::tVector<u8>& list);
  // The four words of the arm request; each subtraction wraps.
  static std::array<u32, 4> armValuesOf(const nACQRT100::tOutputTimingConfig& config) {
    return {config.item11 - 1, config.runtimeValue - 1, config.firstIterationCount - 1,
            config.iterationCount};
  }

  void callMethod08(const u8& v1, const u8& v2, const u8& v3, const u8& v4, tStatus2& status) {
    call<8>(status, in(v1, v2, v3, v4));
  }
  void callMethod09(const u32& interval, std::span<const u8> list, const tSettings& settings,
                    tStatus2& status) {
    call<9>(status, in(interval, list, raw(settings)));
  }
  void callMethod10(const u32& v1, const u32& v2, const u32& v3, const u32& v4, const u8& fifoChannel,
                    tStatus2& status) {
    call<10>(status, in(v1, v2, v3, v4, fifoChannel));
  }
  void callMethod11(const u8& startArgument, tStatus2& status) { call<11>(status, in(startArgument)); }
  void callMethod12(tStatus2& status) { call<12>(status); }
  void callMethod13(tStatus2& status) { call<13>(status); }
  void callMethod14(tStatus2& status) { call<14>(status); }
  void callMethod15(const u8& value, tStatus2& status) { call<15>(status, in(value)); }
  void callMethod16(tStatus2& status) { call<16>(status); }
  void callMethod17(const u32& runtimeValue, tStatus2& status) { call<17>(status, in(runtimeValue)); }
  // A value the reply lacks reads as all ones.
  void callMethod18(u32& updateCount, u32& bufferCount, u8& finished, tStatus2& status) {
    bool present[3] = {};
    nACQRT100::tIfPresent<u32> updates{updateCount, present[0]};
    nACQRT100::tIfPresent<u32> buffers{bufferCount, present[1]};
    nACQRT100::tIfPresent<u8> flag{finished, present[2]};
    call<18>(status, in(), out(updates, buffers, flag));
  }
  static void readMethod18Reply(const tRequestContext& context, u32& updateCount, u32& bufferCount,
                                u8& finished, tStatus2& status) {
    bool present[3] = {};
    nACQRT100::tIfPresent<u32> updates{updateCount, present[0]};
    nACQRT100::tIfPresent<u32> buffers{bufferCount, present[1]};
    nACQRT100::tIfPresent<u8> flag{finished, present[2]};
    readReply(context, status, updates, buffers, flag);
  }
};

}  // namespace nORVFW
