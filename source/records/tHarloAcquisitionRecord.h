#pragma once
// The acquisition record that crosses into user mode inside the digitizer supervisor's parameter
// blocks: 140 bytes, little-endian, packed to 4 bytes. Fields marked reserved are carried, not read.
#include <span>

#include "platform/kosva/kosvaTypes.h"

namespace nACQRT100 {

struct tHarloAcquisitionRecord {
  static constexpr u32 kSize = 140;
  static constexpr u32 kAcquiring = 3;
  static constexpr u32 kComplete = 10;

  u32 reserved0 = 0;
  u32 maxSamples = 0;
  u32 bytesPerSample = 0;
  // 1: one channel; any other value: two.
  u32 channelMode = 0;
  u32 reserved16[3] = {};
  u64 reserved28 = 0;
  u32 reserved36 = 0;
  u32 positionMode = 0;
  u32 offsetNegative = 0;
  u32 gap48 = 0;
  u64 offset = 0;
  u64 referencePosition = 0;
  u32 acquisitionState = 0;
  u64 finishedWhileRunning = 0;
  u32 finishedFlag = 0;
  u64 totalSamples = 0;
  u64 postTriggerTicks = 0;
  u64 samplesAvailable = 0;
  u64 remainingTicks = 0;
  i32 pollStatus = 0;
  u32 reserved120 = 0;
  u64 reserved124 = 0;
  u32 fetchPending = 0;
  u32 reserved136 = 0;

  // The record that a completion query starts from.
  static tHarloAcquisitionRecord fresh() {
    tHarloAcquisitionRecord record;
    record.bytesPerSample = 1;
    record.channelMode = 1;
    record.reserved36 = 1;
    record.positionMode = 3;
    record.acquisitionState = 1;
    record.fetchPending = 1;
    record.reserved136 = 1;
    return record;
  }

  // From and into the 140 bytes at `bytes`; the gap at 48 is neither read nor written.
  void load(std::span<const u8, kSize> bytes);
  void store(std::span<u8, kSize> bytes) const;

  template <class Self, class Visit>
  static void fields(Self& self, Visit&& visit) {
    visit(0, self.reserved0);
    visit(4, self.maxSamples);
    visit(8, self.bytesPerSample);
    visit(12, self.channelMode);
    visit(16, self.reserved16[0]);
    visit(20, self.reserved16[1]);
    visit(24, self.reserved16[2]);
    visit(28, self.reserved28);
    visit(36, self.reserved36);
    visit(40, self.positionMode);
    visit(44, self.offsetNegative);
    visit(52, self.offset);
    visit(60, self.referencePosition);
    visit(68, self.acquisitionState);
    visit(72, self.finishedWhileRunning);
    visit(80, self.finishedFlag);
    visit(84, self.totalSamples);
    visit(92, self.postTriggerTicks);
    visit(100, self.samplesAvailable);
    visit(108, self.remainingTicks);
    visit(116, self.pollStatus);
    visit(120, self.reserved120);
    visit(124, self.reserved124);
    visit(132, self.fetchPending);
    visit(136, self.reserved136);
  }
};

}  // namespace nACQRT100
