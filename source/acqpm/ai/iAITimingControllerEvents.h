#pragma once
// What the transfer and wait primitives of analog input need of the timing controller: its
// start-trigger and data listener lists, the start-trigger interrupt and halting the acquisition.
// Removing a listener returns the controller to its idle state, so that it is committed afresh.
#include "source/acqpm/tListenerList.h"

namespace nACQPM {

class iAITimingControllerEvents {
 public:
  // `qualifier` 1 asks for the start-trigger interrupt at arm.
  virtual void addStartListener(iPrimitiveListener* listener, tStatus2& status, u32 qualifier) = 0;
  virtual void removeStartListener(iPrimitiveListener* listener, tStatus2& status) = 0;
  virtual void addDataListener(iPrimitiveListener* listener, tStatus2& status) = 0;
  virtual void removeDataListener(iPrimitiveListener* listener, tStatus2& status) = 0;
  virtual void enableStartTriggerInterrupt(tStatus2& status) = 0;
  virtual void haltAcquisition(tStatus2& status) = 0;

 protected:
  ~iAITimingControllerEvents() = default;
};

}  // namespace nACQPM
