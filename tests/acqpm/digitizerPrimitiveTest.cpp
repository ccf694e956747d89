// The digitizer's macro primitive and EEPROM cache on the virtual digitizer.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/rslay/tControlParameterBlock.h"
#include "source/acqpm/digitizer/tUSBTemperatureSensor.h"
#include "source/firmware/salfw/tDrennicDataFetch.h"
#include "tests/acqpm/digitizerBench.h"
#include "tests/acqrl/recordingDigitizerBus.h"

namespace {

using namespace nDGZRT4ACQRT100;
using nERTRC100::tStatus2;
using tWrites = std::vector<std::pair<u32, u32>>;
using tCalls = std::vector<std::pair<u8, std::vector<u8>>>;
using tBytes = std::vector<u8>;
// Selects the EEPROM's entries in the log of board calls. Each expected pair in the tests is a
// request number and its payload: 2 reads the first region, 3 writes it and 1 writes the second.
constexpr u16 kEEPROM = 0x0A10;

class DigitizerPrimitive : public ::testing::Test, public nTest::tDigitizerBench {
 protected:
  // The log is cleared last, so a test that starts here sees its own traffic and none from
  // opening. A failed ASSERT in this helper leaves the helper only; the test body still goes on.
  void open() {
    primitive.open(status);
    ASSERT_EQ(0, status.getCode());
    usb.board.clearLog();
  }
  // The cast keeps the low eight bits, so the ramp runs on from 0xFF to 0.
  static tBytes ramp(u32 count, u8 first) {
    tBytes bytes(count);
    for (u32 i = 0; i < count; ++i) bytes[i] = static_cast<u8>(first + i);
    return bytes;
  }
};

// The order counts as well as the values. The second channel repeats the first channel's writes
// with its own registers 4 higher and its bits in the shared 0x48 one place further left: 0x0004
// becomes 0x0008 and 0x0400 becomes 0x0800, under the same upper half 0x000F.
TEST_F(DigitizerPrimitive, OpenPutsBothChannelsAtTheirDefaults) {
  primitive.open(status);
  EXPECT_EQ(0, status.getCode());
  EXPECT_EQ(1u, primitive.isOpen());
  EXPECT_EQ((tWrites{{0x104, 0x08000000},
                     {0x20, 0x02011A01},
                     {0x48, 0x000F0004},
                     {0x48, 0x000F0400},
                     {0x108, 0x08000000},
                     {0x24, 0x02011A01},
                     {0x48, 0x000F0008},
                     {0x48, 0x000F0800}}),
            registerWrites());
  EXPECT_EQ(2u, primitive.sleepingTimers().used());
}

TEST_F(DigitizerPrimitive, NothingRunsBeforeOpen) {
  u8 byte = 0;
  using tStep = std::function<void(tStatus2&)>;
  for (const tStep& step : {tStep([&](tStatus2& s) { primitive.start(s); }),
                            tStep([&](tStatus2& s) { primitive.pulseRoutingLine(2, s); }),
                            tStep([&](tStatus2& s) { primitive.accessEEPROM(false, 0, 1, &byte, 0, s); }),
                            tStep([&](tStatus2& s) { primitive.accessRegister(false, 0, 4, s); }),
                            tStep([&](tStatus2& s) { primitive.clearRunFlags(s); })}) {
    // A new status for each step; in a shared one the code left by the first refusal could pass
    // for that of the others.
    tStatus2 each;
    step(each);
    EXPECT_EQ(-223420, each.getCode());
  }
  tHarloMacroPrimitive plain(link, daughtercard, eeprom);
  plain.createFetcher(status);
  EXPECT_EQ(-223408, status.getCode());
  EXPECT_TRUE(usb.board.calls().empty());
}

// The digitizer takes the counts written only once their handshake is done: a record acquired before
// the request bit was written has the counts of the last handshake (none yet: one sample on each side).
// An acquisition stays busy for 4 state polls.
TEST_F(DigitizerPrimitive, ARecordHasTheCountsOfTheLastHandshake) {
  nSALFW::tDrennicDataFetch fetch(1, 0, usb.dispatcher, status);
  // Runs one acquisition and returns how many samples a fetch of up to 100, starting 15 before the
  // end of the record, gives back. `busy` starts at 1 so that the state is polled at least once,
  // and a fatal status ends the loop even if `busy` is no longer updated.
  const auto recorded = [&] {
    bus.write32(0x04, 1, status);
    u8 busy = 1, error = 0;
    u32 state = 0;
    while (busy != 0 && status.isNotFatal()) digitizerProxy.callMethod15(busy, error, state, status);
    u16 returned = 0;
    nKOSVA::tVector<u8> samples;
    fetch.callMethod08(100, 15, returned, samples, status);
    return returned;
  };
  bus.write32(0x08, 9, status);
  bus.write32(0x0C, 4, status);
  EXPECT_EQ(bus.read32(0x4C, status), 1u) << "the handshake is busy";
  EXPECT_EQ(recorded(), 0) << "a record of 2 samples has none from 15 before its end";
  // Four busy answers and the idle one that ends the loop make 5.
  EXPECT_EQ(digitizer.statePolls(), 5u) << "an acquisition is busy for 4 polls";
  bus.write32(0x4C, 1, status);
  EXPECT_EQ(bus.read32(0x4C, status), 0u);
  // The counts 9 and 4 apply now. With one sample more than the count on each side, the record has
  // 10 + 5 = 15, so a start 15 before the end reaches all of it and the 100 asked for shrink to
  // 15.
  EXPECT_EQ(recorded(), 15);
  EXPECT_EQ(status.getCode(), 0);
}

// Each region holds bytes of its own from the start: neighbours differ, and so do the regions at one
// address, across a 256-byte page too; the cached image reads the same bytes as the device.
TEST_F(DigitizerPrimitive, EachEEPROMRegionHoldsItsOwnBytesFromTheStart) {
  open();
  tBytes first(4), second(4), cached(4);
  // Covers offsets 0xFE to 0x101, so the last two bytes lie on the next page.
  primitive.accessEEPROM(false, 0xFE, 4, first.data(), 0, status);
  // Addresses from 8192 up belong to the second region; this is the same offset 0xFE there.
  primitive.accessEEPROM(false, 8192 + 0xFE, 4, second.data(), 0, status);
  primitive.accessEEPROM(false, 0x20, 4, cached.data(), 1, status);
  ASSERT_EQ(0, status.getCode());
  EXPECT_EQ((tBytes{0x0D, 0x12, 0x4A, 0x4F}), first);
  EXPECT_EQ((tBytes{0xA8, 0xB7, 0xEF, 0xEA}), second);
  EXPECT_EQ((tBytes{0xB7, 0xBC, 0xC1, 0xC6}), cached);
}

TEST_F(DigitizerPrimitive, EEPROMChunksRegionsAndRange) {
  open();
  digitizer.region(0) = tBytes(8192, 0);
  for (u32 i = 0; i < 100; ++i) digitizer.region(0)[i] = static_cast<u8>(i);
  tBytes read(100);
  primitive.accessEEPROM(false, 0, 100, read.data(), 0, status);
  EXPECT_EQ(ramp(100, 0), read);
  // A read is cut into requests of at most 40 bytes, so 100 becomes 40, 40 and 20. The payload is
  // the address and then the count, each with its high byte first.
  EXPECT_EQ((tCalls{{2, {0, 0, 0, 40}}, {2, {0, 40, 0, 40}}, {2, {0, 80, 0, 20}}}), callsOf(kEEPROM));

  usb.board.clearLog();
  u8 one = 7;
  // The cache flag is 1 here, yet 8192 goes straight to the device as offset 0 of the second
  // region, with no load and no read-back. 8191 is the last byte of the first region. The length
  // sent is the data plus 2, so one byte gives 3.
  primitive.accessEEPROM(true, 8192, 1, &one, 1, status);
  primitive.accessEEPROM(true, 8191, 1, &one, 0, status);
  EXPECT_EQ((tCalls{{1, {0, 0, 0, 3, 7}}, {3, {0x1F, 0xFF, 0, 3, 7}}}), callsOf(kEEPROM));
  EXPECT_EQ(7u, digitizer.region(1)[0]);
  EXPECT_EQ(0, status.getCode());

  tBytes big(2);
  // The second byte would lie at offset 0x10000 of the region, beyond what a two-byte address can
  // hold.
  primitive.accessEEPROM(false, 8192 + 0xFFFF, 2, big.data(), 0, status);
  EXPECT_EQ(-229016, status.getCode());
  tStatus2 block;
  const tBytes full(68, 1);
  primitive.writeEEPROMBlock(700, 68, full.data(), block);
  EXPECT_EQ(0, block.getCode());
  // `full` holds just 68 bytes, so 69 must be refused before the data are read.
  primitive.writeEEPROMBlock(700, 69, full.data(), block);
  EXPECT_EQ(-229016, block.getCode());
  tStatus2 noBuffer;
  primitive.readEEPROMBlock(0, 4, nullptr, noBuffer);
  EXPECT_EQ(-229009, noBuffer.getCode());
}

TEST_F(DigitizerPrimitive, AShortReadReplyIsRefused) {
  open();
  tBytes read(10, 0xAA);
  digitizer.shortenNextRead(1);
  primitive.accessEEPROM(false, 0, 10, read.data(), 0, status);
  EXPECT_EQ(-50150, status.getCode());
}

TEST_F(DigitizerPrimitive, TheCacheLoadsOnceWritesThroughAndVerifies) {
  open();
  digitizer.region(0) = tBytes(8192, 0x11);
  tBytes read(4);
  primitive.accessEEPROM(false, 10, 4, read.data(), 1, status);
  EXPECT_EQ(tBytes(4, 0x11), read);
  // The first cached read loads the whole image, not the 4 bytes asked for: 768 bytes in requests
  // of 40 are 19 full ones and one of 8, 20 in all.
  EXPECT_EQ(20u, callsOf(kEEPROM).size());
  primitive.accessEEPROM(false, 700, 68, tBytes(68).data(), 1, status);
  EXPECT_EQ(20u, callsOf(kEEPROM).size());
  tBytes past(100);
  // 700 + 68 ends exactly at 768 and is served from the image; 700 + 100 runs past it and is
  // refused, with no direct read of the device in its place.
  primitive.accessEEPROM(false, 700, 100, past.data(), 1, status);
  EXPECT_EQ(-223405, status.getCode());

  tStatus2 written;
  usb.board.clearLog();
  const tBytes data = ramp(4, 0x40);
  primitive.accessEEPROM(true, 20, 4, const_cast<u8*>(data.data()), 1, written);
  EXPECT_EQ(0, written.getCode());
  // A cached write goes to the device at once and the same range is then read back for comparison.
  // The length is 6 for 4 bytes of data.
  EXPECT_EQ((tCalls{{3, {0, 20, 0, 6, 0x40, 0x41, 0x42, 0x43}}, {2, {0, 20, 0, 4}}}), callsOf(kEEPROM));
  primitive.accessEEPROM(false, 20, 4, read.data(), 1, written);
  EXPECT_EQ(data, read);
  EXPECT_EQ(2u, callsOf(kEEPROM).size());

  digitizer.corruptNextWrite();
  primitive.accessEEPROM(true, 20, 4, const_cast<u8*>(data.data()), 1, written);
  // The read-back differs from what was sent, so the write fails and the whole image is dropped.
  // Keeping it would let later reads answer with bytes the device does not hold.
  EXPECT_EQ(-233405, written.getCode());
  EXPECT_EQ(0u, primitive.eepromCache()->isLoaded());
  tStatus2 reload;
  primitive.accessEEPROM(false, 20, 4, read.data(), 1, reload);
  // The reload shows the damaged byte as stored: 0xBC, the inverse of 0x43.
  EXPECT_EQ((tBytes{0x40, 0x41, 0x42, 0xBC}), read);
}

// A direct write below the second region leaves no stale copy in the cache.
TEST_F(DigitizerPrimitive, ADirectWriteMakesTheCacheLoadAgain) {
  open();
  tBytes read(2);
  // Fills the cache first, so that the direct write has an old copy to outdate.
  primitive.accessEEPROM(false, 0, 2, read.data(), 1, status);
  tBytes data{5, 6};
  primitive.accessEEPROM(true, 0, 2, data.data(), 0, status);
  primitive.accessEEPROM(false, 0, 2, read.data(), 1, status);
  EXPECT_EQ(data, read);
  EXPECT_EQ(0, status.getCode());
}

TEST_F(DigitizerPrimitive, TheDriversEEPROMRequestsCheckTheirBlocks) {
  open();
  // A request is a four-byte address, a four-byte count, both with the low byte first, and then
  // the data: address 32, count 3, bytes 9, 8, 7.
  const tBytes request{0x20, 0, 0, 0, 3, 0, 0, 0, 9, 8, 7};
  nRSLAY100::tControlParameterBlock write(request);
  primitive.writeEEPROM(&write, status);
  EXPECT_EQ(0, status.getCode());
  EXPECT_EQ((tBytes{9, 8, 7}), tBytes(digitizer.region(0).begin() + 32, digitizer.region(0).begin() + 35));

  const tBytes where{0x20, 0, 0, 0, 3, 0, 0, 0};
  nRSLAY100::tControlParameterBlock readRequest(where);
  nRSLAY100::tControlParameterBlock answer(3);
  primitive.readEEPROM(&readRequest, &answer, status);
  EXPECT_EQ(0, status.getCode());
  EXPECT_EQ((tBytes{9, 8, 7}), tBytes(answer.getData(), answer.getData() + 3));

  usb.board.clearLog();
  // The count says 4 but only 2 data bytes follow; the block below it ends inside the address.
  const tBytes shortRequest{0x20, 0, 0, 0, 4, 0, 0, 0, 1, 2};
  nRSLAY100::tControlParameterBlock shortWrite(shortRequest);
  tStatus2 refused;
  primitive.writeEEPROM(&shortWrite, refused);
  EXPECT_EQ(-50150, refused.getCode());
  nRSLAY100::tControlParameterBlock truncated(tBytes{0x20, 0, 0});
  tStatus2 noCount;
  primitive.writeEEPROM(&truncated, noCount);
  EXPECT_EQ(-50150, noCount.getCode());
  tStatus2 missing;
  primitive.writeEEPROM(nullptr, missing);
  EXPECT_EQ(-50004, missing.getCode());
  // The count reads as 0x40000000, with room for 4 bytes in the answer.
  const tBytes huge{0, 0, 0, 0, 0, 0, 0, 0x40};
  nRSLAY100::tControlParameterBlock hugeRead(huge);
  nRSLAY100::tControlParameterBlock small(4);
  tStatus2 oversized;
  primitive.readEEPROM(&hugeRead, &small, oversized);
  EXPECT_EQ(-229016, oversized.getCode());
  EXPECT_TRUE(usb.board.calls().empty());
}

TEST_F(DigitizerPrimitive, StartSetsTheRunBitAndAStopWhileBusyRecordsAnEarlyStop) {
  open();
  digitizer.registers().log();
  primitive.start(status);
  EXPECT_EQ(1u, primitive.acquisitionState().running.load());
  EXPECT_EQ((std::pair<u32, u32>{0x04, 1}), registerWrites().back());
  primitive.stop(status);
  EXPECT_EQ(0, status.getCode());
  EXPECT_EQ((std::pair<u32, u32>{0x04, 0}), registerWrites().back());
  EXPECT_EQ(1u, primitive.acquisitionState().stoppedEarly.load());
  // A stop clears the run bit in the register but leaves `running` set; both flags stay until
  // clearRunFlags.
  EXPECT_EQ(1u, primitive.acquisitionState().running.load());
  primitive.clearRunFlags(status);
  EXPECT_EQ(0u, primitive.acquisitionState().running.load());
  EXPECT_EQ(0u, primitive.acquisitionState().stoppedEarly.load());
  usb.board.clearLog();
  // With no run on record a stop sends nothing.
  primitive.stop(status);
  EXPECT_TRUE(usb.board.calls().empty());
}

TEST_F(DigitizerPrimitive, RegistersAreReachedByBusAddress) {
  open();
  // The value comes before the bus address in the arguments.
  primitive.accessRegister(true, 0xCAFE, 0x60, status);
  EXPECT_EQ(0xCAFEu, digitizer.registers().get(0x60));
  digitizer.registers().set(0x84, 0x12345678);
  EXPECT_EQ(0x12345678u, primitive.accessRegister(false, 0, 0x84, status));
  EXPECT_EQ(0, status.getCode());
}

TEST_F(DigitizerPrimitive, APulseAfterWhichTheDigitizerReportsAnErrorFails) {
  open();
  primitive.pulseRoutingLine(2, status);
  EXPECT_EQ(0, status.getCode());
  // The flag is set after one pulse has passed, so the second fails through the digitizer's report
  // and not through a missing open.
  digitizer.setErrorFlag(1);
  primitive.pulseRoutingLine(3, status);
  EXPECT_EQ(-213404, status.getCode());
}

}  // namespace

