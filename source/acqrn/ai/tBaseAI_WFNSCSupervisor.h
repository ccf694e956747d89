#pragma once
// Supervises the wait for the next sample clock of analog input: hands the wait parameters of its
// settings to the primitive and offers the wait through control codes 400 (wait) and 401 (wait with
// a new time-out, in milliseconds, from the input block) and through iSampleClockWaiter. It takes
// part in commit, arm, disarm and uncommit; a wait needs a committed task.
#include "platform/ertrc/statusCodes.h"
#include "source/acqpm/ai/tBaseAI_WFNSCPrimitive.h"
#include "source/acqrn/ai/iSampleClockWaiter.h"
#include "source/acqrn/ai/tAISupervisor.h"
#include "source/acqrn/ai/tAI_WFNSCSettings.h"

namespace nACQRT100 {

inline constexpr u32 kWaitForNextSampleClock = 400;
inline constexpr u32 kWaitForNextSampleClockWithTimeout = 401;

class tBaseAI_WFNSCSupervisor
    : public nOBMOD100::tClassHead<tBaseAI_WFNSCSupervisor, "nACQRT100::tBaseAI_WFNSCSupervisor",
                                   tAISupervisor<tAI_WFNSCSettings, nACQPM::tBaseAI_WFNSCPrimitive>>,
      public iSampleClockWaiter {
 public:
  tBaseAI_WFNSCSupervisor();

  // From a committed task on: a running wait ends at once, without an error.
  void requestCancel(tStatus2& status) override;
  // Waits when the runtime facade lets it. -200475 before commit, -50004 without a primitive.
  void waitForNextSampleClock(tStatus2& status) override;

 protected:
  void applySettings(tStatus2& status) override { writeParameters(status); }
  void prepareReserved(tStatus2& status) override { writeParameters(status); }
  // 400 and 401 wait unless the settings disable the wait; 401 reads its time-out first in any case
  // (-50004 without an input block, -50150 for a block too short).
  void controlParameter(u32 code, nRSLAY100::iControlParameterBlock* inBlock,
                        nRSLAY100::iControlParameterBlock* outBlock, tStatus2& status) override;

 private:
  void writeParameters(tStatus2& status);
  // -200475 while the task is not committed.
  void checkCommitted(tStatus2& status) {
    if (status.isNotFatal() && getState() < nRSLAY100::kStateCommitted)
      status.raise(nERTRC100::kStatusWaitNotCommitted);
  }
  // The wait the settings select; the primitive is held.
  void wait(tStatus2& status);
};

}  // namespace nACQRT100
