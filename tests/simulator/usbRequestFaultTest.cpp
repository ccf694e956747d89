/*
 * Arms a fault on a virtual USB board, sends calls, event source polls or control requests through
 * it, and checks which one fails, what the caller sees and what the firmware still did. The
 * probe's handler answers its own run count, so a served call shows in the value and a failed one
 * leaves a gap in neither the count nor the next answer. A fault counts the messages of its own
 * kind from the moment it is armed, and strikes at a zero-based index.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "simulator/usb/tVirtualUsbDevice.h"
#include "tests/firmware/usbBoardFixture.h"

namespace nTest {
namespace {

using nACQRT100::in;
using nACQRT100::out;
using nSim::tUsbReply;
using nSim::tUsbRequest;
using nSim::tUsbRequestFault;
using tForm = nSim::tUsbRequestFault::tForm;

// The event source's poll, which the fault does not count.
struct tEventSource : nACQRT100::tRemoteObject<tEventSource> {
  static constexpr u8 kApiId = 0;
  static constexpr u8 kClassId = 1;
  static constexpr const char* kSourceFile = __FILE__;
  using tRemoteObject::call;
  using tRemoteObject::tRemoteObject;
};

// Method 13 of the probe class answers how often it ran.
std::shared_ptr<u8> answerWithRuns(nSim::tVirtualUsbBoard& board) {
  // The handler shares ownership of the counter, so it stays valid when the caller ignores the
  // returned pointer. The increment comes first: the first run answers 1.
  auto runs = std::make_shared<u8>(0);
  board.onMethod(tProbe::kKey, 13, [runs](const tUsbRequest&, tUsbReply& reply) { reply.u8Value(++*runs); });
  return runs;
}

i32 callProbe(tUsbBoard& usb, u8& value) {
  // A fresh status for each call keeps one call's failure from reaching the next. On failure the
  // value keeps what the caller put in it.
  tStatus2 status;
  tProbe probe(1, 0, usb.dispatcher, status);
  probe.call<13>(status, in(), out(value));
  return status.getCode();
}

TEST(UsbRequestFault, TheNthMessageFromNowFailsInItsFormAndTheOthersAreServed) {
  struct tCase {
    tForm form;
    i32 code;
    i32 seen;    // by the failing call
    u32 logged;  // requests the firmware saw, the failed one among them
  };
  // An error reply carries the given code back to the caller and is logged as a request. A stall
  // shows as -50401 whatever code was given, and the log has no entry for it.
  const tCase cases[] = {
      {tForm::errorReply, -50150, -50150, 3},
      {tForm::stall, -50150, -50401, 2},
  };
  for (const tCase& each : cases) {
    SCOPED_TRACE(int(each.form));
    tUsbBoard usb(nSim::tVirtualUsbBoard::tKind::oneIdPolled);
    answerWithRuns(usb.board);
    tUsbRequestFault& fault = usb.board.requestFault();
    u8 value = 0;
    ASSERT_EQ(0, callProbe(usb, value));
    EXPECT_EQ(1u, fault.requests());

    // Arming restarts the count, so the earlier call no longer matters: the next call is number 0
    // and is served, the one after it is number 1 and fails.
    fault.failNth(1, each.form, each.code);
    EXPECT_EQ(0u, fault.requests());
    EXPECT_EQ(0, callProbe(usb, value));
    EXPECT_EQ(2, value);
    tStatus2 status;
    tEventSource source(1, 0, usb.dispatcher, status);
    source.call<8>(status);
    EXPECT_EQ(0, status.getCode());
    EXPECT_FALSE(fault.struck());
    // Clears the 2 left by the served call, so that the check below shows the failing call stored
    // nothing.
    value = 0;
    EXPECT_EQ(each.seen, callProbe(usb, value));
    EXPECT_EQ(0, value);
    EXPECT_TRUE(fault.struck());
    EXPECT_EQ(0, callProbe(usb, value));
    EXPECT_EQ(3, value) << "the failed request ran no handler";
    EXPECT_EQ(3u, fault.requests()) << "the poll is not counted";
    // The one taken off is the call made before the fault was armed. An error reply leaves three:
    // served, failed, served.
    EXPECT_EQ(each.logged, usb.board.calls().size() - 1);
  }
}

TEST(UsbRequestFault, APollFaultCountsThePollsAloneAndFailsTheNthInItsForm) {
  struct tCase {
    tForm form;
    i32 seen;  // by the failing poll
  };
  for (const tCase& each : {tCase{tForm::errorReply, -50150}, tCase{tForm::stall, -50401}}) {
    SCOPED_TRACE(int(each.form));
    // Declared before the board that is given it, so it is destroyed after the board.
    tUsbRequestFault polls(tUsbRequestFault::tCounted::polls);
    tUsbBoard usb(nSim::tVirtualUsbBoard::tKind::oneIdPolled);
    answerWithRuns(usb.board);
    usb.board.countRequestsIn(polls);
    polls.failNth(1, each.form, -50150);
    const auto poll = [&] {
      tStatus2 status;
      tEventSource source(1, 0, usb.dispatcher, status);
      source.call<8>(status);
      return status.getCode();
    };
    u8 value = 0;
    EXPECT_EQ(0, poll());
    EXPECT_EQ(0, callProbe(usb, value));
    EXPECT_FALSE(polls.struck()) << "a call is not counted";
    EXPECT_EQ(each.seen, poll());
    EXPECT_TRUE(polls.struck());
    EXPECT_EQ(0, poll());
    EXPECT_EQ(0, callProbe(usb, value));
    EXPECT_EQ(2, value);
    EXPECT_EQ(3u, polls.requests());
  }
}

// Lifting comes after call 0 and before call 1, which would have failed. The count is not reset by
// it and reaches 3.
TEST(UsbRequestFault, AnUnstruckFaultCanBeLiftedAndTheCountGoesOn) {
  tUsbBoard usb;
  answerWithRuns(usb.board);
  tUsbRequestFault& fault = usb.board.requestFault();
  fault.failNth(1, tForm::errorReply, -50150);
  u8 value = 0;
  EXPECT_EQ(0, callProbe(usb, value));
  fault.lift();
  EXPECT_EQ(0, callProbe(usb, value));
  EXPECT_EQ(0, callProbe(usb, value));
  EXPECT_FALSE(fault.struck());
  EXPECT_EQ(3u, fault.requests());
}

TEST(UsbRequestFault, AFailedControlRequestStallsInEitherFormAndDoesNothing) {
  for (const tForm form : {tForm::errorReply, tForm::stall}) {
    SCOPED_TRACE(int(form));
    // A new device for each form starts with the memory byte at 0, so a write that took effect
    // despite the fault would show.
    nSim::tVirtualUsbDevice device(nSim::tVirtualUsbBoard::tKind::sixIdsInterrupt, 2, 0x0260C000, 1000);
    const nBUSDV100::tUSBSetupPacket write{0x40, nSim::tVirtualUsbController::kRequestExternalMemory, 0x10, 0,
                                           1};
    std::vector<u8> byte{0x5A};
    device.board().requestFault().failNth(0, form, -50150);
    tStatus2 status;
    EXPECT_EQ(0u, device.control(0, write, byte, status));
    EXPECT_EQ(-50401, status.getCode());
    EXPECT_EQ((std::vector<u8>{0x00}), device.controller().memory(write.request, 0x10, 1));
    tStatus2 again;
    EXPECT_EQ(1u, device.control(0, write, byte, again));
    EXPECT_EQ(0, again.getCode());
    EXPECT_EQ((std::vector<u8>{0x5A}), device.controller().memory(write.request, 0x10, 1));
    EXPECT_EQ(2u, device.board().requestFault().requests());
  }
}

}  // namespace
}  // namespace nTest
