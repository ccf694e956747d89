#pragma once
// What the correlated digital transfer primitives share: their locks, the once-only end report, and
// the DMA transfers' channel, end observer and the setters that work only before link.
#include <atomic>

#include "platform/ertrc/tStatus2.h"
#include "platform/kosva/tSync.h"
#include "source/acqpm/cdio/iCDIOTransferPeers.h"

namespace nACQPM {

// Runs `body` under `lock` (infinite wait), or bare without one, as before the primitive was fully
// built.
template <class Body>
void underLock(nKOSVA::tSync* lock, Body body) {
  if (lock == nullptr) return body();
  i32 code = 0;
  nKOSVA::tSyncLockGuard guard(*lock, &code);
  body();
}

// Runs `report()` and sets `flag` when it is still clear, under `lock`: the handlers and stop race to
// report how the transfer ended, and only the first gets through.
template <class Report>
void reportOnce(nKOSVA::tSync* lock, std::atomic<u32>& flag, Report report) {
  underLock(lock, [&] {
    if (flag != 0) return;
    report();
    flag = 1;
  });
}

// A platform lock of `kind` and `attribute`; null, with nothing opened, on an error status.
nKOSVA::tSync* openTransferLock(u32 kind, u32 attribute, nERTRC100::tStatus2& status);

// The DMA transfers' common part.
class tCDIODMATransferLink {
 public:
  enum tState : u32 { kUnlinked = 1, kLinked = 2, kCommitted = 3, kArmed = 4 };
  // The settings' sample mode; the input knows only finite and not.
  enum tSampleMode : u32 { kNoTarget = 0, kFinite = 1, kModeBit8 = 2 };
  // The channel index while none is set.
  static constexpr u32 kNoChannelIndex = 0xFFFFFFFF;

  // Before link only: -223748 in any other state, nothing changed.
  void setEndObserver(iCDIOEndObserver* observer, nERTRC100::tStatus2& status);
  void setSampleMode(u32 sampleMode, nERTRC100::tStatus2& status);
  void setChannel(nDMACO100::tDMAChannel* channel) { channel_ = channel; }
  void setChannelIndex(u32 index) { channelIndex_ = index; }
  u32 getState() const { return state_; }

 protected:
  // The channel object's number when one is set, else channelIndex.
  u32 channel() const;

  nDMACO100::tDMAChannel* channel_ = nullptr;
  u32 channelIndex_ = kNoChannelIndex;
  iCDIOEndObserver* endObserver_ = nullptr;
  u32 state_ = 0;
  u32 sampleMode_ = 0;
};

}  // namespace nACQPM
