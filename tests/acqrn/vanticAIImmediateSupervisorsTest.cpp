// The on-demand supervisors of the USB boards, created by name and driven by the task runner over
// the real primitives on a virtual USB board: each keeps only a primitive of its own class, and reads
// through either tap give the same samples.
#include <gtest/gtest.h>

#include <array>
#include <optional>

#include "platform/kosva/tClock.h"
#include "platform/rslay/tResourcePool.h"
#include "platform/rslay/tTaskRunner.h"
#include "simulator/usb/tVirtualUsbController.h"
#include "source/acqpm/zarvo/vantic/tVanticZarvoAIDeviceFIFOPrimitive.h"
#include "source/acqpm/zarvo/vantic/tVanticZarvoAIScanningFrontEndPrimitive.h"
#include "source/acqpm/zarvo/vantic/tVanticZarvoAITimingControllerPrimitive.h"
#include "source/acqrn/ai/tVanticZarvoAIImmediateTransferSupervisor.h"
#include "source/acqrn/zarvo/orvik/tOrvikLeafPools.h"
#include "tests/acqpm/usbPrimitiveBoard.h"
#include "tests/acqrn/registeredClasses.h"

namespace {

using namespace nACQRT100;
using nACQTEST::written;
using nERTRC100::tStatus2;
using nRSLAY100::tResourcePool;
using nRSLAY100::tTaskRunner;
using nSim::tUsbReply;
using nSim::tUsbRequest;
constexpr tTaskRunner::tControl kNone = tTaskRunner::tControl::kNone;
constexpr const char* kTapName = "nACQRT100::tVanticZarvoAIImmediateTransferSupervisor";
constexpr const char* kDMAName = "nACQRT100::tVanticZarvoAIImmediateDMATransferSupervisor";
constexpr u16 kImmediateTap = 0x0314, kStreaming = 0x0002;
constexpr u32 kEndpoint = 0x82;

// Reads four bytes, most significant first, as the request arguments carry them: 00 00 01 02 gives
// 258. The casts to u32 come before the shifts, since a byte of 0x80 or more shifted by 24 would
// overflow a signed int. No length is checked, so `at + 3` must lie inside the vector.
u32 word(const std::vector<u8>& bytes, std::size_t at) {
  return (u32(bytes[at]) << 24) | (u32(bytes[at + 1]) << 16) | (u32(bytes[at + 2]) << 8) | bytes[at + 3];
}

// A USB board with two sampled channels whose k-th sample is 0x40, k (most significant byte first)
// by either tap, both on-demand primitives over it, and the pool of on-demand primitives holding
// the one a test puts there.
class VanticAIImmediateSupervisorsTest : public ::testing::Test, public nTest::tUsbPrimitiveBoard {
 protected:
  // Builds the board's two sources of samples first, then the settings that both tests share. The
  // handlers capture `this` and run when a primitive sends its request, so they see the value
  // `next_` has at that moment.
  VanticAIImmediateSupervisorsTest() {
    controller_.connectPipe(kEndpoint, nBUSDV100::kDirectionDeviceToHost, board.dataIn());
    board.onMethod(kImmediateTap, 10, [this](const tUsbRequest& request, tUsbReply& reply) {
      // The count is twice the first word plus the second word, capped by the 16-bit value in
      // bytes 12 and 13. A first word of 3 and a second of 0 give 6 samples if the cap allows it;
      // the reply then holds the count 6 and 12 bytes.
      const u32 samples = std::min<u32>(word(request.arguments, 0) * 2 + word(request.arguments, 4),
                                        (u32(request.arguments[12]) << 8) | request.arguments[13]);
      reply.u16Value(samples).byteArray(samples_(samples));
    });
    board.onMethod(kStreaming, 8, [this](const tUsbRequest& request, tUsbReply&) {
      tStatus2 status;
      // The first word counts bytes and a sample has two, hence the halving: 12 bytes requested
      // put 6 samples into the pipe that the constructor connected to `kEndpoint`.
      board.dataIn().write(samples_(word(request.arguments, 0) / 2), status);
    });
    nACQPM::tAIDeviceFIFOConfig config;
    config.words[5] = 2;
    fifo_.configure(config, status_);
    frontEnd_.setChannelList(nTest::sampledChannels(2), status_);
    // The same identifier names the pool in `offer()` and travels in the settings to the
    // supervisor, which is how the supervisor comes to the primitive the test offered.
    settings_.identifier.setText("AIImmediateTransfer", status_);
    // This number is also the key under which `started()` finds the supervisor in the runner's
    // map.
    settings_.setRuntimePrimitiveID(4);
    EXPECT_TRUE(status_.isSuccess()) << status_.getCode();
  }
  ~VanticAIImmediateSupervisorsTest() override {
    // The first test has already removed the entry at the end of its loop, so this second removal
    // gets a status of its own that nobody checks. It matters for the other test, which leaves its
    // entry for the fixture to take out before `pool_` is destroyed.
    tStatus2 status;
    tResourcePool::instance(status)->removeResource(&settings_.identifier, status, 1);
  }

