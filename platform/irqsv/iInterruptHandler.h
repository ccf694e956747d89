#pragma once
// The two handler interfaces of the interrupt library. A primary handler runs at interrupt level with
// the interrupt lock held; a secondary handler runs later, in the deferred pass, without it.
#include "platform/kosva/kosvaTypes.h"

namespace nIRQSV100 {

// Answers of a source's primary handler.
inline constexpr u32 kInterruptNotMine = 0;
inline constexpr u32 kInterruptHandled = 1;
inline constexpr u32 kInterruptHandledDeferred = 2;

// What the caller hands a primary handler with the call: the platform hands none; a dispatcher passes
// up to three words of the state it serviced the source from, which each source documents.
struct tInterruptArguments {
  u32 count = 0;
  u32 values[3] = {};
};

class iInterruptHandler {
 public:
  virtual u32 handleInterrupt(const tInterruptArguments& arguments) = 0;

 protected:
  ~iInterruptHandler() = default;
};

class iSecondaryInterruptHandler {
 public:
  virtual u32 handleDeferredInterrupt() = 0;

 protected:
  ~iSecondaryInterruptHandler() = default;
};

// Code that runs with the interrupt lock held (see tInterruptLine::synchronize).
class iSynchronizedRoutine {
 public:
  virtual void runSynchronized() = 0;

 protected:
  ~iSynchronizedRoutine() = default;
};

}  // namespace nIRQSV100
