#pragma once
// Supervises the analog-input channel list: hands the list of its settings to the scanning front-end
// primitive, accepts commit, arm, disarm and uncommit as its settings say, and edits the range or the
// modes of one channel while the task exists (codes 4103 and 4104, which leave the state alone).
#include "source/acqpm/ai/tBaseAIScanningFrontEndPrimitive.h"
#include "source/acqrn/ai/tAIScanningFrontEndSettings.h"
#include "source/acqrn/ai/tAISupervisor.h"

namespace nACQRT100 {

inline constexpr u32 kSetChannelRange = 4103;
inline constexpr u32 kSetChannelModes = 4104;

class tBaseAIScanningFrontEndSupervisor
    : public nOBMOD100::tClassHead<
          tBaseAIScanningFrontEndSupervisor, "nACQRT100::tBaseAIScanningFrontEndSupervisor",
          tAISupervisor<tAIScanningFrontEndSettings, nACQPM::tBaseAIScanningFrontEndPrimitive>> {
 public:
  tBaseAIScanningFrontEndSupervisor();

 protected:
  void applySettings(tStatus2& status) override;
  void prepareReserved(tStatus2& status) override { handOverChannelList(status); }
  // 4103: channel index and range (low, then high: mantissa i32, exponent i16, unit u16). 4104:
  // channel index and the two mode words. -50004 without an input block; a block error, or -50150
  // for a block too short, leaves the channel unchanged.
  void controlParameter(u32 code, nRSLAY100::iControlParameterBlock* inBlock,
                        nRSLAY100::iControlParameterBlock* outBlock, tStatus2& status) override;

 private:
  // -50352 when the copied list failed to allocate; the primitive is then not given it.
  void handOverChannelList(tStatus2& status);
};

}  // namespace nACQRT100
