// The cartridge primitives of one slot against a virtual USB board: shared use, the set-up and release
// requests, their rollback, and the instrument base that drives the three as one unit.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/kosva/memory.h"
#include "simulator/usb/tVirtualCartridge.h"
#include "source/acqpm/morwick/modrak/tModrakCartridgePrimitive.h"
#include "tests/acqpm/usbPrimitiveBoard.h"

namespace nTest {
namespace {

using nACQPM::tCartridgeMiscPrimitive;
using nACQPM::tCartridgeProcessorPrimitive;
using nACQPM::tCartridgeSPIPrimitive;
using nSim::tUsbAnswer;
using tBytes = std::vector<u8>;

constexpr u16 kController = 0x0860, kMisc = 0x0867, kProcessor = 0x0868;
constexpr u16 kSlot = 2;

class CartridgePrimitives : public ::testing::Test {
 protected:
  CartridgePrimitives() { context.simulated = 1; }

  tUsbPrimitiveBoard usb;
  nACQRT100::tDriverDeviceContext context;
  tStatus2 status;
};

TEST_F(CartridgePrimitives, TwoUsersOfOneMiscConfigurationShareOneSetUpAndOneRelease) {
  tCartridgeMiscPrimitive misc(kSlot, usb.dispatcher, nullptr, usb.pool, &context, status);
  nACQPM::tModrakCartridgeMiscPrimData data;
  data.argument1 = 0x01020304;
  data.argument2 = -1;
  misc.configure(data, status);
  misc.commit(nullptr, status);
  misc.configure(data, status);
  misc.commit(nullptr, status);
  EXPECT_EQ(usb.methods(kMisc), "8");
  EXPECT_EQ(usb.sent(0),
            (tBytes{0x01, 0x08, 0x08, 0x67, 0x00, 0x02, 0x01, 0x02, 0x03, 0x04, 0xFF, 0xFF, 0xFF, 0xFF, 0,
                    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    1,    0,    0,    0,    0}));

  nACQPM::tModrakCartridgeMiscPrimData other = data;
  other.width = 12;
  misc.configure(other, status);
  EXPECT_EQ(status.getCode(), -224603);
  EXPECT_EQ(misc.data().width, 10u);

  tStatus2 first, second;
  misc.uncommit(nullptr, first);
  EXPECT_EQ(usb.methods(kMisc), "8");
  misc.uncommit(nullptr, second);
  misc.uncommit(nullptr, second);  // no user left: nothing
  EXPECT_EQ(usb.methods(kMisc), "8 9");
  EXPECT_EQ(first.getCode() + second.getCode(), 0);
  misc.configure(other, second);  // free again
  EXPECT_EQ(misc.data().width, 12u);
}

TEST_F(CartridgePrimitives, AFailedSetUpIsRolledBackAndNotCounted) {
  tCartridgeMiscPrimitive misc(kSlot, usb.dispatcher, nullptr, usb.pool, &context, status);
  usb.board.answerNext(kMisc, 8, tUsbAnswer::error, -50103);
  misc.commit(nullptr, status);
  EXPECT_EQ(status.getCode(), -50103);
  EXPECT_EQ(misc.users(), 0u);
  EXPECT_EQ(usb.methods(kMisc), "8 9");

  tStatus2 odd;
  nACQPM::tModrakCartridgeMiscPrimData data;
  data.width = 11;
  misc.configure(data, odd);
  misc.commit(nullptr, odd);
  EXPECT_EQ(odd.getCode(), -50005);
  EXPECT_EQ(usb.methods(kMisc), "8 9 9");

  for (auto step : {&tCartridgeMiscPrimitive::arm, &tCartridgeMiscPrimitive::start,
                    &tCartridgeMiscPrimitive::stop, &tCartridgeMiscPrimitive::disarm}) {
    tStatus2 each;
    (misc.*step)(nullptr, each);
    EXPECT_EQ(each.getCode(), -50256);
  }
}

TEST_F(CartridgePrimitives, RequestsOfAnOpenBatchGoTogetherWhenItEnds) {
  tCartridgeMiscPrimitive misc(kSlot, usb.dispatcher, nullptr, usb.pool, &context, status);
  tCartridgeSPIPrimitive spi(kSlot, usb.dispatcher, nullptr, usb.pool, &context, status);
  nVNTLB100::tAutoDeletingVanticBatch batch(status, 0);
  batch.begin(status);
  misc.commit(&batch, status);
  spi.commit(&batch, status);
  EXPECT_TRUE(usb.board.calls().empty());
  batch.end(status);
  ASSERT_EQ(status.getCode(), 0);
  const auto calls = usb.board.calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].vtid, calls[2].vtid);
  EXPECT_EQ(usb.sent(0)[0], 0);  // the batch's flag
  EXPECT_EQ(usb.methods(kController), "9 12");
  EXPECT_EQ(usb.freeIds(), 6u);
}

