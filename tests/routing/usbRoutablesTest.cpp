// The routables of the boards whose firmware routes, on a virtual USB board: the batches of method 9,
// the write-gated registers as method 11, the first generation's method-10 routable with its filters,
// the analog output's record, and the lab station's settling wait.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/kosva/tClock.h"
#include "platform/vntlb/tVTIDPool.h"
#include "source/routing/tBatchingRoutable.h"
#include "source/routing/tPyrrinRoutableCtrPair.h"
#include "source/routing/tVanticSaldor2Routable.h"
#include "tests/acqpm/fakeOutputTiming.h"
#include "tests/acqpm/usbPrimitiveBoard.h"

namespace {

using nERTRC100::tStatus2;
using nRTGRF210::tRouteValue;
using nSim::tUsbAnswer;
using nSim::tUsbRequest;

constexpr u16 kRoutingKey = 0x0302;
// Field 1 of 0x19E, and field 8 of 0x172 (offset 370, one of the write-gated registers, mask 0x80).
constexpr u32 kOrdinary = 0x08000031;
constexpr u32 kGated = 0x4000002C;

class UsbRoutablesTest : public ::testing::Test {
 protected:
  // Returns what the board has logged since the last clearLog, so a test clears the log before it
  // counts requests again.
  std::vector<tUsbRequest> requests() { return usb_.board.calls(); }
  // The arguments of a method-9 request with one route.
  static std::vector<u8> oneRoute(u32 code, u32 value) {
    // Two arrays follow each other, the codes and then the values, each behind a four-byte header
    // and with its elements high byte first. The header is 4 * n + 2 for n routes, hence 6 for
    // one.
    std::vector<u8> bytes{0, 0, 0, 6};
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<u8>(code >> shift));
    bytes.insert(bytes.end(), {0, 0, 0, 6});
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<u8>(value >> shift));
    return bytes;
  }

  nTest::tUsbPrimitiveBoard usb_;
  tStatus2 status_;
};

TEST_F(UsbRoutablesTest, A130RouteListGoesOutAsThreeBatchesOf61And61And8) {
  nACQRT100::tPyrrinRoutable routable(usb_.dispatcher, usb_.pool, status_);
  std::vector<tRouteValue> routes(130, tRouteValue{kOrdinary, 7});
  routable.routeList(routes, status_);
  ASSERT_EQ(status_.getCode(), 0);
  const auto sent = requests();
  ASSERT_EQ(sent.size(), 3u);
  for (const tUsbRequest& each : sent) {
    EXPECT_EQ(each.classKey, kRoutingKey);
    EXPECT_EQ(each.method, 9);
    EXPECT_EQ(each.instance, 0);
  }
  // 61 routes take two arrays of 4 + 61 * 4 bytes, 496 in all. The last 8 take 2 * (4 + 32) = 72.
  EXPECT_EQ(sent[0].arguments.size(), 496u);
  EXPECT_EQ(sent[1].arguments.size(), 496u);
  ASSERT_EQ(sent[2].arguments.size(), 72u);
  // The header 0xF6 is 4 * 61 + 2. The route's code is not sent as given: kOrdinary is translated
  // to 0x8973CB7D through the route map.
  EXPECT_EQ(std::vector<u8>(sent[0].arguments.begin(), sent[0].arguments.begin() + 8),
            (std::vector<u8>{0, 0, 0, 0xF6, 0x89, 0x73, 0xCB, 0x7D}));
  EXPECT_EQ(std::vector<u8>(sent[2].arguments.begin(), sent[2].arguments.begin() + 4),
            (std::vector<u8>{0, 0, 0, 0x22}));
  // The values start at offset 36, after the 4-byte header and the 8 codes of 4 bytes.
  EXPECT_EQ(std::vector<u8>(sent[2].arguments.begin() + 36, sent[2].arguments.begin() + 44),
            (std::vector<u8>{0, 0, 0, 0x22, 0, 0, 0, 7}));
  // Every request has returned its ID to the pool. The failure tests check the same number, as an
  // ID lost on an error path would show up here.
  EXPECT_EQ(usb_.freeIds(), 6u);
}

