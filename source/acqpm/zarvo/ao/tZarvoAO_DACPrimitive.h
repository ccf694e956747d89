#pragma once
// The DACs of a PCI or PXI board of the second family: a plain DAC, whose channel has a 32-bit value
// register, and a PWM DAC, whose output is made by a coarse and a fine pulse-width register. Both
// program the channel's configuration register from the five configuration words; a board has one
// kind only. The supervisors serialize the life cycle, so neither takes a lock.
#include "source/acqpm/ao/tBaseAO_DACPrimitive.h"
#include "source/acqrl/tZarvoBusResources.h"

namespace nACQPM {

// What both DAC kinds share: the configuration register and the life cycle.
class tZarvoAO_DACChannel
    : public nOBMOD100::tClassHead<tZarvoAO_DACChannel, "nACQPM::tZarvoAO_DACChannel", tBaseAO_DACPrimitive> {
 public:
  // The registers of one channel.
  struct tChannelRow;

  // Programs the configuration with the output enabled as configWord1 says; an invalid word
  // (-200153, -200269, -200268, -1) leaves the register as it was and the DAC uncommitted.
  void commit(tStatus2& status) override;
  // Clears the output enable.
  void uncommit(tStatus2& status) override;

  // The register codes of the reference (bits 3-5) and offset (bits 0-2) selections for `channel`;
  // 0 with the error raised. An offset that names the channel itself or no source at all raises
  // `noSource`. The USB boards' firmware takes the same codes.
  static u32 referenceCode(u32 word, u32 channel, tStatus2& status);
  static u32 offsetCode(u32 word, u32 channel, tStatus2& status,
                        i32 noSource = nERTRC100::kStatusPlainFailure);

 protected:
  tZarvoAO_DACChannel() = default;

  // The registers of the channel; null, with -50005, for a channel that has none.
  const tChannelRow* rowOf(tStatus2& status) const;
  // Stores the fields; false, with -50005, for a channel beyond `channels`.
  bool attach(const tZarvoBusResources& resources, u32 channel, u32 channels, nOBMOD100::tObject* device,
              tStatus2& status);
  void programConfiguration(tStatus2& status);
  void flushWrites(tStatus2& status);

  nACQRT100::tZarvo* map_ = nullptr;
  u32 hasSourceExtension_ = 0;
};

class tZarvoAO_DACPrimitive final
    : public nOBMOD100::tClassHead<tZarvoAO_DACPrimitive, "nACQPM::tZarvoAO_DACPrimitive",
                                   tZarvoAO_DACChannel> {
 public:
  // Programs the configuration and outputs code 0. A channel without configuration registers (above
  // 3) raises -50005 and touches nothing.
  tZarvoAO_DACPrimitive(const tZarvoBusResources& resources, u32 channel, u32 hasSourceExtension,
                        u32 configWord2Default, nOBMOD100::tObject* device, tStatus2& status);

  // The code, sign-extended, into the channel's value register.
  u32 writeSample(const i16* data, tStatus2& status) override;
};

class tZarvoAO_PWM_DACPrimitive final
    : public nOBMOD100::tClassHead<tZarvoAO_PWM_DACPrimitive, "nACQPM::tZarvoAO_PWM_DACPrimitive",
                                   tZarvoAO_DACChannel> {
 public:
  // Programs the configuration and outputs code 32700. Channels above 1 have no pulse-width
  // registers: -50005, nothing touched.
  tZarvoAO_PWM_DACPrimitive(const tZarvoBusResources& resources, u32 channel, nOBMOD100::tObject* device,
                            tStatus2& status);

  // The code as a coarse and a fine pulse width.
  u32 writeSample(const i16* data, tStatus2& status) override;
};

class tZarvoAOGroundRefPrimitive final
    : public nOBMOD100::tClassHead<tZarvoAOGroundRefPrimitive, "nACQPM::tZarvoAOGroundRefPrimitive",
                                   tBaseAOGroundRefPrimitive> {
 public:
  // Leaves the ground reference disengaged.
  tZarvoAOGroundRefPrimitive(const tZarvoBusResources& resources, tStatus2& status);

  void engage(tStatus2& status, void* inBlock, void* outBlock) override;
  void disengage(tStatus2& status, void* inBlock, void* outBlock) override;

 private:
  void program(u32 engaged, tStatus2& status);

  nACQRT100::tZarvo* map_;
};

}  // namespace nACQPM