  // Puts one primitive into a new pool and registers that pool under the settings' identifier.
  // `emplace` destroys the pool of an earlier call, so its entry has to be removed from the
  // resource pool before this is called again.
  void offer(nOBMOD100::tObject* primitive) {
    pool_.emplace(primitive, outstanding_);
    tResourcePool::instance(status_)->addResource(&settings_.identifier, &*pool_, status_);
  }
  // Runs the whole creation by name: the settings are written out, the runner makes the supervisor
  // and starts it, and the map returns it by its key. The supervisor is still found when the start
  // failed, which lets a test look at what a refusal left behind.
  template <class Supervisor>
  Supervisor* started(tTaskRunner& runner, const char* name, tStatus2& status) {
    runner.addSupervisor(name, written(settings_), status, kNone);
    runner.start(status);
    return nOBMOD100::cast<Supervisor>(runner.getMap().find(settings_.getRuntimePrimitiveID()));
  }
  // The life cycle the subsystem runs around the reads.
  template <class P>
  void acquire(P& primitive) {
    // `release()` takes these three steps back in the opposite order.
    primitive.attach(status_);
    primitive.commit(status_);
    primitive.arm(status_);
  }
  template <class P>
  void release(P& primitive) {
    // A fresh status keeps an error already recorded in `status_` out of the way down.
    tStatus2 down;
    primitive.disarm(down);
    primitive.uncommit(down);
    primitive.detach(down);
  }

  // The counter runs on across calls, so a read served in several requests still sees one unbroken
  // sequence. The low byte wraps: sample 255 is 0x40FF and sample 256 is 0x4000 again.
  std::vector<u8> samples_(u32 count) {
    std::vector<u8> bytes;
    for (u32 k = 0; k < count; ++k) {
      bytes.push_back(0x40);
      bytes.push_back(static_cast<u8>(next_++));
    }
    return bytes;
  }

