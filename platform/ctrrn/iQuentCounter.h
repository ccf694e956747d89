#pragma once
// What the counter runtime needs of a board to drive the counters of a counter pair: field access to
// each counter, the counters' interrupts with their observers, and the connection of a counter to a
// DMA channel. The board's module implements them; the runtime only calls.
#include "platform/ertrc/tStatus2.h"

namespace nCTRRN100 {

using nERTRC100::tStatus2;

// Asked on the interrupt path: 0 not claimed, 1 claimed, 2 claimed with deferred work wanted.
class iQuentInterruptObserver {
 public:
  virtual ~iQuentInterruptObserver() = default;
  virtual u32 observeInterrupt() = 0;
};

// Notified on the deferred path after its primary observer asked for deferred work.
class iQuentDeferredObserver {
 public:
  virtual ~iQuentDeferredObserver() = default;
  virtual void observeDeferred() = 0;
};

inline constexpr u32 kNotClaimed = 0;
inline constexpr u32 kClaimed = 1;
inline constexpr u32 kClaimedDeferred = 2;

// The numbered fields of one counter (bit 0 of `counter` selects it).
class iQuentCounterAccess {
 public:
  virtual ~iQuentCounterAccess() = default;
  // Writes the field through to the chip; its value as the softcopy holds it.
  virtual void writeField(u32 counter, u32 number, u32 value, tStatus2& status) = 0;
  // Reads the field from the chip.
  virtual u32 readField(u32 counter, u32 number, tStatus2& status) = 0;
};

// The two interrupt kinds of each counter. Observers are set while the kind is disarmed.
class iQuentCtrInterrupts {
 public:
  virtual ~iQuentCtrInterrupts() = default;
  virtual void armInterruptA(u32 counter, tStatus2& status) = 0;
  virtual void armInterruptB(u32 counter, tStatus2& status) = 0;
  virtual void disarmInterruptA(u32 counter, tStatus2& status) = 0;
  virtual void disarmInterruptB(u32 counter, tStatus2& status) = 0;
  virtual void setObserversA(u32 counter, iQuentInterruptObserver* primary,
                             iQuentDeferredObserver* deferred) = 0;
  virtual void setObserversB(u32 counter, iQuentInterruptObserver* primary,
                             iQuentDeferredObserver* deferred) = 0;
};

// Connects a counter to one of the board's DMA channels and gates its DMA requests.
class iQuentDMATap {
 public:
  virtual ~iQuentDMATap() = default;
  virtual void attachChannel(u8 channel, u32 counter, tStatus2& status) = 0;
  virtual void detachChannel(u8 channel, u32 counter, tStatus2& status) = 0;
  virtual void enableRequest(u32 counter, tStatus2& status) = 0;
  virtual void disableRequest(u32 counter, tStatus2& status) = 0;
};

}  // namespace nCTRRN100
