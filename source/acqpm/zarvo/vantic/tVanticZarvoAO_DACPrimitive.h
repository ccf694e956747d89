#pragma once
// One analog-output channel of a USB board of the second family: the firmware DAC object whose
// instance is the channel. Commit programs the channel from its record, a value goes out as one
// request that a cancel from another thread can break off, and the board has no arm, start, stop or
// disarm for a DAC.
#include "source/acqpm/aoRefactor/iAO_DACPrimitive.h"
#include "source/acqpm/zarvo/vantic/tVanticPrimitiveFrame.h"
#include "source/records/tOrvikBoardDescription.h"

namespace nACQPM {

class tVanticZarvoAO_DACPrimitive
    : public nOBMOD100::tClassHead<tVanticZarvoAO_DACPrimitive, "nACQPM::tVanticZarvoAO_DACPrimitive",
                                   iAO_DACPrimitive> {
 public:
  // Unless `simulated` is set or the device does not initialize the board, programs the channel with
  // the default record and writes the code 0. -50352 when the code buffer cannot be made.
  tVanticZarvoAO_DACPrimitive(const nACQRT100::tOrvikBoardDescription* description, u32 channel,
                              const tVanticPrimitiveContext& context, u32 simulated, tStatus2& status);

  void setConfig(const nACQRT100::tAO_DACConfig& config, tStatus2& status) override;
  // Programs the channel; an invalid mode (-200153) or reference (-200268, -200269, -224604) sends
  // nothing, and a failed commit is undone by uncommit.
  void commit(tStatus2& status) override;
  void arm(tStatus2& status) override;
  void start(tStatus2& status) override;
  void stop(tStatus2& status) override;
  void disarm(tStatus2& status) override;
  // Clears what a cancel left in the reserver, then uncommits the channel.
  void uncommit(tStatus2& status) override;
  // Breaks off the write in progress, if any. On a board of the first USB generation the dispatcher
  // is not asked to abort; the id is only given back.
  void cancel(tStatus2& status) override;
  // The code's bytes go to the board most significant first. No id and no error: nothing is sent.
  bool writeValue(const u8* code, tStatus2& status) override;
  void setSwitch(u8 value, tStatus2& status) override;

  u32 getChannel() const { return channel_; }
  const nACQRT100::tAO_DACConfig& getConfig() const { return config_; }

 private:
  void program(tStatus2& status);

  tVanticCallFrame frame_;
  const nACQRT100::tOrvikBoardDescription* description_;
  u32 channel_;
  nACQRT100::tAO_DACConfig config_;
  nKOSVA::tVector<u8> code_;
};

}  // namespace nACQPM
