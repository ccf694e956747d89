#pragma once
// The supervisor of a board's analog-output timing controller: it reserves the primitive, copies the
// timing words into it, hands it a done notifier, runs the life-cycle codes and the controller's own
// operations (stop requests, the control flag, a new update interval, state queries, the update
// count and the wait for the next update), and offers that wait to its peers.
#include <memory>

#include "platform/rslay/supervisorCodes.h"
#include "source/acqpm/ao/tBaseAOTimingControllerPrimitive.h"
#include "source/acqrn/ai/iSampleClockWaiter.h"
#include "source/acqrn/ao/tAOSupervisor.h"
#include "source/acqrn/ao/tAOTimingControllerSettings.h"

namespace nACQRT100 {

class tBaseAOTimingControllerSupervisor
    : public nOBMOD100::tClassHead<
          tBaseAOTimingControllerSupervisor, "nACQRT100::tBaseAOTimingControllerSupervisor",
          tAOSupervisor<tAOTimingControllerSettings, nRSLAY100::iPrimitiveSupervisor>>,
      public iSampleClockWaiter {
 public:
  // The supervisor's own codes.
  enum tCode : u32 {
    kRequestStopA = 257,
    kRequestStopB = 258,
    kStopNow = 259,
    kSetControlFlag = 260,
    kClearControlFlag = 261,
    kUpdateInterval = 262,
    kIsCommitted = 263,
    kIsArmed = 264,
    kIsRunning = 265,
    kReadControlFlag = 266,
    kReadTotalUpdates = 267,
    kWait = 400,
    kWaitWithTimeout = 401,
  };

  tBaseAOTimingControllerSupervisor() = default;
  ~tBaseAOTimingControllerSupervisor() override;
  tBaseAOTimingControllerSupervisor(const tBaseAOTimingControllerSupervisor&) = delete;
  tBaseAOTimingControllerSupervisor& operator=(const tBaseAOTimingControllerSupervisor&) = delete;

  void initialize(const nRSLAY100::tPrimitiveSettings* settings, nRSLAY100::iRuntimeFacade* runtimeFacade,
                  tStatus2& status) override;
  void deploy(const nRSLAY100::tPrimitiveSettings* settings, tStatus2& status) override;
  // A grant that is no timing controller, or one the supervisor cannot prepare, goes back at once.
  void reserveResource(tStatus2& status) override;
  void releaseResource(tStatus2& status) override;
  void control(u32 code, nRSLAY100::iControlParameterBlock* inBlock,
               nRSLAY100::iControlParameterBlock* outBlock, tStatus2& status) override;
  // From another thread: ends a wait that runs or comes next, until the timing is armed again.
  void requestCancel(tStatus2& status) override;
  void waitForNextSampleClock(tStatus2& status) override;

  nACQPM::tBaseAOTimingControllerPrimitive* getPrimitive() const { return reservation_.get(); }

 private:
  void cancelCommitted(tStatus2& status) override;
  void configure(tStatus2& status);
  void runWait(nACQPM::tBaseAOTimingControllerPrimitive& timing, tStatus2& status);
  void stopOrDisarm(nACQPM::tBaseAOTimingControllerPrimitive& timing, tStatus2& status);
  void controlBypassed(u32 code, nRSLAY100::iControlParameterBlock* inBlock,
                       nRSLAY100::iControlParameterBlock* outBlock, tStatus2& status);
  // The codes past the life cycle's, on a timing engine the settings do not bypass.
  void controlTiming(u32 code, nACQPM::tBaseAOTimingControllerPrimitive& timing,
                     nRSLAY100::iControlParameterBlock* inBlock, nRSLAY100::iControlParameterBlock* outBlock,
                     tStatus2& status);
  bool bypassed() const { return settings_.timingWords[27] != 0; }

  tAOReservation<nACQPM::tBaseAOTimingControllerPrimitive> reservation_;
  nRSLAY100::tGeneralIdentifier identifier_;
  std::unique_ptr<tDoneObserver> doneNotifier_;
  nRSLAY110::iSoftwareActionStreamWritable* softwareActions_ = nullptr;
  u32 useEventWait_ = 0;
  bool eventsEnabled_ = false;
};

}  // namespace nACQRT100
