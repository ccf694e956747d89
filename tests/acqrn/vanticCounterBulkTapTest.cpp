// The counter's bulk-transfer tap over a real endpoint manager of a virtual USB board, reserved from
// the framework's resource pool: what it hands the sink, what it writes into the endpoint, and the
// steps that need an endpoint while none is held.
#include <gtest/gtest.h>

#include <optional>

#include "platform/rslay/tResourcePool.h"
#include "source/acqrn/zarvo/vantic/tVanticZarvoCounterBulkTap.h"
#include "tests/acqpm/usbPrimitiveBoard.h"
#include "tests/acqrn/bulkTransferPeers.h"

namespace {

using nACQRT100::tVanticEndpointManager;
using nACQRT100::tVanticZarvoCounterBulkTap;
using nERTRC100::tStatus2;
using nRSLAY100::tResourcePool;
// High byte first, this is the 0x02, 0xFC at offset 2 of the message that the first test expects.
constexpr u16 kEndpointManager = 0x02FC;

using tPipeSink = nACQTEST::tRecordingSink;

class VanticCounterBulkTapTest : public ::testing::Test, public nTest::tUsbPrimitiveBoard {
 protected:
  // Each step needs the one before it: the leaf pool points to the endpoint manager, and the
  // resource pool is given both the identifier and the leaf pool. The log is cleared last, so the
  // tests see only the traffic that their own steps cause.
  VanticCounterBulkTapTest() {
    endpoint_.emplace(dispatcher, pool, 6, &description_, status_);
    endpointPool_.emplace(&*endpoint_);
    identifier_.setText("VanticEndpointManager", status_);
    identifier_.setNumber(6);
    tResourcePool::instance(status_)->addResource(&identifier_, &*endpointPool_, status_);
    board.clearLog();
    EXPECT_TRUE(status_.isSuccess()) << status_.getCode();
  }
  // The resource pool is reached through instance() and is no member here, so the entry has to go
  // before the identifier and the leaf pool it was added with are destroyed.
  ~VanticCounterBulkTapTest() override {
    // A status of its own keeps an error left in status_ from reaching the removal.
    tStatus2 status;
    tResourcePool::instance(status)->removeResource(&identifier_, status, 1);
  }

  tStatus2 status_;
  nACQRT100::tOrvikBoardDescription description_;
  // Declared after status_ and description_, which it is built with, and before endpointPool_,
  // which points to it; reverse destruction then drops the leaf pool first.
  std::optional<tVanticEndpointManager> endpoint_;
  std::optional<nACQRT100::tExclusiveLeafPool<tVanticEndpointManager>> endpointPool_;
  nRSLAY100::tGeneralIdentifier identifier_;
  tPipeSink sink_;
  tVanticZarvoCounterBulkTap tap_{status_};
};

TEST_F(VanticCounterBulkTapTest, TheTapReservesHandsOverAndDrivesItsEndpointFromTheDevice) {
  tStatus2 status;
  tap_.reserve(identifier_, nullptr, status);
  ASSERT_EQ(tap_.getEndpoint(), &*endpoint_);
  EXPECT_EQ(isReserved(*endpointPool_), 1u);
  tap_.setPipeParameter(0x1234, status);
  EXPECT_EQ(endpoint_->pipe().getParameter(), 0x1234u);
  EXPECT_EQ(tap_.attach(&sink_, status), 6u);
  EXPECT_EQ(sink_.pipe, &endpoint_->pipe());
  EXPECT_EQ(sink_.endpoint, 6u);

  // Whatever a supervisor wrote before, the tap prepares 32 bytes from the device.
  endpoint_->setTransferDirection(0);
  // Direction 0 and size 16 differ on purpose from what is expected below, so the checks fail if
  // commit or arm keeps the old values.
  endpoint_->setTransferSize(16);
  tap_.commit(status);
  tap_.arm(status);
  tap_.disarm(status);
  tap_.uncommit(status);
  // One status runs through the steps since setPipeParameter, and a step leaves a held error in
  // place, so this one check covers them.
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(endpoint_->getTransferSize(), 32u);
  EXPECT_EQ(sent(0), (std::vector<u8>{0x01, 0x08, 0x02, 0xFC, 0x00, 0x06, 0x01, 0x20}));
  // Three entries are expected for the four steps, so at least one step adds none to this list.
  EXPECT_EQ(methods(kEndpointManager), "8 9 10");

  // No separate release follows: detach both takes the pipe from the sink and gives the endpoint
  // back to its pool.
  tap_.detach(&sink_, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(sink_.pipe, nullptr);
  EXPECT_EQ(tap_.getEndpoint(), nullptr);
  EXPECT_EQ(isReserved(*endpointPool_), 0u);
}

TEST_F(VanticCounterBulkTapTest, WithoutAnEndpointEveryStepThatNeedsOneFailsAndDetachStillWorks) {
  using tStep = void (*)(tVanticZarvoCounterBulkTap&, tPipeSink&, tStatus2&);
  const tStep steps[] = {
      [](tVanticZarvoCounterBulkTap& tap, tPipeSink&, tStatus2& s) { tap.setPipeParameter(1, s); },
      [](tVanticZarvoCounterBulkTap& tap, tPipeSink& sink, tStatus2& s) {
        // This runs twice, with a clean status and with a held error, and attach must answer 0
        // both times.
        EXPECT_EQ(tap.attach(&sink, s), 0u);
      },
      [](tVanticZarvoCounterBulkTap& tap, tPipeSink&, tStatus2& s) { tap.commit(s); },
      [](tVanticZarvoCounterBulkTap& tap, tPipeSink&, tStatus2& s) { tap.arm(s); },
      [](tVanticZarvoCounterBulkTap& tap, tPipeSink&, tStatus2& s) { tap.disarm(s); },
      [](tVanticZarvoCounterBulkTap& tap, tPipeSink&, tStatus2& s) { tap.uncommit(s); },
  };
  for (const tStep step : steps) {
    // A fresh status for each step proves that -50004 comes from that step and was not carried
    // over from the last one.
    tStatus2 status;
    step(tap_, sink_, status);
    EXPECT_EQ(status.getCode(), -50004);
    // An error already held: the step does nothing.
    tStatus2 held;
    // The code differs from -50004, so a step that overwrote the held error would show.
    held.raise(-200361);
    step(tap_, sink_, held);
    EXPECT_EQ(held.getCode(), -200361);
  }
  EXPECT_EQ(sink_.pipe, nullptr);
  tStatus2 status;
  tap_.detach(&sink_, status);
  EXPECT_EQ(status.getCode(), 0);
  // Checked after detach as well, so neither the failing steps nor a detach with nothing attached
  // may reach the board.
  EXPECT_TRUE(board.calls().empty());

  // An endpoint another holds is not granted.
  nRSLAY100::iResourcePool* other =
      tResourcePool::instance(status)->reserveResource(&identifier_, nullptr, status);
  ASSERT_NE(other, nullptr);
  tap_.reserve(identifier_, nullptr, status);
  EXPECT_EQ(status.getCode(), -50103);
  EXPECT_EQ(tap_.getEndpoint(), nullptr);
  // status now holds -50103 from the refused reservation, so the release gets a clean one.
  tStatus2 released;
  tResourcePool::instance(released)->releaseResource(&identifier_, nullptr, released);
  EXPECT_EQ(released.getCode(), 0);
}

}  // namespace
