#pragma once
// The analog-output timing controller as the refactored output supervisors and transfers drive it:
// the timing record, the life cycle, software updates, the running update interval and count, the
// sample-clock indication and counter that a wait for the next sample clock reads, and the listeners
// told when the generation stops and at each sample clock.
#include <array>

#include "source/acqpm/aoRefactor/iAO_FIFOPrimitive.h"
#include "source/acqpm/tPrimitive.h"
#include "source/records/tOutputTimingConfig.h"

namespace nACQPM {

// Told when the generation has stopped.
class iOutputTimingListener {
 public:
  // Answers 2 when the deferred call reportFinalStatus is wanted.
  virtual u32 timingStopped() = 0;
  virtual void reportFinalStatus() = 0;

 protected:
  ~iOutputTimingListener() = default;
};

// Told at each sample clock.
class iSampleClockListener {
 public:
  virtual u32 sampleClockOccurred() = 0;

 protected:
  ~iSampleClockListener() = default;
};

class iOutputTimingControllerPrimitive
    : public nOBMOD100::tClassHead<iOutputTimingControllerPrimitive,
                                   "nACQPM::iOutputTimingControllerPrimitive", tPrimitive> {
 public:
  using tSignals = std::array<u32, 8>;

  ~iOutputTimingControllerPrimitive() override = default;
  // Every operation that takes a status does nothing when it holds an error; the life cycle is
  // tPrimitive's.
  virtual void setConfig(const nACQRT100::tOutputTimingConfig& config, tStatus2& status) = 0;
  virtual void setOption(u8 value, tStatus2& status) = 0;
  // One update of every output, the software strobe.
  virtual void softwareUpdate(tStatus2& status) = 0;
  // The update interval while the generation runs.
  virtual void setUpdateInterval(u32 interval, tStatus2& status) = 0;
  // The count of updates generated so far.
  virtual const u64& getUpdateCount(tStatus2& status) = 0;
  // Nonzero when a sample clock came since the last acknowledgement.
  virtual u32 sampleClockIndicated(tStatus2& status) = 0;
  virtual void acknowledgeSampleClock(tStatus2& status) = 0;
  // Once per arm, before the first sleeping wait for a sample clock.
  virtual void prepareSampleClockWait(tStatus2& status) = 0;
  // The sample-clock counter counts down by one per clock and takes the reload value after 0.
  virtual u32 getSampleClockReload(tStatus2& status) = 0;
  virtual u32 getSampleClockCounter(tStatus2& status) = 0;
  virtual void setStopListener(iOutputTimingListener* listener, tStatus2& status) = 0;
  virtual void clearStopListener(tStatus2& status) = 0;
  virtual u32 isStopExpected(tStatus2& status) = 0;
  virtual u32 isGenerationComplete(tStatus2& status) = 0;
  virtual void addSampleClockListener(iSampleClockListener* listener, tStatus2& status) = 0;
  virtual void removeSampleClockListener(tStatus2& status) = 0;
  virtual iAO_FIFOPrimitive* getFIFO() = 0;
  // The routing's signal words: sources and their flags.
  virtual void setSignals(const tSignals& signals, tStatus2& status) = 0;
};

}  // namespace nACQPM