namespace {

using nDGZRT4ACQRT100::tUSBProbeComp;
using nDGZRT4ACQRT100::tUSBTemperatureSensor;

TEST_F(DigitizerPrimitive, TheTemperatureIsReadWithTheSensorBitClear) {
  tUSBTemperatureSensor sensor(daughtercard);
  digitizer.setTemperatureCode(0x155);
  u32 value = 0;
  EXPECT_EQ(1u, sensor.read(1, 0, &value, nullptr, nullptr, status));
  EXPECT_EQ(0x155u, value);
  // Bit 29 is cleared for the reading and set again afterwards.
  EXPECT_EQ((tWrites{{0x10C, 0}, {0x10C, 0x20000000}}), registerWrites());
  // With 0 as the first argument nothing is read: the result is 0 and the caller's value stays.
  u32 untouched = 7;
  EXPECT_EQ(0u, sensor.read(0, 0, &untouched, nullptr, nullptr, status));
  EXPECT_EQ(7u, untouched);
  EXPECT_EQ(0, status.getCode());

  nTest::tRecordingDigitizerBus recording;
  recording.reads[0x10C] = {0xFFFFFFFF};
  nACQRT100::tHarloDaughtercardRegMap card(recording, status);
  // All 32 bits read as ones, but only the low ten count as temperature, hence 1023.
  EXPECT_EQ(1023u, tUSBTemperatureSensor(card).readTemperature(status));

  i32 code = 0;
  nOBMOD100::tObject* made = tUSBTemperatureSensor::newInstance(code);
  tStatus2 noMap;
  // An instance made by newInstance has no register map yet, so a reading gives 0 and a status,
  // not a null access.
  EXPECT_EQ(0u, nOBMOD100::cast<tUSBTemperatureSensor>(made)->readTemperature(noMap));
  EXPECT_EQ(-50004, noMap.getCode());
  nOBMOD100::deleteInstance(made, code);
}

TEST_F(DigitizerPrimitive, TheProbeCompensationKeepsItsSettingsOnly) {
  tUSBProbeComp probe;
  tStatus2 noMap;
  probe.attach(nullptr, noMap);
  EXPECT_EQ(-223400, noMap.getCode());
  probe.attach(&map, status);
  nACQRT100::tCounterConfig settings;
  settings.fieldB.putU32(0, 7);
  probe.configure(settings, status);
  probe.flush(status);
  EXPECT_EQ(settings, probe.settings());
  EXPECT_EQ(0, status.getCode());
  EXPECT_TRUE(usb.board.calls().empty());
}

}  // namespace

