#pragma once
// The analog-to-digital converter of a board: its reset at start-up, and its interrupt offered as an
// event other primitives subscribe to. Start and stop belong to the timing controller, and are
// refused.
#include "source/acqpm/tInterruptAdaptorPair.h"
#include "source/acqpm/tListenerList.h"
#include "source/acqpm/tPrimitive.h"
#include "source/records/tOrvikBoardDescription.h"

namespace nACQPM {

class tBaseAI_ADCPrimitive
    : public nOBMOD100::tClassHead<tBaseAI_ADCPrimitive, "nACQPM::tBaseAI_ADCPrimitive", tPrimitive>,
      protected iInterruptPairOwner {
 public:
  ~tBaseAI_ADCPrimitive() override = default;

  virtual bool isValid() const { return descriptor_ != nullptr; }
  virtual void configure() {}
  // Start and stop belong to the timing controller.
  void start(tStatus2& status) override { refuse(status); }
  void stop(tStatus2& status) override { refuse(status); }
  // Follows uncommit for the supervisor's code 4102; nothing to do for a converter.
  virtual void controlHook(tStatus2& /*status*/, u32 /*value*/) {}
  virtual u32 readStatusBit11(tStatus2& status) = 0;
  virtual void addListener(iPrimitiveListener* listener, tStatus2& status) {
    listeners_.add(listener, status);
  }
  virtual void removeListener(iPrimitiveListener* listener, tStatus2& status) {
    listeners_.remove(listener, status);
  }
  virtual void acknowledgeStatusBit11(tStatus2* status) = 0;
  // 1 under an error: a caller that polls for the bit stops.
  virtual u32 isStatusBit5Set(tStatus2* status) = 0;
  virtual void enableInterrupt(tStatus2& status) = 0;
  virtual void disableInterrupt(tStatus2* status) = 0;

  u32 isConnected() const { return pair_.isConnected(); }

 protected:
  // The class head constructs bases by default; the derived class sets the descriptor.
  tBaseAI_ADCPrimitive() = default;

  const nACQRT100::tAIDescription* descriptor_ = nullptr;
  tInterruptAdaptorPair pair_{*this, 0};
  tListenerList listeners_;
};

}  // namespace nACQPM
