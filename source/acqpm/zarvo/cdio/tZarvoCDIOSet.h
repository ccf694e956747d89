#pragma once
// The correlated digital I/O of a PCI/PXI board of the second family: one pair of FIFOs in the timing
// and I/O controller, programmed through the register map, with seven interrupt sources served by the
// board's interrupt dispatcher. The set builds the two FIFOs, the six transfer primitives, the
// interrupt-source adaptor and the static port that writes the output lines through the output FIFO;
// the device object places them in leaf pools.
#include <memory>

#include "source/acqpm/cdio/iCDIOStaticPort.h"
#include "source/acqpm/cdio/tBaseCDIImmediateTransferPrimitive.h"
#include "source/acqpm/cdio/tBaseCDIInterruptTransferPrimitive.h"
#include "source/acqpm/cdio/tBaseCDI_DMATransferPrimitive.h"
#include "source/acqpm/cdio/tBaseCDOImmediateTransferPrimitive.h"
#include "source/acqpm/cdio/tBaseCDOInterruptTransferPrimitive.h"
#include "source/acqpm/cdio/tBaseCDO_DMATransferPrimitive.h"
#include "source/acqrl/tZarvoBusResources.h"

namespace nACQPM {

// Sources 1 to 7 as the dispatcher's strobed interrupts and handler slots.
class tZarvoCDIOInterruptSources final : public iCDIOInterruptSources, public nKOSVA::tAllocated {
 public:
  explicit tZarvoCDIOInterruptSources(tZarvoInterruptDispatcher* dispatcher) : dispatcher_(dispatcher) {}

  // A source outside 1 to 7: -50005.
  void enable(u32 source, tStatus2& status) override;
  void disable(u32 source, tStatus2* status) override;
  void detachPrimary(u32 source, tStatus2& status) override;
  void detach(u32 source, tStatus2& status) override;
  void attachPrimary(u32 source, nIRQSV100::iInterruptHandler* primary, tStatus2& status) override;
  void attach(u32 source, nIRQSV100::iInterruptHandler* primary,
              nIRQSV100::iSecondaryInterruptHandler* secondary, tStatus2& status) override;

