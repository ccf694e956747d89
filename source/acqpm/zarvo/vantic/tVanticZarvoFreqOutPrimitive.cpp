/*
 * Keeps a divisor and a timebase selection and passes them to the firmware's frequency output. The
 * setters only store their value and send nothing, so a change reaches the board at the next
 * commit. Starting and stopping are separate calls that do not touch the kept values.
 */
#include "source/acqpm/zarvo/vantic/tVanticZarvoFreqOutPrimitive.h"

#include "source/firmware/orvfw/tFreqOut.h"

namespace nACQPM {

using nORVFW::tFreqOut;

void tVanticZarvoFreqOutPrimitive::commit(tStatus2& status) {
  const u16 divisor = divisor_;
  const u32 timebase = timebase_;
  frame_.call<tFreqOut>(status,
                        [&](tFreqOut& output, tStatus2& s) { output.callMethod08(divisor, timebase, s); });
}

void tVanticZarvoFreqOutPrimitive::start(tStatus2& status) {
  frame_.call<tFreqOut>(status, [](tFreqOut& output, tStatus2& s) { output.callMethod09(s); });
}

void tVanticZarvoFreqOutPrimitive::stop(tStatus2& status) {
  frame_.call<tFreqOut>(status, [](tFreqOut& output, tStatus2& s) { output.callMethod10(s); });
}

void tVanticZarvoFreqOutPrimitive::uncommit(tStatus2& status) {
  // An error already in the status leaves the divisor and the selection as they were.
  if (status.isFatal()) return;
  divisor_ = 1;
  timebase_ = 0;
  frame_.call<tFreqOut>(status, [](tFreqOut& output, tStatus2& s) { output.callMethod11(s); });
}

void tVanticZarvoFreqOutPrimitive::setOption(u32 option, tStatus2& status) {
  if (status.isNotFatal()) timebase_ = option;
}

void tVanticZarvoFreqOutPrimitive::setDivisor(u16 divisor, tStatus2& status) {
  if (status.isNotFatal()) divisor_ = divisor;
}

}  // namespace nACQPM
