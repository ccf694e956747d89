#pragma once
// The supervisor of one analog-output DAC without a FIFO: it reserves the channel's DAC, hands it the
// five configuration words of its settings, commits and uncommits it, and lets the framework write
// codes to it through its output stream. It supports commit and uncommit only.
#include "platform/rslay/supervisorCodes.h"
#include "platform/strma/iStreamPrimitiveSupervisor.h"
#include "source/acqpm/ao/tBaseAO_DACPrimitive.h"
#include "source/acqrn/ao/tAOSupervisor.h"
#include "source/acqrn/ao/tAO_DACSettings.h"

namespace nACQRT100 {

class tBaseAO_DACSupervisor : public nOBMOD100::tClassHead<
                                  tBaseAO_DACSupervisor, "nACQRT100::tBaseAO_DACSupervisor",
                                  tAOSupervisor<tAO_DACSettings, nSTRMA100::iOutputStreamPrimitiveSupervisor>,
                                  nSTRMA100::iOutputStream> {
 public:
  tBaseAO_DACSupervisor() = default;
  ~tBaseAO_DACSupervisor() override;
  tBaseAO_DACSupervisor(const tBaseAO_DACSupervisor&) = delete;
  tBaseAO_DACSupervisor& operator=(const tBaseAO_DACSupervisor&) = delete;

  void initialize(const nRSLAY100::tPrimitiveSettings* settings, nRSLAY100::iRuntimeFacade* runtimeFacade,
                  tStatus2& status) override;
  // -89000 for settings of another class; the identifier is the one the next reservation uses, while a
  // held grant goes back under the identifier it was reserved with.
  void deploy(const nRSLAY100::tPrimitiveSettings* settings, tStatus2& status) override;
  // A failing reservation hook gives the grant back and leaves the state.
  void reserveResource(tStatus2& status) override;
  void releaseResource(tStatus2& status) override;
  // 1 commit and 4 uncommit reach the DAC (-50004 when none is held); any other code is -50256.
  void control(u32 code, nRSLAY100::iControlParameterBlock* inBlock,
               nRSLAY100::iControlParameterBlock* outBlock, tStatus2& status) override;
  nSTRMA100::iOutputStream* getOutputStream(tStatus2& status) override;

  // Writes `count` 16-bit codes; -50004 and 0 when no DAC is held.
  u32 write(u32 count, u32 timeout, const void* data, const u16* enableMask, tStatus2& status) override;
  u32 rejectUnsupported(tStatus2& status) override;

  nACQPM::tBaseAO_DACPrimitive* getPrimitive() const { return reservation_.get(); }

 private:
  void configure(tStatus2& status);
  void cancelCommitted(tStatus2& status) override;

  tAOReservation<nACQPM::tBaseAO_DACPrimitive> reservation_;
  nRSLAY100::tGeneralIdentifier identifier_;
  // What the held grant was reserved under: a deploy that renames the DAC must not make the release
  // hand back another channel and keep this one locked.
  nRSLAY100::tGeneralIdentifier reservedAs_;
};

}  // namespace nACQRT100
