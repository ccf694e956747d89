#pragma once
// Gives the user-mode side access to the TEDS of a board's sensors through the board's TEDS
// communicator: commit and uncommit, and six parameter codes that read and write TEDS memory and
// channel records.
#include "source/acqpm/teds/iTEDSCommunicatorPrimitive.h"
#include "source/acqrn/ai/tAISupervisor.h"
#include "source/acqrn/teds/tTEDSSettings.h"

namespace nACQRT100 {

namespace nTEDSControl {
inline constexpr u32 kReadMemory = 410;
inline constexpr u32 kWriteMemory = 411;
inline constexpr u32 kReadChannelData = 412;
inline constexpr u32 kReadChannelConfiguration = 413;
inline constexpr u32 kWriteChannelConfiguration = 414;
inline constexpr u32 kGetChannelState = 415;
}  // namespace nTEDSControl

class tTEDSSupervisor final
    : public nOBMOD100::tClassHead<tTEDSSupervisor, "nACQRT100::tTEDSSupervisor",
                                   tAISupervisor<tTEDSSettings, nACQPM::iTEDSCommunicatorPrimitive>> {
 public:
  tTEDSSupervisor();

  // Without a primitive: -50004, before any guard.
  void control(u32 code, nRSLAY100::iControlParameterBlock* inBlock,
               nRSLAY100::iControlParameterBlock* outBlock, tStatus2& status) override;
  // Cancels the primitive's operation when one is held.
  void requestCancel(tStatus2& status) override;

 protected:
  // A missing block: -50004; a block too short for its values or its data: -50150; then the primitive.
  // Other codes: -50256.
  void controlParameter(u32 code, nRSLAY100::iControlParameterBlock* inBlock,
                        nRSLAY100::iControlParameterBlock* outBlock, tStatus2& status) override;
};

}  // namespace nACQRT100
