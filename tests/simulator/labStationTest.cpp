// The virtual lab station's firmware as the module's request stubs reach it: the function generator's
// read-backs of its mode and what a task leaves of it, the supply's read-back choice, its enable
// setting and a disabled output, and the multimeter's two action bits.
#include <gtest/gtest.h>

#include <vector>

#include "simulator/usb/tVirtualCartridge.h"
#include "simulator/usb/tVirtualFunctionGenerator.h"
#include "simulator/usb/tVirtualMultimeter.h"
#include "simulator/usb/tVirtualPowerSupply.h"
#include "source/firmware/crtfw/tCartridgeActionBit.h"
#include "source/firmware/crtfw/tCartridgeDataMemory.h"
#include "source/firmware/salfw/tFunctionGenerator.h"
#include "source/firmware/salfw/tVariablePowerSupply.h"
#include "tests/firmware/usbBoardFixture.h"

namespace {

using nERTRC100::tStatus2;

// Status for an argument outside what a function accepts, here a read-back choice, an enable
// setting or an action word. A request made before start-up gives -50150 instead.
constexpr i32 kRejected = nSim::kUsbArgumentRejected;

TEST(LabStationFirmware, TheGeneratorReadsBackItsModesSpanAndIsLeftOverUntilItsRelease) {
  nTest::tUsbBoard usb;
  nSim::tVirtualFunctionGenerator generator(usb.board);
  tStatus2 status;
  nSALFW::tFunctionGenerator object(1, 0, usb.dispatcher, status);
  // Nothing before its start-up.
  tStatus2 early;
  // The expected error goes to a status of its own, because `status` must still read 0 at the end
  // of the test.
  object.callMethod11(1, 1000, 3, 4, 7, 5, 6, early);
  EXPECT_EQ(early.getCode(), -50150);
  // The arguments show most significant byte first and in their own widths: 1 and 1000 (03 E8)
  // take four bytes each, 3, 4 and 7 two each, 5 and 6 one each.
  EXPECT_EQ(usb.board.firstRefusal(),
            "class 0x0B02 method 11 instance 0, arguments 00 00 00 01 00 00 03 E8 00 03 00 04 00 07 05 06: "
            "the generator has not started up");
  object.callMethod08(status);
  EXPECT_EQ(generator.leftOver(), "");
  object.callMethod11(1, 1000, 3, 4, 7, 5, 6, status);
  EXPECT_EQ(generator.leftOver(), "the function generator is still configured");
  // 2 reads back as 2000, and the span is the first value less the second, 700 - 300 = 400.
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
  // 300 - 700 is -400, which wraps to 65536 - 400 = 65136, or 0xFE70.
  EXPECT_EQ(span, 0xFE70);
  object.callMethod12(status);
  EXPECT_EQ(generator.leftOver(), "the function generator still runs");
  // One request both stops the generator and drops its configuration, so neither message is left.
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
  // Nothing before its start-up.
  tStatus2 early;
  channel.callMethod13(79, 0, 0, 0, 0, 0, early);
  EXPECT_EQ(early.getCode(), -50150);
  // The refused level must leave no trace, or the lists compared below would start with an extra
  // 79.
  EXPECT_EQ(supply.channel(1).levels, (std::vector<u16>{}));
  channel.callMethod08(status);
  // Start-up alone is enough for the output to take a level: 79 is recorded before any enable
  // setting was sent.
  level(79);
  channel.callMethod11(4, 1, 0, status);
  EXPECT_EQ(supply.leftOver(), "supply channel 1 is still set up");
  level(500);
  channel.callMethod11(4, 0, 0, status);
  // With the enable setting at 0 this level is accepted without an error but never reaches the
  // output, so 600 is missing from the list.
  level(600);
  EXPECT_EQ(supply.channel(1).levels, (std::vector<u16>{79, 500}));
  // Choice 1 reads the last level the output took, 500. Choice 2 below reads the last level
  // requested, 600, which differs only because the output was disabled in between.
  channel.callMethod09(1, 9, 9, status);
  EXPECT_EQ(readBack(), 500);
  channel.callMethod09(2, 9, 9, status);
  EXPECT_EQ(readBack(), 600);
  channel.callMethod11(4, 1, 0, status);
  level(700);
  // Enabling again does not replay the 600 held back: the list goes from 500 straight to 700.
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
  // These are the values of the last accepted choice, 2 with 9 and 9. They outlast both the
  // release and the refused 3.
  EXPECT_EQ(supply.channel(1).mode, (std::array<u16, 3>{2, 9, 9}));
  EXPECT_FALSE(supply.channel(1).configured);
  // The early level, read-back 3 and enable setting 2. The 600 sent to the disabled output is not
  // counted as a refusal.
  EXPECT_EQ(usb.board.refusals(), 3u);
}

TEST(LabStationFirmware, TheMultimetersActionBitsAreTheMeasureAndTheConfigureBit) {
  nTest::tUsbBoard usb;
  nSim::tVirtualMultimeter meter(usb.board);
  tStatus2 status;
  nCRTFW::tCartridgeActionBit bits(1, 0, usb.dispatcher, status);
  bits.callMethod10(3, status);
  bits.callMethod12(2, status);
  bits.callMethod13(2, 2500, status);
  // Of the four requests only this one counts as a reset, and naming both bits in one word counts
  // once.
  bits.callMethod09(3, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(meter.resets(), 1u);
  // 4 is the lowest bit outside the two, and 2500 (0x9C4) contains neither of them. 0x80000001 has
  // the valid bit 1 beside a foreign one, so a partly valid word must be refused whole.
  for (const u32 word : {4u, 2500u, 0x80000001u}) {
    tStatus2 reset, prepare, set, wait;
    bits.callMethod09(word, reset);
    bits.callMethod10(word, prepare);
    bits.callMethod12(word, set);
    bits.callMethod13(word, 2, wait);
    for (const tStatus2* each : {&reset, &prepare, &set, &wait})
      EXPECT_EQ(each->getCode(), kRejected) << word;
  }
  // Still 1, so the refused reset with 0x80000001 did not act on its valid bit either.
  EXPECT_EQ(meter.resets(), 1u);
  EXPECT_EQ(usb.board.firstRefusal(),
            "class 0x0866 method 9 instance 0, arguments 00 00 00 04: action bits 4, the cartridge has bits "
            "1 and 2");
}

// The function is one word at word 4 and the reading one word at word 0, read once the multimeter is
// configured and a measurement was asked for; a task that ends leaves it unconfigured.
TEST(LabStationFirmware, TheMultimetersDataMemoryTakesItsTwoWordsInTheirOrder) {
  struct tCase {
    u16 address;
    u16 count;
    bool write;
    bool configure;
    const char* why;
  };
  // The last case is configured but has no measurement asked for, yet the address is what gets
  // reported: that check comes before the one for a measurement.
  const tCase cases[] = {
      {0, 1, false, false, "the multimeter is not configured"},
      {0, 1, false, true, "no measurement was asked for"},
      {5, 1, true, false,
       "a write of 1 words at word 5, where the multimeter takes its function as 1 word at word 4"},
      {4, 2, true, false,
       "a write of 2 words at word 4, where the multimeter takes its function as 1 word at word 4"},
      {1, 1, false, true, "a read of 1 words at word 1, where the multimeter's reading is 1 word at word 0"},
  };
  for (const tCase& each : cases) {
    // A new board for each case, since the board keeps its first refusal and a shared one would
    // give the first case's text every time.
    nTest::tUsbBoard usb;
    nSim::tVirtualMultimeter meter(usb.board);
    tStatus2 status;
    nCRTFW::tCartridgeActionBit bits(1, 0, usb.dispatcher, status);
    nCRTFW::tCartridgeDataMemory memory(1, 0, usb.dispatcher, status);
    nKOSVA::tVector<u32> function;
    ASSERT_TRUE(function.pushBack(0xD740));
    if (each.configure) {
      memory.callMethod11(4, 1, function, status);
      // Bit 2 configures and does not measure, which is why the second case is still refused its
      // reading.
      bits.callMethod12(2, status);
      EXPECT_EQ(meter.leftOver(), "the multimeter is still configured");
    }
    nKOSVA::tVector<u32> words;
    tStatus2 refused;
    if (each.write) {
      memory.callMethod11(each.address, each.count, function, refused);
    } else {
      memory.callMethod10(each.address, each.count, words, refused);
    }
    EXPECT_EQ(refused.getCode(), -50150) << each.why;
    const std::string first = usb.board.firstRefusal();
    // The text before the first ": " names the class, method and arguments, so cutting there
    // leaves the reason alone.
    EXPECT_EQ(first.substr(first.find(": ") + 2), each.why);
    // The reset has to succeed after a refusal, and also in the cases where nothing was
    // configured.
    bits.callMethod09(3, status);
    EXPECT_EQ(meter.leftOver(), "");
    EXPECT_EQ(status.getCode(), 0);
  }
}

// A processor is stopped only while it runs, a controller set up only with its own line options; what
// a task left set up or running names its slot.
TEST(LabStationFirmware, TheCartridgeSlotsKeepTheirOrderAndNameWhatIsLeftOver) {
  nTest::tUsbBoard usb;
  nSim::tVirtualCartridge cartridge(usb.board);
  // Each request straight to the slot's handler, for slot 1.
  const auto send = [&](u16 key, u8 method, const std::vector<u8>& arguments) {
    const nSim::tUsbRequest request{
        .flag = 1, .method = method, .classKey = key, .instance = 1, .arguments = arguments};
    nSim::tUsbReply reply;
    usb.board.handlerOf(key, method)(request, reply);
    // The refusal's text comes first; a failing status without one gives "refused", and success
    // gives an empty string.
    if (!reply.refusal.empty()) return reply.refusal;
    return std::string(reply.status == 0 ? "" : "refused");
  };
  const std::vector<u8> none;
  // Six words of four bytes make the 24 bytes.
  const std::vector<u8> sixWords(24, 0);
  EXPECT_EQ(send(nSim::tVirtualCartridge::kProcessorKey, 11, none), "the processor is not running");
  EXPECT_EQ(send(nSim::tVirtualCartridge::kMiscKey, 8, sixWords), "");
  EXPECT_EQ(cartridge.leftOver(), "the miscellaneous control of slot 1 is still set up");
  EXPECT_EQ(send(nSim::tVirtualCartridge::kMiscKey, 9, none), "");
  EXPECT_EQ(send(nSim::tVirtualCartridge::kProcessorKey, 10, none), "");
  EXPECT_EQ(cartridge.leftOver(), "the processor of slot 1 still runs");
  EXPECT_EQ(send(nSim::tVirtualCartridge::kProcessorKey, 11, none), "");
  EXPECT_EQ(send(nSim::tVirtualCartridge::kControllerKey, 9, {0, 0, 0x02, 0, 1, 0, 0, 0}), "");
  // The second word is 00 00 02 01, or 513. The same request with 512 is taken next, so the
  // refusal leaves the controller usable.
  EXPECT_EQ(send(nSim::tVirtualCartridge::kControllerKey, 12, {0, 0, 0, 4, 0, 0, 0x02, 1, 0, 0, 0, 0, 1}),
            "line options 513, where the controller's are 512");
  EXPECT_EQ(send(nSim::tVirtualCartridge::kControllerKey, 12, {0, 0, 0, 4, 0, 0, 0x02, 0, 0, 0, 0, 0, 1}),
            "");
  EXPECT_EQ(cartridge.leftOver(), "the SPI controller of slot 1 is still set up");
  EXPECT_EQ(send(nSim::tVirtualCartridge::kControllerKey, 13, {0, 0, 0x02, 0}), "");
  EXPECT_EQ(cartridge.leftOver(), "");
}

}  // namespace
