#pragma once
// Supervises a group of analog-output channels: one DAC primitive per channel record of its
// settings, each reserved from the leaf pool of its channel, configured from its record, committed
// and uncommitted together. The codes 257 and 258 switch the first channel on and off; the group has
// no arm, start, stop or disarm.
#include "source/acqrn/aoRefactor/iAORefactorSupervisors.h"
#include "source/acqrn/aoRefactor/tAORefactorDACSettings.h"
#include "source/acqrn/zarvo/orvik/tOrvikLeafPools.h"
#include "source/toolbox/tLifeCycleSupervisor.h"
#include "source/toolbox/tMultiReserver.h"
#include "source/toolbox/tSingularReserver.h"

namespace nACQRT100 {

class tAO_DACSupervisor
    : public nOBMOD100::tClassHead<
          tAO_DACSupervisor, "nACQRT100::tAO_DACSupervisor",
          tLifeCycleSupervisor<tAORefactorDACSettings, nACQPM::iAO_DACPrimitive, iAO_DACSupervisor>> {
 public:
  static constexpr u32 kSwitchOn = 257, kSwitchOff = 258;

  tAO_DACSupervisor();

  // From state 30 on a channel list of another length is refused (-50150), and nothing changes; one of
  // the same length reconfigures every held DAC.
  void deploy(const nRSLAY100::tPrimitiveSettings* settings, tStatus2& status) override;
  // All channels or none; a DAC that cannot be configured gives every channel back.
  void reserveResource(tStatus2& status) override;
  void releaseResource(tStatus2& status) override;
  // A code the group does not take part in is refused before any channel is driven. A commit that
  // fails on one channel uncommits those before it; an uncommit reaches every channel.
  void control(u32 code, nRSLAY100::iControlParameterBlock* inBlock,
               nRSLAY100::iControlParameterBlock* outBlock, tStatus2& status) override;
  // Breaks off every held DAC's write in progress.
  void requestCancel(tStatus2& status) override;
  const nACQPM::tAO_DACChannelTable* getChannelTable(tStatus2& /*status*/) override {
    return channelTable_ != nullptr ? channelTable_.get() : nullptr;
  }

 protected:
  nACQPM::iAO_DACPrimitive* getControlledPrimitive() override;

 private:
  using tChannelReserver = tSingularReserver<tCountedLeafPool<nOBMOD100::tObject>, nACQPM::iAO_DACPrimitive>;

  nKOSVA::tVector<tChannelReserver> channelReservers_;
  tMultiReserver reservers_;
  std::unique_ptr<nACQPM::tAO_DACChannelTable> channelTable_;
};

}  // namespace nACQRT100
