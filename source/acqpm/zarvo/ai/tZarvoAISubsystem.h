#pragma once
// The analog input of a PCI or PXI board of the second family as one primitive. It builds and owns
// the board's analog-input primitives (converter, timing controller, FIFO, scanning front end, the
// sample-clock wait and the transfers), which the driver also makes reservable one by one, and its
// life cycle drives them in the order the hardware needs. A commit or an arm that fails halfway
// undoes exactly the steps that had succeeded, in reverse. Runs on the supervisor's thread only.
#include <memory>

#include "source/acqpm/ai/tBaseAIImmediateTransferPrimitive.h"
#include "source/acqpm/ai/tBaseAISubsystemPrimitive.h"
#include "source/acqpm/ai/tBaseAI_WFNSCPrimitive.h"
#include "source/acqpm/zarvo/ai/tAIInterruptTransferPrimitive.h"
#include "source/acqpm/zarvo/ai/tAIScanningFrontEndPrimitive.h"
#include "source/acqpm/zarvo/ai/tAI_DMATransferPrimitive.h"
#include "source/acqpm/zarvo/ai/tZarvoAIDeviceFIFOPrimitive.h"
#include "source/acqpm/zarvo/ai/tZarvoAIImmediateDMATransferPrimitive.h"
#include "source/acqpm/zarvo/ai/tZarvoAITimingControllerPrimitive.h"
#include "source/acqpm/zarvo/ai/tZarvoAI_ADCPrimitive.h"
#include "source/acqpm/zarvo/orvik/tDriverDeviceContext.h"

namespace nACQPM {

class tZarvoAISubsystem final : public nOBMOD100::tClassHead<tZarvoAISubsystem, "nACQPM::tZarvoAISubsystem",
                                                             tBaseAISubsystemPrimitive> {
 public:
  // Programs the FIFO mode, then builds the members from the board's analog-input description. A
  // member whose storage is refused stays null; with an error at entry nothing is built and no
  // register is touched. `context` (may be null) is handed to the transfers and must outlive them.
  tZarvoAISubsystem(const nACQRT100::tAIDescription* descriptor, const tZarvoBusResources& resources,
                    const nACQRT100::tDriverDeviceContext* context, tStatus2& status);
  // Deletes the members, transfers first; runs no life-cycle operation.
  ~tZarvoAISubsystem() override;

  bool isValid() const override;
  // The transfer of modes 0 to 3 must exist: -50004 otherwise, from commit and arm.
  void commit(tStatus2& status) override;
  void arm(tStatus2& status) override;
  void start(tStatus2& status) override;
  // Stops the timing controller and, in the immediate mode, the reads waiting for samples.
  void stop(tStatus2& status) override;
  // Stop at the first failing step; later primitives stay as they are.
  void disarm(tStatus2& status) override;
  void uncommit(tStatus2& status) override;
  // Sets the converter's sources, the FIFO mode from the description and the FIFO option bit.
  void programFIFOMode(tStatus2& status) override;

  // The members, null when not built.
  tZarvoAI_ADCPrimitive* adc() const { return adc_.get(); }
  tZarvoAITimingControllerPrimitive* timingController() const { return timing_.get(); }
  tZarvoAIDeviceFIFOPrimitive* deviceFIFO() const { return fifo_.get(); }
  tBaseAI_WFNSCPrimitive* waitForNextSampleClock() const { return wait_.get(); }
  tAIScanningFrontEndPrimitive* scanningFrontEnd() const { return frontEnd_.get(); }
  tBaseAIImmediateTransferPrimitive* immediateTransfer() const { return immediate_.get(); }
  tZarvoAIImmediateDMATransferPrimitive* immediateDMATransfer() const { return immediateDMA_.get(); }
  tAIInterruptTransferPrimitive* interruptTransfer() const { return interrupt_.get(); }
  tAI_DMATransferPrimitive* dmaTransfer() const { return dma_.get(); }

 private:
  // Runs `step` on the transfer of the current mode; without a mode, nothing. A mode whose transfer
  // is missing raises -50004 when `required`, else skips the step.
  template <class Step>
  void withTransfer(bool required, tStatus2& status, Step&& step);
  void attachTransfer(tStatus2& status);
  void commitTransfer(tStatus2& status);
  void armTransfer(tStatus2& status);
  void disarmTransfer(tStatus2& status);
  void uncommitTransfer(tStatus2& status);
  void detachTransfer(tStatus2& status);
  void rollBackCommit(bool attached, u32 committed);
  void rollBackArm(u32 prepared, u32 armed);

  std::unique_ptr<tZarvoAI_ADCPrimitive> adc_;
  std::unique_ptr<tZarvoAITimingControllerPrimitive> timing_;
  std::unique_ptr<tZarvoAIDeviceFIFOPrimitive> fifo_;
  std::unique_ptr<tBaseAI_WFNSCPrimitive> wait_;
  std::unique_ptr<tAIScanningFrontEndPrimitive> frontEnd_;
  std::unique_ptr<tBaseAIImmediateTransferPrimitive> immediate_;
  std::unique_ptr<tZarvoAIImmediateDMATransferPrimitive> immediateDMA_;
  std::unique_ptr<tAIInterruptTransferPrimitive> interrupt_;
  std::unique_ptr<tAI_DMATransferPrimitive> dma_;
  const nACQRT100::tAIDescription* descriptor_;
  nACQRT100::tZarvo* map_;
  nACQRT100::tZarvoHelper* helper_;
  const nOBMOD100::tGUID* deviceGUID_;
  tZarvoInterruptDispatcher* dispatcher_;
};

}  // namespace nACQPM
