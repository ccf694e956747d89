#pragma once
// Writes scans of 16-bit codes over a list of DAC supervisors, one value per channel and scan, and
// optionally strobes the update clock of a timing-controller supervisor after each scan. It reserves
// nothing of its own; its done and error events are the task's when its settings ask for them.
#include "platform/rslay/supervisorCodes.h"
#include "platform/strma/iStreamPrimitiveSupervisor.h"
#include "source/acqrn/ao/tAO_DACTransferSettings.h"
#include "source/acqrn/ao/tBaseAOTimingControllerSupervisor.h"
#include "source/acqrn/ao/tBaseAO_DACSupervisor.h"

namespace nACQRT100 {

class tBaseAO_DACTransferSupervisor
    : public nOBMOD100::tClassHead<
          tBaseAO_DACTransferSupervisor, "nACQRT100::tBaseAO_DACTransferSupervisor",
          tAOSupervisor<tAO_DACTransferSettings, nSTRMA100::iOutputStreamPrimitiveSupervisor>,
          nSTRMA100::iOutputStream> {
 public:
  tBaseAO_DACTransferSupervisor() = default;
  ~tBaseAO_DACTransferSupervisor() override = default;
  tBaseAO_DACTransferSupervisor(const tBaseAO_DACTransferSupervisor&) = delete;
  tBaseAO_DACTransferSupervisor& operator=(const tBaseAO_DACTransferSupervisor&) = delete;

  void initialize(const nRSLAY100::tPrimitiveSettings* settings, nRSLAY100::iRuntimeFacade* runtimeFacade,
                  tStatus2& status) override;
  void deploy(const nRSLAY100::tPrimitiveSettings* settings, tStatus2& status) override;
  // Finds the DAC supervisors and, when the settings ask, the timing-controller supervisor.
  void link(nRSLAY100::iPrimitiveSupervisorMap& map, tStatus2& status) override;
  void reserveResource(tStatus2& status) override;
  // -89000 for a key that names no DAC (or timing-controller) supervisor.
  void linkResource(tStatus2& status) override;
  void unlinkResource(tStatus2& status) override;
  void releaseResource(tStatus2& status) override;
  void unlink(tStatus2& status) override;
  void control(u32 code, nRSLAY100::iControlParameterBlock* inBlock,
               nRSLAY100::iControlParameterBlock* outBlock, tStatus2& status) override;
  nSTRMA100::iOutputStream* getOutputStream(tStatus2& status) override;

  // Writes `scanCount` scans of one code per linked channel; channels whose mask entry is 0 are
  // skipped. Answers the calls made divided by the channel count. -50004 and 0 when a channel has
  // no DAC, or the strobe has no timing controller.
  u32 write(u32 scanCount, u32 timeout, const void* data, const u16* enableMask, tStatus2& status) override;
  // -200454.
  u32 rejectUnsupported(tStatus2& status) override;

 private:
  struct tChannel {
    nRSLAY100::iPrimitiveSupervisor* supervisor = nullptr;
    nACQPM::tBaseAO_DACPrimitive* dac = nullptr;
  };

  nKOSVA::tVector<tChannel> channels_;
  nRSLAY100::iPrimitiveSupervisor* timingSupervisor_ = nullptr;
  nACQPM::tBaseAOTimingControllerPrimitive* timingPrimitive_ = nullptr;
  nRSLAY110::iSoftwareActionStreamWritable* softwareActions_ = nullptr;
  // Set while the done and error events are registered, so that a deploy between reservation and
  // release cannot leave them registered.
  bool eventsEnabled_ = false;
};

}  // namespace nACQRT100
