/*
 * Checks a frequency output and a calibration PWM by the bytes they send to a simulated USB board.
 * The output's setters just store their values, and commit sends them together; a setter called
 * under an error changes nothing.
 */
#include <gtest/gtest.h>

#include <vector>

#include "source/acqpm/zarvo/vantic/tVanticZarvoCalPWMPrimitive.h"
#include "source/acqpm/zarvo/vantic/tVanticZarvoFreqOutPrimitive.h"
#include "tests/acqpm/usbPrimitiveBoard.h"

namespace nTest {
namespace {

using nACQPM::tVanticZarvoFreqOutPrimitive;
using nSim::tUsbAnswer;

constexpr u16 kFreqOut = 0x032D;
constexpr u16 kCalPWM = 0x0304;

TEST(VanticFreqOutPrimitive, ProgramsTheDivisorWithATimebaseFlagAndResetsEvenWhenTheResetFails) {
  tUsbPrimitiveBoard usb;
  const nACQPM::tDeviceSyncContext record{};
  tStatus2 status;
  tVanticZarvoFreqOutPrimitive output(usb.context, &record, status);
  EXPECT_EQ(output.getDeviceRecord(), &record);
  output.setOption(5, status);
  output.setDivisor(0, status);  // not checked
  output.commit(status);
  output.start(status);
  output.stop(status);
  EXPECT_EQ(usb.methods(kFreqOut), "8 9 10");
  // The divisor takes two bytes, most significant first, and the flag follows: option 5 goes out
  // as 1, and option 0 further down as 0.
  EXPECT_EQ(usb.board.calls()[0].arguments, (std::vector<u8>{0x00, 0x00, 0x01}));

  usb.board.answerNext(kFreqOut, 11, tUsbAnswer::error, -50103);
  output.uncommit(status);
  EXPECT_EQ(status.getCode(), -50103);
  // The stored values return to divisor 1 and option 0 although the board refused request 11, so
  // the next commit sends 00 01 00.
  EXPECT_EQ(output.divisor(), 1u);
  EXPECT_EQ(output.option(), 0u);
  output.setDivisor(7, status);  // under an error: kept as it was
  EXPECT_EQ(output.divisor(), 1u);

  tStatus2 fresh;
  output.commit(fresh);
  EXPECT_EQ(usb.board.calls().back().arguments, (std::vector<u8>{0x00, 0x01, 0x00}));
  EXPECT_EQ(fresh.getCode(), 0);
}

TEST(VanticCalPWMPrimitive, SendsEachSettingOnceAndNothingUnderAnError) {
  tUsbPrimitiveBoard usb;
  tStatus2 status;
  nACQPM::tVanticZarvoCalPWMPrimitive pwm(usb.context, status);
  pwm.setValue(0x01020304, status);
  EXPECT_EQ(usb.board.calls().at(0).arguments, (std::vector<u8>{0x01, 0x02, 0x03, 0x04}));
  tStatus2 failed;
  failed.raise(-50103);
  pwm.setValue(1, failed);
  EXPECT_EQ(usb.methods(kCalPWM), "8");
}

}  // namespace
}  // namespace nTest
