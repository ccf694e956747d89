// The endpoint manager and its count strategy on a six-id virtual USB board.
#include <atomic>
#include <thread>

#include "platform/vntlb/tVTIDPool.h"
#include "source/firmware/tVanticEndpointManager.h"
#include "tests/firmware/usbBoardFixture.h"

namespace {

using nACQRT100::tVanticEndpointManager;
using nERTRC100::tStatus2;

// The pool and the board description are handed to the managers by address. A manager is a local
// of its test, so it is gone before the destructor here destroys the pool.
class EndpointManagerTest : public ::testing::Test {
 protected:
  EndpointManagerTest() {
    tStatus2 status;
    pool_ = nVNTLB100::tVTIDPoolFactory::create(status);
    // Id 7 is left out on purpose: the counts travel under it, as the log of a later test shows,
    // while the endpoint requests take their ids from this pool.
    const u8 ids[] = {1, 2, 3, 4, 5, 6};
    pool_->initialize(ids, -88710, status);
    EXPECT_EQ(status.getCode(), 0);
  }
  ~EndpointManagerTest() override { nVNTLB100::tVTIDPoolFactory::destroy(pool_); }

  nTest::tUsbBoard usb_;
  nVNTLB100::iVTIDPool* pool_ = nullptr;
  nACQRT100::tOrvikBoardDescription board_;
};

TEST_F(EndpointManagerTest, CommitArmAndDisarmDriveTheControllersEndpointManager) {
  tStatus2 status;
  tVanticEndpointManager manager(usb_.dispatcher, pool_, 2, &board_, status);
  manager.commit(status);
  manager.arm(status);
  manager.disarm(status);
  EXPECT_EQ(status.getCode(), 0);
  // After the flag come method 8, class 0x02FC and index 2, then two bytes of arguments: the
  // direction 0 and the size 0x20, the 32 a new manager starts with. Arm and disarm are methods 9
  // and 10 of the same class and carry no arguments.
  EXPECT_EQ(usb_.sent(0), (std::vector<u8>{0x01, 0x08, 0x02, 0xFC, 0x00, 0x02, 0x00, 0x20}));
  EXPECT_EQ(usb_.sent(1), (std::vector<u8>{0x01, 0x09, 0x02, 0xFC, 0x00, 0x02}));
  EXPECT_EQ(usb_.sent(2), (std::vector<u8>{0x01, 0x0A, 0x02, 0xFC, 0x00, 0x02}));
  for (const auto& request : usb_.board.calls()) EXPECT_NE(request.vtid, 7);
  // All six ids are back once the three calls have returned, so no endpoint request keeps one
  // reserved.
  EXPECT_EQ(pool_->available(status), 6U);

  // The setters send nothing themselves. The next commit carries their values, here 1 and 0x40 for
  // 64, and it needs no uncommit before it.
  manager.setTransferDirection(1);
  manager.setTransferSize(64);
  manager.commit(status);
  EXPECT_EQ(usb_.sent(3), (std::vector<u8>{0x01, 0x08, 0x02, 0xFC, 0x00, 0x02, 0x01, 0x40}));
  // Start and stop get a status each, so that the error of the first cannot pass for that of the
  // second.
  tStatus2 start, stop;
  manager.start(start);
  manager.stop(stop);
  EXPECT_EQ(start.getCode(), -50256);
  EXPECT_EQ(stop.getCode(), -50256);
  EXPECT_STREQ(stop.getFile(), "tVanticEndpointManager");
}

TEST_F(EndpointManagerTest, ACountGoesOutAtOnceAndOneWhileTheLastIsUnansweredIsDropped) {
  tStatus2 status;
  tVanticEndpointManager manager(usb_.dispatcher, pool_, 2, &board_, status);
  manager.commit(status);
  // Drops the commit's own request from the log, so that the positions below count only what
  // follows.
  usb_.board.clearLog();
  // The answer to the first transfer count is held back, which keeps that request in use. The next
  // transfer count then returns 0 and is dropped without an error, while the release count still
  // goes out because it has a request of its own.
  usb_.board.answerNext(0x0002, 8, nSim::tUsbAnswer::late);
  auto& counts = manager.countStrategy();
  EXPECT_EQ(counts.addTransferCount(4096, status), 1U);
  EXPECT_EQ(counts.addTransferCount(8192, status), 0U);
  EXPECT_EQ(counts.addReleaseCount(5, status), 1U);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(usb_.board.releaseLate(), 1U);
  manager.uncommit(status);
  EXPECT_EQ(status.getCode(), 0);
  const auto log = usb_.board.calls();
  // Two requests, not three: the 8192 never reached the board. The 4096 shows as 0x00001000 under
  // method 8, and the release count of 5 goes under method 9.
  ASSERT_EQ(log.size(), 2U);
  EXPECT_EQ(log[0].vtid, 7);
  EXPECT_EQ(usb_.sent(0), (std::vector<u8>{0x00, 0x08, 0x00, 0x02, 0x00, 0x02, 0x00, 0x00, 0x10, 0x00}));
  EXPECT_EQ(usb_.sent(1), (std::vector<u8>{0x00, 0x09, 0x00, 0x02, 0x00, 0x02, 0x00, 0x00, 0x00, 0x05}));

  tStatus2 after;
  // A return of 0 has two meanings, and only the status tells them apart: a good one means the
  // count was dropped behind an unanswered one, and -50352 means there are no requests because the
  // manager is not committed.
  EXPECT_EQ(counts.addTransferCount(1, after), 0U);
  EXPECT_EQ(after.getCode(), -50352);
}

TEST_F(EndpointManagerTest, ACountTheDeviceRefusedFailsTheNextCountOfItsKind) {
  tStatus2 status;
  tVanticEndpointManager manager(usb_.dispatcher, pool_, 2, &board_, status);
  manager.commit(status);
  usb_.board.clearLog();
  usb_.board.answerNext(0x0002, 8, nSim::tUsbAnswer::error, -50150);
  auto& counts = manager.countStrategy();
  // Returns 1 although the board will refuse the request, because the call does not wait for the
  // answer. The refusal can only surface in a later call.
  ASSERT_EQ(counts.addTransferCount(4096, status), 1U);
  // Offered again until the refusal has come in, as the coordinator offers a dropped count.
  u32 sent = 0;
  tStatus2 refused;
  // While the answer is still under way a call returns 0 with a good status, and the loop goes on.
  // It ends when the refusal turns the status fatal or a count is wrongly sent; the limit makes a
  // refusal that never arrives fail the test instead of hanging it.
  for (int i = 0; i < 1000000 && sent == 0 && refused.isNotFatal(); ++i)
    sent = counts.addTransferCount(4096, refused);
  EXPECT_EQ(sent, 0U);
  EXPECT_EQ(refused.getCode(), -50150);
  EXPECT_EQ(usb_.board.calls().size(), 1U) << "nothing more is sent";
  manager.uncommit(status);
}

TEST_F(EndpointManagerTest, AFirstGenerationBoardPreparesTheCountsButSendsNoEndpointRequest) {
  const nACQRT100::tFirstGenerationUSBDescription firstGeneration;
  board_.firstGenerationUSB = &firstGeneration;
  tStatus2 status;
  tVanticEndpointManager manager(usb_.dispatcher, pool_, 1, &board_, status);
  // Commit still sets up the count requests on such a board, which is why the count below returns
  // 1. That count is the only call in the log at the end.
  manager.commit(status);
  manager.arm(status);
  manager.disarm(status);
  EXPECT_TRUE(usb_.board.calls().empty());
  EXPECT_EQ(manager.countStrategy().addTransferCount(3, status), 1U);
  manager.uncommit(status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(usb_.board.calls().size(), 1U);
}

TEST_F(EndpointManagerTest, AFailedEndpointRequestUndoesThePreparation) {
  usb_.board.answerNext(0x02FC, 8, nSim::tUsbAnswer::error, -50150);
  tStatus2 status;
  tVanticEndpointManager manager(usb_.dispatcher, pool_, 2, &board_, status);
  manager.commit(status);
  EXPECT_EQ(status.getCode(), -50150);
  // A fresh status is needed because the first one already holds -50150. The count reports the
  // same -50352 as after an uncommit, so a failed commit leaves nothing half prepared.
  tStatus2 count;
  EXPECT_EQ(manager.countStrategy().addTransferCount(3, count), 0U);
  EXPECT_EQ(count.getCode(), -50352);
}

// The coordinator's thread grants counts while the supervisor's thread uncommits and commits again:
// each count goes out, is dropped while the last is unanswered, or finds no requests, and none reaches
// a request that was taken down.
TEST_F(EndpointManagerTest, CountsFromTheCoordinatorsThreadMeetTheRequestsOrNone) {
  tStatus2 status;
  tVanticEndpointManager manager(usb_.dispatcher, pool_, 2, &board_, status);
  manager.commit(status);
  std::atomic<bool> done{false};
  std::atomic<u32> refused{0};
  std::thread coordinator([&] {
    while (!done) {
      // The status is made anew in each round, since an error left in it would carry over into the
      // next call. -50352 is expected while the other thread has the manager uncommitted; any
      // other error is kept, with its sign turned, for the check at the end.
      tStatus2 count;
      manager.countStrategy().addTransferCount(1, count);
      if (count.getCode() != 0 && count.getCode() != -50352) refused = u32(-count.getCode());
    }
  });
  for (int i = 0; i < 50; ++i) {
    manager.uncommit(status);
    manager.commit(status);
  }
  // Must be set before the join, or the thread would never leave its loop. The last uncommit comes
  // after the join, when no count can be under way.
  done = true;
  coordinator.join();
  manager.uncommit(status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(refused.load(), 0U);
}

}  // namespace

namespace {

TEST_F(EndpointManagerTest, ThePipeMovesWholeTransfersOverTheStreamsItWasGiven) {
  tStatus2 status;
  tVanticEndpointManager manager(usb_.dispatcher, pool_, 2, &board_, status);
  EXPECT_EQ(manager.endpointIndex(), 2);
  EXPECT_EQ(manager.getTransferDirection(), 0U);
  EXPECT_EQ(manager.getTransferSize(), 32U);
  nDMACO100::iTransferPipe& pipe = manager.pipe();
  u8 bytes[4] = {};
  tStatus2 none;
  // No streams are attached yet, so the read fails at once with -50150 instead of waiting for
  // data.
  EXPECT_EQ(pipe.readTransfer(bytes, none), 0U);
  EXPECT_EQ(none.getCode(), -50150);
  EXPECT_STREQ(none.getFile(), "tVanticEndpointManager");

  // Only the inward stream is given. The null in place of the outward one is what makes
  // `writeTransfer` fail further down.
  manager.pipe().attachStreams(&usb_.board.dataIn(), nullptr);
  const u8 sent[] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
  usb_.board.dataIn().write(sent, status);
  // The transfer of 6 bytes is longer than the buffer of 4. The return value is the length of the
  // whole transfer and the buffer gets its first 4 bytes, so a caller must not take the result as
  // the number of bytes it holds.
  EXPECT_EQ(pipe.readTransfer(bytes, status), 6U);
  EXPECT_EQ(std::vector<u8>(bytes, bytes + 4), (std::vector<u8>{0x12, 0x34, 0x56, 0x78}));
  EXPECT_EQ(status.getCode(), 0);

  // The cancel outlasts this call: a read started after it fails too, until `resume` lifts it. The
  // read after that gives 6 again, so the pipe stays usable.
  pipe.cancel();
  tStatus2 cancelled;
  EXPECT_EQ(pipe.readTransfer(bytes, cancelled), 0U);
  EXPECT_EQ(cancelled.getCode(), -50150);
  pipe.resume();
  usb_.board.dataIn().write(sent, status);
  EXPECT_EQ(pipe.readTransfer(bytes, status), 6U);

  tStatus2 noOut;
  pipe.writeTransfer(sent, noOut);
  EXPECT_EQ(noOut.getCode(), -50150);
  pipe.setParameter(0x01020304);
  EXPECT_EQ(pipe.getParameter(), 0x01020304U);
  // The coordinator grants the device its transfers through the endpoint's own count strategy.
  EXPECT_EQ(pipe.getCountStrategy(), &manager.countStrategy());
}

}  // namespace
