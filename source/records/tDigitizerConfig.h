#pragma once
// What the USB digitizer's settings carry, as the primitive, its channels and its fetcher read it:
// fixed byte blocks with values at fixed offsets, and one 80-byte group record per channel. Only the
// values named here mean anything to the module; the other bytes travel unchanged.
#include "platform/kosva/tVector.h"
#include "source/records/tByteBlock.h"

namespace nACQRT100 {

// The group record of one channel.
struct tDigitizerGroup : tByteBlock<80> {
  u32 rangeCode() const { return u32At(0); }
  u32 firstRelayCode() const { return u32At(8); }
  u32 secondRelayCode() const { return u32At(12); }
  // Nonzero: front-end bit 0 cleared.
  u32 frontEndBit0Off() const { return u32At(16); }
  u32 coupling() const { return u32At(24); }
  // 0: the channel gets its defaults.
  u32 configured() const { return u32At(28); }
  u32 daughtercardValue() const { return u32At(32); }
  u32 frontEndBit1Request() const { return u32At(36); }
};

struct tDigitizerConfig {
  tByteBlock<52> generalBlock;
  tByteBlock<12> extraBlock;
  tByteBlock<224> triggerSourceBlock;
  tByteBlock<240> horizontalBlock;
  tByteBlock<160> acquisitionBlock;
  tByteBlock<72> triggerBlock;
  tByteBlock<208> extensionBlock;
  nKOSVA::tVector<tDigitizerGroup> groups;
  u32 groupFormat = 1;

  tDigitizerConfig();

  u32 preTriggerSamples() const { return horizontalBlock.u32At(32); }
  u32 postTriggerSamples() const { return horizontalBlock.u32At(36); }
  // In timebase ticks.
  u32 triggerDelay() const { return horizontalBlock.u32At(64); }
  u32 clockDivider() const { return acquisitionBlock.u32At(20); }
  u32 generalMode() const { return generalBlock.u32At(4); }
  // Entries 0-3 of the trigger sources: kind and sub-kind.
  u32 sourceKind(u32 entry) const { return triggerSourceBlock.u32At(16 * entry + 8); }
  u32 sourceSubKind(u32 entry) const { return triggerSourceBlock.u32At(16 * entry + 12); }
  u32 levelA() const { return triggerBlock.u32At(0); }
  u32 levelB() const { return triggerBlock.u32At(4); }
  u32 levelMode() const { return triggerBlock.u32At(8); }
  u32 levelFlag() const { return triggerBlock.u32At(12); }
  u32 triggerKind() const { return triggerBlock.u32At(16); }
};

// The probe-compensation output's configuration.
struct tCounterConfig {
  tByteBlock<4> fieldA;
  tByteBlock<4> fieldB;
  tByteBlock<4> fieldC;
  tCounterConfig() {
    fieldA.putU32(0, 2);
    fieldB.putU32(0, 12500);
    fieldC.putU32(0, 2);
  }
  bool operator==(const tCounterConfig&) const = default;
};

}  // namespace nACQRT100
