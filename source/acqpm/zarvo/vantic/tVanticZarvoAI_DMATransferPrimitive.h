#pragma once
// The continuous analog-input transfer of a USB board of the second family. The firmware's DMA tap
// pushes the device FIFO to a bulk IN endpoint, whose host side belongs to the DMA coordination
// library; this primitive connects the tap to the linked endpoint, starts and stops it, and reports
// how the transfer ended, once per arm, to the coordinator: the first of the tap's end event, the
// timing engine's convert-clock events (-200992) and disarm.
#include "platform/vntlb/iEventDispatcher.h"
#include "source/acqpm/ai/tBaseAITimingControllerPrimitive.h"
#include "source/acqpm/ai/tBaseAI_DMATransferPrimitive.h"
#include "source/acqpm/zarvo/vantic/tVanticPrimitiveFrame.h"

namespace nACQPM {

class tVanticZarvoAI_DMATransferPrimitive
    : public nOBMOD100::tClassHead<tVanticZarvoAI_DMATransferPrimitive,
                                   "nACQPM::tVanticZarvoAI_DMATransferPrimitive",
                                   tBaseAI_DMATransferPrimitive, nVNTLB100::iEventObserver> {
 public:
  static constexpr u16 kClassKey = 0x0315;
  static constexpr u16 kEndEvent = 1;

  // Registers for the tap's end event. With `eventsEnabled` 0 (a board without the summary event
  // decoder) arm and disarm leave the observer and the device's event as they are. Nothing is sent.
  tVanticZarvoAI_DMATransferPrimitive(const nOBMOD100::tGUID* deviceGUID,
                                      const tVanticPrimitiveContext& context,
                                      tBaseAITimingControllerPrimitive& timing, tBaseAI_ADCPrimitive& adc,
                                      tBaseAIDeviceFIFOPrimitive& fifo, u32 eventsEnabled, tStatus2& status);
  ~tVanticZarvoAI_DMATransferPrimitive() override = default;

  // Connects the tap to the endpoint and listens to the timing engine, once however often it is called
  // before a detach; undone when it fails.
  void attach(tStatus2& status) override;
  // Stops listening and disconnects the tap.
  void detach(tStatus2& status) override;
  void commit(tStatus2& /*status*/) override {}
  // Starts the tap and opens the report; a failure disarms.
  void arm(tStatus2& status) override;
  // Stops the tap and reports how the transfer ended, unless an end was reported already.
  void disarm(tStatus2& status) override;
  void uncommit(tStatus2& /*status*/) override {}

  // The endpoint the linked pipe reads; only its low byte reaches the tap.
  void setEndpointIndex(u32 index) { endpoint_ = index; }
  u32 endpointIndex() const { return endpoint_; }
  u32 isObserverRegistered() const { return registration_.registered(); }
  // What the timing engine's convert-clock events reach.
  iPrimitiveListener* timingListener() { return &timingFace_; }

  // The tap's end: a nonzero event status is how the transfer failed.
  u32 onEvent(u16 classKey, u16 instance, u16 eventId, i32 eventStatus, std::span<const u8> payload,
              tStatus2& status) override;

 private:
  // The timing engine's convert-clock events end the transfer.
  class tTimingFace final : public iPrimitiveListener {
   public:
    explicit tTimingFace(tVanticZarvoAI_DMATransferPrimitive& owner) : owner_(owner) {}
    u32 handleInterrupt(tPrimitive* /*source*/, tStatus2& /*status*/) override { return 1; }
    void handleDeferred(tPrimitive* /*source*/, tStatus2& status) override { owner_.engineEnded(status); }
    u32 handleSecondInterrupt(tPrimitive* /*source*/, tStatus2& /*status*/) override { return 1; }
    void handleSecondDeferred(tPrimitive* /*source*/, tStatus2& status) override {
      owner_.engineEnded(status);
    }

   private:
    tVanticZarvoAI_DMATransferPrimitive& owner_;
  };

  // Only the register-level primitive listens to the timing controller's end of acquisition.
  void handleEndOfAcquisition(tStatus2& status) override {
    if (status.isNotFatal()) status.raise(nERTRC100::kStatusUnsupported);
  }
  void engineEnded(tStatus2& status);
  // Halts the timing engine after an error, then reports `outcome`. The tap raises its event once its
  // data have ended; an event that a run cut short left standing may come late, in the next run.
  void end(const tStatus2& outcome, tStatus2& status);

  tBaseAITimingControllerPrimitive& engine_;
  nVNTLB100::iEventDispatcher* events_;
  tVanticCallFrame frame_;
  tVanticEventRegistration<1> registration_;
  tTimingFace timingFace_{*this};
  // The timing listener is in the engine's list; on the supervisors' thread only.
  bool listening_ = false;
  u32 eventsEnabled_;
  u32 endpoint_ = kUnlinked;
};

}  // namespace nACQPM
