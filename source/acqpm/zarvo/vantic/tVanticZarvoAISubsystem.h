#pragma once
// The analog input of a USB board of the second family as one primitive. It builds and owns the
// board's analog-input primitives (converter, scanning front end, timing controller, device FIFO, the
// on-demand transfer and the DMA transfer) and runs each life-cycle code as one fixed sequence of
// their steps; a commit or an arm that fails undoes the steps that had succeeded, in reverse, and the
// caller hears only of the first error. Runs on the supervisor's thread only.
#include <memory>

#include "platform/busdv/tUSBDevice.h"
#include "source/acqpm/ai/tBaseAISubsystemPrimitive.h"
#include "source/acqpm/zarvo/vantic/tVanticAIImmediateTransferPrimitive.h"
#include "source/acqpm/zarvo/vantic/tVanticZarvoAIDeviceFIFOPrimitive.h"
#include "source/acqpm/zarvo/vantic/tVanticZarvoAIImmediateDMATransferPrimitive.h"
#include "source/acqpm/zarvo/vantic/tVanticZarvoAIScanningFrontEndPrimitive.h"
#include "source/acqpm/zarvo/vantic/tVanticZarvoAITimingControllerPrimitive.h"
#include "source/acqpm/zarvo/vantic/tVanticZarvoAI_ADCPrimitive.h"
#include "source/acqpm/zarvo/vantic/tVanticZarvoAI_DMATransferPrimitive.h"
#include "source/firmware/orvfw/tAIImmediateTap.h"
#include "source/records/tOrvikBoardDescription.h"

namespace nACQPM {

using tVanticAIImmediateTapTransfer = tVanticAIImmediateTransferPrimitive<nORVFW::tAIImmediateTap>;

// What the device hands the subsystem of its board.
struct tVanticAIBoard {
  nBUSDV100::tUSBDevice* usb = nullptr;
  const nACQRT100::tAIDescription* ai = nullptr;
  // The sample endpoint carries the DMA tap's samples, in the byte order of the board's bulk streams.
  const nACQRT100::tUSBEndpointDescription* endpoints = nullptr;
  const nOBMOD100::tGUID* guid = nullptr;
  // The board's firmware has a DMA tap: on-demand reads go over it instead of the immediate tap, and
  // the DMA transfer switches its end event on and off.
  u32 hasDMATap = 0;
  u32 simulated = 0;
  // The bytes one reply may carry and the argument bytes one request may carry.
  u16 replyBudget = 0;
  u32 requestLimit = 0;
};

class tVanticZarvoAISubsystem final
    : public nOBMOD100::tClassHead<tVanticZarvoAISubsystem, "nACQPM::tVanticZarvoAISubsystem",
                                   tBaseAISubsystemPrimitive> {
 public:
  // Configures the firmware subsystem, then builds the members. A member whose storage is refused
  // stays null; with an error at entry nothing is built. What `board` points to must outlive it.
  tVanticZarvoAISubsystem(const tVanticAIBoard& board, const tVanticPrimitiveContext& context,
                          tStatus2& status);
  // Deletes the members, the transfers first; runs no life-cycle operation.
  ~tVanticZarvoAISubsystem() override;

  // Every member exists.
  bool isValid() const override;
  // -50150 in a mode other than on demand or DMA; -50004 while a member is missing.
  void commit(tStatus2& status) override;
  void arm(tStatus2& status) override;
  void start(tStatus2& status) override;
  // Stops the timing engine and, on demand, reports the end of the acquisition.
  void stop(tStatus2& status) override;
  // Every step runs, and the worst of what they met is reported.
  void disarm(tStatus2& status) override;
  void uncommit(tStatus2& status) override;
  // Sends the converter's mode and option and the timing engine's two FIFO values; nothing on a
  // simulated device.
  void programFIFOMode(tStatus2& status) override;

  tVanticZarvoAI_ADCPrimitive* adc() const { return adc_.get(); }
  tVanticZarvoAITimingControllerPrimitive* timingController() const { return timing_.get(); }
  tVanticZarvoAIDeviceFIFOPrimitive* deviceFIFO() const { return fifo_.get(); }
  tVanticZarvoAIScanningFrontEndPrimitive* scanningFrontEnd() const { return frontEnd_.get(); }
  // One of the two, by whether the board has a DMA tap.
  tVanticAIImmediateTapTransfer* immediateTransfer() const { return immediate_.get(); }
  tVanticZarvoAIImmediateDMATransferPrimitive* immediateDMATransfer() const { return immediateDMA_.get(); }
  tVanticZarvoAI_DMATransferPrimitive* dmaTransfer() const { return dma_.get(); }

 private:
  // Runs `step` on the transfer of the mode; nothing in another mode.
  template <class Step>
  void withTransfer(Step&& step);
  bool hasTransferMode() const { return mode_ == kImmediate || mode_ == kDMA; }
  u32 countersLoaded() const { return timing_->countersLoaded(); }

  tVanticAIBoard board_;
  tVanticCallFrame frame_;
  std::unique_ptr<tVanticZarvoAIScanningFrontEndPrimitive> frontEnd_;
  std::unique_ptr<tVanticZarvoAI_ADCPrimitive> adc_;
  std::unique_ptr<tVanticZarvoAITimingControllerPrimitive> timing_;
  std::unique_ptr<tVanticZarvoAIDeviceFIFOPrimitive> fifo_;
  std::unique_ptr<tVanticAIImmediateTapTransfer> immediate_;
  std::unique_ptr<tVanticZarvoAIImmediateDMATransferPrimitive> immediateDMA_;
  std::unique_ptr<tVanticZarvoAI_DMATransferPrimitive> dma_;
};

}  // namespace nACQPM
