// The firmware operations beyond single methods: the version check, the raw call, the configuration
// values of the timing engines, replies that lack values, and calls that cannot be made.
#include <gtest/gtest.h>

#include <vector>

#include "source/firmware/kerrin/Global_Class.h"
#include "source/firmware/kerrin/SignalStreaming.h"
#include "source/firmware/orvfw/PyrrinBriscoProgrammer.h"
#include "source/firmware/orvfw/tAIImmediateTap.h"
#include "source/firmware/orvfw/tAITimingController.h"
#include "source/firmware/orvfw/tAI_ADC.h"
#include "source/firmware/orvfw/tAOTiming.h"
#include "source/firmware/ostfw/tControl.h"
#include "source/firmware/salfw/tHardwareVerification.h"
#include "source/firmware/tVanticAccess.h"
#include "tests/firmware/usbBoardFixture.h"

namespace {

using nERTRC100::tStatus2;
using nSim::tUsbAnswer;
using nSim::tUsbReply;
using nSim::tUsbRequest;
using tBytes = std::vector<u8>;

// The handler runs after this function has returned, so it captures the two numbers by value. Two
// 16-bit values come first, then the version, the oldest and a text of one byte; the readers take
// them in that same order.
void answerIdentity(nSim::tVirtualUsbBoard& board, u32 version, u32 oldest) {
  board.onMethod(0x0000, 0, [version, oldest](const tUsbRequest&, tUsbReply& reply) {
    const u8 text[] = {0x41};
    reply.u16Value(1).u16Value(2).u32Value(version).u32Value(oldest).byteArray(text);
  });
}

TEST(FirmwareVersionCheck, AnUpdateIsNeededForAnOlderOrNoLongerCompatibleFirmware) {
  struct tCase {
    u32 required, version, oldest, answer;
  };
  // The answer is 1 when the version is below the required one or the oldest is above it. With 5
  // required, version 6 and oldest 5 still fit, version 7 with oldest 6 does not, and the last row
  // fails on both counts.
  const tCase cases[] = {{5, 5, 0, 0}, {5, 4, 0, 1}, {5, 6, 5, 0}, {5, 7, 6, 1}, {5, 4, 9, 1}};
  for (const tCase& each : cases) {
    // A new board per row keeps the log at one call, so `sent()` is the query of this row.
    nTest::tUsbBoard usb;
    answerIdentity(usb.board, each.version, each.oldest);
    tStatus2 status;
    EXPECT_EQ(each.answer,
              Kerrin::Global_Class::isFirmwareUpdateNeeded({usb.dispatcher, each.required}, status))
        << each.version << " " << each.oldest;
    EXPECT_EQ(0, status.getCode());
    ASSERT_EQ(1u, usb.board.calls().size());
    EXPECT_EQ(0, usb.board.calls()[0].vtid);
    // The query goes under id 0 and is a bare header: the flag 1, then method, class and index,
    // all zero.
    EXPECT_EQ((tBytes{0x01, 0x00, 0x00, 0x00, 0x00, 0x00}), usb.sent());
  }
}

TEST(FirmwareVersionCheck, NoRequiredVersionSendsNothingAndAFailedQueryAnswersNo) {
  nTest::tUsbBoard usb;
  tStatus2 status;
  // A required version of 0 ends the check before the board is asked, so the answer 0 says nothing
  // about the firmware.
  EXPECT_EQ(0u, Kerrin::Global_Class::isFirmwareUpdateNeeded({usb.dispatcher, 0}, status));
  EXPECT_TRUE(usb.board.calls().empty());

  usb.board.answerNext(0x0000, 0, tUsbAnswer::error, -50405);
  // A failed query also answers 0. A caller can tell it from "no update needed" only by the
  // status.
  EXPECT_EQ(0u, Kerrin::Global_Class::isFirmwareUpdateNeeded({usb.dispatcher, 5}, status));
  EXPECT_EQ(-50405, status.getCode());

  // The status above still holds -50405, so the missing dispatcher needs a fresh one to show its
  // own error.
  tStatus2 orphan;
  EXPECT_EQ(0u, Kerrin::Global_Class::isFirmwareUpdateNeeded({nullptr, 5}, orphan));
  EXPECT_EQ(-50004, orphan.getCode());
}

// An identity reply without its values reads as all ones and says it is malformed.
TEST(FirmwareVersionCheck, AnIdentityWithoutValuesIsMalformed) {
  nTest::tUsbBoard usb;
  tStatus2 status;
  Kerrin::Global_Class identity(0, 0, usb.dispatcher, status);
  // Starting from zero shows that the all-ones values were really written by the failed read and
  // are not left over.
  u16 first = 0, second = 0;
  u32 version = 0, oldest = 0;
  nKOSVA::tVector<u8> text;
  identity.callMethod00(first, second, version, oldest, text, status);
  EXPECT_EQ(-228700, status.getCode());
  EXPECT_EQ(0xFFFFu, first);
  EXPECT_EQ(0xFFFFFFFFu, version);
}

TEST(FirmwareControl, TheUpdateRequestGoesToTheRecordsDispatcherUnderIdZero) {
  nTest::tUsbBoard usb;
  tStatus2 status;
  // The 7 in the record appears neither in the request nor as its id; only the dispatcher of the
  // record matters to this call.
  nOSTFW::tControl::callMethod09ForDevice({usb.dispatcher, 7}, status);
  EXPECT_EQ(0, status.getCode());
  EXPECT_EQ((tBytes{0x01, 0x09, 0x02, 0xFE, 0x00, 0x00}), usb.sent());
  EXPECT_EQ(0, usb.board.calls()[0].vtid);
  tStatus2 orphan;
  nOSTFW::tControl::callMethod09ForDevice({nullptr, 7}, orphan);
  EXPECT_EQ(-50004, orphan.getCode());
}

TEST(BriscoProgrammer, OnlyTheCompletionStatusExcusesAMissingByte) {
  nTest::tUsbBoard usb;
  tStatus2 complete;
  nORVFW::PyrrinBriscoProgrammer programmer(0, 0, usb.dispatcher, complete);
  u8 done = 0;
  // The board answers with the warning 255 and no byte. The value then reads as 0xFF, and the
  // status stays at 255 instead of turning into the error for a malformed reply.
  usb.board.answerNext(0x03FE, 9, tUsbAnswer::warning, 255);
  programmer.callMethod09(done, complete);
  EXPECT_EQ(255, complete.getCode());
  EXPECT_EQ(0xFF, done);

  // Another positive status does not excuse the missing byte: 209802 is replaced by -228700. The
  // exemption hangs on the code 255, not on the status being a mere warning.
  tStatus2 lacking(209802);
  programmer.callMethod09(done, lacking);
  EXPECT_EQ(-228700, lacking.getCode());
}

TEST(RawFirmwareCall, SendsTheArgumentsAsGivenAndPadsAShortReply) {
  nTest::tUsbBoard usb;
  usb.board.onMethod(0x0310, 9, [](const tUsbRequest&, tUsbReply& reply) { reply.u16Value(0xABCD); });
  tStatus2 status;
  nACQRT100::tVanticAccess access(usb.dispatcher, status);
  const u8 arguments[] = {0x01, 0x02, 0x03};
  u8 reply[4] = {};
  // The arguments are the id 2, the class 0x0310, the index 5 and the method 9, then the lengths 3
  // and 4 of the two buffers. Class and index stand before the method here, while the bytes sent
  // have the method first.
  access.callMethod(2, 0x0310, 5, 9, 3, 4, arguments, reply, status);
  EXPECT_EQ(0, status.getCode());
  EXPECT_EQ((tBytes{0x01, 0x09, 0x03, 0x10, 0x00, 0x05, 0x01, 0x02, 0x03}), usb.sent());
  EXPECT_EQ(2, usb.board.calls()[0].vtid);
  // The board gives 2 of the 4 bytes asked for. The rest is filled with 0xFF and the status stays
  // 0, so the caller gets no sign of a short reply, unlike with the readers that report -228700.
  EXPECT_EQ((tBytes{0xAB, 0xCD, 0xFF, 0xFF}), tBytes(reply, reply + 4));

  usb.board.clearLog();
  usb.board.answerNext(0x0310, 8, tUsbAnswer::error, -50150);
  // Zero lengths with empty buffers are a valid call and send the header alone.
  access.callMethod(2, 0x0310, 0, 8, 0, 0, {}, {}, status);
  EXPECT_EQ(-50150, status.getCode());
  EXPECT_EQ((tBytes{0x01, 0x08, 0x03, 0x10, 0x00, 0x00}), usb.sent());
}

TEST(RawFirmwareCall, RefusesLengthsBeyondItsBuffersAndNeedsADispatcher) {
  nTest::tUsbBoard usb;
  tStatus2 status;
  nACQRT100::tVanticAccess access(usb.dispatcher, status);
  const u8 arguments[] = {0x01};
  // The length claims 2 argument bytes where the buffer has 1. The call is refused before anything
  // is sent, so it never reads past the buffer.
  access.callMethod(2, 0x0310, 0, 8, 2, 0, arguments, {}, status);
  EXPECT_EQ(-50150, status.getCode());
  EXPECT_TRUE(usb.board.calls().empty());
  tStatus2 orphan;
  nACQRT100::tVanticAccess none(nullptr, orphan);
  EXPECT_EQ(-50004, orphan.getCode());
  EXPECT_STREQ("tVanticAccess", orphan.getFile());
}

// Sent only as a request written beforehand, never through a call of its own.
TEST(SignalStreaming, TheCountRequestIsWrittenWithTheFlagZero) {
  nTest::tUsbBoard usb;
  tStatus2 status;
  tStatus2 ending;
  // The request is driven by hand: written into the transfer, submitted, sent, waited for and
  // ended, in that order. The context and the transfer must outlive the whole sequence, and the
  // transfer is declared second so that it is destroyed before the context it refers to.
  nVNTLB100::tRequestContext context(7, status);
  nVNTLB100::tRequestTransfer transfer(context, status);
  Kerrin::SignalStreaming::writeMethod09(3, transfer, 0x01020304, status);
  usb.dispatcher->submit(transfer, status);
  usb.dispatcher->send(transfer, status);
  context.replyObject()->wait(nVNTLB100::kWaitForever, status);
  usb.dispatcher->end(transfer, ending);
  EXPECT_EQ(0, status.getCode());
  EXPECT_EQ((tBytes{0x00, 0x09, 0x00, 0x02, 0x00, 0x03, 0x01, 0x02, 0x03, 0x04}), usb.sent());
}

// A request of class C written and sent on its own, its reply read by `read`; the status at the end.
template <class C, u8 kMethod, class F>
i32 exchange(nTest::tUsbBoard& usb, F read) {
  // `read` runs between the wait and the end: before the wait there may be no reply yet. What it
  // reports goes into the same status as the sending, so a reply that lacks its values shows in
  // the returned code.
  tStatus2 status;
  nVNTLB100::tRequestContext context(1, status);
  nVNTLB100::tRequestTransfer transfer(context, status);
  // `template` is needed because C is a template parameter; without it the compiler would take the
  // `<` for a comparison.
  C::template writeRequest<kMethod>(0, transfer, status);
  usb.dispatcher->submit(transfer, status);
  usb.dispatcher->send(transfer, status);
  context.replyObject()->wait(nVNTLB100::kWaitForever, status);
  read(context, status);
  // The end gets a status of its own, so that an earlier failure does not stand in its way, and is
  // merged in afterwards.
  tStatus2 ending;
  usb.dispatcher->end(transfer, ending);
  status.merge(ending);
  return status.getCode();
}

TEST(NamedReplyReaders, ReadTheirValuesInOrderAndReportAReplyThatLacksThem) {
  nTest::tUsbBoard usb;
  answerIdentity(usb.board, 0x01020304, 5);
  u16 first = 0;
  u16 second = 0;
  u32 version = 0;
  u32 oldest = 0;
  nKOSVA::tVector<u8> text;
  // The extra parentheses keep the macro from splitting its argument at the comma between the
  // template arguments.
  EXPECT_EQ(0, (exchange<Kerrin::Global_Class, 0>(usb, [&](auto& context, tStatus2& status) {
              Kerrin::Global_Class::readMethod00Reply(context, first, second, version, oldest, text, status);
            })));
  // The values are widened to one type so that a single comparison covers them. The size stands
  // before the first byte, and the check for an empty text keeps a failed read from indexing past
  // its end.
  EXPECT_EQ((std::vector<u64>{1, 2, 0x01020304, 5, 1, 0x41}),
            (std::vector<u64>{first, second, version, oldest, text.size(), text.empty() ? 0u : text[0]}));

  usb.board.onMethod(0x0B00, 8, [](const tUsbRequest&, tUsbReply& reply) {
    reply.u8Value(1).u8Value(0).u8Value(1).u8Value(0);
  });
  // The 9 is neither of the values the board sends, so a flag that was not written would show.
  u8 flags[4] = {9, 9, 9, 9};
  EXPECT_EQ(0, (exchange<nSALFW::tHardwareVerification, 8>(usb, [&](auto& context, tStatus2& status) {
              nSALFW::tHardwareVerification::readMethod08Reply(context, flags[0], flags[1], flags[2],
                                                               flags[3], status);
            })));
  EXPECT_EQ((tBytes{1, 0, 1, 0}), tBytes(flags, flags + 4));

  usb.board.onMethod(0x0314, 10, [](const tUsbRequest&, tUsbReply& reply) {
    const u8 samples[] = {0x12, 0x34};
    reply.u16Value(1).byteArray(samples);
  });
  u16 count = 0;
  nKOSVA::tVector<u8> samples;
  EXPECT_EQ(0, (exchange<nORVFW::tAIImmediateTap, 10>(usb, [&](auto& context, tStatus2& status) {
              nORVFW::tAIImmediateTap::readMethod10Reply(context, count, samples, status);
            })));
  EXPECT_EQ(1, count);
  EXPECT_EQ((tBytes{0x12, 0x34}), tBytes(samples.begin(), samples.end()));

  // The counters of a reply that carries only its status record read as all ones, and that is no fault.
  u32 updates = 0;
  u32 buffers = 0;
  u8 finished = 0;
  // The board has no handler for this method, so its reply brings no values. This reader gives all
  // ones and a status of 0, where the identity reader reports -228700; a caller has to recognise
  // the all ones itself.
  EXPECT_EQ(0, (exchange<nORVFW::tAOTiming, 18>(usb, [&](auto& context, tStatus2& status) {
              nORVFW::tAOTiming::readMethod18Reply(context, updates, buffers, finished, status);
            })));
  EXPECT_EQ((std::vector<u64>{0xFFFFFFFF, 0xFFFFFFFF, 0xFF}), (std::vector<u64>{updates, buffers, finished}));
}

TEST(RemoteObjects, ACallWithoutADispatcherOrUnderAnErrorSendsNothing) {
  nTest::tUsbBoard usb;
  tStatus2 orphan;
  nORVFW::tAI_ADC none(1, 0, nullptr, orphan);
  EXPECT_EQ(-50004, orphan.getCode());
  // The status is failed before the object exists. Both the constructor and the call leave the
  // code as it was and send nothing, so a chain of calls can be checked once at its end.
  tStatus2 failed(-50150);
  nORVFW::tAI_ADC converter(1, 0, usb.dispatcher, failed);
  converter.callMethod08(failed);
  EXPECT_EQ(-50150, failed.getCode());
  EXPECT_TRUE(usb.board.calls().empty());
}

TEST(AITimingConfiguration, ValuesComeFromTheRecordInWireOrder) {
  nACQRT100::tAITimingConfig config;
  config.sampleIntervalFirst = 10;
  config.sampleIntervalSecond = 20;
  config.convertFirst = 30;
  config.convertSecond = 40;
  // The two trigger counts go out one lower than they are set. 1000 becomes 999, and 0 wraps round
  // to 0xFFFFFFFF.
  config.preTriggerCount = 0;
  config.postTriggerCount = 1000;
  // Wider than the 16 bits it is sent in: only the low part 0x2345 comes out as the divisor.
  config.samplesPerChannel = 0x12345;
  config.item5 = 1;
  config.item14 = 1;
  config.startMode = 2;
  config.convertMode = 2;
  // A setting is one byte, so 0x1FF comes out as 0xFF, as does the -1 among the words below.
  config.item21 = 0x1FF;
  config.item22 = 7;
  config.block.words = {0x7FFF0000, 5,  1,  40, -1, 6,  7,  32, 9,  10, 11, 18,
                        13,         18, 15, 1,  29, 19, 20, 21, 31, 23, 24, 25};
  const auto values = nORVFW::tAITimingController::configurationOf(config);
  EXPECT_EQ((std::array<u32, 6>{10, 20, 30, 40, 0xFFFFFFFF, 999}), values.counts);
  EXPECT_EQ(0x2345, values.divisor);
  // The words are not simply copied. The 32 between 7 and 9 goes out as 0, and the 18 between 11
  // and 13 as 28.
  const std::array<u8, 33> settings = {1, 0,  1, 1,  0,  0xFF, 6, 7,  0,  9,  10, 11,   28, 13, 1, 1, 1,
                                       0, 15, 0, 19, 20, 21,   1, 31, 23, 24, 25, 0xFF, 7,  0,  1, 0};
  EXPECT_EQ(settings, values.settings);
}

TEST(AITimingConfiguration, ALimitOfSixtyFourBytesSplitsTheConfigurationInTwo) {
  struct tCase {
    u32 limit;
    std::vector<u8> methods;
    std::vector<std::size_t> sizes;
  };
  // The whole configuration has 59 bytes of arguments: six counts of 4, a divisor of 2 and 33
  // settings. With the 6 bytes of header that makes 65, which just fits the first limit. At 64 it
  // is split into the counts (24) and the divisor with the settings (35).
  const tCase cases[] = {{65, {9}, {59}}, {64, {16, 17}, {24, 35}}};
  const nORVFW::tAITimingController::tConfiguration values;
  for (const tCase& each : cases) {
    nTest::tUsbBoard usb;
    tStatus2 status;
    nORVFW::tAITimingController timing(1, 0, usb.dispatcher, status);
    timing.callConfiguration(values, each.limit, status);
    EXPECT_EQ(0, status.getCode());
    std::vector<u8> methods;
    std::vector<std::size_t> sizes;
    for (const tUsbRequest& request : usb.board.calls()) {
      methods.push_back(request.method);
      sizes.push_back(request.arguments.size());
    }
    EXPECT_EQ(each.methods, methods) << each.limit;
    EXPECT_EQ(each.sizes, sizes) << each.limit;
  }
  nTest::tUsbBoard usb;
  // The first of the two halves is refused. The second must then not be sent, so the log holds a
  // single call.
  usb.board.answerNext(0x0313, 16, tUsbAnswer::error, -50150);
  tStatus2 status;
  nORVFW::tAITimingController timing(1, 0, usb.dispatcher, status);
  timing.callConfiguration(values, 52, status);
  EXPECT_EQ(-50150, status.getCode());
  EXPECT_EQ(1u, usb.board.calls().size());
}

TEST(AOTimingValues, CommitAndArmValuesComeFromTheRecordAndTheSignals) {
  nACQRT100::tOutputTimingConfig config;
  config.item11 = 2;
  config.runtimeValue = 100;
  config.firstIterationCount = 1000;
  config.iterationCount = 1000;
  config.iterations = 0;
  config.item5 = 1;
  // Wider than a byte, as is the first channel below: 0x106 goes out as 0x06 and 0x101 as 0x01.
  config.item6 = 0x106;
  config.item7 = 7;
  config.item8 = 8;
  config.item9 = 9;
  config.item10 = 1;
  config.item12 = 12;
  config.item13 = 13;
  config.item14 = 14;
  config.item15 = 15;
  config.item16 = 4;
  config.item17 = 17;
  config.channels.pushBack(0x101);
  config.channels.pushBack(2);
  // The 100 goes out as 99. Of the two counts of 1000 one is lowered to 999 and the other is sent
  // as it is, so the reduction by one must not be applied to all of them alike.
  EXPECT_EQ((std::array<u32, 4>{1, 99, 999, 1000}), nORVFW::tAOTiming::armValuesOf(config));
  EXPECT_EQ(0xFFFFFFFFu, nORVFW::tAOTiming::commitIntervalOf(config));
  nKOSVA::tVector<u8> list;
  // The function reports through its result whether it could build the list, so the test stops
  // here if it failed rather than compare an incomplete one.
  ASSERT_TRUE(nORVFW::tAOTiming::commitListOf(config, list));
  EXPECT_EQ((std::vector<u8>{0x01, 0x02}), std::vector<u8>(list.begin(), list.end()));
  const nORVFW::tAOTiming::tSignals signals = {18, 1, 18, 1, 18, 0, 29, 1};
  const nORVFW::tAOTiming::tSettings settings = {0, 1, 1,  0,  1,  0x06, 7, 8,  1, 28, 0,
                                                 9, 1, 12, 13, 14, 15,   0, 17, 1, 0,  1};
  EXPECT_EQ(settings, nORVFW::tAOTiming::commitSettingsOf(config, signals));
}

}  // namespace
