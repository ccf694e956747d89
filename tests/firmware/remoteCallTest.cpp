/*
 * Checks how a call on a firmware object becomes request bytes, and how the reply bytes become a
 * status and output values. A probe's call encodes its header and arguments, the message
 * dispatcher carries them to a virtual board, and the board logs the request and builds a reply
 * from which the status is read before the values. Handlers and one-time answers must be set on
 * the board before the call they are meant for. Later tests drive the writer, transfer and reader
 * directly, in the order submit, send, wait, read, end. A test that reuses one board sees its log
 * grow from call to call.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/kosva/memory.h"
#include "platform/vntlb/tVTIDPool.h"
#include "source/firmware/tRemoteObject.h"
#include "tests/firmware/usbBoardFixture.h"

namespace nTest {
namespace {

using nACQRT100::in;
using nACQRT100::out;
using nACQRT100::tHeaderFlag;
using nKOSVA::tVector;
using nSim::tUsbAnswer;
using nSim::tUsbReply;
using nSim::tUsbRequest;

// Callers name T explicitly: deduced from plain literals it would be int, and the element type
// decides how the array is encoded.
template <class T>
tVector<T> vectorOf(std::initializer_list<T> values) {
  tVector<T> vector;
  for (T value : values) vector.pushBack(value);
  return vector;
}

// One call and the bytes it must produce. The call is a callable because the method number is a
// template argument and cannot be stored as data.
struct tRequestCase {
  const char* name;
  std::function<void(tProbe&, tStatus2&)> call;
  std::vector<u8> expected;  // from byte 2: flag, method, class key, instance, arguments
};

TEST(RemoteCall, WritesEachEncodingAsTheFormatLaysItOut) {
  // A u32 array has a four-byte length field, and the length counts two of those bytes plus the
  // elements. Two words give 2 + 2 * 4 = 10, sent as 00 00 00 0A; the empty array is 00 00 00 02
  // with nothing after it.
  const tVector<u32> twoWords = vectorOf<u32>({1, 2});
  const tVector<u32> noWords;
  const tVector<u16> noHalves;
  // Arrays of u16 and of bytes have a two-byte length field that counts itself: three halves give
  // 2 + 6 = 8, sent as 00 08. An empty one is 00 02, so a length of 0 does not occur here.
  const tVector<u16> threeHalves = vectorOf<u16>({0x0102, 0x0304, 0x0506});
  const tVector<u8> noBytes;
  const tVector<u8> code = vectorOf<u8>({0x12, 0x34});
  const tRequestCase cases[] = {
      {"no arguments",
       [](tProbe& probe, tStatus2& status) { probe.call<9>(status); },
       {0x01, 0x09, 0x03, 0x15, 0x00, 0x00}},
      {"u32 then u8",
       [](tProbe& probe, tStatus2& status) {
         // The argument's type sets its width on the wire: the u32 258 becomes 00 00 01 02, and
         // the u8 after it takes a single byte with no padding.
         const u32 value = 258;
         const u8 endpoint = 2;
         probe.call<8>(status, in(value, endpoint));
       },
       {0x01, 0x08, 0x03, 0x15, 0x00, 0x00, 0x00, 0x00, 0x01, 0x02, 0x02}},
      {"u32 arrays of 2 and 0: the length counts two bytes of its field",
       [&](tProbe& probe, tStatus2& status) { probe.call<9>(status, in(twoWords, noWords)); },
       {0x01, 0x09, 0x03, 0x15, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0A, 0x00,
        0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02}},
      {"empty u16 and byte arrays",
       [&](tProbe& probe, tStatus2& status) { probe.call<12>(status, in(noHalves, noBytes)); },
       {0x01, 0x0C, 0x03, 0x15, 0x00, 0x00, 0x00, 0x02, 0x00, 0x02}},
      {"u16 array of three",
       [&](tProbe& probe, tStatus2& status) { probe.call<10>(status, in(threeHalves)); },
       {0x01, 0x0A, 0x03, 0x15, 0x00, 0x00, 0x00, 0x08, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06}},
      {"byte array and u16",
       [&](tProbe& probe, tStatus2& status) {
         // Follows the array without a gap: 00 04 12 34, then BE EF.
         const u16 word = 0xBEEF;
         probe.call<10>(status, in(code, word));
       },
       {0x01, 0x0A, 0x03, 0x15, 0x00, 0x00, 0x00, 0x04, 0x12, 0x34, 0xBE, 0xEF}},
      {"caller's flag 0",
       [](tProbe& probe, tStatus2& status) { probe.call<9>(status, in(tHeaderFlag{0})); },
       {0x00, 0x09, 0x03, 0x15, 0x00, 0x00}},
      {"any non-zero flag is 1",
       [](tProbe& probe, tStatus2& status) { probe.call<9>(status, in(tHeaderFlag{5})); },
       {0x01, 0x09, 0x03, 0x15, 0x00, 0x00}},
  };
  for (const tRequestCase& each : cases) {
    SCOPED_TRACE(each.name);
    // A new board for each case, so that request 0 in the log belongs to this case.
    tUsbBoard usb;
    tStatus2 status;
    tProbe probe(4, 0, usb.dispatcher, status);
    each.call(probe, status);
    EXPECT_EQ(status.getCode(), 0);
    // sent() returns an empty vector when nothing was logged, so a lost request fails this
    // comparison instead of reading past the log.
    EXPECT_EQ(usb.sent(), each.expected);
    ASSERT_EQ(usb.board.calls().size(), 1u);
    EXPECT_EQ(usb.board.calls()[0].vtid, 4);
  }
}

TEST(RemoteCall, InstanceTravelsBigEndianAndShortRequestsFitOnePacket) {
  tUsbBoard usb(nSim::tVirtualUsbBoard::tKind::oneIdPolled);
  tStatus2 status;
  // The two bytes of the instance differ, so a swapped order would show up as 0x0201.
  tProbe probe(1, 0x0102, usb.dispatcher, status);
  tVector<u8> bytes;
  bytes.resize(100, 0x5A);
  probe.call<16>(status, in(bytes));
  probe.call<8>(status);
  EXPECT_EQ(status.getCode(), 0);
  const auto log = usb.board.calls();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].instance, 0x0102);
  // The two-byte length field plus 100 bytes. With the eight-byte header that makes 110, split as
  // 64 + 46; the second call is the header alone.
  EXPECT_EQ(log[0].arguments.size(), 102u);
  EXPECT_EQ(log[0].packets, 2u);  // 110 bytes in 64-byte packets
  EXPECT_EQ(log[1].packets, 1u);
}

// A reply and what must remain after reading it. In the expected values 0x55 means the output was
// not touched, while 0xFF is the all-ones result of a value that could not be read.
struct tReplyCase {
  const char* name;
  std::function<void(nSim::tVirtualUsbBoard&)> shape;
  i32 code;
  u8 first;
  u8 second;
};

TEST(RemoteCall, ReadsTheStatusRecordThenTheValues) {
  // Returns a step that installs a handler. Both inner lambdas capture by copy because the handler
  // runs after this call has returned and its parameters are gone.
  const auto answer = [](u32 first, u32 second, std::vector<u8> extra = {}) {
    return [=](nSim::tVirtualUsbBoard& board) {
      board.onMethod(tProbe::kKey, 13, [=](const tUsbRequest&, tUsbReply& reply) {
        reply.statusExtra = extra;
        reply.u8Value(first).u8Value(second);
      });
    };
  };
  const tReplyCase cases[] = {
      {"status only, values follow at offset 8", answer(1, 2), 0, 1, 2},
      {"a longer record's extra bytes are skipped", answer(3, 4, {9, 9, 9, 9}), 0, 3, 4},
      {"an error reads no values",
       [&](nSim::tVirtualUsbBoard& board) {
         answer(1, 2)(board);
         // Replaces the outcome of the next reply only. The handler still supplies 1 and 2, so
         // outputs left at 0x55 show that an error stops the reading before the values.
         board.answerNext(tProbe::kKey, 13, tUsbAnswer::error, -50150);
       },
       -50150, 0x55, 0x55},
      {"a warning keeps the values",
       [&](nSim::tVirtualUsbBoard& board) {
         answer(5, 6)(board);
         board.answerNext(tProbe::kKey, 13, tUsbAnswer::warning, 209802);
       },
       209802, 5, 6},
      {"a reply that ends before its last value: all ones and malformed",
       [&](nSim::tVirtualUsbBoard& board) {
         answer(7, 8)(board);
         // Cuts one byte off the end: 7 is still there and is delivered, 8 is lost. A short reply
         // therefore does not undo values already read.
         board.answerNext(tProbe::kKey, 13, tUsbAnswer::shortReply, 0, 1);
       },
       -228700, 7, 0xFF},
      {"extra bytes after the values are left alone",
       [&](nSim::tVirtualUsbBoard& board) {
         answer(7, 8)(board);
         board.answerNext(tProbe::kKey, 13, tUsbAnswer::longReply, 0, 3);
       },
       0, 7, 8},
      {"no status record at all",
       [&](nSim::tVirtualUsbBoard& board) {
         // No handler adds values here, so the two bytes cut are taken from the status record
         // itself.
         board.answerNext(tProbe::kKey, 13, tUsbAnswer::shortReply, 0, 2);
       },
       -228700, 0x55, 0x55},
      {"a record running past the reply",
       [&](nSim::tVirtualUsbBoard& board) {
         board.onMethod(tProbe::kKey, 13, [](const tUsbRequest&, tUsbReply& reply) {
           reply.statusExtra = {1, 2, 3, 4};
         });
         // The record announces four extra bytes and the cut removes two of them, so its stated
         // length reaches beyond the end of the reply.
         board.answerNext(tProbe::kKey, 13, tUsbAnswer::shortReply, 0, 2);
       },
       -228700, 0x55, 0x55},
  };
  for (const tReplyCase& each : cases) {
    SCOPED_TRACE(each.name);
    tUsbBoard usb;
    each.shape(usb.board);
    tStatus2 status;
    tProbe probe(2, 0, usb.dispatcher, status);
    // Differs from every value the replies carry and from 0xFF, so an untouched output can be told
    // from one that was read.
    u8 first = 0x55;
    u8 second = 0x55;
    probe.call<13>(status, in(), out(first, second));
    EXPECT_EQ(status.getCode(), each.code);
    EXPECT_EQ(first, each.first);
    EXPECT_EQ(second, each.second);
  }
}

TEST(RemoteCall, ReadsWiderValuesAndArrays) {
  tUsbBoard usb;
  const u8 bytes[] = {0xCA, 0xFE, 0x01};
  usb.board.onMethod(tProbe::kKey, 9, [&](const tUsbRequest&, tUsbReply& reply) {
    reply.u16Value(0x1234).u32Value(0x89ABCDEF).byteArray(bytes);
    // The u32 array is spelled out by hand in the same form as in requests: length 10 for two
    // bytes of the field and two words, then 7 and 8.
    reply.values.insert(reply.values.end(), {0x00, 0x00, 0x00, 0x0A, 0, 0, 0, 7, 0, 0, 0, 8});
  });
  tStatus2 status;
  tProbe probe(2, 0, usb.dispatcher, status);
  u16 half = 0;
  u32 word = 0;
  tVector<u8> array;
  tVector<u32> words;
  // Values have no tags in the reply, so the outputs must be listed in the order and with the
  // types the board wrote.
  probe.call<9>(status, in(), out(half, word, array, words));
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(half, 0x1234);
  EXPECT_EQ(word, 0x89ABCDEFu);
  EXPECT_EQ(std::vector<u8>(array.begin(), array.end()), (std::vector<u8>{0xCA, 0xFE, 0x01}));
  EXPECT_EQ(std::vector<u32>(words.begin(), words.end()), (std::vector<u32>{7, 8}));
}

TEST(RemoteCall, AShortByteArrayKeepsTheCallersVector) {
  tUsbBoard usb;
  usb.board.onMethod(tProbe::kKey, 8, [](const tUsbRequest&, tUsbReply& reply) {
    // The length 6 counts its own two bytes, which leaves four announced.
    reply.values = {0x00, 0x06, 0x01, 0x02};  // says four bytes, carries two
  });
  tStatus2 status;
  tProbe probe(2, 0, usb.dispatcher, status);
  // Starts non-empty so the test can tell a vector left alone from one that was cleared. This
  // differs from a scalar, which becomes all ones when its bytes are missing.
  tVector<u8> kept = vectorOf<u8>({9});
  probe.call<8>(status, in(), out(kept));
  EXPECT_EQ(status.getCode(), -228700);
  EXPECT_EQ(std::vector<u8>(kept.begin(), kept.end()), std::vector<u8>{9});
}

TEST(RemoteCall, NothingGoesOutUnderAnErrorOrWithoutADispatcher) {
  tUsbBoard usb;
  tStatus2 status;
  // Raised before the probe is built, so both the constructor and the call run under the error;
  // the first code must survive them.
  status.raise(-50005);
  tProbe probe(2, 0, usb.dispatcher, status);
  u8 value = 0x55;
  probe.call<13>(status, in(), out(value));
  EXPECT_EQ(status.getCode(), -50005);
  EXPECT_EQ(value, 0x55);
  EXPECT_TRUE(usb.board.calls().empty());

  tStatus2 missing;
  tProbe lost(2, 0, nullptr, missing);
  EXPECT_EQ(missing.getCode(), -50004);
  EXPECT_EQ(std::string(missing.getFile()), tProbe::kSourceFile);
  tStatus2 later;
  // The constructor's error went into another status, so the call has to notice the absent
  // dispatcher again and report it itself.
  lost.call<9>(later);
  EXPECT_EQ(later.getCode(), -50004);
}

TEST(RemoteCall, AnArrayTooLongForItsLengthFieldSendsNothing) {
  tUsbBoard usb;
  tVector<u32> words;
  // The largest u32 array that fits: 16383 * 4 + 2 = 65534, which a 16-bit length can hold. One
  // more word gives 65538, beyond 65535, and the call is refused before anything is sent.
  words.resize(16383);
  tStatus2 status;
  tProbe probe(2, 0, usb.dispatcher, status);
  probe.call<8>(status, in(words));
  EXPECT_EQ(status.getCode(), 0);
  words.resize(16384);
  probe.call<8>(status, in(words));
  EXPECT_EQ(status.getCode(), -50175);
  // Only the call that fitted reached the board.
  EXPECT_EQ(usb.board.calls().size(), 1u);
}

TEST(RemoteCall, AWarmCallAllocatesNothing) {
  tUsbBoard usb;
  usb.board.onMethod(tProbe::kKey, 13,
                     [](const tUsbRequest&, tUsbReply& reply) { reply.u8Value(1).u8Value(2); });
  tStatus2 status;
  tProbe probe(2, 0, usb.dispatcher, status);
  u8 first = 0;
  u8 second = 0;
  const u32 value = 7;
  // The warm-up: whatever is allocated on first use is allocated here, before the count is taken.
  probe.call<13>(status, in(value), out(first, second));
  // Counts attempts, so an allocation that failed or was freed again at once would also show.
  const u64 before = nKOSVA::tAllocationControl::attempts();
  for (int i = 0; i < 3; ++i) probe.call<13>(status, in(value), out(first, second));
  EXPECT_EQ(nKOSVA::tAllocationControl::attempts(), before);
  EXPECT_EQ(status.getCode(), 0);
}

}  // namespace
}  // namespace nTest

namespace nTest {
namespace {

TEST(RequestMessage, AFieldThatDoesNotFitIsRefusedAndAClosedMessageTakesNothing) {
  u8 buffer[3] = {0xEE, 0xEE, 0xEE};
  // Room for three bytes against a field of four. The field is refused as a whole: the cursor
  // stays at the start and the first byte keeps 0xEE, so no partial value is left behind.
  nVNTLB100::tVanticDataWriter writer(buffer, buffer + 3);
  tStatus2 status;
  writer.writeU32(0x01020304, status);
  EXPECT_EQ(status.getCode(), -228700);
  EXPECT_EQ(writer.cursor(), buffer);
  EXPECT_EQ(buffer[0], 0xEE);

  // A separate status, because the error above would stop every step that follows.
  tStatus2 open;
  nVNTLB100::tRequestContext context(1, open);
  nVNTLB100::tRequestTransfer transfer(context, open);
  nVNTLB100::tRequestMessage* message = transfer.messageProvider()->requestMessage(12, open);
  ASSERT_NE(message, nullptr);
  // Arguments begin at offset 8, after the header, so a message of 12 bytes has room for four.
  // Only two are written; the rest must read as zero once the message is closed.
  nVNTLB100::tVanticDataWriter arguments(*message, 8);
  arguments.writeU16(0xABCD, open);
  message->close(open);
  EXPECT_EQ(open.getCode(), 0);
  EXPECT_EQ(std::vector<u8>(message->begin() + 8, message->end()), (std::vector<u8>{0xAB, 0xCD, 0x00, 0x00}));
  // A message can be closed once. From here closing, changing the flag and writing each report
  // -50150, each checked with a status that was clear until then except the first, which was still
  // 0.
  message->close(open);
  EXPECT_EQ(open.getCode(), -50150);
  tStatus2 late;
  message->setHeaderFlag(1, late);
  EXPECT_EQ(late.getCode(), -50150);
  tStatus2 more;
  arguments.writeU8(1, more);
  EXPECT_EQ(more.getCode(), -50150);
  // Asked for under the error already held in this status, so no message is handed out.
  EXPECT_EQ(transfer.messageProvider()->requestMessage(8, more), nullptr);
}

}  // namespace
}  // namespace nTest

namespace nTest {
namespace {

// API 10 and class 0 form the class key 0x0A00 used for the board's handler below. The
// using-declarations make the call and the constructors available to the tests.
struct tReservingProbe : nACQRT100::tReservingRemoteObject<tReservingProbe> {
  static constexpr u8 kApiId = 10;
  static constexpr u8 kClassId = 0;
  static constexpr const char* kSourceFile = __FILE__;
  using tReservingRemoteObject::call;
  using tReservingRemoteObject::tReservingRemoteObject;
};

TEST(RemoteCall, AReservingObjectHoldsAnIdForEachCallOnly) {
  tUsbBoard usb;
  tStatus2 status;
  nVNTLB100::iVTIDPool* pool = nVNTLB100::tVTIDPoolFactory::create(status);
  // A pool with a single id makes a leak visible: if a call kept its id, available() would no
  // longer be 1 afterwards.
  const u8 ids[] = {4};
  // The code given here is the one a refused reservation later reports.
  pool->initialize(ids, -88710, status);
  nVNTLB100::iVTIDReserver* reserver = nVNTLB100::tVTIDReserverFactory::create(status);
  reserver->attach(pool, status);
  usb.board.onMethod(0x0A00, 0, [](const tUsbRequest&, tUsbReply& reply) {
    const u8 bytes[] = {0x01, 0x02, 0x00, 0x00};
    reply.byteArray(bytes);
  });
  tReservingProbe registers(reserver, 0, usb.dispatcher, status);
  tVector<u8> read;
  const tVector<u8> address = vectorOf<u8>({0x02, 0x01});
  registers.call<0>(status, in(address), out(read));
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(std::vector<u8>(read.begin(), read.end()), (std::vector<u8>{0x01, 0x02, 0x00, 0x00}));
  EXPECT_EQ(usb.sent(), (std::vector<u8>{0x01, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x04, 0x02, 0x01}));
  EXPECT_EQ(usb.board.calls()[0].vtid, 4);
  // The id went back when the call ended, although the object itself still exists.
  EXPECT_EQ(pool->available(status), 1u);

  // A refused reservation sends nothing; a missing reserver or dispatcher is -50004.
  tStatus2 abort;
  // After this the reserver refuses reservations, and the refusal comes before any request is
  // written: the log stays at one entry.
  reserver->releaseAfterAbort(abort);
  tStatus2 refused;
  registers.call<1>(refused, in(address));
  EXPECT_EQ(refused.getCode(), -88710);
  EXPECT_EQ(usb.board.calls().size(), 1u);
  tStatus2 noReserver;
  tReservingProbe(nullptr, 0, usb.dispatcher, noReserver).call<1>(noReserver, in(address));
  EXPECT_EQ(noReserver.getCode(), -50004);
  tStatus2 noDispatcher;
  tReservingProbe(reserver, 0, nullptr, noDispatcher);
  EXPECT_EQ(noDispatcher.getCode(), -50004);
  EXPECT_EQ(std::string(noDispatcher.getFile()), tReservingProbe::kSourceFile);
  // The reserver goes first, because it is attached to the pool.
  nVNTLB100::tVTIDReserverFactory::destroy(reserver);
  nVNTLB100::tVTIDPoolFactory::destroy(pool);
}

TEST(ReplyReaders, ReadTheStatusThenTheValuesOrReportAShortReply) {
  tUsbBoard usb;
  usb.board.onMethod(tProbe::kKey, 14,
                     [](const tUsbRequest&, tUsbReply& reply) { reply.u8Value(0x12).u8Value(0x34); });
  // Performs one full exchange and lets the caller choose the reader. Reading has to come after
  // the wait, when the reply has arrived, and before end. The status returned includes any error
  // from the reader.
  const auto exchange = [&](auto&& read) {
    tStatus2 status;
    nVNTLB100::tRequestContext context(1, status);
    nVNTLB100::tRequestTransfer transfer(context, status);
    tProbe::writeRequest<14>(0, transfer, status);
    usb.dispatcher->submit(transfer, status);
    usb.dispatcher->send(transfer, status);
    context.replyObject()->wait(nVNTLB100::kWaitForever, status);
    read(context, status);
    // Runs even when the reader failed, so the dispatcher is finished with the transfer before it
    // and its context go out of scope.
    usb.dispatcher->end(transfer, status);
    return status.getCode();
  };
  u8 first = 0;
  u8 second = 0;
  EXPECT_EQ(exchange([&](auto& context, tStatus2& status) {
              nVNTLB100::tVanticDataReader::readReplyU8Pair(context, first, second, status);
            }),
            0);
  EXPECT_EQ(first, 0x12);
  EXPECT_EQ(second, 0x34);
  // The same two reply bytes, 12 34, now read as one big-endian value.
  u16 half = 0;
  EXPECT_EQ(exchange([&](auto& context, tStatus2& status) {
              half = nVNTLB100::tVanticDataReader::readReplyU16(context, status);
            }),
            0);
  EXPECT_EQ(half, 0x1234);
  // One of the two value bytes is cut from the next reply, so the u16 is incomplete: it reads as
  // all ones and the reply counts as malformed.
  usb.board.answerNext(tProbe::kKey, 14, tUsbAnswer::shortReply, 0, 1);
  EXPECT_EQ(exchange([&](auto& context, tStatus2& status) {
              half = nVNTLB100::tVanticDataReader::readReplyU16(context, status);
            }),
            -228700);
  EXPECT_EQ(half, 0xFFFF);

  tStatus2 status;
  // This context has had no exchange, so there is no reply to read. The error names the context as
  // its source, not the reader.
  nVNTLB100::tRequestContext unsent(1, status);
  nVNTLB100::tVanticDataReader::readReplyU8Pair(unsent, first, second, status);
  EXPECT_EQ(status.getCode(), -50352);
  EXPECT_EQ(std::string(status.getFile()), "tRequestContext");
}

// The request is submitted but not sent, so no reply will come. With an unlimited timeout, a wait
// that did not notice this would hang the test.
TEST(ReplyReaders, WaitingWithNothingInFlightEndsAtOnce) {
  tUsbBoard usb;
  tStatus2 status;
  nVNTLB100::tRequestContext context(1, status);
  nVNTLB100::tRequestTransfer transfer(context, status);
  tProbe::writeRequest<9>(0, transfer, status);
  usb.dispatcher->submit(transfer, status);
  context.replyObject()->wait(nVNTLB100::kWaitForever, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_TRUE(usb.board.calls().empty());
  // A submitted transfer is ended even though it was not sent, as in the full exchange above.
  usb.dispatcher->end(transfer, status);
}

}  // namespace
}  // namespace nTest
