/*
 * Forwards each life-cycle step of the converter to one method of the firmware's converter object
 * through a shared call frame. Commit and arm undo themselves on error with uncommit and disarm,
 * so the owner need not unwind a step that failed here. Operations on status bits and the
 * interrupt end in refuseHere.
 */
#include "source/acqpm/zarvo/vantic/tVanticZarvoAI_ADCPrimitive.h"

#include "source/firmware/orvfw/tAI_ADC.h"

namespace nACQPM {

namespace {

using nORVFW::tAI_ADC;

void refuseHere(tStatus2* status) { refuseOnUSB("tVanticZarvoAI_ADCPrimitive", status); }

}  // namespace

tVanticZarvoAI_ADCPrimitive::tVanticZarvoAI_ADCPrimitive(const nACQRT100::tAIDescription* descriptor,
                                                         const tVanticPrimitiveContext& context, u32 skipInit,
                                                         tStatus2& status)
    : frame_(context.dispatcher, context.pool, status) {
  descriptor_ = descriptor;
  if (status.isNotFatal()) listeners_.reserve(3);
  // The listener space is reserved ahead of this return, so a converter that skips the firmware
  // call has it too.
  if (skipInit != 0 || context.initializesBoard == 0) return;
  frame_.call<tAI_ADC>(status, [](tAI_ADC& adc, tStatus2& s) { adc.callMethod12(s); });
}

void tVanticZarvoAI_ADCPrimitive::commit(tStatus2& status) {
  if (status.isFatal()) return;
  frame_.call<tAI_ADC>(status, [](tAI_ADC& adc, tStatus2& s) { adc.callMethod08(s); });
  // The undo runs on a scratch status, which keeps the commit's own error in `status` for the
  // caller.
  undoOnError(status, [&](tStatus2& scratch) { uncommit(scratch); });
}

void tVanticZarvoAI_ADCPrimitive::arm(tStatus2& status) {
  if (status.isFatal()) return;
  frame_.call<tAI_ADC>(status, [](tAI_ADC& adc, tStatus2& s) { adc.callMethod09(s); });
  undoOnError(status, [&](tStatus2& scratch) { disarm(scratch); });
}

void tVanticZarvoAI_ADCPrimitive::disarm(tStatus2& status) {
  frame_.call<tAI_ADC>(status, [](tAI_ADC& adc, tStatus2& s) { adc.callMethod10(s); });
}

void tVanticZarvoAI_ADCPrimitive::uncommit(tStatus2& status) {
  frame_.call<tAI_ADC>(status, [](tAI_ADC& adc, tStatus2& s) { adc.callMethod11(s); });
}

// The 0 is only a filler beside the refusal, not a reading of the bit; callers must look at the
// status.
u32 tVanticZarvoAI_ADCPrimitive::readStatusBit11(tStatus2& status) {
  refuseHere(&status);
  return 0;
}

void tVanticZarvoAI_ADCPrimitive::acknowledgeStatusBit11(tStatus2* status) { refuseHere(status); }

// As with bit 11, 0 does not mean that the bit is clear.
u32 tVanticZarvoAI_ADCPrimitive::isStatusBit5Set(tStatus2* status) {
  refuseHere(status);
  return 0;
}

void tVanticZarvoAI_ADCPrimitive::enableInterrupt(tStatus2& status) { refuseHere(&status); }

void tVanticZarvoAI_ADCPrimitive::disableInterrupt(tStatus2* status) { refuseHere(status); }

}  // namespace nACQPM
