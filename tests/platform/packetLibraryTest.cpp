/*
 * Drives the packet library against a virtual USB board: remote calls under reserved ids, aborts,
 * events, and batches of packed requests. A call takes an id from a pool through a reserver, sends
 * its request through a message dispatcher and waits for the reply; event dispatchers get their
 * events from an interrupt stream, from polls or from a simulation. The board can hold a reply
 * back, leave it out or turn it into an error, and it logs what it received, which lets the tests
 * fix the order between threads. Threads are started only after the state they share is set up,
 * and are joined before outcomes are judged.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>

#include "platform/kosva/tClock.h"
#include "platform/vntlb/iEventDispatcher.h"
#include "platform/vntlb/tAutoVTIDReserver.h"
#include "platform/vntlb/tVanticBatch.h"
#include "source/firmware/tRequestPacker.h"
#include "tests/firmware/usbBoardFixture.h"

namespace nTest {
namespace {

using nACQRT100::in;
using nACQRT100::out;
using nSim::tUsbAnswer;
using nSim::tUsbReply;
using nSim::tUsbRequest;
using nSim::tVirtualUsbBoard;
using namespace nVNTLB100;

// A pool and the reservers of its callers.
class tIds {
 public:
  // The pool gets its ids and the code -88710, which is also the status the tests expect from a
  // call that was aborted.
  explicit tIds(std::initializer_list<u8> ids) {
    tStatus2 status;
    pool = tVTIDPoolFactory::create(status);
    const std::vector<u8> list(ids);
    pool->initialize(list, -88710, status);
    EXPECT_EQ(status.getCode(), 0);
  }
  ~tIds() {
    // The reservers are attached to the pool, so they go before it.
    for (iVTIDReserver* each : reservers) tVTIDReserverFactory::destroy(each);
    tVTIDPoolFactory::destroy(pool);
  }
  // The destructor frees the pool and the reservers, and a copy would free them a second time.
  tIds(const tIds&) = delete;
  tIds& operator=(const tIds&) = delete;

  // Makes one more reserver on the shared pool. It belongs to this object, so callers do not
  // destroy it.
  iVTIDReserver* reserver() {
    tStatus2 status;
    iVTIDReserver* made = tVTIDReserverFactory::create(status);
    made->attach(pool, status);
    reservers.push_back(made);
    return made;
  }
  u32 available() {
    tStatus2 status;
    return pool->available(status);
  }

  iVTIDPool* pool = nullptr;
  std::vector<iVTIDReserver*> reservers;
};

// Waits on the real clock for something another thread does at once; the loop is bounded.
template <class F>
bool eventually(F&& done) {
  for (int i = 0; i < 5000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

// One call under an id of `reserver`, as a primitive makes it.
i32 callPlain(tUsbBoard& usb, iVTIDReserver* reserver, u8& value) {
  tStatus2 status;
  {
    // The inner block ends the guard, which gives the id back, before the status is read for the
    // result. Tests can therefore count the free ids as soon as the call has returned.
    tAutoVTIDReserver guard(reserver, status);
    // Zero means that no id was reserved, for instance because the reserver was aborted and not
    // yet reset. The guard has put the reason into `status`, and nothing is sent.
    if (guard.reserved() == 0) return status.getCode();
    tStatus2 ignored;
    tProbe probe(reserver->id(ignored), 0, usb.dispatcher, status);
    probe.call<13>(status, in(), out(value));
  }
  return status.getCode();
}

// The same call as callPlain, but under the guard whose reservation a tAutoVTIDAborter on another
// thread can end.
i32 callAbortable(tUsbBoard& usb, iVTIDReserver* reserver, u8& value) {
  tStatus2 status;
  {
    tAutoAbortableVTIDReserver guard(reserver, status);
    if (guard.reserved() == 0) return status.getCode();
    tStatus2 ignored;
    tProbe probe(reserver->id(ignored), 0, usb.dispatcher, status);
    probe.call<13>(status, in(), out(value));
  }
  return status.getCode();
}

void answerWithCount(tVirtualUsbBoard& board) {
  // The handler outlives this function, so it shares ownership of the counter. The first answer
  // carries 1, the second 2, and so on; a value therefore tells which request its reply belongs
  // to.
  auto count = std::make_shared<std::atomic<u32>>(0);
  board.onMethod(tProbe::kKey, 13,
                 [count](const tUsbRequest&, tUsbReply& reply) { reply.u8Value(++*count); });
}

TEST(PacketLibrary, ABlockedCallIsAbortedFromAnotherThreadAndItsIdReturnsOnce) {
  tUsbBoard usb(tVirtualUsbBoard::tKind::oneIdPolled);
  answerWithCount(usb.board);
  tIds ids{1};
  iVTIDReserver* reading = ids.reserver();
  iVTIDReserver* other = ids.reserver();
  // The reply is held back until releaseLate, which keeps the caller blocked while the abort
  // happens.
  usb.board.answerNext(tProbe::kKey, 13, tUsbAnswer::late);

  // 1 is neither success nor one of the codes expected here, so a call that stored no outcome
  // cannot pass for a good one.
  std::atomic<i32> outcome{1};
  u8 value = 0x55;
  std::thread caller([&] { outcome = callAbortable(usb, reading, value); });
  // The request has to reach the board before the abort, or this would test the other case, an
  // abort before sending.
  ASSERT_TRUE(eventually([&] { return usb.board.calls().size() == 1; }));
  EXPECT_EQ(ids.available(), 0u);

  tStatus2 status;
  tAutoVTIDAborter aborter(usb.dispatcher, reading, status);
  aborter.abort();
  caller.join();
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(outcome.load(), -88710);
  // An aborted call leaves its output untouched.
  EXPECT_EQ(value, 0x55);
  EXPECT_EQ(ids.available(), 1u);

  // The next call on the one id works, and takes its own reply, not the late answer to the aborted one.
  usb.board.answerNext(tProbe::kKey, 13, tUsbAnswer::late);
  std::thread next([&] { outcome = callPlain(usb, other, value); });
  ASSERT_TRUE(eventually([&] { return usb.board.calls().size() == 2; }));
  // Two replies are held: number 1 for the aborted call and number 2 for this one, both under id
  // 1. The caller must drop the first and take the second, so `value` becomes 2.
  EXPECT_EQ(usb.board.releaseLate(), 2u);
  next.join();
  EXPECT_EQ(outcome.load(), 0);
  EXPECT_EQ(value, 2);
  EXPECT_EQ(ids.available(), 1u);
  EXPECT_EQ(usb.board.calls()[1].vtid, 1);

  // The aborted reserver refuses until it is reset.
  EXPECT_EQ(callPlain(usb, reading, value), -88710);
  tStatus2 reset;
  reading->resetAfterAbort(reset);
  EXPECT_EQ(callPlain(usb, reading, value), 0);
  EXPECT_EQ(value, 3);
  EXPECT_EQ(ids.available(), 1u);
}

// Two promises force the order: the caller reserves its id, this thread aborts, and the caller
// then makes its call. The call must end with the abort's code without reaching the board, and the
// abort must not linger and hit whoever uses the id next.
TEST(PacketLibrary, AnAbortBeforeTheCallIsSentEndsItAndSparesTheNextCall) {
  tUsbBoard usb(tVirtualUsbBoard::tKind::oneIdPolled);
  answerWithCount(usb.board);
  tIds ids{1};
  iVTIDReserver* reading = ids.reserver();
  iVTIDReserver* other = ids.reserver();
  std::promise<void> reserved;
  std::promise<void> aborted;
  i32 abortedOutcome = 1;
  i32 laterOutcome = 1;
  u8 value = 0x55;
  std::thread caller([&] {
    {
      tStatus2 status;
      tAutoAbortableVTIDReserver guard(reading, status);
      tStatus2 ignored;
      tProbe probe(reading->id(ignored), 0, usb.dispatcher, status);
      reserved.set_value();
      aborted.get_future().wait();
      probe.call<13>(status, in(), out(value));
      abortedOutcome = status.getCode();
    }
    // Once the aborted id is given back, the thread's next call goes out as any other.
    laterOutcome = callPlain(usb, other, value);
  });
  reserved.get_future().wait();
  tStatus2 status;
  tAutoVTIDAborter(usb.dispatcher, reading, status).abort();
  // The id is free already, although the caller's guard still exists. When that guard ends it must
  // not give the id back again; the count of 1 after the join checks this.
  EXPECT_EQ(ids.available(), 1u);
  aborted.set_value();
  caller.join();
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(abortedOutcome, -88710);
  EXPECT_EQ(laterOutcome, 0);
  EXPECT_EQ(value, 1);
  // Just the later call is in the log; the aborted one was not sent.
  EXPECT_EQ(usb.board.calls().size(), 1u);
  EXPECT_EQ(ids.available(), 1u);
  // Another thread's call under the same id is not touched either.
  EXPECT_EQ(callPlain(usb, other, value), 0);
  EXPECT_EQ(value, 2);
}

TEST(PacketLibrary, AnAbortWithNothingOutstandingSendsNothing) {
  tUsbBoard usb;
  answerWithCount(usb.board);
  tIds ids{1};
  iVTIDReserver* reserver = ids.reserver();
  tStatus2 status;
  tAutoVTIDAborter(usb.dispatcher, reserver, status).abort();
  EXPECT_EQ(status.getCode(), 0);
  u8 value = 0;
  // The abort found no call to end, so it left no mark: the reserver works without
  // resetAfterAbort.
  EXPECT_EQ(callPlain(usb, reserver, value), 0);
  tStatus2 missing;
  tAutoVTIDAborter(usb.dispatcher, nullptr, missing).abort();
  EXPECT_EQ(missing.getCode(), -50004);
  // For these null checks the status carries the name of the class in place of a source path.
  EXPECT_STREQ(missing.getFile(), "tAutoVTIDAborter");
  tStatus2 none;
  tAutoVTIDReserver guard(nullptr, none);
  EXPECT_EQ(none.getCode(), -50004);
  EXPECT_STREQ(none.getFile(), "tAutoVTIDReserver");
  EXPECT_EQ(guard.reserved(), 0u);
  tStatus2 noneAbortable;
  tAutoAbortableVTIDReserver abortable(nullptr, noneAbortable);
  EXPECT_EQ(noneAbortable.getCode(), -50004);
  EXPECT_STREQ(noneAbortable.getFile(), "tAutoAbortableVTIDReserver");
}

// The pool has three ids, so a shortage of ids cannot be what holds the second thread back. Both
// threads use one reserver, and that is what must let them through one after the other.
TEST(PacketLibrary, OneReserverServesTwoThreadsOneCallAtATime) {
  tUsbBoard usb;
  answerWithCount(usb.board);
  tIds ids{1, 2, 3};
  iVTIDReserver* shared = ids.reserver();
  usb.board.answerNext(tProbe::kKey, 13, tUsbAnswer::late);
  u8 first = 0;
  u8 second = 0;
  std::atomic<i32> firstOutcome{1};
  std::atomic<i32> secondOutcome{1};
  std::thread one([&] { firstOutcome = callPlain(usb, shared, first); });
  ASSERT_TRUE(eventually([&] { return usb.board.calls().size() == 1; }));
  std::thread two([&] { secondOutcome = callPlain(usb, shared, second); });
  // The second thread waits for the reserver; only one request is out while the first is held.
  EXPECT_EQ(ids.available(), 2u);
  usb.board.releaseLate();
  one.join();
  two.join();
  EXPECT_EQ(firstOutcome.load(), 0);
  EXPECT_EQ(secondOutcome.load(), 0);
  EXPECT_EQ(usb.board.calls().size(), 2u);
  EXPECT_EQ(ids.available(), 3u);
}

TEST(PacketLibrary, RequestsUnderOneIdAreToldApartAndSentAgain) {
  tUsbBoard usb;
  tStatus2 status;
  // Both contexts use id 7, so the id alone cannot say which request a reply answers.
  tRequestContext contextA(7, status);
  tRequestContext contextB(7, status);
  tRequestTransfer transferA(contextA, status);
  tRequestTransfer transferB(contextB, status);
  tProbe::writeRequest<8>(2, transferA, status, u32{0}, nACQRT100::tHeaderFlag{0});
  tProbe::writeRequest<9>(2, transferB, status, u32{0}, nACQRT100::tHeaderFlag{0});
  usb.dispatcher->submit(transferA, status);
  usb.dispatcher->submit(transferB, status);
  usb.dispatcher->submit(transferA, status);  // a second submission is harmless
  usb.board.answerNext(tProbe::kKey, 8, tUsbAnswer::late);
  usb.dispatcher->send(transferA, status);
  usb.dispatcher->send(transferB, status);
  // The reply to A is still held, yet B completes. Had B's reply been matched by id alone, it
  // could have ended the wait on A instead.
  contextB.replyObject()->wait(kWaitForever, status);
  EXPECT_EQ(contextA.replyObject()->isOutstanding(status), 1u);
  EXPECT_EQ(contextB.replyObject()->isOutstanding(status), 0u);
  usb.board.releaseLate();
  contextA.replyObject()->wait(kWaitForever, status);
  EXPECT_EQ(status.getCode(), 0);

  // The next round of the same transfer, with a new count.
  contextA.replyObject()->takeTransportStatus(status);
  // The reply object goes back to waiting before the transfer is sent again. The transport status
  // of the first round is taken out beforehand, so that it does not count for the second.
  contextA.replyObject()->prepareNextReply(status);
  tRequestMessage* message = transferA.messageProvider()->writtenMessage(0, status);
  ASSERT_NE(message, nullptr);
  // Changes one byte of the message already written instead of writing it anew. The arguments
  // start at byte 8, so byte 10 is the third byte of the u32, and the board sees 00 00 10 00.
  message->begin()[10] = 0x10;
  usb.dispatcher->send(transferA, status);
  contextA.replyObject()->wait(kWaitForever, status);
  EXPECT_EQ(status.getCode(), 0);
  const auto log = usb.board.calls();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[2].arguments, (std::vector<u8>{0x00, 0x00, 0x10, 0x00}));
  EXPECT_EQ(log[2].flag, 0);

  tStatus2 ending;
  usb.dispatcher->end(transferB, ending);
  // Ending a transfer a second time does nothing and reports nothing.
  usb.dispatcher->end(transferB, ending);
  usb.dispatcher->end(transferA, ending);
  EXPECT_EQ(ending.getCode(), 0);
  // The end takes the reply object from the context, so a pointer to it must not be used past this
  // point.
  EXPECT_EQ(contextA.replyObject(), nullptr);
  tRequestContext idle(3, ending);
  tRequestTransfer unsent(idle, ending);
  usb.dispatcher->end(unsent, ending);
  usb.dispatcher->send(unsent, ending);
  EXPECT_EQ(ending.getCode(), -50150);
}

TEST(PacketLibrary, AGoneDeviceEndsTheWaitOfEveryCall) {
  tUsbBoard usb;
  // With no reply coming, the wait can end only through the cancelled stream below.
  usb.board.answerNext(tProbe::kKey, 13, tUsbAnswer::never);
  std::atomic<i32> outcome{1};
  std::thread caller([&] {
    tStatus2 status;
    tProbe probe(3, 0, usb.dispatcher, status);
    u8 value = 0;
    probe.call<13>(status, in(), out(value));
    outcome = status.getCode();
  });
  ASSERT_TRUE(eventually([&] { return usb.board.calls().size() == 1; }));
  usb.board.bulkIn().cancel();
  caller.join();
  EXPECT_EQ(outcome.load(), -50150);
  tStatus2 later;
  tProbe probe(3, 0, usb.dispatcher, later);
  // The dispatcher remembers that its stream is gone. This call fails at once with the same code,
  // where waiting for a reply would hang the test.
  probe.call<9>(later);
  EXPECT_EQ(later.getCode(), -50150);

  // The next dispatcher of a device that came back receives again.
  tStatus2 again;
  iMessageDispatcher* next = tMessageDispatcherFactory::createMessageDispatcher(
      tMessageDispatcherParameterUSB{&usb.board.bulkOut(), &usb.board.bulkIn()}, again);
  tProbe(3, 0, next, again).call<9>(again);
  EXPECT_EQ(again.getCode(), 0);
  tMessageDispatcherFactory::destroyMessageDispatcher(next, again);
}

TEST(PacketLibrary, ASimulatedDeviceAnswersEveryRequest) {
  struct tResponder final : iSimulatedResponder {
    void respond(std::span<const u8> request, nKOSVA::tVector<u8>& reply) override {
      // Builds a three-byte reply whose last byte is the request's byte 3, the low byte of the
      // method number. A call of method 12 therefore reads back 12.
      for (u8 each : {u8{0x00}, u8{0x02}, request[3]}) reply.pushBack(each);
    }
  } responder;
  for (iSimulatedResponder* each :
       {static_cast<iSimulatedResponder*>(nullptr), static_cast<iSimulatedResponder*>(&responder)}) {
    tStatus2 status;
    iMessageDispatcher* dispatcher = tMessageDispatcherFactory::createMessageDispatcher(
        tMessageDispatcherParameterSimulated{each}, status);
    tProbe probe(1, 0, dispatcher, status);
    probe.call<9>(status);
    EXPECT_EQ(status.getCode(), 0);
    u8 method = 0;
    probe.call<12>(status, in(), out(method));
    // Without a responder a call that expects no output still succeeds, as method 9 did above. One
    // that wants a byte finds none in the reply, fails with -228700 and sets its output to 0xFF.
    EXPECT_EQ(status.getCode(), each == nullptr ? -228700 : 0);
    EXPECT_EQ(method, each == nullptr ? 0xFF : 12);
    tMessageDispatcherFactory::destroyMessageDispatcher(dispatcher, status);
  }
}

// Collects deliveries; optionally makes a remote call from the handler, and answers `stay`.
class tRecorder final : public nOBMOD100::tClassHead<tRecorder, "nTest::tRecorder", iEventObserver> {
 public:
  u32 onEvent(u16 classKey, u16 instance, u16 eventId, i32 eventStatus, std::span<const u8> payload,
              tStatus2&) override {
    std::lock_guard guard(lock);
    // The handler makes a whole remote call before it returns. This works only if the replies are
    // received apart from the thread that delivers events; otherwise the handler would wait for a
    // reply that nobody reads.
    if (callThrough != nullptr) {
      tStatus2 status;
      tProbe probe(0, 0, callThrough, status);
      probe.call<9>(status);
      callStatus = status.getCode();
    }
    // The payload is copied, since the span is good for the duration of the handler and the tests
    // look at it later.
    events.push_back({classKey, instance, eventId, eventStatus, {payload.begin(), payload.end()}});
    changed.notify_all();
    return stay;
  }
  // `count` is the total since the recorder was made, not the number of new events. After one
  // event has been seen, waitFor(2) waits for one more.
  bool waitFor(std::size_t count) {
    std::unique_lock guard(lock);
    // Bounded: a missing delivery fails the test instead of hanging it.
    return changed.wait_for(guard, std::chrono::seconds(10), [&] { return events.size() >= count; });
  }
  struct tEvent {
    u16 classKey, instance, eventId;
    i32 status;
    std::vector<u8> payload;
  };
  std::mutex lock;
  std::condition_variable changed;
  std::vector<tEvent> events;
  iMessageDispatcher* callThrough = nullptr;
  i32 callStatus = 1;
  // The handler's answer: 1 keeps the observer armed for the next event, 0 disarms it.
  u32 stay = 1;
};

TEST(PacketLibrary, InterruptEventsReachArmedObserversWhoseHandlersMayCall) {
  tUsbBoard usb;
  tStatus2 status;
  iEventDispatcher* events = tEventDispatcherFactory::createEventDispatcher(
      usb.dispatcher, tEventDispatcherParameterUSBInterrupt{&usb.board.interrupt()}, status);
  ASSERT_EQ(status.getCode(), 0);
  tRecorder recorder;
  recorder.callThrough = usb.dispatcher;
  recorder.stay = 0;
  // The three numbers before the status are class key, instance and event id, and they must match
  // those of raiseEvent for a delivery. Adding the observer also arms it, so the first event
  // arrives without a call of armObserver.
  const tEventObserverSpecification specification(&recorder, kEventKindDevice, 0x0315, 0, 1, status);
  events->addObserver(specification, status);
  const u8 payload[] = {0, 1};
  usb.board.raiseEvent(0x0316, 0, 1, 0);  // nobody listens
  usb.board.raiseEvent(0x0315, 0, 1, -200361, payload);
  ASSERT_TRUE(recorder.waitFor(1));
  usb.board.raiseEvent(0x0315, 0, 1, 0);  // disarmed by the answer 0
  // Events arrive in order: once the fence is in, the one before it has been passed over.
  tRecorder fence;
  events->addObserver(tEventObserverSpecification(&fence, kEventKindDevice, 0x0001, 0, 9, status), status);
  usb.board.raiseEvent(0x0001, 0, 9, 0);
  ASSERT_TRUE(fence.waitFor(1));
  events->armObserver(specification, status);
  usb.board.raiseEvent(0x0315, 0, 1, 7);
  ASSERT_TRUE(recorder.waitFor(2));
  {
    std::lock_guard guard(recorder.lock);
    EXPECT_EQ(recorder.events[0].status, -200361);
    EXPECT_EQ(recorder.events[0].payload, (std::vector<u8>{0, 1}));
    // The event with status 0 was raised while the observer was disarmed. Finding 7 in second
    // place shows that it was dropped and not kept until the observer was armed again.
    EXPECT_EQ(recorder.events[1].status, 7);
    EXPECT_EQ(recorder.callStatus, 0);
  }
  events->removeObserver(specification, status);
  // Removing an observer that is no longer there is no error.
  events->removeObserver(specification, status);
  EXPECT_EQ(status.getCode(), 0);
  tEventDispatcherFactory::destroyEventDispatcher(events, status);
}

TEST(PacketLibrary, PolledEventsAndEventSwitchesTakeNoIdFromThePool) {
  tUsbBoard usb(tVirtualUsbBoard::tKind::oneIdPolled);
  tIds ids{1};
  tStatus2 status;
  // Holds the pool's one id for the whole test. If a poll or an event switch needed an id from the
  // pool, it would find none; the log at the end shows that their requests go out under id 0.
  tAutoVTIDReserver held(ids.reserver(), status);
  ASSERT_EQ(held.reserved(), 1u);
  iEventDispatcher* events = tEventDispatcherFactory::createEventDispatcher(
      usb.dispatcher, tEventDispatcherParameterPolled{1}, status);
  ASSERT_EQ(status.getCode(), 0);
  tRecorder summary;
  tRecorder fifo;
  events->addObserver(tEventObserverSpecification(&summary, kEventKindDevice, 0x0306, 0, 1, status), status);
  events->addObserver(tEventObserverSpecification(&fifo, kEventKindDevice, 0x0322, 0, 1, status), status);
  events->disableEvent(0x0322, 0, 1, status);
  EXPECT_TRUE(usb.board.isDisabled(0x0322, 0, 1));
  // Raised while the event is disabled, so it must not show up later. The fifo observer ends with
  // one event, the one raised after enabling.
  usb.board.raiseEvent(0x0322, 0, 1, 0);
  events->enableEvent(0x0322, 0, 1, status);
  EXPECT_EQ(status.getCode(), 0);
  const u8 payload[] = {0, 1};
  usb.board.raiseEvent(0x0322, 0, 1, 0, payload);
  usb.board.raiseSummary(0xC0);
  ASSERT_TRUE(summary.waitFor(1));
  ASSERT_TRUE(fifo.waitFor(1));
  // The dispatcher goes first, which ends the deliveries. The recorders can then be read without
  // their lock.
  tEventDispatcherFactory::destroyEventDispatcher(events, status);
  EXPECT_EQ(summary.events[0].payload, (std::vector<u8>{0, 0, 0, 0, 0, 0xC0}));
  EXPECT_EQ(fifo.events.size(), 1u);
  EXPECT_EQ(fifo.events[0].payload, (std::vector<u8>{0, 1}));
  for (const tUsbRequest& request : usb.board.log()) EXPECT_EQ(request.vtid, 0);
}

// Empties what the library keeps for later calls, so that the next call allocates all it needs.
void freeStores() {
  tRequestTransfer::freeStoredMessages();
  tMessageDispatcherFactory::freeKeptReplies();
}

TEST(PacketLibrary, AnAllocationAPollIsRefusedLosesNoEvent) {
  // The device gives up its events with the poll's reply: each allocation of a poll on empty stores
  // is refused in turn, and every event still arrives, once.
  tUsbBoard usb(tVirtualUsbBoard::tKind::oneIdPolled);
  tStatus2 status;
  iEventDispatcher* events = tEventDispatcherFactory::createEventDispatcher(
      usb.dispatcher, tEventDispatcherParameterPolled{50}, status);
  ASSERT_EQ(status.getCode(), 0);
  tRecorder recorder;
  events->addObserver(tEventObserverSpecification(&recorder, kEventKindDevice, 0x0315, 0, 1, status), status);
  constexpr u64 kRefusals = 10;
  for (u64 n = 1; n <= kRefusals; ++n) {
    SCOPED_TRACE(n);
    // Just after a poll has delivered, the next is most of a period away.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    freeStores();
    // Armed before the event is raised, because the poll that fetches the event is the one that
    // has to meet the refusal. Round n refuses the nth allocation from here on.
    nKOSVA::tAllocationControl::failNth(n);
    usb.board.raiseEvent(0x0315, 0, 1, static_cast<i32>(n));
    const bool delivered = recorder.waitFor(n);
    // A poll may make fewer than n allocations. Disarming keeps a refusal that was not used from
    // hitting something outside the poll.
    nKOSVA::tAllocationControl::failNth(0);
    ASSERT_TRUE(delivered);
  }
  tEventDispatcherFactory::destroyEventDispatcher(events, status);
  ASSERT_EQ(recorder.events.size(), kRefusals);
  // Each event carries its round as status. Together with the exact count this rules out lost,
  // repeated and reordered events.
  for (u64 n = 1; n <= kRefusals; ++n) EXPECT_EQ(recorder.events[n - 1].status, static_cast<i32>(n));
}

TEST(PacketLibrary, APollAnsweredPastItsTimeOutStillDeliversItsEvents) {
  // The device gave its events up with the reply, which comes after the poll's time-out.
  nKOSVA::tManualClock clock;
  nKOSVA::tClockOverride use(clock);
  tUsbBoard usb(tVirtualUsbBoard::tKind::oneIdPolled);
  tStatus2 status;
  iEventDispatcher* events = tEventDispatcherFactory::createEventDispatcher(
      usb.dispatcher, tEventDispatcherParameterPolled{50}, status);
  tRecorder recorder;
  events->addObserver(tEventObserverSpecification(&recorder, kEventKindDevice, 0x0315, 0, 1, status), status);
  const auto polls = [&] { return usb.board.log().size(); };
  // Just after a poll, the next is a period away.
  ASSERT_TRUE(eventually([&] { return polls() > 0; }));
  const std::size_t before = polls();
  usb.board.answerNext(0x0001, 8, tUsbAnswer::late);  // the event source's poll
  usb.board.raiseEvent(0x0315, 0, 1, -200361);
  // The poll must have reached the board, where its reply is now held, before its time-out is
  // allowed to pass.
  ASSERT_TRUE(eventually([&] { return polls() > before; }));
  // The manual clock lets an unanswered wait reach its time-out within a few real milliseconds.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // Exactly one reply was held back. It carries the event, so throwing it away as too late would
  // lose the event for good.
  EXPECT_EQ(usb.board.releaseLate(), 1u);
  ASSERT_TRUE(recorder.waitFor(1));
  tEventDispatcherFactory::destroyEventDispatcher(events, status);
  EXPECT_EQ(recorder.events[0].status, -200361);
}

TEST(PacketLibrary, ASimulatedDeviceRaisesEventsThroughItsSimulation) {
  struct tSource final : iSimulatedEventSource {
    // Receives the sink when the event dispatcher is made and null when it is destroyed. A
    // simulation must not deliver after that.
    void connect(iEventSink* to) override { sink = to; }
    iEventSink* sink = nullptr;
  } source;
  tStatus2 status;
  iEventDispatcher* events = tEventDispatcherFactory::createEventDispatcher(
      nullptr, tEventDispatcherParameterSimulated{&source}, status);
  tRecorder recorder;
  events->addObserver(tEventObserverSpecification(&recorder, kEventKindDevice, 0x0321, 0, 1, status), status);
  ASSERT_NE(source.sink, nullptr);
  source.sink->deliver(0x0321, 0, 1, 0, {});
  // No wait is needed here: deliver runs the handler on the calling thread and returns after it.
  EXPECT_EQ(recorder.events.size(), 1u);
  tEventDispatcherFactory::destroyEventDispatcher(events, status);
  EXPECT_EQ(source.sink, nullptr);
  tStatus2 missing;
  // A polled source needs a message dispatcher to send its polls, so null is refused. The
  // simulated source above works without one.
  EXPECT_EQ(
      tEventDispatcherFactory::createEventDispatcher(nullptr, tEventDispatcherParameterPolled{}, missing),
      nullptr);
  EXPECT_EQ(missing.getCode(), -50004);
}

TEST(PacketLibrary, AHandlersAnswerDecidesItsArmingOverADisarmFromWithin) {
  struct tSource final : iSimulatedEventSource {
    void connect(iEventSink* to) override { sink = to; }
    iEventSink* sink = nullptr;
  } source;
  struct tSelfDisarming final
      : nOBMOD100::tClassHead<tSelfDisarming, "nTest::tSelfDisarming", iEventObserver> {
    u32 onEvent(u16, u16, u16, i32, std::span<const u8>, tStatus2& status) override {
      ++count;
      // Disarms itself from inside its own delivery, which must not deadlock. The answer returned
      // afterwards has the last word.
      events->disarmObserver(*specification, status);
      return stay;
    }
    iEventDispatcher* events = nullptr;
    const tEventObserverSpecification* specification = nullptr;
    u32 stay = 0;
    int count = 0;
  };
  for (const u32 stay : {0u, 1u}) {
    tStatus2 status;
    iEventDispatcher* events = tEventDispatcherFactory::createEventDispatcher(
        nullptr, tEventDispatcherParameterSimulated{&source}, status);
    tSelfDisarming observer;
    const tEventObserverSpecification specification(&observer, kEventKindDevice, 0x0321, 0, 1, status);
    observer.events = events;
    observer.specification = &specification;
    observer.stay = stay;
    events->addObserver(specification, status);
    source.sink->deliver(0x0321, 0, 1, 0, {});
    source.sink->deliver(0x0321, 0, 1, 0, {});
    // With answer 0 the second delivery finds the observer disarmed, so the count is 1. With
    // answer 1 it is armed again in spite of its own disarm, so the count is 2.
    EXPECT_EQ(observer.count, stay == 0 ? 1 : 2);
    EXPECT_EQ(status.getCode(), 0);
    tEventDispatcherFactory::destroyEventDispatcher(events, status);
  }
}

TEST(PacketLibrary, RemovingAnObserverWaitsForItsDeliveryToEnd) {
  struct tSource final : iSimulatedEventSource {
    void connect(iEventSink* to) override { sink = to; }
    iEventSink* sink = nullptr;
  } source;
  struct tSlow final : nOBMOD100::tClassHead<tSlow, "nTest::tSlow", iEventObserver> {
    u32 onEvent(u16, u16, u16, i32, std::span<const u8>, tStatus2&) override {
      inside = true;
      // Blocks while `release` is false. The lock is taken only after this wait: if it were held
      // here, the removal thread would be stopped by the lock, and the order would come out right
      // even if removeObserver did not wait.
      release.wait(false);
      std::lock_guard guard(lock);
      order.push_back("delivered");
      return 1;
    }
    std::atomic<bool> inside{false};
    std::atomic<bool> release{false};
    std::mutex lock;
    std::vector<std::string> order;
  } slow;
  tStatus2 status;
  iEventDispatcher* events = tEventDispatcherFactory::createEventDispatcher(
      nullptr, tEventDispatcherParameterSimulated{&source}, status);
  const tEventObserverSpecification specification(&slow, kEventKindDevice, 0x0315, 0, 1, status);
  events->addObserver(specification, status);
  std::thread delivery([&] { source.sink->deliver(0x0315, 0, 1, 0, {}); });
  // The removal must start while the handler is running, or there would be no delivery for it to
  // wait for.
  ASSERT_TRUE(eventually([&] { return slow.inside.load(); }));
  std::thread removal([&] {
    tStatus2 removing;
    events->removeObserver(specification, removing);
    std::lock_guard guard(slow.lock);
    slow.order.push_back("removed");
  });
  // Give the removal the chance to overtake the delivery, which it must not take.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  slow.release = true;
  slow.release.notify_all();
  delivery.join();
  removal.join();
  EXPECT_EQ(slow.order, (std::vector<std::string>{"delivered", "removed"}));
  tEventDispatcherFactory::destroyEventDispatcher(events, status);
}

TEST(PacketLibrary, EveryRefusedAllocationOfADispatcherAndItsFirstCallIsReported) {
  tVirtualUsbBoard board(tVirtualUsbBoard::tKind::sixIdsInterrupt);
  board.onMethod(tProbe::kKey, 13, [](const tUsbRequest&, tUsbReply& reply) { reply.u8Value(1); });
  const tMessageDispatcherParameterUSB streams{&board.bulkOut(), &board.bulkIn()};
  // Makes a dispatcher and one call on it with allocation number `failAt` refused; 0 refuses none.
  // The result is the final status and the value the call read.
  const auto run = [&](u64 failAt) {
    tIds ids{1};
    iVTIDReserver* reserver = ids.reserver();
    tStatus2 status;
    // Armed after the pool and the reserver exist, so the count starts at the dispatcher's own
    // first allocation.
    nKOSVA::tAllocationControl::failNth(failAt);
    iMessageDispatcher* dispatcher = tMessageDispatcherFactory::createMessageDispatcher(streams, status);
    u8 value = 0;
    if (dispatcher != nullptr) {
      tAutoVTIDReserver vtid(reserver, status);
      tProbe(1, 0, dispatcher, status).call<13>(status, in(), out(value));
    }
    // Disarmed before the clean-up, which would otherwise meet a refusal that the call did not
    // use. The dispatcher may be null here, and destroying null is accepted.
    nKOSVA::tAllocationControl::failNth(0);
    tStatus2 ending;
    tMessageDispatcherFactory::destroyMessageDispatcher(dispatcher, ending);
    return std::pair<i32, u8>(status.getCode(), value);
  };
  run(0);  // the message buffers the library keeps for reuse
  const u64 live = nKOSVA::tAllocationControl::liveBlocks();
  u32 refused = 0;
  i32 last = 1;
  // The refusal moves one allocation further with each round. Once n is larger than the number of
  // allocations nothing is refused, and the last round must succeed; that proves the loop went
  // past the final allocation.
  for (u64 n = 1; n < 16; ++n) {
    SCOPED_TRACE(n);
    const auto [code, value] = run(n);
    // A refusal must either be reported as -50352 or do no harm at all. Success with a value other
    // than 1 would be a refusal that went unnoticed.
    EXPECT_TRUE(code == -50352 || (code == 0 && value == 1)) << code;
    // A failed round has to free whatever it had built up to the refusal.
    EXPECT_EQ(nKOSVA::tAllocationControl::liveBlocks(), live);
    refused += code == -50352 ? 1 : 0;
    last = code;
  }
  EXPECT_GT(refused, 0u);
  EXPECT_EQ(last, 0);

  tStatus2 status;
  EXPECT_EQ(tMessageDispatcherFactory::createMessageDispatcher(
                tMessageDispatcherParameterUSB{&board.bulkOut(), nullptr}, status),
            nullptr);
  EXPECT_EQ(status.getCode(), -50150);
  tStatus2 noStream;
  EXPECT_EQ(tEventDispatcherFactory::createEventDispatcher(reinterpret_cast<iMessageDispatcher*>(&board),
                                                           tEventDispatcherParameterUSBInterrupt{}, noStream),
            nullptr);
  EXPECT_EQ(noStream.getCode(), -50004);
  tMessageDispatcherFactory::destroyMessageDispatcher(nullptr, status);
  tEventDispatcherFactory::destroyEventDispatcher(nullptr, status);
}

using tTwoWordPacker = nACQRT100::tRequestPacker<tProbe, 12, u32, u8>;
using tArrayPacker = nACQRT100::tRequestPacker<tProbe, 8, u32, nKOSVA::tVector<u32>>;

// A dispatcher keeps a reply object for each of the transfers it once had live at the same time; a
// test that counts blocks can have those it keeps freed, and the next transfers make them anew.
TEST(PacketLibrary, TheReplyObjectsKeptForLaterTransfersCanBeFreed) {
  tStatus2 status;
  iMessageDispatcher* dispatcher =
      tMessageDispatcherFactory::createMessageDispatcher(tMessageDispatcherParameterSimulated{}, status);
  // Both transfers must be live at the same time. One after the other they would share a single
  // reply object, and the counts below would be half as large.
  const auto twoAtOnce = [&] {
    tRequestContext first(1, status), second(2, status);
    tRequestTransfer one(first, status), other(second, status);
    dispatcher->submit(one, status);
    dispatcher->submit(other, status);
    dispatcher->end(other, status);
    dispatcher->end(one, status);
  };
  // The free list keeps the room it grew to. Each reply object is made with room for a reply: the
  // object, its list of replies and the first reply's buffer.
  twoAtOnce();
  tMessageDispatcherFactory::freeKeptReplies();
  const u64 none = nKOSVA::tAllocationControl::liveBlocks();
  twoAtOnce();
  // Two reply objects of three blocks each make 6. The next round reuses them, so the number stays
  // the same.
  EXPECT_EQ(nKOSVA::tAllocationControl::liveBlocks(), none + 6);
  twoAtOnce();
  EXPECT_EQ(nKOSVA::tAllocationControl::liveBlocks(), none + 6);
  tMessageDispatcherFactory::freeKeptReplies();
  EXPECT_EQ(nKOSVA::tAllocationControl::liveBlocks(), none);
  EXPECT_EQ(status.getCode(), 0);
  tMessageDispatcherFactory::destroyMessageDispatcher(dispatcher, status);
}

TEST(PacketLibrary, ABatchSendsItsPackersTogetherAndMergesTheirReplies) {
  tUsbBoard usb;
  tIds ids{5};
  iVTIDReserver* reserver = ids.reserver();
  tStatus2 status;
  // The batch takes over the packers handed to sendMessage, which is why the test creates them
  // with new and does not delete them.
  tAutoDeletingVanticBatch batch(status, 0);
  batch.begin(status);
  nKOSVA::tVector<u32> words;
  words.pushBack(0x01020304);
  auto* first = new (std::nothrow) tTwoWordPacker(usb.dispatcher, reserver, 3, 0x11223344, 0x55);
  auto* second = new (std::nothrow) tArrayPacker(usb.dispatcher, reserver, 4, 9, std::move(words));
  // A packed request has 8 bytes in front of its arguments: 8 + 4 + 1 makes 13 here. The array
  // packer needs 8 + 4 for the u32, 4 for the word in front of the array and 4 for its one
  // element, which makes 20.
  EXPECT_EQ(first->size(status), 13u);
  EXPECT_EQ(second->size(status), 20u);
  batch.sendMessage(first, status);
  batch.sendMessage(second, status);
  EXPECT_TRUE(usb.board.calls().empty());
  // Applies to method 8, the second packer. Its warning must reach the batch's status although the
  // first reply was a success.
  usb.board.answerNext(tProbe::kKey, 8, tUsbAnswer::warning, 77);
  batch.end(status);
  EXPECT_EQ(status.getCode(), 77);
  auto log = usb.board.calls();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].vtid, 5);
  EXPECT_EQ(log[1].vtid, 5);
  // Both requests share id 5, and consecutive sequence numbers tell them apart. The cast keeps the
  // difference right when the number wraps: 0 - 255 is 1 as a u8.
  EXPECT_EQ(static_cast<u8>(log[1].sequence - log[0].sequence), 1);
  // Method, class key and instance take two bytes each with the high byte first, and the arguments
  // follow in the same byte order: 00 0C, 03 15, 00 03, then 11 22 33 44 and 55.
  EXPECT_EQ(usb.sent(0), (std::vector<u8>{0x00, 0x0C, 0x03, 0x15, 0x00, 0x03, 0x11, 0x22, 0x33, 0x44, 0x55}));
  EXPECT_EQ(usb.sent(1), (std::vector<u8>{0x00, 0x08, 0x03, 0x15, 0x00, 0x04, 0x00, 0x00, 0x00, 0x09, 0x00,
                                          0x00, 0x00, 0x06, 0x01, 0x02, 0x03, 0x04}));
  EXPECT_EQ(ids.available(), 1u);

  // Outside begin and end a packer goes out at once; an error reply reaches the caller.
  tStatus2 alone;
  usb.board.answerNext(tProbe::kKey, 12, tUsbAnswer::error, -50150);
  batch.sendMessage(new (std::nothrow) tTwoWordPacker(usb.dispatcher, reserver, 0, 1, 2), alone);
  EXPECT_EQ(alone.getCode(), -50150);
  EXPECT_EQ(usb.board.calls().size(), 3u);
  tStatus2 failed(-50005);
  tTwoWordPacker idle(usb.dispatcher, reserver, 0, 1, 2);
  // With an error already in the status the arguments are not counted, and the size is that of the
  // 8 leading bytes.
  EXPECT_EQ(idle.size(failed), 8u);
}

TEST(PacketLibrary, ABatchSendsEachPackerToItsOwnDevice) {
  tUsbBoard one;
  tUsbBoard two;
  tIds idsOne{3};
  tIds idsTwo{4};
  iVTIDReserver* onOne = idsOne.reserver();
  iVTIDReserver* onTwo = idsTwo.reserver();
  tStatus2 status;
  tAutoDeletingVanticBatch batch(status, 0);
  batch.begin(status);
  for (const u16 instance : {1, 2}) {
    batch.sendMessage(new (std::nothrow) tTwoWordPacker(one.dispatcher, onOne, instance, 0, 0), status);
  }
  // A packer for another device comes between two for the first. The batch must keep them apart by
  // dispatcher and still send instance 4 to the first board, after 1 and 2 and under that board's
  // id 3.
  batch.sendMessage(new (std::nothrow) tTwoWordPacker(two.dispatcher, onTwo, 3, 0, 0), status);
  batch.sendMessage(new (std::nothrow) tTwoWordPacker(one.dispatcher, onOne, 4, 0, 0), status);
  batch.end(status);
  EXPECT_EQ(status.getCode(), 0);
  std::vector<std::pair<u8, u16>> first;
  for (const auto& request : one.board.calls()) first.emplace_back(request.vtid, request.instance);
  EXPECT_EQ(first, (std::vector<std::pair<u8, u16>>{{3, 1}, {3, 2}, {3, 4}}));
  const auto second = two.board.calls();
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].vtid, 4);
  EXPECT_EQ(second[0].instance, 3);
  // Each id went back to the pool it came from, not to that of the other device.
  EXPECT_EQ(idsOne.available(), 1u);
  EXPECT_EQ(idsTwo.available(), 1u);
}

}  // namespace
}  // namespace nTest