  // Members are built in the order they are declared, and the later ones take the earlier ones:
  // the override takes the clock, the device the controller, and the two transfer primitives the
  // front end and timing controller. Keep that order when adding a member.
  nKOSVA::tManualClock clock_;
  nKOSVA::tClockOverride override_{clock_};
  nSim::tVirtualUsbController controller_;
  nBUSDV100::tUSBDevice device_{controller_};
  nOBMOD100::tGUID guid_{};
  tStatus2 status_;
  nACQPM::tVanticZarvoAIDeviceFIFOPrimitive fifo_{nullptr, context, 1, status_};
  nACQPM::tVanticZarvoAIScanningFrontEndPrimitive frontEnd_{nullptr, context, 52, status_};
  nACQPM::tVanticZarvoAITimingControllerPrimitive timing_{nullptr, nullptr, context, 1, 65, status_};
  tVanticImmediateTapPrimitive tap_{context, frontEnd_, timing_, fifo_, 18, &guid_, 1, status_};
  // Shares the front end and the timing controller with `tap_`, so the test releases one before it
  // acquires the other.
  nACQPM::tVanticZarvoAIImmediateDMATransferPrimitive dma_{&guid_,    &device_, context, frontEnd_, timing_,
                                                           kEndpoint, 2,        2,       0,         status_};
  nOBMOD100::tClassRegistrations<tVanticZarvoAIImmediateTransferSupervisor,
                                 tVanticZarvoAIImmediateDMATransferSupervisor, tAIImmediateTransferSettings>
      classes_;
  u32 next_ = 0;
  // Declared before `pool_`, which is built on it, so that it is also destroyed later.
  nKOSVA::tSyncAtomicU32 outstanding_;
  std::optional<tCountedLeafPool<nOBMOD100::tObject>> pool_;
  tAIImmediateTransferSettings settings_;
};

TEST_F(VanticAIImmediateSupervisorsTest, ReadsThroughEitherTapGiveTheSameSamples) {
  std::array<std::array<u16, 6>, 2> read{};
  for (u32 path = 0; path < 2; ++path) {
    // Both paths must start from sample 0, or the comparison at the end would fail on the
    // numbering alone.
    next_ = 0;
    // The branches have unrelated pointer types, so each is cast to the common base for the
    // conditional to compile.
    offer(path == 0 ? static_cast<nOBMOD100::tObject*>(&tap_) : static_cast<nOBMOD100::tObject*>(&dma_));
    tStatus2 status;
    tTaskRunner runner(status);
    nSTRMA100::iInputStream* stream = nullptr;
    if (path == 0) {
      auto* supervisor = started<tVanticZarvoAIImmediateTransferSupervisor>(runner, kTapName, status);
      ASSERT_NE(supervisor, nullptr);
      EXPECT_EQ(supervisor->getPrimitive(), &tap_);
      stream = supervisor->getInputStream(status);
      acquire(tap_);
    } else {
      auto* supervisor = started<tVanticZarvoAIImmediateDMATransferSupervisor>(runner, kDMAName, status);
      ASSERT_NE(supervisor, nullptr);
      EXPECT_EQ(supervisor->getPrimitive(), &dma_);
      EXPECT_EQ(device_.streamsOpen(), 1u) << "the reservation opens the bulk stream";
      stream = supervisor->getInputStream(status);
      acquire(dma_);
    }
    ASSERT_TRUE(status.isSuccess()) << status.getCode();
    // The 3 counts samples per channel: two channels fill the six places of `read[path]`, while
    // the call returns 3.
    EXPECT_EQ(stream->read(3, 1000, read[path].data(), nullptr, nullptr, status), 3u);
    EXPECT_TRUE(status.isSuccess()) << path << " " << status.getCode();
    if (path == 0) {
      release(tap_);
    } else {
      release(dma_);
    }
    // The primitive has been taken down by now; stopping the task gives it back, which the
    // reservation count of the pool confirms.
    runner.stop(status);
    EXPECT_TRUE(status.isSuccess()) << status.getCode();
    EXPECT_EQ(isReserved(*pool_), 0u);
    // The next round's `offer()` replaces the pool, so the entry for this one goes first.
    tResourcePool::instance(status)->removeResource(&settings_.identifier, status, 1);
  }
  EXPECT_EQ(device_.streamsOpen(), 0u);
  EXPECT_EQ(read[0], read[1]);
  // Equal arrays could also both be zeros, so one value is pinned. The last of the six samples has
  // k = 5, and its bytes 0x40, 0x05 make 0x4005.
  EXPECT_EQ(read[1][5], 0x4005);
}

TEST_F(VanticAIImmediateSupervisorsTest, APrimitiveOfTheOtherClassIsRefusedAndGivenBack) {
  // The DMA primitive is offered under the very identifier that the tap supervisor will ask for,
  // so the reservation can succeed and the class is what fails.
  offer(&dma_);
  tStatus2 status;
  tTaskRunner runner(status);
  auto* supervisor = started<tVanticZarvoAIImmediateTransferSupervisor>(runner, kTapName, status);
  EXPECT_EQ(status.getCode(), -89000);
  // A refused start leaves the supervisor in the map, without a primitive.
  ASSERT_NE(supervisor, nullptr);
  EXPECT_EQ(supervisor->getPrimitive(), nullptr);
  // Both counts are needed for the claim: the pool shows no reservation and the shared counter
  // shows nothing outstanding, so the primitive was returned and not merely forgotten.
  EXPECT_EQ(isReserved(*pool_), 0u);
  EXPECT_EQ(outstanding_.get(), 0u);
  // Every life-cycle code reaches no primitive and is refused.
  tStatus2 commit;
  supervisor->control(nRSLAY100::kCommit, nullptr, nullptr, commit);
  EXPECT_LT(commit.getCode(), 0);
}

}  // namespace