namespace {

// An EEPROM device that counts what its cache asks of it.
class tCountingEEPROM final : public nDGZRT4ACQRT100::iHarloEEPROMDevice {
 public:
  u32 readEEPROMValue(u32, tStatus2&, u32) override { return 0; }
  // The range is recorded only when the status is not fatal. Nothing is checked against the
  // buffer's size, so the cache must have refused bad ranges before it calls.
  void readEEPROMBlock(u32 address, u32 count, u8* buffer, tStatus2& status) override {
    if (status.isFatal()) return;
    reads.emplace_back(address, count);
    std::copy_n(bytes.begin() + address, count, buffer);
  }
  void writeEEPROMValue(u32, u32, tStatus2&, u32) override {}
  void writeEEPROMBlock(u32 address, u32 count, const u8* data, tStatus2& status) override {
    if (status.isFatal()) return;
    std::copy_n(data, count, bytes.begin() + address);
  }
  void prepareWrite(tStatus2&) override {}
  void finishWrite(tStatus2&) override {}

  // As long as the cache built in the test, because a load copies all 768 bytes.
  std::vector<u8> bytes = std::vector<u8>(768, 0x5A);
  std::vector<std::pair<u32, u32>> reads;
};

TEST(EEPROMCache, RefusedRangesLoadNothingAndOneLoadServesEveryRead) {
  tCountingEEPROM device;
  nDGZRT4ACQRT100::tCacheEeprom cache(1, 768, device);
  u8 buffer[100] = {};
  struct tRange {
    u32 address, count;
  };
  // An empty range, the first address past the end, and a range that starts inside but ends at
  // 800.
  for (const tRange& refused : {tRange{0, 0}, tRange{768, 1}, tRange{700, 100}}) {
    tStatus2 each;
    cache.readEEPROMBlock(refused.address, refused.count, buffer, each);
    EXPECT_EQ(-223405, each.getCode());
  }
  tStatus2 noBuffer;
  cache.readEEPROMBlock(0, 1, nullptr, noBuffer);
  EXPECT_EQ(-223405, noBuffer.getCode());
  EXPECT_TRUE(device.reads.empty());

  tStatus2 status;
  cache.readEEPROMBlock(700, 68, buffer, status);
  cache.readEEPROMBlock(0, 4, buffer, status);
  EXPECT_EQ(0, status.getCode());
  EXPECT_EQ((std::vector<std::pair<u32, u32>>{{0, 768}}), device.reads);
  // The stored bytes are 0x5A, so the 0 shows that single values are not taken from the loaded
  // image.
  EXPECT_EQ(0u, cache.readEEPROMValue(0, status, 4));
  cache.invalidate();
  cache.readEEPROMBlock(0, 4, buffer, status);
  EXPECT_EQ(2u, device.reads.size());
}

}  // namespace
