#pragma once
// The correlated digital input FIFO: the board samples the digital lines into it on a sample clock.
// List A carries its stop condition (source 4), list B its error condition (source 1), list C its data
// condition (source 5). The board's class implements the register operations; each of them does
// nothing, and answers 0 or false, on an error status.
#include "source/acqpm/cdio/tFIFOInterruptHub.h"

namespace nACQPM {

class tBaseCDI_FIFOPrimitive
    : public nOBMOD100::tClassHead<tBaseCDI_FIFOPrimitive, "nACQPM::tBaseCDI_FIFOPrimitive",
                                   tFIFOInterruptHub> {
 public:
  static constexpr u32 kStopList = kListA, kErrorList = kListB, kDataList = kListC;

  ~tBaseCDI_FIFOPrimitive() override = default;

  virtual bool isConsistent() const;
  // Pops FIFO words until at least `byteCount` bytes are stored, least significant byte first;
  // answers the bytes stored.
  virtual u32 readSamples(u8* buffer, u32 byteCount, tStatus2& status) = 0;
  virtual bool isStopConditionSet(tStatus2& status) = 0;
  virtual bool isErrorConditionSet(tStatus2& status) = 0;
  virtual bool isEmpty(tStatus2& status) = 0;
  virtual bool isFlag17Set(tStatus2& status) = 0;
  virtual bool isBlockReady(tStatus2& status) = 0;
  virtual void startFIFO(tStatus2& status) = 0;
  // The end sequence of a transfer: stopFIFO, then clearFIFO.
  virtual void stopFIFO(tStatus2& status) = 0;
  virtual void clearFIFO(tStatus2& status) = 0;
  // Configuration bit 11; true on an error status.
  virtual bool getInterruptMode(tStatus2& status) = 0;
  void disableDataSource(tStatus2& status) { disableSource(nCDIOSource::kInputData, status); }
  void disableErrorSource(tStatus2& status) { disableSource(nCDIOSource::kInputError, status); }
  void disableStopSource(tStatus2& status) { disableSource(nCDIOSource::kInputStop, status); }
  // Routes the FIFO to DMA channel `channel` and back; -50005 for a channel above 15.
  virtual void startDMA(u32 channel, tStatus2& status) = 0;
  virtual void stopDMA(u32 channel, tStatus2& status) = 0;
  // Write interruptMode into bit 11 (1 sets, 0 clears, other values leave it) and settingA into bit 9.
  virtual void applyInterruptMode(tStatus2& status) = 0;
  virtual void applySettingA(tStatus2& status) = 0;

  // The life cycle its supervisor drives: commit attaches and applies, start enables, stop disables,
  // uncommit detaches. Uncommit runs whatever the status, but under an error it only moves the state.
  void commit(tStatus2& status) override;
  void start(tStatus2& status) override;
  void stop(tStatus2& status) override;
  void uncommit(tStatus2& status) override;

  // The values the FIFO supervisor sets before commit.
  u32 settingA = 1;
  u32 interruptMode = 0xFFFFFFFF;

 protected:
  tBaseCDI_FIFOPrimitive() = default;

 private:
  void disableSource(u32 source, tStatus2& status) {
    if (status.isNotFatal() && sources_ != nullptr) sources_->disable(source, &status);
  }
};

}  // namespace nACQPM
