#pragma once
// The correlated digital I/O of a USB board: the dispatcher that stands for the FIFOs' interrupt
// sources, the two FIFOs, their DMA and immediate transfers, and the static port that writes the
// output lines through the output FIFO. No interrupt transfer is built on USB. The device object
// places the members in leaf pools; the subsystem owns them.
#include <memory>

#include "source/acqpm/cdio/tBaseCDIImmediateTransferPrimitive.h"
#include "source/acqpm/cdio/tBaseCDOImmediateTransferPrimitive.h"
#include "source/acqpm/zarvo/cdio/tZarvoCDIOSet.h"
#include "source/acqpm/zarvo/vantic/tVanticZarvoCDIODispatcher.h"
#include "source/acqpm/zarvo/vantic/tVanticZarvoCDI_DMATransferPrimitive.h"
#include "source/acqpm/zarvo/vantic/tVanticZarvoCDO_DMATransferPrimitive.h"

namespace nACQPM {

class tVanticZarvoCDIOSubsystem final : public nKOSVA::tAllocated {
 public:
  // Builds every member; one whose allocation fails stays null. `config`, `guid` and `syncContext`
  // outlive the subsystem.
  tVanticZarvoCDIOSubsystem(const tCDIOFIFOConfig* config, const tVanticPrimitiveContext& context,
                            const nOBMOD100::tGUID* guid, const tDeviceSyncContext* syncContext,
                            tStatus2& status);
  // The transfers go before the FIFOs they point at, the dispatcher last.
  ~tVanticZarvoCDIOSubsystem();
  tVanticZarvoCDIOSubsystem(const tVanticZarvoCDIOSubsystem&) = delete;
  tVanticZarvoCDIOSubsystem& operator=(const tVanticZarvoCDIOSubsystem&) = delete;

  // The dispatcher, both FIFOs, the input's immediate and both DMA transfers exist.
  bool isComplete() const;

  tVanticZarvoCDIODispatcher* dispatcher() const { return dispatcher_.get(); }
  tVanticZarvoCDI_FIFOPrimitive* cdiFIFO() const { return cdiFIFO_.get(); }
  tBaseCDIImmediateTransferPrimitive* cdiImmediate() const { return cdiImmediate_.get(); }
  tVanticZarvoCDI_DMATransferPrimitive* cdiDMA() const { return cdiDMA_.get(); }
  tVanticZarvoCDO_FIFOPrimitive* cdoFIFO() const { return cdoFIFO_.get(); }
  tVanticZarvoCDO_DMATransferPrimitive* cdoDMA() const { return cdoDMA_.get(); }
  tBaseCDOImmediateTransferPrimitive* cdoImmediate() const { return cdoImmediate_.get(); }
  tZarvoCDIOStaticPort* staticPort() const { return staticPort_.get(); }

 private:
  std::unique_ptr<tVanticZarvoCDIODispatcher> dispatcher_;
  std::unique_ptr<tVanticZarvoCDI_FIFOPrimitive> cdiFIFO_;
  std::unique_ptr<tBaseCDIImmediateTransferPrimitive> cdiImmediate_;
  std::unique_ptr<tVanticZarvoCDI_DMATransferPrimitive> cdiDMA_;
  std::unique_ptr<tVanticZarvoCDO_FIFOPrimitive> cdoFIFO_;
  std::unique_ptr<tBaseCDOImmediateTransferPrimitive> cdoImmediate_;
  std::unique_ptr<tVanticZarvoCDO_DMATransferPrimitive> cdoDMA_;
  std::unique_ptr<tZarvoCDIOStaticPort> staticPort_;
};

}  // namespace nACQPM