nKOSVA::tVector<u32> counting(u32 count) {
  nKOSVA::tVector<u32> words;
  for (u32 i = 0; i < count; ++i) words.pushBack(0x100 + i);
  return words;
}

// The address and word count of each logged program write.
std::vector<std::pair<u32, u32>> programWrites(const std::vector<nSim::tUsbRequest>& calls) {
  std::vector<std::pair<u32, u32>> writes;
  for (const nSim::tUsbRequest& r : calls) {
    if (r.classKey != kProcessor || r.method != 8) continue;
    const auto word = [&](std::size_t at) {
      return u32(r.arguments[at]) << 24 | u32(r.arguments[at + 1]) << 16 | u32(r.arguments[at + 2]) << 8 |
             r.arguments[at + 3];
    };
    writes.emplace_back(word(0), (word(4) - 2) / 4);
  }
  return writes;
}

TEST_F(CartridgePrimitives, AProgramIsWrittenInChunksOnceAndOnlyAgainWhenItChanges) {
  tCartridgeProcessorPrimitive processor(kSlot, usb.dispatcher, nullptr, usb.pool, &context, 988, status);
  nACQPM::tModrakCartridgeProcessorPrimData data;
  data.program = counting(500);
  data.singleWord = 0x3FFFE;
  data.singleWordAddress = 0x700;
  processor.configure(data, status);
  processor.commit(nullptr, status);
  ASSERT_EQ(status.getCode(), 0);
  using tWrites = std::vector<std::pair<u32, u32>>;
  EXPECT_EQ(programWrites(usb.board.calls()), (tWrites{{0, 245}, {245, 245}, {490, 10}, {0x700, 1}}));
  EXPECT_EQ(usb.methods(kProcessor), "8 8 8 8 10");
  EXPECT_EQ(usb.board.calls()[2].arguments.size(), 4u + 4 + 40);

  processor.uncommit(nullptr, status);
  usb.board.clearLog();
  data.singleWord = 0x3FFFF;
  processor.configure(data, status);  // the single word is gone: changed
  processor.commit(nullptr, status);
  processor.uncommit(nullptr, status);
  EXPECT_EQ(programWrites(usb.board.calls()), (tWrites{{0, 245}, {245, 245}, {490, 10}}));

  usb.board.clearLog();
  processor.configure(data, status);
  processor.commit(nullptr, status);
  EXPECT_EQ(usb.methods(kProcessor), "10");
  processor.uncommit(nullptr, status);

  usb.board.clearLog();
  data.forceSend = 1;  // does not count as a change, but resends
  processor.configure(data, status);
  processor.commit(nullptr, status);
  EXPECT_EQ(usb.methods(kProcessor), "8 8 8 10");
  EXPECT_EQ(status.getCode(), 0);
}

TEST_F(CartridgePrimitives, AFailedProgramWriteReleasesTheProcessorAndIsWrittenAgainNextTime) {
  tCartridgeProcessorPrimitive processor(kSlot, usb.dispatcher, nullptr, usb.pool, &context, 52, status);
  nACQPM::tModrakCartridgeProcessorPrimData data;
  data.program = counting(30);
  processor.configure(data, status);
  usb.board.answerNext(kProcessor, 8, tUsbAnswer::normal);
  usb.board.answerNext(kProcessor, 8, tUsbAnswer::error, -50103);
  processor.commit(nullptr, status);
  EXPECT_EQ(status.getCode(), -50103);
  EXPECT_EQ(usb.methods(kProcessor), "8 8 11");  // the third chunk is not sent
  EXPECT_TRUE(processor.programChanged());

  tStatus2 again;
  usb.board.clearLog();
  processor.commit(nullptr, again);
  using tWrites = std::vector<std::pair<u32, u32>>;
  EXPECT_EQ(programWrites(usb.board.calls()), (tWrites{{0, 11}, {11, 11}, {22, 8}}));

  tStatus2 failed;
  data.program.setAllocationFailed();
  processor.uncommit(nullptr, failed);
  processor.configure(data, failed);
  EXPECT_EQ(failed.getCode(), -50352);
}

