#pragma once
// The analog trigger of a PCI or PXI board of the second family: mode and enables in R16, the source
// selection in R73, level A in R159 and level B in R158, and a settling time after each commit
// before the trigger may be used. Parameter 1 is the source, 2 the mode, 3 and 4 the levels A and B;
// 5 and 6 are kept only. Idle is the trigger disabled, source code 3 and both levels 0: the state after
// construction, uncommit and the destruction of a committed primitive.
#include "source/acqpm/ai/tAnalogTriggerPrimitive.h"
#include "source/acqrl/tZarvoBusResources.h"
#include "source/toolbox/tDeadlineTimer.h"

namespace nACQPM {

// One of the two 16-bit level registers: index 0 writes R158, 1 writes R159.
class tZarvoLevelRegister {
 public:
  tZarvoLevelRegister(nACQRT100::tZarvo* map, u32 index) : map_(map), index_(index) {}
  // Written when the value differs from the softcopy or the register is dirty.
  void setValue(u16 value, tStatus2& status);

 private:
  nACQRT100::tZarvo* map_;
  u32 index_;
};

class tZarvoAnalogTriggerPrimitive final
    : public nOBMOD100::tClassHead<tZarvoAnalogTriggerPrimitive, "nACQPM::tZarvoAnalogTriggerPrimitive",
                                   tAnalogTriggerPrimitive> {
 public:
  // `settlingTime` is in microseconds. The hardware is left idle.
  tZarvoAnalogTriggerPrimitive(const tZarvoLevelRegister& levelA, const tZarvoLevelRegister& levelB,
                               u32 settlingTime, tZarvoBusResources& resources, tStatus2& status);
  // Leaves a committed trigger idle.
  ~tZarvoAnalogTriggerPrimitive() override;

  // Programs source, mode and levels and waits out the settling time (-50006 and -50104 from the
  // settling timer). A failure leaves the trigger idle.
  void commit(tStatus2& status) override;
  void uncommit(tStatus2& status) override;
  // Sets the enable, and in modes 3 and 4 the extra enable as well.
  void start(tStatus2& status) override;
  void stopIfCommitted() override;
  u32 isPresent() const override { return map_ != nullptr ? 1 : 0; }

  void programSource(tStatus2& status);
  void idle(tStatus2& status);

  static u32 modeCode(u32 mode);
  static u32 sourceCode(u32 source);

 private:
  static constexpr u32 kSourceIdle = 3;

  void flushWrites(tStatus2& status);

  nACQRT100::tZarvo* map_;
  tZarvoLevelRegister levelA_;
  tZarvoLevelRegister levelB_;
  nACQRT100::tDeadlineTimer settling_{nKOSVA::tTimerTimebasePrecise::instance(),
                                      nKOSVA::tTimerTimeWasterSpin::instance()};
};

}  // namespace nACQPM
