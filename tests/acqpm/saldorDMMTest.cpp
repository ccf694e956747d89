// The lab station's multimeter against the virtual multimeter firmware: the requests of commit, of
// each read pass and of uncommit, readings that come, that come too slowly and that never come, and
// a read cancelled while it waits.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <thread>
#include <vector>

#include "platform/kosva/tClock.h"
#include "platform/stdsc/tDeviceGUIDStatusDescription.h"
#include "simulator/usb/tVirtualCartridge.h"
#include "simulator/usb/tVirtualMultimeter.h"
#include "source/acqpm/saldor/tSaldorDMM.h"
#include "tests/acqpm/usbPrimitiveBoard.h"

namespace nTest {
namespace {

using nACQRT100::tSaldorDMM;
using tBytes = std::vector<u8>;
using tWords = std::vector<u32>;

// Runs a tSaldorDMM against a virtual USB board whose meter plays the firmware, and checks the
// bytes sent, the readings stored and the status. The usual course is commit, supply readings,
// read in passes of one reading each, uncommit. Time comes from a manual clock that the meter's
// measuring time moves on, so time-outs come out exact; the cancel test alone needs a second
// thread. Request indices count from the last clearLog, and 6 free ids mean that the pool has all
// its transaction ids back.
constexpr u16 kDataMemory = 0x0865, kActionBit = 0x0866;
constexpr const char* kGUIDText = "{12345678-0001-0002-0304-05060708090A}";

// Keeps the last stamp and counts the calls, so a test can tell one stamp per read from one per
// pass.
class tStampRecord final : public nSTRMA100::iTimeRecord {
 public:
  void setTimeStamp(const nSTRMA100::tTime128& value, tStatus2&) override {
    stamp = value;
    ++stamps;
  }
  void setTimeIncrement(const nSTRMA100::tTime128&, tStatus2&) override {}
  nSTRMA100::tTime128 stamp;
  int stamps = 0;
};

class SaldorDMM : public ::testing::Test {
 protected:
  SaldorDMM() {
    nVNTLB100::iVTIDReserver* own = nVNTLB100::tVTIDReserverFactory::create(status);
    own->attach(usb.pool, status);
    dmm.setDevice(usb.dispatcher, own, status);
    dmm.setDeviceGUID(&guid);
    dmm.setCapabilities(&nACQRT100::kLabStationDMMCaps);
    dmm.setFunction(0xD740, status);
    EXPECT_EQ(status.getCode(), 0);
  }

  // Fills the buffer with 0xEEEEEEEE first, so a slot the read left alone can be told from a
  // stored reading. The buffer holds exactly count values; an index at or past count is out of
  // range.
  u32 read(u32 count, u32 timeout, tStatus2& into, nSTRMA100::iTimeRecord* record = nullptr) {
    values.assign(count, 0xEEEEEEEE);
    return dmm.read(count, timeout, values.data(), nullptr, record, into);
  }

