// The digitizer's and the daughter card's register maps over a bus that records each access.
#include <gtest/gtest.h>

#include "source/acqrl/tHarloDaughtercardRegMap.h"
#include "tests/acqrl/recordingDigitizerBus.h"

namespace {

using nACQRT100::tHarloDaughtercardRegMap;
using nACQRT100::tTovanDigitizerRegisterMap;
using nERTRC100::tStatus2;
using nTest::tRecordingDigitizerBus;
using tLog = std::vector<tRecordingDigitizerBus::tAccess>;
constexpr auto w = tRecordingDigitizerBus::w;
constexpr auto r = tRecordingDigitizerBus::r;

// The map is built from bus and status, so both must stay declared before it. The shared status
// keeps its first error, so a test that goes on after a refusal takes a fresh status.
class DigitizerMap : public ::testing::Test {
 protected:
  tStatus2 status;
  tRecordingDigitizerBus bus;
  tTovanDigitizerRegisterMap map{bus, status};
  nACQRT100::iFieldRegister& at(u32 index) { return *map.getRegister(index); }
};

// The writes follow the register index, not the offset: index 16 writes 0x4C, index 17 is skipped
// as a read register, index 18 writes 0x60, and 0x18, 0x2C and 0x50 come last.
TEST_F(DigitizerMap, AFreshMapWritesEachWritableRegisterOnceAndReadsNothing) {
  for (u32 i = 0; i < 30; ++i) {
    at(i).flush(&status, 0);
    // Flushing a read register raises an error, which must be cleared or it would hold back the
    // writes of the registers after it.
    if (!at(i).isWritable()) status.clear();
  }
  for (u32 i = 0; i < 30; ++i) at(i).flush(&status, 0);
  status.clear();
  EXPECT_EQ((tLog{w(0x04, 0), w(0x08, 0), w(0x0C, 0), w(0x10, 0), w(0x14, 0), w(0x20, 0), w(0x24, 0),
                  w(0x28, 0), w(0x30, 0), w(0x34, 0), w(0x38, 0), w(0x3C, 0), w(0x40, 0), w(0x44, 0),
                  w(0x48, 0), w(0x4C, 0), w(0x60, 0), w(0x18, 0), w(0x2C, 0), w(0x50, 0)}),
            bus.log);
}

// A value too wide for its field gives -50005 and leaves softcopy and dirty flag as they were. An
// id the register does not have gives -50003.
TEST_F(DigitizerMap, FieldsAreCheckedAndAnUnchangedFieldLeavesTheRegisterClean) {
  at(1).flush(&status, 0);
  at(1).setField(1, 2, &status);
  EXPECT_EQ(-50005, status.getCode());
  EXPECT_EQ(0u, map.softcopy(tTovanDigitizerRegisterMap::reg(1)));
  EXPECT_FALSE(map.isDirty(tTovanDigitizerRegisterMap::reg(1)));
  struct tRefused {
    u32 index, fieldId;
  };
  for (const tRefused& refused : {tRefused{1, 2}, tRefused{6, 3}, tRefused{6, 14}, tRefused{10, 2}}) {
    tStatus2 each;
    at(refused.index).setField(refused.fieldId, 0, &each);
    EXPECT_EQ(-50003, each.getCode()) << refused.index << " " << refused.fieldId;
    // A refused id reads as all ones, so callers must look at the status to tell this from a field
    // whose bits are all set.
    EXPECT_EQ(0xFFFFFFFFu, at(refused.index).getField(refused.fieldId, &each));
  }
  tStatus2 good;
  at(1).setField(1, 1, &good);
  at(1).flush(&good, 0);
  // The second 1 equals the softcopy, so the register stays clean and the unforced flush after it
  // sends nothing. The log therefore ends with a single write of 1.
  at(1).setField(1, 1, &good);
  at(1).flush(&good, 0);
  EXPECT_EQ(0, good.getCode());
  EXPECT_EQ((tLog{w(0x04, 0), w(0x04, 1)}), bus.log);
}

// Field 0 stands for the whole register. After the first flush the softcopy is 0, so setting 0
// writes nothing, the first 511 is written and the second is dropped as unchanged.
TEST_F(DigitizerMap, AWholeRegisterSetAndFlushedIsWrittenOnlyWhenItChanges) {
  at(2).flush(&status, 0);
  at(2).setFieldAndFlush(0, 0, &status, 0);
  at(2).setFieldAndFlush(0, 511, &status, 0);
  at(2).setFieldAndFlush(0, 511, &status, 0);
  EXPECT_EQ(0, status.getCode());
  EXPECT_EQ((tLog{w(0x08, 0), w(0x08, 511)}), bus.log);
}

// The flush sends the 1 and then drops the bit from the softcopy, so a later flush cannot trigger
// it again. The forced flush shows this: it writes 0 although nothing was set in between.
TEST_F(DigitizerMap, SelfClearingBitsReachTheDeviceOnceAndLeaveTheSoftcopy) {
  at(10).setField(1, 1, &status);
  at(10).flush(&status, 0);
  EXPECT_EQ(0u, at(10).getField(0, &status));
  at(10).flush(&status, 1);
  EXPECT_EQ((tLog{w(0x34, 1), w(0x34, 0)}), bus.log);
}

// Index 16 and index 17 share offset 0x4C but keep separate softcopies. Reading 17 stores 3 there,
// while a read through 16 gives 0 and makes no bus access.
TEST_F(DigitizerMap, TheTwoSidesOfOneWordAreTwoRegisters) {
  bus.reads[0x4C] = {0x3};
  EXPECT_EQ(1u, at(17).readField(1, &status));
  EXPECT_EQ(3u, map.softcopy(tTovanDigitizerRegisterMap::reg(17)));
  EXPECT_EQ(0u, at(16).readField(1, &status));
  bus.reads[0x60] = {0x1AB};
  // The field covers the low eight bits, so bit 8 of 0x1AB is cut off and 0xAB is left.
  EXPECT_EQ(0xABu, at(18).readField(1, &status));
  EXPECT_EQ((tLog{r(0x4C, 3), r(0x60, 0x1AB)}), bus.log);
  EXPECT_TRUE(at(18).isWritable() && at(18).isReadable());
  EXPECT_TRUE(!at(17).isWritable() && at(17).isReadable());
  EXPECT_EQ(0, status.getCode());
}

// Even a forced flush of a read register is refused with -50150 before the bus is reached.
// setField alone succeeds, because it changes only the softcopy.
TEST_F(DigitizerMap, AReadRegisterIsNeverFlushed) {
  at(0).flush(&status, 1);
  EXPECT_EQ(-50150, status.getCode());
  tStatus2 andFlush;
  at(17).setFieldAndFlush(1, 1, &andFlush, 1);
  EXPECT_EQ(-50150, andFlush.getCode());
  tStatus2 shadowOnly;
  at(17).setField(1, 1, &shadowOnly);
  EXPECT_EQ(1u, at(17).getField(0, &shadowOnly));
  EXPECT_TRUE(bus.log.empty());
}

// The self-clearing bit leaves the softcopy even when its write fails. The register stays dirty,
// but the next flush sends 0, so a caller who still wants the bit has to set it again.
TEST_F(DigitizerMap, AFailedWriteKeepsTheRegisterDirtyForTheNextFlush) {
  at(10).setField(1, 1, &status);
  bus.failWrites = 1;
  at(10).flush(&status, 0);
  EXPECT_EQ(-50405, status.getCode());
  EXPECT_TRUE(map.isDirty(tTovanDigitizerRegisterMap::reg(10)));
  EXPECT_EQ(0u, map.softcopy(tTovanDigitizerRegisterMap::reg(10)));
  tStatus2 again;
  at(10).flush(&again, 0);
  EXPECT_EQ((tLog{w(0x34, 0)}), bus.log);
}

// After a burst read the softcopy holds the last word, here 9. In the burst write 5 goes out and 6
// fails: the count returned is 1, the softcopy holds the 6 that was tried, and 7 is not reached.
TEST_F(DigitizerMap, BurstsGoThroughThePortAndAFailedWriteEndsOneDirty) {
  constexpr auto kCount = tTovanDigitizerRegisterMap::reg(2);
  at(2).flush(&status, 0);
  bus.log.clear();
  bus.reads[0x08] = {7, 8, 9};
  std::array<u32, 3> read{};
  EXPECT_EQ(map.readFifo(kCount, std::span(read), &status), 3u);
  EXPECT_EQ(read, (std::array<u32, 3>{7, 8, 9}));
  EXPECT_EQ(map.softcopy(kCount), 9u);

  bus.failWrites = 2;
  const std::array<u32, 3> values{5, 6, 7};
  EXPECT_EQ(map.writeFifo(kCount, std::span(values), &status), 1u);
  EXPECT_EQ(-50405, status.getCode());
  EXPECT_EQ(map.softcopy(kCount), 6u);
  EXPECT_TRUE(map.isDirty(kCount));
  EXPECT_EQ((tLog{r(0x08, 7), r(0x08, 8), r(0x08, 9), w(0x08, 5)}), bus.log);
}

TEST_F(DigitizerMap, PackedIdsAndTriggerLineRoutes) {
  // The id packs the field into its high bits and the register into its low ones: 0x1800000A is
  // field 3 of register 10, so 5 lands at bit 16 of offset 0x34 as 0x50000.
  map.writeField(0x1800000A, 5, status);
  EXPECT_EQ((tLog{w(0x34, 0x50000)}), bus.log);
  tStatus2 outside;
  map.writeField(30, 1, outside);
  EXPECT_EQ(-50003, outside.getCode());

  struct tRoute {
    u32 selector, value, offset, written;
  };
  // The rows share one map, so their order matters. The third row adds bit 19 to the 0x12 left by
  // the first and writes 0x80012, while the 1 written by the second row is gone when the fourth
  // writes 7 at bit 23.
  for (const tRoute& route : {tRoute{0x00000007, 0x12, 0x34, 0x12}, tRoute{0x08000009, 1, 0x3C, 1},
                              tRoute{0x20000007, 1, 0x34, 0x80012}, tRoute{0x30000009, 7, 0x3C, 0x3800000}}) {
    bus.log.clear();
    tStatus2 each;
    EXPECT_TRUE(map.writeTriggerLineRoute(route.selector, route.value, each));
    EXPECT_EQ(0, each.getCode());
    EXPECT_EQ((tLog{w(route.offset, route.written)}), bus.log) << std::hex << route.selector;
  }
  bus.log.clear();
  for (u32 other : {0x28000007u, 0x10000007u, 0x00000008u, 0x02000007u}) {
    EXPECT_FALSE(map.writeTriggerLineRoute(other, 1, status)) << std::hex << other;
  }
  tStatus2 wide;
  // True means only that the selector names a route. The value 8 does not fit the field, so the
  // call still returns true, the status carries -50005 and nothing is written.
  EXPECT_TRUE(map.writeTriggerLineRoute(0x18000009, 8, wide));
  EXPECT_EQ(-50005, wide.getCode());
  EXPECT_TRUE(bus.log.empty());
}

// Index 2 is the read side of 0x10C and index 3 the write side, each with its own softcopy and
// fields. That is why writing bit 29 through index 3 leaves 0x7FE00000 in index 2.
TEST(DaughtercardMap, FieldsLimitsAndTheTwoSidesOf10C) {
  tStatus2 status;
  tRecordingDigitizerBus bus;
  tHarloDaughtercardRegMap map(bus, status);
  for (u32 i = 0; i < 4; ++i) {
    map.getRegister(i)->flush(&status, 0);
    status.clear();
  }
  EXPECT_EQ((tLog{w(0x104, 0), w(0x108, 0), w(0x10C, 0)}), bus.log);
  bus.log.clear();

  map.getRegister(0)->setField(2, 65535, &status);
  EXPECT_EQ(0xFFFF0000u, map.softcopy(tHarloDaughtercardRegMap::reg(0)));
  EXPECT_TRUE(map.isDirty(tHarloDaughtercardRegMap::reg(0)));
  map.getRegister(0)->setField(2, 65536, &status);
  EXPECT_EQ(-50005, status.getCode());
  tStatus2 id1;
  map.getRegister(3)->setField(1, 0, &id1);
  EXPECT_EQ(-50003, id1.getCode());

  tStatus2 reading;
  // Field 2 is ten bits wide and starts at bit 21: 1023 shifted by 21 is 0x7FE00000, and 1024 no
  // longer fits.
  map.getRegister(2)->setField(2, 1023, &reading);
  EXPECT_EQ(0x7FE00000u, map.softcopy(tHarloDaughtercardRegMap::reg(2)));
  map.getRegister(2)->setField(2, 1024, &reading);
  EXPECT_EQ(-50005, reading.getCode());

  tStatus2 good;
  map.getRegister(3)->setFieldAndFlush(2, 1, &good, 0);
  EXPECT_EQ(0x7FE00000u, map.getRegister(2)->getField(0, &good));
  bus.reads[0x10C] = {0xA5A5A5A5};
  // 0xA5A5A5A5 shifted right by 21 is 0x52D, and its low ten bits are 0x12D. The softcopy takes
  // the whole word read, replacing the value set above.
  EXPECT_EQ(0x12Du, map.getRegister(2)->readField(2, &good));
  EXPECT_EQ(0xA5A5A5A5u, map.softcopy(tHarloDaughtercardRegMap::reg(2)));
  map.getRegister(2)->flush(&good, 1);
  EXPECT_EQ(-50150, good.getCode());
  EXPECT_EQ((tLog{w(0x10C, 0x20000000), r(0x10C, 0xA5A5A5A5)}), bus.log);
}

}  // namespace
