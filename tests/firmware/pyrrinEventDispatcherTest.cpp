// The summary-event decoder: its subscription at the source, the bit table, and its own observers.
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "simulator/usb/tVirtualUsbAnalogInput.h"
#include "source/firmware/kerrin/SignalStreaming.h"
#include "source/firmware/orvfw/tAIScanningFrontEnd.h"
#include "source/firmware/orvfw/tAITimingController.h"
#include "source/firmware/orvfw/tAI_DMATap.h"
#include "source/firmware/tPyrrinEventDispatcher.h"
#include "tests/firmware/usbBoardFixture.h"

namespace {

using nACQRT100::tPyrrinEventDispatcher;
using nERTRC100::tStatus2;
using nVNTLB100::kEventKindDevice;
using nVNTLB100::tEventObserverSpecification;

// One delivery as the observer saw it. The defaulted comparison covers every field, so an expected
// list also checks the status, the payload bytes and, being a vector, the order of arrival.
struct tEvent {
  u16 classKey, instance, eventId;
  i32 status;
  std::vector<u8> payload;
  bool operator==(const tEvent&) const = default;
};

// An observer that keeps what it is given. Deliveries may come from a thread other than the
// test's, so the list is read through taken() and waitFor(), which hold the lock.
class tRecorder final
    : public nOBMOD100::tClassHead<tRecorder, "test::tRecorder", nVNTLB100::iEventObserver> {
 public:
  // Copies the payload into a vector of its own, because the span is only a view of the caller's
  // bytes. The error raised here must not reach the status of whoever called the dispatcher: tests
  // that expect 0 after a delivery would fail if the decoder handed its own status on.
  u32 onEvent(u16 classKey, u16 instance, u16 eventId, i32 eventStatus, std::span<const u8> payload,
              tStatus2& status) override {
    std::lock_guard guard(lock);
    events.push_back({classKey, instance, eventId, eventStatus, {payload.begin(), payload.end()}});
    status.raise(-1);  // stays with the observer
    changed.notify_all();
    return stay;
  }
  // The predicate is tested under the lock before sleeping, so events that arrived earlier count
  // at once. More events than asked for also satisfy it; false means the time ran out.
  bool waitFor(std::size_t count) {
    std::unique_lock guard(lock);
    // Bounded: a missing delivery fails the test instead of hanging it.
    return changed.wait_for(guard, std::chrono::seconds(10), [&] { return events.size() >= count; });
  }
  // Returns a copy and clears nothing, so counts add up over a whole test: a second waitFor must
  // ask for 2, not 1.
  std::vector<tEvent> taken() {
    std::lock_guard guard(lock);
    return events;
  }
  std::mutex lock;
  std::condition_variable changed;
  std::vector<tEvent> events;
  // The answer onEvent returns: 1 keeps the observer armed, 0 leaves it disarmed until armObserver
  // is called. Tests set it without the lock, so change it only between deliveries.
  u32 stay = 1;
};

// A source that only records what the decoder asks of it.
class tSource final : public nOBMOD100::tClassHead<tSource, "test::tSource", nVNTLB100::iEventDispatcher> {
 public:
  // The number in front of each key tells the operations apart: 1 add, 2 remove, 3 arm, 4 disarm,
  // 7 enable, 8 disable. One shared list keeps their relative order, which separate counters would
  // lose.
  void addObserver(const tEventObserverSpecification& s, tStatus2&) override {
    calls.push_back({1, s.key()});
  }
  void removeObserver(const tEventObserverSpecification& s, tStatus2&) override {
    calls.push_back({2, s.key()});
  }
  void armObserver(const tEventObserverSpecification& s, tStatus2& status) override {
    calls.push_back({3, s.key()});
    // The call is logged before the failure is raised, so a refused arming still shows up in the
    // expected sequence.
    if (armFails) status.raise(-50150);
  }
  void disarmObserver(const tEventObserverSpecification& s, tStatus2&) override {
    calls.push_back({4, s.key()});
  }
  void enableEvent(u16 k, u16 i, u16 e, tStatus2&) override {
    // Packs the event the way key() does: class key from bit 32, instance from bit 16, event id
    // lowest. Class 0x0322, instance 0, id 1 gives 0x0322'0000'0001. The class key is widened
    // first, since a 32-bit shift would not fit the promoted int.
    calls.push_back({7, (u64(k) << 32) | (i << 16) | e});
  }
  void disableEvent(u16 k, u16 i, u16 e, tStatus2&) override {
    calls.push_back({8, (u64(k) << 32) | (i << 16) | e});
  }
  std::vector<std::pair<int, u64>> calls;
  bool armFails = false;
};

// The event the decoder itself subscribes to: class key 0x0306, instance 0, event id 1. The tests
// pass the same three numbers to onEvent.
constexpr u64 kSummaryKey = 0x0306'0000'0001;

// Builds a summary payload: two filler bytes, then the word in big-endian order. summary(0x25) is
// AA BB 00 00 00 25. A decoder that read its word from offset 0 would see 0xAABB0000 and find none
// of the low bits.
std::vector<u8> summary(u32 word) {
  return {0xAA,
          0xBB,
          static_cast<u8>(word >> 24),
          static_cast<u8>(word >> 16),
          static_cast<u8>(word >> 8),
          static_cast<u8>(word)};
}

// The inner block ends the dispatcher's life before the log is compared, because the final removal
// comes from its destructor.
TEST(PyrrinEventDispatcherTest, SubscribesOnceAndUnsubscribesAtTheEnd) {
  tSource source;
  {
    tStatus2 status;
    tPyrrinEventDispatcher dispatcher(&source, status);
    EXPECT_EQ(status.getCode(), 0);
    dispatcher.enableEvent(0x0322, 0, 1, status);
    dispatcher.disableEvent(0x0321, 1, 2, status);
  }
  // Enabling and disabling go straight through to the source with their own class, instance and
  // id; only the add, arm and remove concern the summary event.
  EXPECT_EQ(source.calls, (std::vector<std::pair<int, u64>>{{1, kSummaryKey},
                                                            {3, kSummaryKey},
                                                            {7, 0x0322'0000'0001},
                                                            {8, 0x0321'0001'0002},
                                                            {2, kSummaryKey}}));
  tStatus2 status;
  tPyrrinEventDispatcher none(nullptr, status);
  EXPECT_EQ(status.getCode(), -50004);

  // A subscription the source took is given back even when arming it failed.
  tSource refusing;
  refusing.armFails = true;
  {
    tStatus2 failed;
    tPyrrinEventDispatcher dispatcher(&refusing, failed);
    // The code the source raised comes out of the constructor unchanged, and the destructor still
    // has a subscription to return.
    EXPECT_EQ(failed.getCode(), -50150);
  }
  EXPECT_EQ(refusing.calls,
            (std::vector<std::pair<int, u64>>{{1, kSummaryKey}, {3, kSummaryKey}, {2, kSummaryKey}}));
}

TEST(PyrrinEventDispatcherTest, AnAddThatReportsAFailureRegistersNothing) {
  tSource source;
  tStatus2 status;
  tPyrrinEventDispatcher dispatcher(&source, status);
  tRecorder dma, timing;
  // The record is the first allocation, the table's growth the second.
  nKOSVA::tAllocationControl::failNth(2);
  dispatcher.addObserver(tEventObserverSpecification(&dma, kEventKindDevice, 0x0315, 0, 1, status), status);
  // Injection is switched off before the second add, so that add's -50352 can only come from the
  // failure the table remembers, not from another failed allocation.
  nKOSVA::tAllocationControl::reset();
  EXPECT_EQ(status.getCode(), -50352);
  // The table's failure stays recorded: a later add reports it too, and leaves nothing behind.
  tStatus2 later;
  dispatcher.addObserver(tEventObserverSpecification(&timing, kEventKindDevice, 0x0321, 0, 1, later), later);
  EXPECT_EQ(later.getCode(), -50352);
  tStatus2 delivering;
  // 0x25 sets bits 0, 2 and 5, and bit 5 is the timing event. A fresh status is used because a
  // delivery under an error is dropped anyway and would prove nothing about the registrations.
  dispatcher.onEvent(0x0306, 0, 1, 0, summary(0x25), delivering);
  EXPECT_TRUE(dma.taken().empty());
  EXPECT_TRUE(timing.taken().empty());
}

// With all 32 bits set, twelve events come out: three for dma, one for timing, two for fifo and
// six for class 0x032E. Each recorder shows the order of its own events; the order between
// recorders is not compared.
TEST(PyrrinEventDispatcherTest, EachBitBecomesItsEventInTheTablesOrder) {
  tSource source;
  tStatus2 status;
  tPyrrinEventDispatcher dispatcher(&source, status);
  tRecorder dma, timing, fifo, classFortySix;
  dispatcher.addObserver(tEventObserverSpecification(&dma, kEventKindDevice, 0x0315, 0, 1, status), status);
  dispatcher.addObserver(tEventObserverSpecification(&timing, kEventKindDevice, 0x0321, 0, 1, status),
                         status);
  dispatcher.addObserver(tEventObserverSpecification(&fifo, kEventKindDevice, 0x0322, 0, 1, status), status);
  for (u16 instance : {0, 1})
    for (u16 id : {1, 2, 3})
      dispatcher.addObserver(
          tEventObserverSpecification(&classFortySix, kEventKindDevice, 0x032E, instance, id, status),
          status);
  // The decoder answers its source in the same terms as an observer: 1 keeps its subscription
  // armed.
  EXPECT_EQ(dispatcher.onEvent(0x0306, 0, 1, 0, summary(0xFFFFFFFF), status), 1U);
  EXPECT_EQ(status.getCode(), 0);
  // Three bits share one class, instance and id, so a single registration receives all three and
  // only the status tells them apart.
  EXPECT_EQ(
      dma.taken(),
      (std::vector<tEvent>{{0x0315, 0, 1, -200361, {}}, {0x0315, 0, 1, -200019, {}}, {0x0315, 0, 1, 0, {}}}));
  EXPECT_EQ(timing.taken(), (std::vector<tEvent>{{0x0321, 0, 1, 0, {}}}));
  // Here the status is 0 both times and the last payload byte distinguishes the two bits.
  EXPECT_EQ(fifo.taken(), (std::vector<tEvent>{{0x0322, 0, 1, 0, {0, 0}}, {0x0322, 0, 1, 0, {0, 1}}}));
  // The payload repeats the instance, and only event id 1 carries an error.
  EXPECT_EQ(classFortySix.taken(), (std::vector<tEvent>{{0x032E, 0, 1, -200141, {0}},
                                                        {0x032E, 0, 2, 0, {0}},
                                                        {0x032E, 0, 3, 0, {0}},
                                                        {0x032E, 1, 1, -200141, {1}},
                                                        {0x032E, 1, 2, 0, {1}},
                                                        {0x032E, 1, 3, 0, {1}}}));

  // Bits 3, 4, 11 and 15 on are not decoded; a summary too short for its word delivers nothing.
  EXPECT_EQ(dispatcher.onEvent(0x0306, 0, 1, 0, summary(0xFFFF8818), status), 1U);
  // The word ends at offset 6, so five bytes are too few even though the set bits would otherwise
  // match. The answer is still 1 and no error is raised: one malformed summary does not end the
  // subscription.
  EXPECT_EQ(dispatcher.onEvent(0x0306, 0, 1, 0, std::vector<u8>{0, 0, 0xFF, 0xFF, 0xFF}, status), 1U);
  EXPECT_EQ(status.getCode(), 0);
  // The total is still 3 + 1 + 2 + 6 from the first summary, so neither later call delivered
  // anything.
  EXPECT_EQ(dma.taken().size() + timing.taken().size() + fifo.taken().size() + classFortySix.taken().size(),
            12U);
  tStatus2 failed(-3);
  // Under an incoming error the decoder delivers nothing and answers 0.
  EXPECT_EQ(dispatcher.onEvent(0x0306, 0, 1, 0, summary(1), failed), 0U);
  EXPECT_EQ(dma.taken().size(), 3U);
}

TEST(PyrrinEventDispatcherTest, ObserversAreArmedByTheirAnswerAndBySpecification) {
  tSource source;
  tStatus2 status;
  tPyrrinEventDispatcher dispatcher(&source, status);
  tRecorder first, second;
  first.stay = 0;
  // Kept by name because arming, disarming and removal find the registration through an equal
  // specification.
  const tEventObserverSpecification timing(&first, kEventKindDevice, 0x0321, 0, 1, status);
  dispatcher.addObserver(timing, status);
  dispatcher.addObserver(tEventObserverSpecification(&second, kEventKindDevice, 0x0321, 0, 1, status),
                         status);
  // Bit 5 is raised twice. The first delivery is answered with 0, which disarms the observer, so
  // the second finds nobody armed.
  dispatcher.onEvent(0x0306, 0, 1, 0, summary(1U << 5), status);
  dispatcher.onEvent(0x0306, 0, 1, 0, summary(1U << 5), status);
  EXPECT_EQ(first.taken().size(), 1U);
  // Two observers are registered for the same event, yet the later one gets nothing, not even
  // while the earlier one is disarmed.
  EXPECT_TRUE(second.taken().empty());
  dispatcher.armObserver(timing, status);
  dispatcher.onEvent(0x0306, 0, 1, 0, summary(1U << 5), status);
  EXPECT_EQ(first.taken().size(), 2U);
  // From here the observer would stay armed by its answer, so the missing delivery below is due to
  // disarmObserver alone.
  first.stay = 1;
  dispatcher.armObserver(timing, status);
  dispatcher.disarmObserver(timing, status);
  dispatcher.onEvent(0x0306, 0, 1, 0, summary(1U << 5), status);
  EXPECT_EQ(first.taken().size(), 2U);
  // A removal under an error does nothing.
  dispatcher.armObserver(timing, status);
  tStatus2 failed(-1);
  dispatcher.removeObserver(timing, failed);
  // A third delivery shows that the registration survived and is still armed.
  dispatcher.onEvent(0x0306, 0, 1, 0, summary(1U << 5), status);
  EXPECT_EQ(first.taken().size(), 3U);
  dispatcher.removeObserver(timing, status);
  // Removing twice, and arming what is no longer registered, are silent: the count stays at 3 and
  // the status at 0.
  dispatcher.removeObserver(timing, status);
  dispatcher.armObserver(timing, status);
  dispatcher.onEvent(0x0306, 0, 1, 0, summary(1U << 5), status);
  EXPECT_EQ(first.taken().size(), 3U);
  EXPECT_EQ(status.getCode(), 0);
  // Comes last because its error stays in the status that the steps above share.
  dispatcher.addObserver(tEventObserverSpecification(nullptr, kEventKindDevice, 0x0321, 0, 1, status),
                         status);
  EXPECT_EQ(status.getCode(), -50352);
}

TEST(PyrrinEventDispatcherTest, ThePolledSummaryOfAOneIdBoardReachesThePrimitivesObservers) {
  nTest::tUsbBoard usb(nSim::tVirtualUsbBoard::tKind::oneIdPolled);
  tStatus2 status;
  nVNTLB100::iEventDispatcher* polled = nVNTLB100::tEventDispatcherFactory::createEventDispatcher(
      usb.dispatcher, nVNTLB100::tEventDispatcherParameterPolled{1}, status);
  ASSERT_EQ(status.getCode(), 0);
  {
    // Lives in an inner block because its destructor unsubscribes from the polled dispatcher,
    // which must therefore still exist.
    tPyrrinEventDispatcher dispatcher(polled, status);
    tRecorder fifo;
    dispatcher.addObserver(tEventObserverSpecification(&fifo, kEventKindDevice, 0x0322, 0, 1, status),
                           status);
    // 0xC0 is bits 6 and 7, so one summary word yields two fifo events. They do not arrive within
    // this call, hence the wait before comparing.
    usb.board.raiseSummary(0xC0);
    ASSERT_TRUE(fifo.waitFor(2));
    EXPECT_EQ(fifo.taken(), (std::vector<tEvent>{{0x0322, 0, 1, 0, {0, 0}}, {0x0322, 0, 1, 0, {0, 1}}}));
  }
  nVNTLB100::tEventDispatcherFactory::destroyEventDispatcher(polled, status);
  EXPECT_EQ(status.getCode(), 0);
}

// The first generation's firmware reports the end of a counted acquisition in its summary word, which
// reaches the DMA tap's observer as the tap's event: once with success, once with the overflow.
TEST(PyrrinEventDispatcherTest, TheEndOfACountedAcquisitionReachesTheTapsObserverThroughTheSummary) {
  nTest::tUsbBoard usb(nSim::tVirtualUsbBoard::tKind::oneIdPolled);
  nSim::tVirtualUsbAnalogInput input(usb.board, 2, &usb.board.dataIn());
  tStatus2 status;
  nVNTLB100::iEventDispatcher* polled = nVNTLB100::tEventDispatcherFactory::createEventDispatcher(
      usb.dispatcher, nVNTLB100::tEventDispatcherParameterPolled{1}, status);
  ASSERT_EQ(status.getCode(), 0);
  {
    tPyrrinEventDispatcher dispatcher(polled, status);
    tRecorder tap;
    // Registered before anything is started, so that the end of the first acquisition cannot pass
    // unobserved.
    dispatcher.addObserver(tEventObserverSpecification(&tap, kEventKindDevice, 0x0315, 0, 1, status), status);
    nTest::armConverter(usb, 2, status);
    nORVFW::tAIScanningFrontEnd frontEnd(1, 0, usb.dispatcher, status);
    frontEnd.callMethod11(status);
    const u16 list[] = {3};
    frontEnd.callMethod10(list, status);
    frontEnd.callMethod12(status);
    nACQRT100::tAITimingConfig config;
    config.convertMode = 2;
    config.preTriggerCount = 4;
    nORVFW::tAITimingController timing(1, 0, usb.dispatcher, status);
    timing.callMethod09(nORVFW::tAITimingController::configurationOf(config), status);
    nORVFW::tAI_DMATap dmaTap(1, 0, usb.dispatcher, status);
    dmaTap.callMethod08(0, 2, status);
    dmaTap.callMethod12(status);
    Kerrin::SignalStreaming streaming(1, 2, usb.dispatcher, status);
    streaming.callMethod08(64, 0, status);
    timing.callMethod11(0, 0, 0, 0, status);
    timing.callMethod12(status);
    // The first end must have arrived before the overflow is injected, or the expected order of
    // success and error would not be certain.
    ASSERT_TRUE(tap.waitFor(1));
    input.injectOverflow();
    // The second run repeats only the tap, streaming and start calls; the front end's list and the
    // timing configuration carry over from the first.
    dmaTap.callMethod12(status);
    streaming.callMethod08(64, 0, status);
    timing.callMethod12(status);
    ASSERT_TRUE(tap.waitFor(2));
    EXPECT_EQ(status.getCode(), 0);
    EXPECT_EQ(tap.taken(), (std::vector<tEvent>{{0x0315, 0, 1, 0, {}}, {0x0315, 0, 1, -200361, {}}}));
  }
  nVNTLB100::tEventDispatcherFactory::destroyEventDispatcher(polled, status);
  EXPECT_EQ(status.getCode(), 0);
}

}  // namespace