  // The order of these members matters: useClock refers to clock, meter to usb.board, and dmm is
  // given the dispatcher and a reserver on the pool of usb. Members are destroyed in reverse, so
  // each goes before what it refers to.
  nKOSVA::tManualClock clock;
  nKOSVA::tClockOverride useClock{clock};
  tUsbPrimitiveBoard usb;
  nSim::tVirtualMultimeter meter{usb.board};
  nOBMOD100::tGUID guid{0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
  tSaldorDMM dmm;
  tStatus2 status;
  tWords values;
};

TEST_F(SaldorDMM, CommitWritesTheFunctionAndEachPassTakesOneReading) {
  dmm.setInstanceId(3);
  dmm.commit(status);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_TRUE(meter.configured());
  EXPECT_EQ(meter.function(), 0xD740u);
  // Byte 1 is the method, bytes 2 and 3 the class key and bytes 4 and 5 the instance, high byte
  // first: method 10 of 0x0866 for instance 3.
  EXPECT_EQ(usb.sent(0), (tBytes{0x01, 0x0A, 0x08, 0x66, 0x00, 0x03, 0, 0, 0, 3}));
  EXPECT_EQ(usb.sent(1),
            (tBytes{0x01, 0x0B, 0x08, 0x65, 0x00, 0x03, 0, 4, 0, 1, 0, 0, 0, 6, 0, 0, 0xD7, 0x40}));
  EXPECT_EQ(usb.sent(2), (tBytes{0x01, 0x0C, 0x08, 0x66, 0x00, 0x03, 0, 0, 0, 2}));
  // The last four bytes hold the wait in ms, as in the read passes below: 0x09C4 is 2500.
  EXPECT_EQ(usb.sent(3), (tBytes{0x01, 0x0D, 0x08, 0x66, 0x00, 0x03, 0, 0, 0, 2, 0, 0, 0x09, 0xC4}));
  EXPECT_EQ(usb.board.calls().size(), 4u);

  usb.board.clearLog();
  // Five seconds make the stamp's high word 5. The three readings add 3 x 40 = 120 ms, too little
  // to reach the next second, wherever in the read the stamp is taken.
  clock.advanceNs(5'000'000'000);
  meter.supply({0x11, 0x2222, 0x333333});
  meter.setMeasuringTimeMs(40);
  tStampRecord record;
  EXPECT_EQ(read(3, 1000, status, &record), 3u);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(values, (tWords{0x11, 0x2222, 0x333333}));
  // Each pass addresses instance 0 and gives the firmware what is left of the time-out.
  EXPECT_EQ(usb.sent(0), (tBytes{0x01, 0x0C, 0x08, 0x66, 0x00, 0x00, 0, 0, 0, 1}));
  EXPECT_EQ(usb.sent(1), (tBytes{0x01, 0x0D, 0x08, 0x66, 0x00, 0x00, 0, 0, 0, 1, 0, 0, 0x03, 0xE8}));
  EXPECT_EQ(usb.sent(2), (tBytes{0x01, 0x0A, 0x08, 0x65, 0x00, 0x00, 0, 0, 0, 1}));
  // A pass sends three requests (methods 12, 13, 10), so the waits are at indices 1, 4 and 7.
  // Their times are 1000, then 1000 - 40 = 960 (0x03C0), then 920 (0x0398).
  EXPECT_EQ(usb.sent(4), (tBytes{0x01, 0x0D, 0x08, 0x66, 0x00, 0x00, 0, 0, 0, 1, 0, 0, 0x03, 0xC0}));
  EXPECT_EQ(usb.sent(7), (tBytes{0x01, 0x0D, 0x08, 0x66, 0x00, 0x00, 0, 0, 0, 1, 0, 0, 0x03, 0x98}));
  EXPECT_EQ(record.stamps, 1);
  EXPECT_EQ(record.stamp.high, 5u);

  usb.board.clearLog();
  // A read of no values sends no request and sets no stamp, so the count stays at 1.
  EXPECT_EQ(read(0, 1000, status, &record), 0u);
  EXPECT_TRUE(usb.board.calls().empty());
  EXPECT_EQ(record.stamps, 1);

  dmm.uncommit(status);
  EXPECT_EQ(status.getCode(), 0);
  // Index 0, because the empty read logged nothing. The reset goes to instance 0, although commit
  // used instance 3.
  EXPECT_EQ(usb.sent(0), (tBytes{0x01, 0x09, 0x08, 0x66, 0x00, 0x00, 0, 0, 0, 3}));
  EXPECT_EQ(meter.resets(), 1u);
  EXPECT_FALSE(meter.configured());
  EXPECT_EQ(usb.freeIds(), 6u);
}

TEST_F(SaldorDMM, AFunctionTheStationDoesNotListIsRefusedAndTheFirmwareResetAgain) {
  dmm.setFunction(0x1234, status);
  dmm.commit(status);
  EXPECT_EQ(status.getCode(), -50150);
  // The refusal comes after the first reset and its wait (10, 13); the closing 9 is the same
  // method uncommit sends. The function itself is never written, so kDataMemory sees no request.
  EXPECT_EQ(usb.methods(kActionBit), "10 13 9");
  EXPECT_EQ(usb.sent(1), (tBytes{0x01, 0x0D, 0x08, 0x66, 0x00, 0x00, 0, 0, 0, 2, 0, 0, 0x09, 0xC4}));
  EXPECT_EQ(usb.methods(kDataMemory), "");

  // Without a capability list nothing is listed.
  tStatus2 none;
  dmm.setCapabilities(nullptr);
  dmm.setFunction(0xD740, none);
  dmm.commit(none);
  EXPECT_EQ(none.getCode(), -50150);
  EXPECT_EQ(usb.freeIds(), 6u);
}

// One time-out run of a read of five values with three supplied; stored is the count the read
// returns, and lastWindow is the time in ms that its last pass gave the firmware.
struct tTimeOutCase {
  const char* name;
  u32 measuringMs;
  u32 timeout;
  u32 stored;
  u32 lastWindow;
};

class SaldorDMMTimeOut : public SaldorDMM, public ::testing::WithParamInterface<tTimeOutCase> {};

TEST_P(SaldorDMMTimeOut, KeepsWhatWasStoredAndReportsTheTimeOutNamingTheDevice) {
  const tTimeOutCase& c = GetParam();
  dmm.commit(status);
  meter.setMeasuringTimeMs(c.measuringMs);
  meter.supply({1, 2, 3});
  EXPECT_EQ(read(5, c.timeout, status), c.stored);
  EXPECT_EQ(status.getCode(), -200474);
  ASSERT_NE(status.getDescription(), nullptr);
  EXPECT_EQ(status.getDescription()->findItem(nSTDSC100::kDeviceGUIDItem), kGUIDText);
  EXPECT_EQ(values[0], 1u);
  // stored is 3 in all the cases and five values were asked for, so this slot exists and must
  // still hold the fill value.
  EXPECT_EQ(values[c.stored], 0xEEEEEEEEu);
  EXPECT_EQ(meter.window(), c.lastWindow);
  EXPECT_FALSE(meter.waiting());
  EXPECT_EQ(usb.freeIds(), 6u);
}

// The windows by pass are 250, 150, 50 for the first case, whose third reading ends at 300 ms and
// is still kept; 250, 125, 0 for the second; and 250 four times for the third, where measuring
// takes no time and the fourth pass finds no reading.
INSTANTIATE_TEST_SUITE_P(Cases, SaldorDMMTimeOut,
                         ::testing::Values(
                             // The deadline passes between passes.
                             tTimeOutCase{"betweenPasses", 100, 250, 3, 50},
                             // The third pass starts with the time used up exactly: the firmware gets no
                             // time, not a wrapped time, and the reading it already holds still comes.
                             tTimeOutCase{"noTimeLeft", 125, 250, 3, 0},
                             // The readings run out and the firmware's own wait for the next ends first.
                             tTimeOutCase{"inTheFirmware", 0, 250, 3, 250}),
                         [](const auto& each) { return std::string(each.param.name); });

TEST_F(SaldorDMM, AnEndlessReadWaitsForItsReadingAndACancelEndsIt) {
  dmm.commit(status);
  // Starts at a value that no read here can return, so the 1 below must come from the thread.
  u32 stored = 99;
  std::thread reader([&] { stored = read(1, 0xFFFFFFFF, status); });
  // Supplying before the firmware waits would let the read finish without ever blocking. The
  // window shows that 0xFFFFFFFF is passed on as it is, not counted down.
  ASSERT_TRUE(meter.waitUntilWaiting());
  EXPECT_EQ(meter.window(), 0xFFFFFFFFu);
  meter.supply({42});
  // The thread writes stored, status and values; they may be looked at only after the join.
  reader.join();
  EXPECT_EQ(stored, 1u);
  EXPECT_EQ(values[0], 42u);
  EXPECT_EQ(status.getCode(), 0);

  // The blocked read gets its own status, since abort uses the other one on this thread at the
  // same time.
  tStatus2 cancelled;
  std::thread blocked([&] { stored = read(1, 0xFFFFFFFF, cancelled); });
  ASSERT_TRUE(meter.waitUntilWaiting());
  dmm.abort(status);
  blocked.join();
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(stored, 0u);
  // The wait ends with the dispatcher's cancel, or, if the abort came before the wait began, with the
  // pool's.
  EXPECT_TRUE(cancelled.getCode() == -88710 || cancelled.getCode() == nTest::kPoolCancelled)
      << cancelled.getCode();

  // The cancelled reserver refuses further reads; a refused pass ends the read and stores nothing.
  // The uncommit that ends the task still resets the firmware, and the next commit starts afresh.
  tStatus2 refused;
  EXPECT_EQ(read(2, 1000, refused), 0u);
  EXPECT_EQ(refused.getCode(), kPoolCancelled);
  // Taken just before the uncommit, so that earlier resets do not matter.
  const u32 resets = meter.resets();
  dmm.uncommit(status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(meter.resets(), resets + 1);
  EXPECT_FALSE(meter.configured());
  dmm.commit(status);
  meter.supply({7});
  EXPECT_EQ(read(1, 1000, status), 1u);
  EXPECT_EQ(values[0], 7u);
  EXPECT_EQ(usb.freeIds(), 6u);

  tStatus2 idle;
  dmm.abort(idle);  // nothing outstanding
  EXPECT_EQ(idle.getCode(), 0);
}

TEST_F(SaldorDMM, AReadWithoutADestinationIsRefusedBeforeAnythingIsSent) {
  dmm.commit(status);
  meter.supply({9});
  usb.board.clearLog();
  tStatus2 refused;
  EXPECT_EQ(dmm.read(2, 1000, nullptr, nullptr, nullptr, refused), 0u);
  EXPECT_EQ(refused.getCode(), -50004);
  EXPECT_TRUE(usb.board.calls().empty());
  // The reading supplied before the refusal is still there: the refused read did not use it up.
  EXPECT_EQ(read(1, 1000, status), 1u);
  EXPECT_EQ(values[0], 9u);
}

TEST_F(SaldorDMM, AReplyWithoutAReadingFailsThePass) {
  dmm.commit(status);
  meter.supply({9});
  // A reading is on hand, so what fails the first pass is the empty reply and not a time-out; the
  // read ends there with none of its two values.
  meter.answerEmptyNext();
  EXPECT_EQ(read(2, 1000, status), 0u);
  EXPECT_EQ(status.getCode(), -50150);
  EXPECT_EQ(values[0], 0xEEEEEEEEu);
}

TEST_F(SaldorDMM, WithoutAReserverEveryOperationIsRefused) {
  tSaldorDMM bare;
  // The capabilities are set, which leaves the missing reserver as the reason for the refusals.
  bare.setCapabilities(&nACQRT100::kLabStationDMMCaps);
  for (auto operation : {&tSaldorDMM::commit, &tSaldorDMM::uncommit, &tSaldorDMM::abort}) {
    tStatus2 each;
    (bare.*operation)(each);
    EXPECT_EQ(each.getCode(), -50004);
  }
  tStatus2 reading;
  u32 value = 0;
  EXPECT_EQ(bare.read(1, 100, &value, nullptr, nullptr, reading), 0u);
  EXPECT_EQ(reading.getCode(), -50004);
  EXPECT_TRUE(usb.board.calls().empty());

  tStatus2 unsupported;
  EXPECT_EQ(bare.rejectUnsupported(unsupported), 0u);
  EXPECT_EQ(unsupported.getCode(), -200455);
  tStatus2 failed;
  // An error already in the status is kept: -1 is not replaced by -200455.
  failed.raise(-1);
  EXPECT_EQ(bare.rejectUnsupported(failed), 0u);
  EXPECT_EQ(failed.getCode(), -1);
}

TEST_F(SaldorDMM, CommitTakesTheCartridgePrimitivesInUseOnceAndUncommitGivesThemBack) {
  nSim::tVirtualCartridge cartridge(usb.board);
  nACQRT100::tDriverDeviceContext context;
  context.simulated = 1;
  nVNTLB100::iEventDispatcher* events = nVNTLB100::tEventDispatcherFactory::createEventDispatcher(
      usb.dispatcher, nVNTLB100::tEventDispatcherParameterUSBInterrupt{&usb.board.interrupt()}, status);
  nACQPM::tCartridgeMiscPrimitive misc(0, usb.dispatcher, events, usb.pool, &context, status);
  dmm.enableMisc(1, status);
  dmm.setMiscPrimitive(&misc, status);
  dmm.commit(status);
  // The second commit finds the primitive already in use: one set-up and one user. The second
  // uncommit likewise releases nothing more.
  dmm.commit(status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(cartridge.misc(0).setUps, 1u);
  EXPECT_EQ(misc.users(), 1u);
  dmm.uncommit(status);
  dmm.uncommit(status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(cartridge.misc(0).releases, 1u);
  EXPECT_EQ(misc.users(), 0u);
  // dmm belongs to the fixture and outlives the local misc, so it must let go of the pointer
  // before misc is destroyed.
  dmm.setMiscPrimitive(nullptr, status);
  nVNTLB100::tEventDispatcherFactory::destroyEventDispatcher(events, status);
}

}  // namespace
}  // namespace nTest