// The PCI boards' half of this run is in boardRoutablesTest.
TEST_F(UsbRoutablesTest, ARouteListBeforeAndAfterWritesAreEnabled) {
  nACQRT100::tPyrrinRoutable routable(usb_.dispatcher, usb_.pool, status_);
  const tRouteValue routes[] = {{kOrdinary, 1}, {kGated, 1}, {0x10000030, 3}};
  routable.routeList(routes, status_);
  ASSERT_EQ(status_.getCode(), 0);
  auto sent = requests();
  ASSERT_EQ(sent.size(), 1u);
  // The gated route is dropped without an error and the other two share one batch: header 10 for
  // two routes, both codes, then both values.
  EXPECT_EQ(sent[0].arguments, (std::vector<u8>{0, 0, 0, 0x0A, 0x89, 0x73, 0xCB, 0x7D, 0xE2, 0x6C, 0x06, 0xDD,
                                                0, 0, 0, 0x0A, 0,    0,    0,    1,    0,    0,    0,    3}));

  usb_.board.clearLog();
  routable.enableWrites(status_);
  routable.routeList(routes, status_);
  ASSERT_EQ(status_.getCode(), 0);
  sent = requests();
  // A gated route cannot join a batch. What has been gathered is sent before it and a new batch
  // starts after it, so the firmware sees the routes in the order of the list.
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].method, 9);
  EXPECT_EQ(sent[0].arguments, oneRoute(0x8973CB7D, 1));
  EXPECT_EQ(sent[1].method, 11);
  // After the first four bytes come the value 1 and the field's mask 0x80, each as four bytes with
  // the high byte first.
  EXPECT_EQ(sent[1].arguments, (std::vector<u8>{0x7F, 0x56, 0xA7, 0x49, 0, 0, 0, 1, 0, 0, 0, 0x80, 1}));
  EXPECT_EQ(sent[2].method, 9);
  EXPECT_EQ(sent[2].arguments, oneRoute(0xE26C06DD, 3));
}

TEST_F(UsbRoutablesTest, TheBoardsRoutableFailures) {
  nACQRT100::tPyrrinRoutable routable(usb_.dispatcher, usb_.pool, status_);
  routable.enableWrites(status_);
  struct tCase {
    tRouteValue route;
    i32 code = 0;
  };
  // A register beyond the map, a field the route map lacks.
  for (const tCase& each : {tCase{{0x080000AD, 1}, -50003}, tCase{{0x08000001, 1}, -50020}}) {
    tStatus2 status;
    // The bad route stands between two good ones. Not even the good one before it may go out, so
    // the log is still empty after both cases.
    const tRouteValue routes[] = {{kOrdinary, 1}, each.route, {kOrdinary, 2}};
    routable.routeList(routes, status);
    EXPECT_EQ(status.getCode(), each.code);
  }
  EXPECT_TRUE(requests().empty());

  // A failed request ends the list: the later routes are not sent.
  usb_.board.answerNext(kRoutingKey, 9, tUsbAnswer::error, -200010);
  // 70 routes would need two requests, of 61 and 9. The first one is answered with the error, so
  // the second is never sent.
  std::vector<tRouteValue> routes(70, tRouteValue{kOrdinary, 1});
  routable.routeList(routes, status_);
  EXPECT_EQ(status_.getCode(), -200010);
  EXPECT_EQ(requests().size(), 1u);
  EXPECT_EQ(usb_.freeIds(), 6u);

  tStatus2 alone;
  // A routable without a dispatcher can be built and asked about it. The missing dispatcher is
  // reported as -50004 once a route is tried.
  nACQRT100::tPyrrinRoutable unconnected(nullptr, usb_.pool, alone);
  EXPECT_FALSE(unconnected.hasDispatcher());
  unconnected.route(kOrdinary, 1, alone);
  EXPECT_EQ(alone.getCode(), -50004);
}

TEST_F(UsbRoutablesTest, TheCounterPairRoutableOfTheSecondGenerationBatchesCounterCodes) {
  nACQRT100::tVanticRoutableCtrPair routable(usb_.dispatcher, usb_.pool, status_);
  routable.route(0x0800000A, 4, status_);
  ASSERT_EQ(status_.getCode(), 0);
  ASSERT_EQ(requests().size(), 1u);
  EXPECT_EQ(requests()[0].arguments, oneRoute(0x1DF5EEFC, 4));
  tStatus2 unknown;
  // This is the code of kOrdinary, which the other routable translates. The counter pair has a
  // route map of its own and does not know it.
  routable.route(0x08000031, 4, unknown);
  EXPECT_EQ(unknown.getCode(), -50020);
}

