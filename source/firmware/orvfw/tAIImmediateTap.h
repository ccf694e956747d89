#pragma once
// Immediate analog-input reads of whole scans and extra samples.
#include "source/firmware/firmwareNames.h"

namespace nORVFW {

using namespace nACQRT100::nFirmwareNames;

struct tAIImmediateTap : nACQRT100::tRemoteObject<tAIImmediateTap> {
  static constexpr u8 kApiId = 3;
  static constexpr u8 kClassId = 20;
  static constexpr const char* kSourceFile = "tAIImmediateTap";
  using tRemoteObject::tRemoteObject;

  void callMethod08(tStatus2& status) { call<8>(status); }
  void callMethod09(const u32& samplesPerScan, tStatus2& status) { call<9>(status, in(samplesPerScan)); }
  void callMethod10(const u32& scans, const u32& extraSamples, const u32& timeout, const u16& samplesPerReply,
                    const u8& timeUnit, u16& count, nKOSVA::tVector<u8>& samples, tStatus2& status) {
    call<10>(status, in(scans, extraSamples, timeout, samplesPerReply, timeUnit), out(count, samples));
  }
  static void readMethod10Reply(const tRequestContext& context, u16& count, nKOSVA::tVector<u8>& samples,
                                tStatus2& status) {
    readReply(context, status, count, samples);
  }
};

}  // namespace nORVFW