TEST_F(CartridgePrimitives, AProgramThatCannotBeCopiedLeavesTheProcessorAsItWas) {
  tCartridgeProcessorPrimitive processor(kSlot, usb.dispatcher, nullptr, usb.pool, &context, 988, status);
  nACQPM::tModrakCartridgeProcessorPrimData data;
  data.program = counting(3);
  processor.configure(data, status);
  nACQPM::tModrakCartridgeProcessorPrimData other;
  other.program = counting(5);

  tStatus2 failed;
  nKOSVA::tAllocationControl::failNth(1);
  processor.configure(other, failed);
  nKOSVA::tAllocationControl::failNth(0);
  EXPECT_EQ(failed.getCode(), -50352);
  EXPECT_EQ(processor.data().program.size(), 3u);
  EXPECT_FALSE(processor.data().program.allocationFailed());

  processor.configure(other, status);  // the failure does not stay with the primitive
  processor.commit(nullptr, status);
  EXPECT_EQ(status.getCode(), 0);
  using tWrites = std::vector<std::pair<u32, u32>>;
  EXPECT_EQ(programWrites(usb.board.calls()), (tWrites{{0, 5}}));
}

struct tSPICase {
  const char* name;
  nACQPM::tModrakCartridgeSPIPrimData data;
  i32 code;
  tBytes method9;   // arguments
  tBytes method12;  // arguments
};

TEST_F(CartridgePrimitives, SPIFieldsBecomeTheControllerRequestsOrAreRefused) {
  using D = nACQPM::tModrakCartridgeSPIPrimData;
  const std::vector<tSPICase> cases = {
      {"defaults", D{}, 0, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"frame without options", D{{}, -1, 0, 5, 0, 0}, -50256, {}, {}},
      {"clock phase bits",
       D{{}, 2, 8, 1, 0x210, 1},
       0,
       {0, 0, 0x02, 0x10, 1, 0, 1, 1},
       {0, 0, 0, 3, 0, 0, 0x02, 0x10, 0, 0, 0, 0, 1}},
      {"frame other than 1 selects 1",
       D{{}, 3, 0, 7, 0x10, 0},
       0,
       {0, 0, 0, 0x10, 0, 0, 1, 0},
       {0, 0, 0, 0, 0, 0, 0, 0x10, 0, 0, 0, 1, 0}},
      {"clock mode out of the polarity set", D{{}, 4, 0, 1, 0x200, 0}, -50256, {}, {}},
      {"clock mode out of the phase set", D{{}, 0, 0, 1, 0x10, 0}, -50256, {}, {}},
  };
  for (const tSPICase& c : cases) {
    SCOPED_TRACE(c.name);
    tUsbPrimitiveBoard board;
    tStatus2 each;
    tCartridgeSPIPrimitive spi(kSlot, board.dispatcher, nullptr, board.pool, &context, each);
    spi.configure(c.data, each);
    spi.commit(nullptr, each);
    EXPECT_EQ(each.getCode(), c.code);
    const auto calls = board.board.calls();
    if (c.code != 0) {
      EXPECT_EQ(board.methods(kController), "13");
      continue;
    }
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].arguments, c.method9);
    EXPECT_EQ(calls[1].arguments, c.method12);
    spi.uncommit(nullptr, each);
    EXPECT_EQ(board.sent(2), (tBytes{1, 13, 0x08, 0x60, 0, 2, calls[0].arguments[0], calls[0].arguments[1],
                                     calls[0].arguments[2], calls[0].arguments[3]}));
  }
}

