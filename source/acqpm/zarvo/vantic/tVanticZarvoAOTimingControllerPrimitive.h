#pragma once
// The timing of the analog-output updates of a USB board of the second family, through the firmware
// timing object. Beside the calls it keeps the count of updates generated and a finished flag, which
// the firmware's counters and its device event set, tells the attached listener when the generation
// ends, and adds and removes its own and the FIFO's event observers when it arms and disarms. The
// board gives the host no sample-clock indication or counter: a wait for the next sample clock is
// refused.
#include <atomic>
#include <mutex>

#include "source/acqpm/aoRefactor/iOutputTimingControllerPrimitive.h"
#include "source/acqpm/zarvo/vantic/tVanticZarvoAO_FIFOPrimitive.h"
#include "source/records/tOrvikBoardDescription.h"

namespace nACQPM {

class tVanticZarvoAOTimingControllerPrimitive
    : public nOBMOD100::tClassHead<tVanticZarvoAOTimingControllerPrimitive,
                                   "nACQPM::tVanticZarvoAOTimingControllerPrimitive",
                                   iOutputTimingControllerPrimitive, nVNTLB100::iEventObserver> {
 public:
  static constexpr u16 kClassKey = 0x0321;
  static constexpr u16 kFinishedEvent = 1;

  // Sends nothing; the subsystem calls initialize unless the device is simulated.
  tVanticZarvoAOTimingControllerPrimitive(const tVanticPrimitiveContext& context,
                                          tVanticZarvoAO_FIFOPrimitive* fifo, tStatus2& status);

  // Keeps the description and sends the board's update-interval table.
  void initialize(const nACQRT100::tOrvikBoardDescription* description, tStatus2& status);

  // -50352 (the code alone) when the record's list could not be copied.
  void setConfig(const nACQRT100::tOutputTimingConfig& config, tStatus2& status) override;
  void commit(tStatus2& status) override;
  // With the record's fourth value 0 a listener must be attached (-50150, not undone).
  void arm(tStatus2& status) override;
  void start(tStatus2& status) override;
  void stop(tStatus2& status) override;
  void disarm(tStatus2& status) override;
  void uncommit(tStatus2& status) override;
  void setOption(u8 value, tStatus2& status) override;
  void softwareUpdate(tStatus2& status) override;
  void setUpdateInterval(u32 interval, tStatus2& status) override;
  // Asks the firmware while the generation runs (and before the first arm).
  const u64& getUpdateCount(tStatus2& status) override;
  u32 sampleClockIndicated(tStatus2& status) override;
  void acknowledgeSampleClock(tStatus2& status) override;
  void prepareSampleClockWait(tStatus2& status) override;
  u32 getSampleClockReload(tStatus2& status) override;
  u32 getSampleClockCounter(tStatus2& status) override;
  void setStopListener(iOutputTimingListener* listener, tStatus2& status) override;
  void clearStopListener(tStatus2& status) override;
  u32 isStopExpected(tStatus2& /*status*/) override { return 0; }
  u32 isGenerationComplete(tStatus2& /*status*/) override { return finished_.load(); }
  void addSampleClockListener(iSampleClockListener* listener, tStatus2& status) override;
  void removeSampleClockListener(tStatus2& status) override;
  iAO_FIFOPrimitive* getFIFO() override { return fifo_; }
  void setSignals(const tSignals& signals, tStatus2& status) override;

  // The generation ended: finished, and the listener is told. 0 under an error, else 1. An event
  // while the firmware's counters say the generation still runs is an earlier run's, and is ignored.
  // One that comes while a disarm holds its id is left to that disarm, which serves it once the id is
  // back.
  u32 onEvent(u16 classKey, u16 instance, u16 eventId, i32 eventStatus, std::span<const u8> payload,
              tStatus2& status) override;

  const nACQRT100::tOutputTimingConfig& getConfig() const { return config_; }
  u32 isRunning() const { return running_; }
  u32 observerRegistered() const { return observer_.registered(); }

 private:
  // The firmware's counters: the updates left in the current buffer, the buffers left, the finished flag.
  struct tCounters {
    u32 updatesLeft = 0;
    u32 buffersLeft = 0;
    u8 finished = 0;
  };
  tCounters readCounters(tStatus2& status);
  void refreshCount(tStatus2& status);
  // Whether the firmware's counters say the generation has finished; so when it cannot be asked.
  bool firmwareFinished();
  // Sets finished and tells the listener.
  void endGeneration();
  // Enters or leaves the disarm's hold of its id; answers whether an event came since the last call.
  bool markDisarming(bool disarming);
  u32 isFirstGeneration() const {
    return description_ != nullptr && description_->isFirstGenerationUSB() ? 1 : 0;
  }

  tSignals signals_{};
  tVanticZarvoAO_FIFOPrimitive* fifo_;
  tVanticCallFrame frame_;
  nACQRT100::tOutputTimingConfig config_;
  u64 updateCount_ = 0;
  u32 running_ = 1;
  // Written on the event thread too.
  std::atomic<u32> finished_{0};
  std::atomic<iOutputTimingListener*> listener_{nullptr};
  const nACQRT100::tOrvikBoardDescription* description_ = nullptr;
  tVanticArmedObserver observer_;
  // Guards the two flags below and the event's question of the counters, so that no event asks while
  // the disarm holds the id.
  std::mutex eventLock_;
  bool disarming_ = false;
  bool eventDuringDisarm_ = false;
};

}  // namespace nACQPM
