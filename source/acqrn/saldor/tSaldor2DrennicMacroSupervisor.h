#pragma once
// The lab station's oscilloscope supervisor: the digitizer's macro supervisor, which also tells the
// task when an acquisition has ended. The first completion after each start, by a stop or by a fetch
// that ended, posts the task's done event, preceded by a status event when it ended in an error.
#include "platform/rslay/iSoftwareActionStreamWritable.h"
#include "source/acqrn/digitizer/tHarloMacroSupervisor.h"

namespace nACQRT100 {

class tSaldor2DrennicMacroSupervisor final
    : public nOBMOD100::tClassHead<tSaldor2DrennicMacroSupervisor,
                                   "nACQRT100::tSaldor2DrennicMacroSupervisor",
                                   nDGZRT4ACQRT100::tHarloMacroSupervisor> {
 public:
  // -89000 for a task without an event stream.
  void initialize(const nRSLAY100::tPrimitiveSettings* settings, nRSLAY100::iRuntimeFacade* runtimeFacade,
                  tStatus2& status) override;
  // The reservation, then the stream's done and error events; a refused event gives the reservation
  // back.
  void reserveResource(tStatus2& status) override;
  void releaseResource(tStatus2& status) override;
  void control(u32 code, nRSLAY100::iControlParameterBlock* inBlock,
               nRSLAY100::iControlParameterBlock* outBlock, tStatus2& status) override;
  void fetchAcquisition(u32 waitLimit, nACQRT100::tHarloAcquisitionRecord& record, u32 reserved,
                        u64& userAddressCache, u64& userAddressOut, u32& completeOut, u32& countOut,
                        tStatus2& status) override;

  u32 doneSignals() const { return doneSignals_.load(); }

 private:
  // Counts a completion; only the first since the start posts, `ended` being how it ended.
  void signalCompletion(const tStatus2& ended, tStatus2& status);

  nRSLAY110::iSoftwareActionStreamWritable* stream_ = nullptr;
  std::atomic<u32> doneSignals_{0};
};

}  // namespace nACQRT100
