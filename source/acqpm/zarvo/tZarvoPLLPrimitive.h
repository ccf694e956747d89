#pragma once
// The phase-locked loop of a PCI or PXI board's timing engine: it selects the reference the loop
// locks to, programs the two dividers, starts the loop and waits until the board reports lock, or
// switches the loop off. The routing stores the three values and asks for `apply` when the reference
// changes.
#include "platform/obmod/tObject.h"
#include "source/acqrl/tZarvo.h"
#include "source/toolbox/tDeadlineTimer.h"

namespace nACQPM {

using nERTRC100::tStatus2;

class tZarvoPLLPrimitive : public nOBMOD100::tClassHead<tZarvoPLLPrimitive, "nACQPM::tZarvoPLLPrimitive"> {
 public:
  // The time the loop is given to lock, in microseconds.
  static constexpr u64 kLockDeadline = 2000;

  // The map is not owned and outlives the primitive.
  explicit tZarvoPLLPrimitive(nACQRT100::tZarvo* map) : map_(map) {}
  ~tZarvoPLLPrimitive() override = default;

  // Nothing under an error; reference 0 switches the loop off, any other locks it to that reference.
  virtual void apply(tStatus2& status);
  // Whether the primitive has a register map.
  virtual bool isValid() const { return map_ != nullptr; }

  // Programs the dividers and the reference code, starts the loop and spins until R98 reports lock:
  // -200245 when it has not within kLockDeadline, -50006 when the previous wait's timer still ran.
  // The PLL group lock is held only while registers change, never during the wait.
  void lockToReference(tStatus2& status);
  // Stops the loop; the dividers stay in the softcopy of R97.
  void disable(tStatus2& status);

  // The values the routing sets: index 0 the reference, 1 divider A (8 bits), 2 divider B (4 bits).
  void setReferenceSelector(u32 value) { referenceSelector_ = value; }
  void setFieldA(u32 value) { fieldA_ = value; }
  void setFieldB(u32 value) { fieldB_ = value; }
  u32 referenceSelector() const { return referenceSelector_; }
  u32 fieldA() const { return fieldA_; }
  u32 fieldB() const { return fieldB_; }

  // The reference code of R96 for a selector; unknown nonzero selectors take the first reference.
  static u32 referenceCode(u32 selector);

 private:
  u32 fieldA_ = 0;
  u32 fieldB_ = 0;
  u32 referenceSelector_ = 0;
  nACQRT100::tZarvo* map_;
  nACQRT100::tDeadlineTimer lockTimer_{nKOSVA::tTimerTimebasePrecise::instance(),
                                       nKOSVA::tTimerTimeWasterSpin::instance()};
};

}  // namespace nACQPM