TEST_F(UsbRoutablesTest, TheFirstGenerationsRoutableFiltersAndCutsEachRoute) {
  // The third argument selects the filter: with 1 the routable drops a zero for selector 300, with
  // 0 it sends it.
  nACQRT100::tPyrrinRoutableCtrPair pyrrin(usb_.dispatcher, usb_.pool, 1, status_);
  nACQRT100::tPyrrinRoutableCtrPair quenna(usb_.dispatcher, usb_.pool, 0, status_);
  // Selector 300 is gated on both routables until enableWrites, and the dropped routes raise no
  // error.
  pyrrin.route(300, 1, status_);
  quenna.route(300, 1, status_);
  EXPECT_TRUE(requests().empty());
  pyrrin.enableWrites(status_);
  quenna.enableWrites(status_);
  // Four routes follow but three requests arrive. The missing one is this zero, as the first
  // request in the log carries the value 1.
  pyrrin.route(300, 0, status_);
  pyrrin.route(300, 1, status_);
  quenna.route(300, 0, status_);
  // The selector is cut to 16 bits and the value to 8: 0x0002012C becomes 0x012C, which is 300,
  // and 0x1FF becomes 0xFF.
  pyrrin.route(0x0002012C, 0x1FF, status_);
  ASSERT_EQ(status_.getCode(), 0);
  const auto sent = requests();
  ASSERT_EQ(sent.size(), 3u);
  for (const tUsbRequest& each : sent) EXPECT_EQ(each.method, 10);
  EXPECT_EQ(sent[0].arguments, (std::vector<u8>{0x01, 0x2C, 0x01}));
  EXPECT_EQ(sent[1].arguments, (std::vector<u8>{0x01, 0x2C, 0x00}));
  EXPECT_EQ(sent[2].arguments, (std::vector<u8>{0x01, 0x2C, 0xFF}));
}

// Five requests go in one transfer; a failed reply ends the list after the transfer it came in.
TEST_F(UsbRoutablesTest, TheFirstGenerationsRouteListSendsFiveRequestsATransfer) {
  nACQRT100::tPyrrinRoutableCtrPair routable(usb_.dispatcher, usb_.pool, 1, status_);
  std::vector<tRouteValue> routes(12, tRouteValue{10, 1});
  routable.routeList(routes, status_);
  ASSERT_EQ(status_.getCode(), 0);
  EXPECT_EQ(requests().size(), 12u);

  struct tCase {
    u32 failing;  // the request, counted from 1, whose reply fails
    tUsbAnswer answer;
    u32 sent;
    i32 code;
  };
  // With five requests a transfer, a failure in request 2 or 3 still leaves 5 sent, and one in
  // request 7 leaves 10. The short reply is reported under a code of its own, not the one handed
  // to answerNext.
  for (const tCase& each : {tCase{2, tUsbAnswer::error, 5, -200010}, tCase{7, tUsbAnswer::error, 10, -200010},
                            tCase{3, tUsbAnswer::shortReply, 5, -228700}}) {
    usb_.board.clearLog();
    // The normal answers queued first place the failing one on the request that the case names.
    for (u32 i = 1; i < each.failing; ++i) usb_.board.answerNext(kRoutingKey, 10, tUsbAnswer::normal);
    usb_.board.answerNext(kRoutingKey, 10, each.answer, -200010, 1);
    tStatus2 status;
    // Dropped routes (gated until writes are enabled) take no request of the five.
    std::vector<tRouteValue> mixed(14, tRouteValue{10, 1});
    // Both dropped routes fall among the first five entries. If they used up places, the first
    // transfer would carry 3 requests instead of the 5 expected.
    mixed[1] = {62, 1};
    mixed[4] = {149, 1};
    routable.routeList(mixed, status);
    EXPECT_EQ(status.getCode(), each.code);
    EXPECT_EQ(requests().size(), each.sent);
  }
  EXPECT_EQ(usb_.freeIds(), 6u);

  tStatus2 alone;
  nACQRT100::tPyrrinRoutableCtrPair unconnected(nullptr, usb_.pool, 0, alone);
  unconnected.routeList(routes, alone);
  EXPECT_EQ(alone.getCode(), -50004);
}

