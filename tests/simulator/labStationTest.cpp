// The virtual lab station's firmware as the module's request stubs reach it: the function generator's
// read-backs of its mode and what a task leaves of it, the supply's read-back choice, its enable
// setting and a disabled output, and the multimeter's two action bits.
#include <gtest/gtest.h>

#include <vector>

#include "simulator/usb/tVirtualFunctionGenerator.h"
#include "simulator/usb/tVirtualMultimeter.h"
#include "simulator/usb/tVirtualPowerSupply.h"
#include "source/firmware/crtfw/tCartridgeActionBit.h"
#include "source/firmware/salfw/tFunctionGenerator.h"
#include "source/firmware/salfw/tVariablePowerSupply.h"
#include "tests/firmware/usbBoardFixture.h"

namespace {

using nERTRC100::tStatus2;

constexpr i32 kRejected = nSim::kUsbArgumentRejected;

TEST(LabStationFirmware, TheGeneratorReadsBackItsModesSpanAndIsLeftOverUntilItsRelease) {
  nTest::tUsbBoard usb;
  nSim::tVirtualFunctionGenerator generator(usb.board);
  tStatus2 status;
  nSALFW::tFunctionGenerator object(1, 0, usb.dispatcher, status);
  EXPECT_EQ(generator.leftOver(), "");
  object.callMethod11(1, 1000, 3, 4, 7, 5, 6, status);
  EXPECT_EQ(generator.leftOver(), "the function generator is still configured");
  object.callMethod09(700, 300, 2, status);
  u32 scaled = 0;
  u16 span = 0;
  object.callMethod10(scaled, span, status);
  EXPECT_EQ(scaled, 2000u);
  EXPECT_EQ(span, 400);
  // A lower value above the upper one spans below zero, in 16 bits.
  object.callMethod09(300, 700, 3, status);
  object.callMethod10(scaled, span, status);
  EXPECT_EQ(scaled, 3000u);
  EXPECT_EQ(span, 0xFE70);
  object.callMethod12(status);
  EXPECT_EQ(generator.leftOver(), "the function generator still runs");
  object.callMethod13(status);
  EXPECT_EQ(generator.leftOver(), "");
  EXPECT_EQ(status.getCode(), 0);
}

TEST(LabStationFirmware, TheSupplyReadsBackWhatItsModeChoosesAndADisabledOutputKeepsItsLevel) {
  nTest::tUsbBoard usb;
  nSim::tVirtualPowerSupply supply(usb.board, 2);
  tStatus2 status;
  nSALFW::tVariablePowerSupply channel(1, 1, usb.dispatcher, status);
  const auto level = [&](u16 value) { channel.callMethod13(value, 0, 0, 0, 0, 0, status); };
  const auto readBack = [&] {
    u16 value = 0;
    channel.callMethod10(value, status);
    return value;
  };
  level(79);
  channel.callMethod11(4, 1, 0, status);
  EXPECT_EQ(supply.leftOver(), "supply channel 1 is still set up");
  level(500);
  channel.callMethod11(4, 0, 0, status);
  level(600);
  EXPECT_EQ(supply.channel(1).levels, (std::vector<u16>{79, 500}));
  channel.callMethod09(1, 9, 9, status);
  EXPECT_EQ(readBack(), 500);
  channel.callMethod09(2, 9, 9, status);
  EXPECT_EQ(readBack(), 600);
  channel.callMethod11(4, 1, 0, status);
  level(700);
  EXPECT_EQ(supply.channel(1).levels, (std::vector<u16>{79, 500, 700}));
  channel.callMethod12(status);
  EXPECT_EQ(supply.leftOver(), "");
  ASSERT_EQ(status.getCode(), 0);

  // No read-back 3, no enable setting 2: refused, and the channel keeps what it had.
  tStatus2 mode, enable;
  channel.callMethod09(3, 1, 2, mode);
  channel.callMethod11(4, 2, 0, enable);
  EXPECT_EQ(mode.getCode(), kRejected);
  EXPECT_EQ(enable.getCode(), kRejected);
  EXPECT_EQ(supply.channel(1).mode, (std::array<u16, 3>{2, 9, 9}));
  EXPECT_FALSE(supply.channel(1).configured);
  EXPECT_EQ(usb.board.firstRefusal(),
            "class 0x0B01 method 9 instance 1, arguments 00 03 00 01 00 02: no read-back 3");
}

TEST(LabStationFirmware, TheMultimetersActionBitsAreTheMeasureAndTheConfigureBit) {
  nTest::tUsbBoard usb;
  nSim::tVirtualMultimeter meter(usb.board);
  tStatus2 status;
  nCRTFW::tCartridgeActionBit bits(1, 0, usb.dispatcher, status);
  bits.callMethod10(3, status);
  bits.callMethod12(2, status);
  bits.callMethod13(2, 2500, status);
  bits.callMethod09(3, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(meter.resets(), 1u);
  for (const u32 word : {4u, 2500u, 0x80000001u}) {
    tStatus2 reset, prepare, set, wait;
    bits.callMethod09(word, reset);
    bits.callMethod10(word, prepare);
    bits.callMethod12(word, set);
    bits.callMethod13(word, 2, wait);
    for (const tStatus2* each : {&reset, &prepare, &set, &wait})
      EXPECT_EQ(each->getCode(), kRejected) << word;
  }
  EXPECT_EQ(meter.resets(), 1u);
  EXPECT_EQ(usb.board.firstRefusal(),
            "class 0x0866 method 9 instance 0, arguments 00 00 00 04: action bits 4, the cartridge has bits "
            "1 and 2");
}

}  // namespace