TEST_F(CartridgePrimitives, AnSPIPrimitiveOfARealDeviceResetsItsControllerOnce) {
  context.simulated = 0;
  tCartridgeSPIPrimitive spi(kSlot, usb.dispatcher, nullptr, usb.pool, &context, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(usb.sent(0), (tBytes{1, 8, 0x08, 0x60, 0, 2}));
  EXPECT_EQ(usb.freeIds(), 6u);

  tStatus2 missing;
  tCartridgeSPIPrimitive orphan(kSlot, nullptr, nullptr, usb.pool, &context, missing);
  EXPECT_EQ(missing.getCode(), -50004);
}

// An instrument on the slot, as the base is used.
class tInstrument final : public nACQPM::tModrakCartridgePrimitive {
 public:
  explicit tInstrument(tStatus2& status) : tModrakCartridgePrimitive(status) {}
  using tModrakCartridgePrimitive::messageDispatcher;
  using tModrakCartridgePrimitive::reserver;
};

// The slot's three primitives on one event dispatcher, and an instrument on the slot.
struct tSlotInstrument {
  tSlotInstrument(tUsbPrimitiveBoard& usb, nACQRT100::tDriverDeviceContext& context, tStatus2& status)
      : events(nVNTLB100::tEventDispatcherFactory::createEventDispatcher(
            usb.dispatcher, nVNTLB100::tEventDispatcherParameterUSBInterrupt{&usb.board.interrupt()},
            status)),
        misc(kSlot, usb.dispatcher, events, usb.pool, &context, status),
        processor(kSlot, usb.dispatcher, events, usb.pool, &context, 988, status),
        spi(kSlot, usb.dispatcher, events, usb.pool, &context, status),
        instrument(status) {}
  ~tSlotInstrument() {
    tStatus2 scratch;
    nVNTLB100::tEventDispatcherFactory::destroyEventDispatcher(events, scratch);
  }
  tSlotInstrument(const tSlotInstrument&) = delete;
  tSlotInstrument& operator=(const tSlotInstrument&) = delete;

  // Enables the three kinds and makes each primitive the one in use.
  void equip(tStatus2& status) {
    instrument.enableMisc(1, status);
    instrument.enableProcessor(1, status);
    instrument.enableSPI(1, status);
    instrument.setMiscPrimitive(&misc, status);
    instrument.setProcessorPrimitive(&processor, status);
    instrument.setSPIPrimitive(&spi, status);
  }

  nVNTLB100::iEventDispatcher* events;
  tCartridgeMiscPrimitive misc;
  tCartridgeProcessorPrimitive processor;
  tCartridgeSPIPrimitive spi;
  tInstrument instrument;
};

TEST_F(CartridgePrimitives, AnInstrumentCommitsItsEnabledPrimitivesInOrderAndUncommitsThemAll) {
  tSlotInstrument slot(usb, context, status);

  slot.instrument.setMiscPrimitive(&slot.misc, status);  // not enabled: attached but not in use
  EXPECT_EQ(slot.instrument.miscPrimitive(), nullptr);
  EXPECT_EQ(slot.instrument.attachCount(), 1);
  EXPECT_EQ(slot.instrument.messageDispatcher(), usb.dispatcher);
  slot.equip(status);
  EXPECT_EQ(slot.instrument.attachCount(), 4);
  slot.instrument.commitCartridges(nullptr, status);
  EXPECT_EQ(status.getCode(), 0);
  std::string order;
  for (const nSim::tUsbRequest& r : usb.board.calls()) order += std::to_string(r.classKey & 0xFF) + ' ';
  EXPECT_EQ(order, "103 96 96 104 ");

  usb.board.clearLog();
  usb.board.answerNext(kProcessor, 11, tUsbAnswer::error, -50103);
  usb.board.answerNext(kController, 13, tUsbAnswer::error, -50104);
  tStatus2 undo;
  slot.instrument.uncommitCartridges(nullptr, undo);
  EXPECT_EQ(undo.getCode(), -50103);
  EXPECT_EQ(usb.methods(kMisc), "9");

  slot.instrument.enableSPI(0, status);
  EXPECT_EQ(slot.instrument.spiPrimitive(), nullptr);
  slot.instrument.setMiscPrimitive(nullptr, status);
  EXPECT_EQ(slot.instrument.miscPrimitive(), nullptr);
  for (int i = 0; i < 3; ++i) slot.instrument.attachCartridgePrimitive(nullptr, status);
  EXPECT_EQ(slot.instrument.reserver(), nullptr);
  EXPECT_EQ(slot.instrument.messageDispatcher(), nullptr);
}

// Another task on the slot holds the processor; an instrument whose commit fails at the SPI
// controller gives back the misc primitive it took and, later, leaves the processor alone.
TEST_F(CartridgePrimitives, AnInstrumentsFailedCommitGivesBackWhatItTookAndNoMore) {
  tSlotInstrument slot(usb, context, status);
  slot.equip(status);
  slot.processor.commit(nullptr, status);
  ASSERT_EQ(status.getCode(), 0);

  usb.board.clearLog();
  usb.board.answerNext(kController, 9, tUsbAnswer::error, -50103);
  tStatus2 failed;
  slot.instrument.commitCartridges(nullptr, failed);
  EXPECT_EQ(failed.getCode(), -50103);
  EXPECT_EQ(slot.misc.users(), 0u);
  EXPECT_EQ(usb.methods(kMisc), "8 9");
  EXPECT_EQ(slot.spi.users(), 0u);
  EXPECT_EQ(slot.processor.users(), 1u);

  usb.board.clearLog();
  tStatus2 undo;
  slot.instrument.uncommitCartridges(nullptr, undo);
  EXPECT_EQ(undo.getCode(), 0);
  EXPECT_EQ(slot.processor.users(), 1u);
  EXPECT_TRUE(usb.board.calls().empty());
  slot.processor.uncommit(nullptr, status);
  for (int i = 0; i < 3; ++i) slot.instrument.attachCartridgePrimitive(nullptr, status);
}

TEST_F(CartridgePrimitives, APrimitiveWithoutItsDispatchersIsNotAttached) {
  tCartridgeMiscPrimitive misc(kSlot, usb.dispatcher, nullptr, usb.pool, &context, status);
  tInstrument instrument(status);
  instrument.attachCartridgePrimitive(&misc, status);
  EXPECT_EQ(status.getCode(), -50150);
  EXPECT_EQ(instrument.attachCount(), 0);
  EXPECT_EQ(instrument.messageDispatcher(), nullptr);
}

TEST_F(CartridgePrimitives, TheCartridgeFirmwareHoldsOneConfigurationForTwoUsersUntilTheLastRelease) {
  nSim::tVirtualCartridge cartridge(usb.board);
  context.simulated = 0;
  tCartridgeMiscPrimitive misc(kSlot, usb.dispatcher, nullptr, usb.pool, &context, status);
  tCartridgeProcessorPrimitive processor(kSlot, usb.dispatcher, nullptr, usb.pool, &context, 52, status);
  tCartridgeSPIPrimitive spi(kSlot, usb.dispatcher, nullptr, usb.pool, &context, status);
  nACQPM::tModrakCartridgeMiscPrimData miscData;
  miscData.argument4 = 0x44;
  miscData.width = 32;
  nACQPM::tModrakCartridgeProcessorPrimData program;
  program.program = counting(12);
  program.singleWord = 0x2A;
  program.singleWordAddress = 40;
  nACQPM::tModrakCartridgeSPIPrimData lines;
  lines.options = 0x1F;
  lines.clockMode = 2;
  lines.clockDivisor = 10;
  for (int task = 0; task < 2; ++task) {
    nVNTLB100::tAutoDeletingVanticBatch batch(status, 1);
    batch.begin(status);
    misc.configure(miscData, status);
    processor.configure(program, status);
    spi.configure(lines, status);
    misc.commit(&batch, status);
    spi.commit(&batch, status);
    processor.commit(&batch, status);
    batch.end(status);
  }
  ASSERT_EQ(status.getCode(), 0);
  const nSim::tVirtualCartridge::tMisc onSlot = cartridge.misc(kSlot);
  EXPECT_EQ(onSlot.setUps, 1u);
  EXPECT_EQ(onSlot.words, (std::array<u32, 6>{0, 0, 0, 0x44, 12, 0}));
  const nSim::tVirtualCartridge::tProcessor memory = cartridge.processor(kSlot);
  EXPECT_EQ(memory.writes, 3u);  // 11 words, then 1, then the single word
  EXPECT_EQ(memory.memory.size(), 13u);
  EXPECT_EQ(memory.memory.at(11), 0x10Bu);
  EXPECT_EQ(memory.memory.at(40), 0x2Au);
  EXPECT_TRUE(memory.running);
  const nSim::tVirtualCartridge::tController controller = cartridge.controller(kSlot);
  EXPECT_EQ(controller.resets, 1u);
  EXPECT_EQ(controller.setUps, 1u);
  EXPECT_EQ(controller.clockBytes, (std::array<u8, 4>{0, 0, 1, 1}));
  EXPECT_EQ(controller.divider, 4u);
  EXPECT_EQ(controller.select, 1u);

  for (int task = 0; task < 2; ++task) {
    nVNTLB100::tAutoDeletingVanticBatch batch(status, 1);
    batch.begin(status);
    processor.uncommit(&batch, status);
    spi.uncommit(&batch, status);
    misc.uncommit(&batch, status);
    batch.end(status);
    EXPECT_EQ(cartridge.misc(kSlot).configured, task == 0);
  }
  EXPECT_EQ(cartridge.misc(kSlot).releases, 1u);
  EXPECT_EQ(cartridge.controller(kSlot).releases, 1u);
  EXPECT_FALSE(cartridge.controller(kSlot).configured);
  EXPECT_FALSE(cartridge.processor(kSlot).running);
  EXPECT_EQ(status.getCode(), 0);
}

}  // namespace
}  // namespace nTest