// The platform may refuse a reservation without an error: the list tries again, but not for ever.
TEST_F(UsbRoutablesTest, TheFirstGenerationsRouteListRetriesARefusedReservationUntilItsTimeOut) {
  // Nothing in the test moves this clock on, so the time that passes below comes from the
  // routable's own waiting, and ten seconds cost no real time.
  nKOSVA::tManualClock clock;
  const nKOSVA::tClockOverride useClock(clock);
  nACQRT100::tPyrrinRoutableCtrPair routable(usb_.dispatcher, usb_.pool, 1, status_);
  const std::vector<tRouteValue> routes(2, tRouteValue{10, 1});
  // The first three reservations are refused and the next is granted, so both routes go out as if
  // nothing had happened.
  nVNTLB100::tVTIDControl::refuseWithoutError(3);
  routable.routeList(routes, status_);
  EXPECT_EQ(status_.getCode(), 0);
  EXPECT_EQ(requests().size(), 2u);

  usb_.board.clearLog();
  nVNTLB100::tVTIDControl::refuseWithoutError(nVNTLB100::tVTIDControl::kForever);
  const u64 before = clock.nowNs();
  tStatus2 refused;
  routable.routeList(routes, refused);
  // The refusal setting is static and would outlast the test, so it is taken back before anything
  // is checked.
  nVNTLB100::tVTIDControl::refuseWithoutError(0);
  EXPECT_EQ(refused.getCode(), -50400);
  EXPECT_TRUE(requests().empty());
  // The list gives up once 10 s have passed, and less than 0.1 s later.
  EXPECT_GE(clock.nowNs() - before, u64{10'000'000'000});
  EXPECT_LT(clock.nowNs() - before, u64{10'100'000'000});
  EXPECT_EQ(usb_.freeIds(), 6u);
}

TEST_F(UsbRoutablesTest, ThePrimitiveRoutableHandsItsEightValuesOverInRecordOrder) {
  std::string log;
  nTest::tFakeOutputTiming timing(log);
  nACQRT100::tPyrrinPrimitiveRoutable routable(&timing);
  // Selectors 0 to 8 carry the values 10 to 18. The ninth has no place in the record and is
  // ignored without an error.
  for (u32 selector = 0; selector < 9; ++selector) routable.route(selector, 10 + selector, status_);
  routable.commitRoutes(status_);
  // The pairs appear in reverse while the order within a pair stays: selectors 6, 7, 4, 5, 2, 3,
  // 0, 1. Selector 0 is therefore signals[6].
  EXPECT_EQ(timing.signals,
            (nACQPM::iOutputTimingControllerPrimitive::tSignals{16, 17, 14, 15, 12, 13, 10, 11}));
  tStatus2 failed;
  failed.raise(-1);
  // A route given a failed status is not stored, so the commit that follows hands over the old 10.
  routable.route(0, 99, failed);
  routable.commitRoutes(status_);
  EXPECT_EQ(timing.signals[6], 10u);
}

class LabStationRoutableTest : public UsbRoutablesTest {
 protected:
  u64 nowMs() { return clock_.nowNs() / 1000000; }

  // The clock is declared before the override that refers to it, so it is built first and
  // destroyed last.
  nKOSVA::tManualClock clock_;
  nKOSVA::tClockOverride override_{clock_};
};

TEST_F(LabStationRoutableTest, ANewValueOfAWatchedSelectorMakesTheNextCommitSettle) {
  nACQRT100::tVanticSaldor2Routable routable(usb_.dispatcher, usb_.pool, status_);
  ASSERT_EQ(status_.getCode(), 0);
  const u64 start = nowMs();
  // 0x20000029 is one of the watched selectors and 5 is new to it, so the commit waits at least 10
  // ms.
  routable.route(0x20000029, 5, status_);
  routable.commitRoutes(status_);
  const u64 settled = nowMs();
  EXPECT_GE(settled - start, 10u);
  // The first route repeats the known value and the second selector is not watched. Neither calls
  // for a wait, so the clock stands still over this commit.
  routable.route(0x20000029, 5, status_);
  routable.route(0x20000034, 1, status_);
  routable.commitRoutes(status_);
  EXPECT_EQ(nowMs(), settled);
  // One new value among repeated ones is enough for a wait, and the commit waits once, not once
  // for each route.
  routable.route(0x20000029, 5, status_);
  routable.route(0x20000029, 6, status_);
  routable.commitRoutes(status_);
  EXPECT_GE(nowMs() - settled, 10u);
  EXPECT_LT(nowMs() - settled, 20u);
  ASSERT_EQ(status_.getCode(), 0);
  const auto sent = requests();
  // All five routes were sent, the repeated ones too. Remembering the values decides about the
  // wait and not about the sending.
  ASSERT_EQ(sent.size(), 5u);
  EXPECT_EQ(sent[0].instance, 32);
  EXPECT_EQ(sent[0].arguments, oneRoute(0x10307DE5, 5));
  EXPECT_EQ(sent[2].arguments, oneRoute(0xC77545A5, 1));
  EXPECT_EQ(sent[4].arguments, oneRoute(0x10307DE5, 6));

  // Lists are cut as for the other boards, into 61, 61 and 8 routes, so the third request has 72
  // bytes.
  std::vector<tRouteValue> routes(130, tRouteValue{0x20000034, 1});
  usb_.board.clearLog();
  routable.routeList(routes, status_);
  ASSERT_EQ(requests().size(), 3u);
  EXPECT_EQ(requests()[2].arguments.size(), 72u);
}

// The clock a commit settles on: its first sleep runs `during` before time moves on.
class tSleepHook final : public nKOSVA::iClock {
 public:
  tSleepHook(nKOSVA::iClock& clock, std::function<void()> during)
      : clock_(clock), during_(std::move(during)) {}
  u64 nowNs() override { return clock_.nowNs(); }
  void sleepNs(u64 duration) override {
    // The callback is taken out before it is called, so a later sleep, or one made from within the
    // callback, does not run it again.
    if (const std::function<void()> call = std::exchange(during_, nullptr)) call();
    clock_.sleepNs(duration);
  }
  bool waitFor(std::condition_variable& signal, std::unique_lock<std::mutex>& lock, u64 timeoutNs,
               bool (*ready)(const void*), const void* context) override {
    return clock_.waitFor(signal, lock, timeoutNs, ready, context);
  }

 private:
  nKOSVA::iClock& clock_;
  std::function<void()> during_;
};

TEST_F(LabStationRoutableTest, AChangeDuringTheSettlingWaitMakesTheNextCommitSettleToo) {
  nACQRT100::tVanticSaldor2Routable routable(usb_.dispatcher, usb_.pool, status_);
  routable.route(0x20000029, 5, status_);
  tStatus2 during;
  // Routes another watched selector while the commit is asleep. It reports into its own status
  // because the commit is using status_ at that moment.
  tSleepHook hook(clock_, [&] { routable.route(0x28000029, 1, during); });
  // Lies over the fixture's override until the test ends. The hook is declared first and so
  // outlives it, and it passes the time on to the same manual clock.
  nKOSVA::tClockOverride sleeping(hook);
  const u64 start = nowMs();
  routable.commitRoutes(status_);
  const u64 first = nowMs();
  EXPECT_GE(first - start, 10u);
  // The change made during the wait must survive the commit. A commit that cleared its mark only
  // after sleeping would wipe it out, and the second route would never get its settling time.
  EXPECT_TRUE(routable.hasChanged());
  routable.commitRoutes(status_);
  EXPECT_GE(nowMs() - first, 10u);
  EXPECT_FALSE(routable.hasChanged());
  EXPECT_EQ(during.getCode(), 0);
  ASSERT_EQ(status_.getCode(), 0);
  const auto sent = requests();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].arguments, oneRoute(0x55D181AB, 1));
}

TEST_F(LabStationRoutableTest, ARouteThatCannotBeSentIsStillRemembered) {
  tStatus2 status;
  nACQRT100::tVanticSaldor2Routable routable(nullptr, usb_.pool, status);
  routable.route(0x20000029, 5, status);
  EXPECT_EQ(status.getCode(), -50004);
  // The value is recorded even though the sending fails, so a later commit still sees a change.
  EXPECT_TRUE(routable.hasChanged());
  tStatus2 unknown;
  // A selector the map lacks is reported as such even without a dispatcher, so the lookup comes
  // before the check for one.
  routable.route(0x20000035, 5, unknown);
  EXPECT_EQ(unknown.getCode(), -50020);
}

}  // namespace