 private:
  tZarvoInterruptDispatcher* dispatcher_;
};

class tZarvoCDI_FIFOPrimitive final
    : public nOBMOD100::tClassHead<tZarvoCDI_FIFOPrimitive, "nACQPM::tZarvoCDI_FIFOPrimitive",
                                   tBaseCDI_FIFOPrimitive> {
 public:
  tZarvoCDI_FIFOPrimitive(const tCDIOFIFOConfig* config, iCDIOInterruptSources* sources,
                          nACQRT100::tZarvo* map, tStatus2& status)
      : map_(map) {
    initializeHub(config, sources, status);
  }

  bool isConsistent() const override;
  u32 readSamples(u8* buffer, u32 byteCount, tStatus2& status) override;
  bool isStopConditionSet(tStatus2& status) override;
  bool isErrorConditionSet(tStatus2& status) override;
  bool isEmpty(tStatus2& status) override;
  bool isFlag17Set(tStatus2& status) override;
  bool isBlockReady(tStatus2& status) override;
  void startFIFO(tStatus2& status) override;
  void stopFIFO(tStatus2& status) override;
  void clearFIFO(tStatus2& status) override;
  bool getInterruptMode(tStatus2& status) override;
  void startDMA(u32 channel, tStatus2& status) override;
  void stopDMA(u32 channel, tStatus2& status) override;
  void applyInterruptMode(tStatus2& status) override;
  void applySettingA(tStatus2& status) override;

 private:
  nACQRT100::tZarvo* map_;
};

class tZarvoCDO_FIFOPrimitive final
    : public nOBMOD100::tClassHead<tZarvoCDO_FIFOPrimitive, "nACQPM::tZarvoCDO_FIFOPrimitive",
                                   tBaseCDO_FIFOPrimitive> {
 public:
  tZarvoCDO_FIFOPrimitive(const tCDIOFIFOConfig* config, iCDIOInterruptSources* sources,
                          nACQRT100::tZarvo* map, tStatus2& status)
      : map_(map) {
    initializeObservable(config, sources, status);
  }

  bool isConsistent() const override;
  u32 writeSamples(const u8* buffer, u32 byteCount, tStatus2& status) override;
  u32 writeSample(u32 word, tStatus2& status) override;
  bool isFlag4Set(tStatus2& status) override;
  bool isErrorConditionSet(tStatus2& status) override;
  bool isEmpty(tStatus2& status) override;
  bool isFull(tStatus2& status) override;
  bool canTakeBlock(tStatus2& status) override;
  void startFIFO(tStatus2& status) override;
  void stopFIFO(tStatus2& status) override;
  void clearFIFO(tStatus2& status) override;
  void strobeOutput(tStatus2& status) override;
  void clearFlag4(tStatus2& status) override;
  void startDMA(u32 channel, tStatus2& status) override;
  void stopDMA(u32 channel, tStatus2& status) override;
  void applyInterruptMode(tStatus2& status) override;
  void applyModeBit8(tStatus2& status) override;
  void applyModeBit9(tStatus2& status) override;
  u32 getInterruptMode(tStatus2& status) override;

 private:
  nACQRT100::tZarvo* map_;
};

// The correlated lines as an immediate-digital port: reads and configures go to the attached port,
// writes go out through the output FIFO, keeping the lines outside the mask at their present state.
class tZarvoCDIOStaticPort final
    : public nOBMOD100::tClassHead<tZarvoCDIOStaticPort, "nACQPM::tZarvoCDIOStaticPort", iCDIOStaticPort> {
 public:
  explicit tZarvoCDIOStaticPort(tBaseCDO_FIFOPrimitive* fifo) : fifo_(fifo) {}

  // Without an attached port every operation fails with -50004.
  void attach(nDIGPM100::iImmedDigPrim* target) override { target_ = target; }
  u32 read(u32 mask, u32& value, tStatus2& status) override;
  // Answers what the FIFO's writeSample answers: the bytes of the word.
  u32 write(u32 mask, u32 value, tStatus2& status) override;
  void configure(u32 mask, u32 mode, tStatus2& status) override;
  void readDirect(u32 mask, u32& value, tStatus2& status) override;
  void initialize(const nDIGPM100::tLineGroupConfig* config, u32 useConfig, tStatus2& status) override;

 private:
  bool hasTarget(tStatus2& status) const;

  nDIGPM100::iImmedDigPrim* target_ = nullptr;
  tBaseCDO_FIFOPrimitive* fifo_;
};

class tZarvoCDIOSet final : public nKOSVA::tAllocated {
 public:
  // Builds every member; a member whose allocation fails stays null (isComplete turns false), and the
  // others are still built. `config`, the bus resources and `syncContext` outlive the set.
  tZarvoCDIOSet(const tCDIOFIFOConfig* config, const tZarvoBusResources& bus,
                const tDeviceSyncContext* syncContext, tStatus2& status);
  // The transfers first, then the FIFOs they call; the completion thread ends before both.
  ~tZarvoCDIOSet();
  tZarvoCDIOSet(const tZarvoCDIOSet&) = delete;
  tZarvoCDIOSet& operator=(const tZarvoCDIOSet&) = delete;

  bool isComplete() const;

  tZarvoCDI_FIFOPrimitive* cdiFIFO() const { return cdiFIFO_.get(); }
  tBaseCDIInterruptTransferPrimitive* cdiInterrupt() const { return cdiInterrupt_.get(); }
  tBaseCDIImmediateTransferPrimitive* cdiImmediate() const { return cdiImmediate_.get(); }
  tBaseCDI_DMATransferPrimitive* cdiDMA() const { return cdiDMA_.get(); }
  tZarvoCDO_FIFOPrimitive* cdoFIFO() const { return cdoFIFO_.get(); }
  tBaseCDOInterruptTransferPrimitive* cdoInterrupt() const { return cdoInterrupt_.get(); }
  tBaseCDO_DMATransferPrimitive* cdoDMA() const { return cdoDMA_.get(); }
  tBaseCDOImmediateTransferPrimitive* cdoImmediate() const { return cdoImmediate_.get(); }
  tZarvoCDIOStaticPort* staticPort() const { return staticPort_.get(); }

 private:
  std::unique_ptr<tZarvoCDIOInterruptSources> sources_;
  std::unique_ptr<tZarvoCDI_FIFOPrimitive> cdiFIFO_;
  std::unique_ptr<tBaseCDIInterruptTransferPrimitive> cdiInterrupt_;
  std::unique_ptr<tBaseCDIImmediateTransferPrimitive> cdiImmediate_;
  std::unique_ptr<tBaseCDI_DMATransferPrimitive> cdiDMA_;
  std::unique_ptr<tZarvoCDO_FIFOPrimitive> cdoFIFO_;
  std::unique_ptr<tBaseCDOInterruptTransferPrimitive> cdoInterrupt_;
  std::unique_ptr<tBaseCDO_DMATransferPrimitive> cdoDMA_;
  std::unique_ptr<tBaseCDOImmediateTransferPrimitive> cdoImmediate_;
  std::unique_ptr<tZarvoCDIOStaticPort> staticPort_;
};

}  // namespace nACQPM
