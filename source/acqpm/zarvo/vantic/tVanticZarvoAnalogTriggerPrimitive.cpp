/*
 * Translates the stored trigger parameters into firmware codes and sends them to the board's
 * trigger object. commit() programs, start() arms and uncommit() resets, each through frame_.
 * lifeState_ records whether the trigger is programmed, and stopIfCommitted(), which the
 * destructor also uses, resets it only in that case.
 */
#include "source/acqpm/zarvo/vantic/tVanticZarvoAnalogTriggerPrimitive.h"

#include "source/firmware/orvfw/tAnalogTrigger.h"

namespace nACQPM {

using nORVFW::tAnalogTrigger;

tVanticZarvoAnalogTriggerPrimitive::tVanticZarvoAnalogTriggerPrimitive(
    const tVanticPrimitiveContext& context, const nACQRT100::tAnalogTriggerDescription* description,
    u32 simulated, tStatus2& status)
    : frame_(context.dispatcher, context.pool, status), description_(description) {
  if (status.isFatal()) return;
  if (simulated == 0) uncommit(status);
  lifeState_.setState1();
}

tVanticZarvoAnalogTriggerPrimitive::~tVanticZarvoAnalogTriggerPrimitive() { stopIfCommitted(); }

u8 tVanticZarvoAnalogTriggerPrimitive::couplingCode(u32 parameter0) {
  switch (parameter0) {
    case 1:
      return 0;
    case 3:
      return 2;
    default:
      return 1;
  }
}

// The codes are not consecutive: 3 becomes 4 and 4 becomes 6, while an unlisted value falls back
// to 0.
u8 tVanticZarvoAnalogTriggerPrimitive::modeCode(u32 parameter1) {
  switch (parameter1) {
    case 1:
      return 1;
    case 2:
      return 2;
    case 3:
      return 4;
    case 4:
      return 6;
    default:
      return 0;
  }
}

void tVanticZarvoAnalogTriggerPrimitive::commit(tStatus2& status) {
  if (status.isFatal()) return;
  const u32 deviceValue = description_ != nullptr ? description_->deviceTriggerValue : 0;
  // Only the low 16 bits of a level are sent: 0x12345 would go out as 0x2345.
  const auto levelA = static_cast<u16>(parameters_[2]);
  const auto levelB = static_cast<u16>(parameters_[3]);
  const u8 coupling = couplingCode(parameters_[0]);
  const u8 mode = modeCode(parameters_[1]);
  frame_.call<tAnalogTrigger>(status, [&](tAnalogTrigger& trigger, tStatus2& s) {
    trigger.callMethod08(deviceValue, levelA, levelB, coupling, mode, s);
  });
  lifeState_.setState2();
  if (status.isNotFatal()) return;
  // uncommit() does nothing under a fatal status, so the reset needs a fresh one; this also keeps
  // the programming error in the caller's status.
  tStatus2 scratch;
  uncommit(scratch);
}

void tVanticZarvoAnalogTriggerPrimitive::uncommit(tStatus2& status) {
  // Leaving here keeps the state as it was, so a later stopIfCommitted() can still reset a
  // programmed trigger.
  if (status.isFatal()) return;
  frame_.call<tAnalogTrigger>(status, [](tAnalogTrigger& trigger, tStatus2& s) { trigger.callMethod09(s); });
  lifeState_.setState1();
}

void tVanticZarvoAnalogTriggerPrimitive::start(tStatus2& status) {
  // Tests the raw parameter, not the result of modeCode(), where 3 and 4 have already become 4 and
  // 6.
  const u8 option = parameters_[1] == 3 || parameters_[1] == 4 ? 1 : 0;
  frame_.call<tAnalogTrigger>(status,
                              [&](tAnalogTrigger& trigger, tStatus2& s) { trigger.callMethod10(option, s); });
}

void tVanticZarvoAnalogTriggerPrimitive::stopIfCommitted() {
  if (lifeState_.getState() != kCommitted) return;
  tStatus2 scratch;
  uncommit(scratch);
}

}  // namespace nACQPM
