#pragma once
// The analog-input timing engine of a USB board of the second family. The firmware timing object
// takes the configuration and runs the life cycle; its device events 1 to 4 (start trigger, sample
// clock and the two convert-clock events) take the place of the interrupts and run the same listener
// passes as on the other boards. The events of a list are observed from commit to uncommit, and only
// when the list had an active listener at commit.
#include "source/acqpm/ai/tBaseAITimingControllerPrimitive.h"
#include "source/acqpm/zarvo/vantic/tVanticPrimitiveFrame.h"

namespace nACQPM {

class tVanticZarvoAITimingControllerPrimitive
    : public nOBMOD100::tClassHead<tVanticZarvoAITimingControllerPrimitive,
                                   "nACQPM::tVanticZarvoAITimingControllerPrimitive",
                                   tBaseAITimingControllerPrimitive, nVNTLB100::iEventObserver> {
 public:
  static constexpr u16 kClassKey = 0x0313;
  static constexpr u16 kStartEvent = 1, kSampleClockEvent = 2, kConvertEventA = 3, kConvertEventB = 4;

  // Sends the firmware's initial request unless `skipInitialRequest` is set. `requestLimit` is the
  // largest count of argument bytes of one request.
  tVanticZarvoAITimingControllerPrimitive(const nACQRT100::tAITimingDescription* timing,
                                          const nACQRT100::tAIDescription* ai,
                                          const tVanticPrimitiveContext& context, u32 skipInitialRequest,
                                          u32 requestLimit, tStatus2& status);
  // Takes back whatever observer registration is left.
  ~tVanticZarvoAITimingControllerPrimitive() override;

  void commit(tStatus2& status) override;
  void reprogram(tStatus2& status) override;
  void arm(tStatus2& status) override;
  void start(tStatus2& status) override;
  // Warning 200010 when the record asks for the stop check and the firmware says it stopped early.
  void stop(tStatus2& status) override;
  void disarm(tStatus2& status) override;
  void uncommit(tStatus2& status) override;
  void haltAcquisition(tStatus2& /*status*/) override {}
  void setTimingMode(u32 /*mode*/, tStatus2& /*status*/) override {}
  void enableStartTriggerInterrupt(tStatus2& status) override;

  // Events 1 and 2 carry a u32 count of passes; a payload too short for one is ignored. 0 under an
  // error, else 1.
  u32 onEvent(u16 classKey, u16 instance, u16 eventId, i32 eventStatus, std::span<const u8> payload,
              tStatus2& status) override;

  // 1 after commit, 0 after arm, and after stop what the firmware reported.
  u32 countersLoaded() const { return suppressReprogram_; }
  u32 startEventsRegistered() const { return startEvents_.registered(); }
  u32 sampleClockEventsRegistered() const { return sampleClockEvents_.registered(); }

 private:
  void runPasses(u32 pair, std::span<const u8> payload);

  tVanticCallFrame frame_;
  tVanticEventRegistration<2> startEvents_;
  tVanticEventRegistration<2> sampleClockEvents_;
  u32 stopCheck_ = 1;
  u32 requestLimit_;
};

}  // namespace nACQPM
