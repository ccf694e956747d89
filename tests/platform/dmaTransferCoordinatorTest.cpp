#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "platform/busdv/tDeviceTree.h"
#include "platform/dmaco/tDMAChannelSupervisor.h"
#include "platform/dmaco/tDMATransferCoordinatorSupervisor.h"
#include "platform/dmaco/tDeviceRegistrar.h"
#include "platform/dmaco/tKOSVADMAReservationStrategy.h"
#include "platform/ertrc/statusCodes.h"
#include "platform/kosva/tClock.h"
#include "platform/kosva/tMemBlock.h"
#include "platform/obmod/tByteStream.h"
#include "platform/rslay/supervisorCodes.h"
#include "platform/rslay/tTaskRunner.h"
#include "platform/strma/tInputBufferSupervisor.h"
#include "platform/strma/tOutputBufferSupervisor.h"
#include "simulator/pci/tVirtualDmaEngine.h"

namespace {

using nERTRC100::tStatus2;

constexpr u32 kDeviceNumber = 7;
const nOBMOD100::tGUID kDevice(0x2599561A, 0xEF61, 0x44A2, {0x9E, 0x7C, 0x82, 0x04, 0x69, 0x45, 0xFC, 0xC2});

// The words 0, 1, 2, ... up to a limit, as a board function would offer them.
class tRamp final : public nACQSIM::iDmaSource {
 public:
  explicit tRamp(u32 limit) : limit_(limit) {}
  u32 pull(u32* elements, u32 count) override {
    u32 given = 0;
    while (given < count && next_ < limit_) elements[given++] = next_++;
    return given;
  }
  u32 produced() const { return next_; }

 private:
  u32 limit_;
  u32 next_ = 0;
};

// What a device FIFO leaves behind at the end: `count` words from `first` on.
class tTail final : public nSTRMA100::iSampleSource {
 public:
  tTail(u32 first, u32 count) : next_(first), end_(first + count) {}
  u32 read(void* destination, u32 count, tStatus2&) override {
    auto* words = static_cast<u32*>(destination);
    u32 given = 0;
    while (given < count / 4 && next_ < end_) words[given++] = next_++;
    return given * 4;
  }
  u32 pendingCount(tStatus2&) override { return 0; }
  u32 availableGranule(tStatus2&) override { return next_ < end_ ? 4 : 0; }
  void notifyMoved(u32, tStatus2&) override {}

 private:
  u32 next_;
  u32 end_;
};

// What a board function takes from a channel that writes the board, at most `room` elements at a time.
class tCollector final : public nACQSIM::iDmaSink {
 public:
  explicit tCollector(u32 room) : room_(room) {}
  u32 push(const u32* elements, u32 count) override {
    const u32 taken = std::min(count, room_);
    taken_.insert(taken_.end(), elements, elements + taken);
    return taken;
  }
  const std::vector<u32>& taken() const { return taken_; }

 private:
  u32 room_;
  std::vector<u32> taken_;
};

// Counts the notices that the last data have moved, and the blocks the channel had done at the first.
class tHandOver final : public nOBMOD100::tClassHead<tHandOver, "tHandOver",
                                                     nDMACO100::iCoordinatorDataMovementCompleteObserver> {
 public:
  explicit tHandOver(nACQSIM::tVirtualDmaEngine& engine) : engine_(engine) {}
  void notifyDataMovementComplete(const tStatus2&, tStatus2&) override {
    // The count is stored before the notice shows, as the test reads them in that order.
    if (notices_ == 0) blocksAtFirst_ = engine_.getBlocksDone(2);
    ++notices_;
  }
  u32 notices() const { return notices_; }
  u64 blocksAtFirst() const { return blocksAtFirst_; }

 private:
  nACQSIM::tVirtualDmaEngine& engine_;
  std::atomic<u32> notices_{0};
  std::atomic<u64> blocksAtFirst_{0};
};

// Adds a supervisor under the index its settings carry.
template <class Settings>
void add(nRSLAY100::tTaskRunner& runner, const char* className, Settings settings, u32 index,
         tStatus2& status,
         nRSLAY100::tTaskRunner::tControl control = nRSLAY100::tTaskRunner::tControl::kLifeCycle) {
  settings.setRuntimePrimitiveID(index);
  nOBMOD100::tByteStreamWriter writer;
  i32 code = 0;
  writer.writeObject(&settings, code);
  runner.addSupervisor(className, writer.getBytes(), status, control);
}

// Adds at 0 an output buffer of `bytes` bytes, byte i being i * step + first.
void addOutputBuffer(nRSLAY100::tTaskRunner& runner, u32 bytes, u8 step, u8 first, tStatus2& status) {
  nSTRMA100::tOutputBufferSettings buffer;
  if (!buffer.data.resize(bytes)) return status.raise(nERTRC100::kStatusAllocationFailed);
  for (u32 i = 0; i < bytes; ++i) buffer.data[i] = u8(i * step + first);
  add(runner, "nSTRMA100::tOutputBufferSupervisor", buffer, 0, status);
}

// Whether the board took that buffer whole and in order, its last element padded with zeros.
void expectBufferTaken(const std::vector<u32>& taken, u32 bytes, u8 step, u8 first) {
  std::vector<u8> expected(bytes);
  for (u32 i = 0; i < bytes; ++i) expected[i] = u8(i * step + first);
  expected.resize((bytes + 3) & ~3u, 0);
  std::vector<u8> sent(taken.size() * 4);
  std::memcpy(sent.data(), taken.data(), sent.size());
  EXPECT_EQ(sent, expected);
}

class DMATransferCoordinator : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.addDevice(tree_.addNode(nullptr), kDeviceNumber, &bus_);
    tStatus2 status;
    nDMACO100::tDeviceRegistrar::registerDevice(kDevice, &strategy_, status);
    ASSERT_EQ(status.getCode(), 0);
  }
  void TearDown() override { nDMACO100::tDeviceRegistrar::unregisterDevice(kDevice); }

  // Buffer at 0, channel at 1, coordinator at 2.
  void build(u32 capacity, tStatus2& status) {
    nSTRMA100::tInputBufferSettings buffer;
    buffer.capacity = capacity;
    add(runner_, "nSTRMA100::tInputBufferSupervisor", buffer, 0, status);
    addChannel(runner_, status);
  }
  // Channel 2 at 1, and at 2 the coordinator of the buffer at 0 through it, in blocks of 64 bytes.
  static void addChannel(
      nRSLAY100::tTaskRunner& runner, tStatus2& status,
      nRSLAY100::tTaskRunner::tControl control = nRSLAY100::tTaskRunner::tControl::kLifeCycle) {
    nDMACO100::tDMAChannelSettings channel;
    channel.device = kDevice;
    channel.channel = 2;
    add(runner, "nDMACO100::tDMAChannelSupervisor", channel, 1, status);
    nDMACO100::tDMATransferCoordinatorSettings coordinator;
    coordinator.channelSupervisorKey = 1;
    coordinator.bufferSupervisorKey = 0;
    coordinator.blockBytes = 64;
    coordinator.blockCount = 4;
    add(runner, "nDMACO100::tDMATransferCoordinatorSupervisor", coordinator, 2, status, control);
  }
  nSTRMA100::tStreamBuffer& buffer() {
    return *nOBMOD100::cast<nSTRMA100::tInputBufferSupervisor>(runner_.getMap().find(0))->getStreamBuffer();
  }
  nDMACO100::iCompletionSink& sink() {
    tStatus2 status;
    return *nOBMOD100::cast<nDMACO100::iDMATransferCoordinatorSupervisor>(runner_.getMap().find(2))
                ->getCompletionSink(status);
  }
  // Runs the board until the source has given all and the stream holds `bytes`, or for 10 s at most.
  void runUntil(const tRamp& ramp, u32 words, u64 bytes) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((ramp.produced() < words || buffer().getTotalWritten() < bytes) &&
           std::chrono::steady_clock::now() < limit) {
      board_.step(1);
      std::this_thread::yield();
    }
  }
  std::vector<u32> words() {
    std::vector<u32> all(buffer().getCount() / 4);
    tStatus2 status;
    buffer().read(reinterpret_cast<u8*>(all.data()), u32(all.size() * 4), 0, status);
    return all;
  }

  nACQSIM::tVirtualPciBoard board_;
  nACQSIM::tVirtualDmaEngine engine_{board_};
  nBUSDV100::tBus bus_{board_};
  nBUSDV100::iDeviceTree tree_;
  nBUSDV100::tDeviceTreeInstall install_{&tree_};
  nDMACO100::tKOSVADMAReservationStrategy strategy_{kDeviceNumber};
  tStatus2 runnerStatus_;
  nRSLAY100::tTaskRunner runner_{runnerStatus_};
};

TEST_F(DMATransferCoordinator, MovesEveryBlockIntoTheStreamThenTheTailAndEndsItOnce) {
  tStatus2 status;
  build(4096, status);
  runner_.start(status);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_EQ(strategy_.reservedCount(), 1u);
  tRamp ramp(40);  // two blocks and a half
  engine_.connectSource(2, &ramp);
  runUntil(ramp, 40, 128);
  EXPECT_GE(buffer().getTotalWritten(), 128u);
  EXPECT_EQ(engine_.getBlocksDone(2), 2u);
  EXPECT_TRUE(engine_.isRunning(2));

  tTail tail(40, 3);
  sink().setSampleSource(&tail, status);
  sink().complete(tStatus2(), status);
  tStatus2 late;
  late.raise(-200010);
  sink().complete(late, status);
  EXPECT_FALSE(engine_.isRunning(2));
  EXPECT_TRUE(buffer().isFinished());
  EXPECT_EQ(buffer().getOutcome().getCode(), 0);
  std::vector<u32> expected(43);
  for (u32 i = 0; i < 43; ++i) expected[i] = i;
  EXPECT_EQ(words(), expected);

  runner_.stop(status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(strategy_.reservedCount(), 0u);
  EXPECT_EQ(bus_.interruptConnectionCount(), 0u);
}

TEST_F(DMATransferCoordinator, ArmingAgainRepeatsTheTransferAndAFullStreamEndsWith200222) {
  tStatus2 status;
  build(128, status);
  runner_.start(status);
  tRamp first(32);
  engine_.connectSource(2, &first);
  runUntil(first, 32, 128);
  sink().complete(tStatus2(), status);
  EXPECT_EQ(buffer().getOutcome().getCode(), 0);
  EXPECT_EQ(words().size(), 32u);
  runner_.stop(status);

  runner_.start(status);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_FALSE(buffer().isFinished());
  tRamp second(64);
  engine_.connectSource(2, &second);
  runUntil(second, 64, 128);
  sink().complete(tStatus2(), status);
  EXPECT_EQ(buffer().getOutcome().getCode(), -200222);
  EXPECT_EQ(words().size(), 32u);
  runner_.stop(status);
}

// An output buffer's bytes reach the board in order, the last block padded with zeros, and the chain
// ends after them: with a short first block, a block padded, a ring filled exactly once (its chain
// ended after the fact), and refills of blocks the channel has sent. Channel 2 is left with the
// block-done flag of an earlier run that nobody acknowledged. The data-movement observer hears once,
// when the chain's last block has gone, and not again at the reported end.
TEST_F(DMATransferCoordinator, SendsAnOutputBufferToTheBoardAndEndsTheChainAfterItsLastBytes) {
  {
    tStatus2 status;
    nDMACO100::tDMAChannel* earlier = strategy_.reserveChannel(2, status);
    ASSERT_NE(earlier, nullptr);
    nKOSVA::tMemBlockReferenceBase descriptor, data;
    i32 word = 0;
    descriptor.allocate(nDMACO100::kDescriptorBytes, nKOSVA::kMemBlockForDMA, 8, &word);
    data.allocate(4, nKOSVA::kMemBlockForDMA, 8, &word);
    nDMACO100::tDMAChannel::buildRing(descriptor, data, 4, 1, status);
    nDMACO100::tDMAChannel::endChain(descriptor, 0, 4, status);
    tCollector nobody(1);
    engine_.connectSink(2, &nobody);
    earlier->configureRing(nDMACO100::tDMADirection::toBoard, status);
    earlier->start(descriptor.getPhysicalAddress(), true, status);
    ASSERT_EQ(status.getCode(), 0);
    board_.step(1);
    EXPECT_FALSE(engine_.isRunning(2));
    EXPECT_TRUE(engine_.isRaised());
    // A start clears the flag that would pass for its first block.
    earlier->start(descriptor.getPhysicalAddress(), true, status);
    EXPECT_FALSE(engine_.isRaised());
    board_.step(1);
    EXPECT_TRUE(engine_.isRaised()) << "its own first block";
    strategy_.releaseChannel(earlier, status);
  }
  struct tCase {
    u32 bytes;
    u64 blocks;
  };
  for (const tCase c : {tCase{600, 10}, tCase{40, 1}, tCase{42, 1}, tCase{256, 4}}) {
    SCOPED_TRACE(c.bytes);
    tStatus2 status;
    nRSLAY100::tTaskRunner runner(status);
    addOutputBuffer(runner, c.bytes, 7, 1, status);
    addChannel(runner, status);
    tCollector collector(5);
    engine_.connectSink(2, &collector);
    const u64 before = engine_.getBlocksDone(2);
    tHandOver handOver(engine_);
    nOBMOD100::cast<nDMACO100::iDMATransferCoordinatorSupervisor>(runner.getMap().find(2))
        ->getCompletionSink(status)
        ->setDataMovementObserver(&handOver, status);
    runner.start(status);
    ASSERT_EQ(status.getCode(), 0);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (
        (engine_.isRunning(2) || engine_.getBlocksDone(2) - before < c.blocks || handOver.notices() == 0) &&
        std::chrono::steady_clock::now() < limit) {
      board_.step(1);
      std::this_thread::yield();
    }
    EXPECT_FALSE(engine_.isRunning(2));
    EXPECT_EQ(engine_.getBlocksDone(2) - before, c.blocks);
    EXPECT_EQ(engine_.getFaults(2), 0u);
    expectBufferTaken(collector.taken(), c.bytes, 7, 1);
    EXPECT_EQ(handOver.notices(), 1u);
    EXPECT_EQ(handOver.blocksAtFirst() - before, c.blocks);

    auto* coordinatorSupervisor =
        nOBMOD100::cast<nDMACO100::tDMATransferCoordinatorSupervisor>(runner.getMap().find(2));
    tStatus2 status2;
    nDMACO100::iCompletionSink* sink = coordinatorSupervisor->getCompletionSink(status2);
    tStatus2 outcome;
    outcome.raise(-200016);
    sink->complete(outcome, status2);
    sink->complete(tStatus2(), status2);
    tStatus2 finished;
    EXPECT_TRUE(nOBMOD100::cast<nSTRMA100::tOutputBufferSupervisor>(runner.getMap().find(0))
                    ->waitFinished(0, finished));
    EXPECT_EQ(finished.getCode(), -200016) << "the first report counts";
    EXPECT_EQ(handOver.notices(), 1u);
    runner.stop(status);
    EXPECT_EQ(status.getCode(), 0);
    EXPECT_EQ(strategy_.reservedCount(), 0u);
    engine_.connectSink(2, nullptr);
  }
}

// A board FIFO held until its generation starts: it takes `room` elements and no more until let go.
class tHeldFIFO final : public nACQSIM::iDmaSink {
 public:
  explicit tHeldFIFO(u32 room) : room_(room) {}
  u32 push(const u32* elements, u32 count) override {
    const u32 free = taken_.size() < room_ ? room_ - u32(taken_.size()) : 0;
    const u32 taken = held_ ? std::min(count, free) : count;
    taken_.insert(taken_.end(), elements, elements + taken);
    count_ = u32(taken_.size());
    return taken;
  }
  void letGo() { held_ = false; }
  const std::vector<u32>& taken() const { return taken_; }
  // From any thread.
  u32 count() const { return count_; }

 private:
  u32 room_;
  std::atomic<bool> held_{true};
  std::vector<u32> taken_;
  std::atomic<u32> count_{0};
};

// A first-transfer target that counts its signals and keeps how much the FIFO held at the first.
class tFirstTransfer final : public nDMACO100::iDMACompletionTarget {
 public:
  explicit tFirstTransfer(const tHeldFIFO& fifo) : fifo_(fifo) {}
  void signalFirstTransfer() override {
    if (signals_ == 0) heldAtFirst_ = fifo_.count();
    ++signals_;
  }
  u32 signals() const { return signals_; }
  u32 heldAtFirst() const { return heldAtFirst_; }

 private:
  const tHeldFIFO& fifo_;
  std::atomic<u32> signals_{0};
  std::atomic<u32> heldAtFirst_{0};
};

// A ring toward the board whose channel has a first-transfer target starts with a head of one
// element: its block-done tells the target while a held FIFO has room for less than a block (3 of the
// 16 elements a block holds), and the data then reach the board whole and in order, the chain ending
// after the last bytes: past the first pass, in block 0's tail, at block 0's end, or in the head
// itself. The head is a block of the channel's own and refills nothing.
TEST_F(DMATransferCoordinator, AFirstTransferTargetIsToldOnceTheFirstElementIsInAHeldFIFO) {
  struct tCase {
    u32 bytes;
    u64 blocks;  // the channel's, the head's among them
  };
  for (const tCase c : {tCase{600, 11}, tCase{40, 2}, tCase{64, 2}, tCase{4, 1}, tCase{2, 1}}) {
    SCOPED_TRACE(c.bytes);
    tStatus2 status;
    nRSLAY100::tTaskRunner runner(status);
    addOutputBuffer(runner, c.bytes, 5, 3, status);
    addChannel(runner, status, nRSLAY100::tTaskRunner::tControl::kNone);
    tHeldFIFO fifo(3);
    engine_.connectSink(2, &fifo);
    tFirstTransfer target(fifo);
    runner.start(status);
    ASSERT_EQ(status.getCode(), 0);
    // The target registers before the coordinator's arm, as a FIFO primitive does at its commit.
    nDMACO100::tDMAChannel* channel =
        nOBMOD100::cast<nDMACO100::iDMAChannelSupervisor>(runner.getMap().find(1))->getChannel(status);
    ASSERT_NE(channel, nullptr);
    channel->registerCompletion({nDMACO100::kCompletionFirstTransfer, &target}, status);
    auto* coordinator =
        nOBMOD100::cast<nDMACO100::tDMATransferCoordinatorSupervisor>(runner.getMap().find(2));
    const u64 before = engine_.getBlocksDone(2);
    coordinator->control(nRSLAY100::kCommit, nullptr, nullptr, status);
    coordinator->control(nRSLAY100::kArm, nullptr, nullptr, status);
    ASSERT_EQ(status.getCode(), 0);
    const auto runUntil = [&](const auto& done) {
      const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (!done() && std::chrono::steady_clock::now() < limit) {
        board_.step(1);
        std::this_thread::yield();
      }
    };
    runUntil([&] { return target.signals() != 0; });
    EXPECT_EQ(target.signals(), 1u);
    // The interrupt's acknowledge lets the channel go on before it tells the target.
    EXPECT_GE(target.heldAtFirst(), 1u);
    EXPECT_LE(target.heldAtFirst(), 3u);
    fifo.letGo();
    runUntil([&] { return !engine_.isRunning(2) && engine_.getBlocksDone(2) - before >= c.blocks; });
    EXPECT_FALSE(engine_.isRunning(2));
    EXPECT_EQ(engine_.getBlocksDone(2) - before, c.blocks);
    EXPECT_EQ(engine_.getFaults(2), 0u);
    EXPECT_EQ(target.signals(), 1u);
    expectBufferTaken(fifo.taken(), c.bytes, 5, 3);

    coordinator->control(nRSLAY100::kDisarm, nullptr, nullptr, status);
    coordinator->control(nRSLAY100::kUncommit, nullptr, nullptr, status);
    channel->unregisterCompletion({nDMACO100::kCompletionFirstTransfer, &target}, status);
    runner.stop(status);
    EXPECT_EQ(status.getCode(), 0);
    engine_.connectSink(2, nullptr);
  }
}

TEST_F(DMATransferCoordinator, RefusesAMissingPeerABadBlockAndAnUnregisteredDevice) {
  tStatus2 status;
  nDMACO100::tDMATransferCoordinatorSettings odd;
  odd.blockBytes = 6;
  add(runner_, "nDMACO100::tDMATransferCoordinatorSupervisor", odd, 0, status);
  runner_.start(status);
  EXPECT_EQ(status.getCode(), -50005);

  nRSLAY100::tTaskRunner lonely(status);
  status = tStatus2();
  add(lonely, "nDMACO100::tDMATransferCoordinatorSupervisor", nDMACO100::tDMATransferCoordinatorSettings(), 0,
      status);
  lonely.start(status);
  EXPECT_EQ(status.getCode(), -89000);

  // A ring of one block cannot be refilled behind the channel.
  nRSLAY100::tTaskRunner single(status);
  status = tStatus2();
  add(single, "nSTRMA100::tOutputBufferSupervisor", nSTRMA100::tOutputBufferSettings(), 0, status);
  nDMACO100::tDMAChannelSettings channel;
  channel.device = kDevice;
  add(single, "nDMACO100::tDMAChannelSupervisor", channel, 1, status);
  nDMACO100::tDMATransferCoordinatorSettings one;
  one.channelSupervisorKey = 1;
  one.bufferSupervisorKey = 0;
  one.blockCount = 1;
  add(single, "nDMACO100::tDMATransferCoordinatorSupervisor", one, 2, status);
  single.start(status);
  EXPECT_EQ(status.getCode(), -50005);
  EXPECT_EQ(strategy_.reservedCount(), 0u);

  nRSLAY100::tTaskRunner stranger(status);
  status = tStatus2();
  nDMACO100::tDMAChannelSettings unknown;
  add(stranger, "nDMACO100::tDMAChannelSupervisor", unknown, 0, status);
  stranger.start(status);
  EXPECT_EQ(status.getCode(), -50004);
}

// A head takes the first bytes of block 0 and chains to a tail over the rest, which goes on to block 1
// as descriptor 0 does; a head it cannot split off, or no room for the two, is refused.
TEST(DMAChannelRing, AHeadSplitsBlockZeroAndRefusesWhatItCannotSplit) {
  nKOSVA::tMemBlockReferenceBase descriptors, data;
  i32 word = 0;
  descriptors.allocate(5 * nDMACO100::kDescriptorBytes, nKOSVA::kMemBlockForDMA, 8, &word);
  data.allocate(3 * 16, nKOSVA::kMemBlockForDMA, 8, &word);
  ASSERT_EQ(word, 0);
  tStatus2 status;
  nDMACO100::tDMAChannel::buildRing(descriptors, data, 16, 3, status);
  nDMACO100::tDMAChannel::buildHead(descriptors, 3, 4, status);
  ASSERT_EQ(status.getCode(), 0);
  const auto* words = reinterpret_cast<const u32*>(descriptors.getPointer());
  const u32 base = u32(descriptors.getPhysicalAddress());
  const u32 block = u32(data.getPhysicalAddress());
  EXPECT_EQ(std::vector<u32>(words, words + 15),
            (std::vector<u32>{16, block, base + 12, 16, block + 16, base + 24, 16, block + 32, base, 4, block,
                              base + 48, 12, block + 4, base + 12}));

  struct tCase {
    u32 count;
    u32 headBytes;
    i32 code;
  };
  for (const tCase c : {tCase{3, 0, -50005}, tCase{3, 6, -50005}, tCase{3, 16, -50005}, tCase{1, 4, -50005},
                        tCase{4, 4, -50175}}) {
    SCOPED_TRACE(c.count * 100 + c.headBytes);
    tStatus2 refused;
    nDMACO100::tDMAChannel::buildHead(descriptors, c.count, c.headBytes, refused);
    EXPECT_EQ(refused.getCode(), c.code);
  }
}

TEST(DMAChannelProvider, HandsOutEachChannelOnceAndRefusesNumbersTheBoardHasNot) {
  nACQSIM::tVirtualPciBoard board;
  nBUSDV100::tBus bus(board);
  nBUSDV100::iDeviceTree tree;
  nBUSDV100::tDeviceTreeInstall install(&tree);
  tree.addDevice(tree.addNode(nullptr), kDeviceNumber, &bus);
  nDMACO100::tKOSVADMAReservationStrategy strategy(kDeviceNumber, 2);
  tStatus2 status;
  nDMACO100::tDMAChannel* first = strategy.reserveChannel(nDMACO100::kAnyChannel, status);
  nDMACO100::tDMAChannel* second = strategy.reserveChannel(nDMACO100::kAnyChannel, status);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->getNumber(), 0u);
  EXPECT_EQ(second->getNumber(), 1u);
  EXPECT_EQ(strategy.reserveChannel(nDMACO100::kAnyChannel, status), nullptr);
  EXPECT_EQ(status.getCode(), -50103);
  status = tStatus2();
  EXPECT_EQ(strategy.reserveChannel(2, status), nullptr);
  EXPECT_EQ(status.getCode(), -50005);
  status = tStatus2();
  first->write(nDMACO100::kChannelDescriptorAddress, 0x1234);
  EXPECT_EQ(board.accessLog(nACQSIM::tSpaceId::chip).back(),
            (nACQSIM::tAccess{nACQSIM::tSpaceId::chip, nACQSIM::tDirection::write, 32, 0x520, 0x1234}));
  strategy.releaseChannel(first, status);
  EXPECT_EQ(first, nullptr);
  strategy.releaseChannel(second, status);
  EXPECT_EQ(bus.openWindowCount(), 0u);
  nDMACO100::tKOSVADMAReservationStrategy absent(99);
  EXPECT_EQ(absent.reserveChannel(0, status), nullptr);
  EXPECT_LT(status.getCode(), 0);
}

}  // namespace

namespace {

// A bulk endpoint's pipe and the device behind it. Each transfer count asks for one transfer of at most
// that many bytes; the device answers the oldest asked with what it has produced, and once its data have
// ended it answers the rest short or empty. Every other count is dropped, as one whose predecessor is
// still unanswered would be. Transfers sent to the device are kept.
class tDevicePipe final : public nDMACO100::iTransferPipe, public nDMACO100::iAdditiveTransferCountStrategy {
 public:
  void produce(const std::vector<u8>& bytes) {
    std::lock_guard guard(lock_);
    data_.insert(data_.end(), bytes.begin(), bytes.end());
    answerLocked();
  }
  void endData() {
    std::lock_guard guard(lock_);
    ended_ = true;
    answerLocked();
  }
  // A new acquisition: the data have not ended.
  void restart() {
    std::lock_guard guard(lock_);
    ended_ = false;
  }
  // The next read fails by itself with `code`.
  void fail(i32 code) {
    std::lock_guard guard(lock_);
    failure_ = code;
    changed_.notify_all();
  }
  // Lets the device answer a transfer longer than asked.
  void answerLonger(u32 extra) { extra_ = extra; }
  u32 outstanding() {
    std::lock_guard guard(lock_);
    return u32(asked_.size());
  }
  void waitAsked(std::size_t count) {
    std::unique_lock guard(lock_);
    changed_.wait(guard, [&] { return asked_.size() >= count; });
  }
  // Waits until the device has sent all it produced, as it has before it reports its end.
  void waitAllSent() {
    std::unique_lock guard(lock_);
    changed_.wait(guard, [&] { return data_.empty(); });
  }

  // The device forgets every count it has not answered, as its endpoint does when connected again.
  void forgetCounts() {
    std::lock_guard guard(lock_);
    asked_.clear();
  }

  // The device produces `bytes` and ends its data only once the coordinator has been told of a good
  // end, as a run does whose end a report left over from an earlier run came before; with `refusal`,
  // it refuses the first count granted after that.
  void produceAfterTheEnd(std::vector<u8> bytes, i32 refusal = 0) {
    std::lock_guard guard(lock_);
    late_ = std::move(bytes);
    lateRefusal_ = refusal;
  }

  // The next count that goes out is refused with `code`: it is never answered.
  void refuseNext(i32 code) {
    std::lock_guard guard(lock_);
    refuseNext_ = code;
  }

  u32 addTransferCount(u32 count, tStatus2&) override {
    std::lock_guard guard(lock_);
    if (drop_ = !drop_; drop_) return 0;
    if (refuseNext_ != 0) {
      refusal_ = std::exchange(refuseNext_, 0);
      return 1;
    }
    asked_.push_back(count);
    answerLocked();
    changed_.notify_all();
    return 1;
  }
  u32 addReleaseCount(u32, tStatus2&) override { return 1; }
  // Asked by a good end before it drains.
  void takeRefusal(tStatus2& status) override {
    std::lock_guard guard(lock_);
    if (!late_.empty()) {
      data_.insert(data_.end(), late_.begin(), late_.end());
      late_.clear();
      ended_ = true;
      refuseNext_ = std::exchange(lateRefusal_, 0);
      answerLocked();
    }
    if (refusal_ != 0) status.raise(refusal_);
  }
  u32 readTransfer(std::span<u8> buffer, tStatus2& status) override {
    std::unique_lock guard(lock_);
    changed_.wait(guard, [&] { return cancelled_ || failure_ != 0 || !queue_.empty(); });
    if (cancelled_ || failure_ != 0) {
      status.raise(cancelled_ ? -50150 : std::exchange(failure_, 0));
      return 0;
    }
    std::vector<u8> transfer = std::move(queue_.front());
    queue_.erase(queue_.begin());
    std::copy_n(transfer.begin(), std::min(buffer.size(), transfer.size()), buffer.begin());
    return u32(transfer.size());
  }
  void writeTransfer(std::span<const u8> transfer, tStatus2& status) override {
    std::lock_guard guard(lock_);
    if (failure_ != 0) {
      status.raise(std::exchange(failure_, 0));
      return;
    }
    sent_.emplace_back(transfer.begin(), transfer.end());
    changed_.notify_all();
  }
  void cancel() override {
    std::lock_guard guard(lock_);
    cancelled_ = true;
    changed_.notify_all();
  }
  void resume() override {
    std::lock_guard guard(lock_);
    cancelled_ = false;
  }
  void setParameter(u32) override {}
  u32 getParameter() const override { return 0; }
  nDMACO100::iAdditiveTransferCountStrategy* getCountStrategy() override { return this; }
  std::vector<std::vector<u8>> waitSent(std::size_t count) {
    std::unique_lock guard(lock_);
    changed_.wait(guard, [&] { return sent_.size() >= count; });
    return sent_;
  }

 private:
  void answerLocked() {
    while (!asked_.empty() && (ended_ || data_.size() >= asked_.front())) {
      const std::size_t n = std::min<std::size_t>(asked_.front() + extra_, data_.size());
      queue_.emplace_back(data_.begin(), data_.begin() + std::ptrdiff_t(n));
      data_.erase(data_.begin(), data_.begin() + std::ptrdiff_t(n));
      asked_.erase(asked_.begin());
    }
    changed_.notify_all();
  }

  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<u8> data_;
  std::vector<u32> asked_;
  std::vector<std::vector<u8>> queue_;
  std::vector<std::vector<u8>> sent_;
  std::vector<u8> late_;
  i32 lateRefusal_ = 0;
  bool ended_ = false;
  bool drop_ = false;
  bool cancelled_ = false;
  i32 failure_ = 0;
  i32 refuseNext_ = 0;
  i32 refusal_ = 0;
  std::atomic<u32> extra_{0};
};

// Keeps the outcome the coordinator ended its stream with.
class tOutcome final : public nOBMOD100::tClassHead<tOutcome, "tOutcome",
                                                    nDMACO100::iCoordinatorDataMovementCompleteObserver> {
 public:
  void notifyDataMovementComplete(const tStatus2& outcome, tStatus2&) override {
    code = outcome.getCode();
    ++notices;
  }
  std::atomic<i32> code{1};
  std::atomic<u32> notices{0};
};

std::vector<u8> bytes(u32 first, u32 count) {
  std::vector<u8> all(count);
  for (u32 i = 0; i < count; ++i) all[i] = u8(first + i);
  return all;
}

// A task of a buffer at 0 and at 2 a coordinator without a channel, in two blocks of 16 bytes, over a
// device's pipe; an output buffer holds 36 bytes.
struct tPipeTask {
  explicit tPipeTask(bool output) {
    tStatus2 status;
    if (output) {
      nSTRMA100::tOutputBufferSettings buffer;
      EXPECT_TRUE(buffer.data.resize(36));
      for (u32 i = 0; i < 36; ++i) buffer.data[i] = u8(i * 3 + 1);
      add(runner, "nSTRMA100::tOutputBufferSupervisor", buffer, 0, status);
    } else {
      nSTRMA100::tInputBufferSettings buffer;
      buffer.capacity = 256;
      add(runner, "nSTRMA100::tInputBufferSupervisor", buffer, 0, status);
    }
    nDMACO100::tDMATransferCoordinatorSettings coordinator;
    coordinator.bufferSupervisorKey = 0;
    coordinator.blockBytes = 16;
    coordinator.blockCount = 2;
    add(runner, "nDMACO100::tDMATransferCoordinatorSupervisor", coordinator, 2, status);
    auto* supervisor = nOBMOD100::cast<nDMACO100::iDMATransferCoordinatorSupervisor>(runner.getMap().find(2));
    sink = supervisor->getCompletionSink(status);
    sink->setPipe(&pipe, status);
    EXPECT_EQ(status.getCode(), 0);
  }
  nSTRMA100::tStreamBuffer& stream() {
    return *nOBMOD100::cast<nSTRMA100::tInputBufferSupervisor>(runner.getMap().find(0))->getStreamBuffer();
  }
  std::vector<u8> streamed() {
    std::vector<u8> got(stream().getCount());
    tStatus2 read;
    stream().read(got.data(), u32(got.size()), 0, read);
    return got;
  }
  // Waits, 10 s at most, for the worker to end the stream by itself.
  bool waitFinished() {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!stream().isFinished() && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
    return stream().isFinished();
  }

  tDevicePipe pipe;
  tStatus2 runnerStatus;
  nRSLAY100::tTaskRunner runner{runnerStatus};
  nDMACO100::iCompletionSink* sink = nullptr;
};

// The device's data arrive in the stream in order, whatever was still on its way when the good end was
// reported: the end waits for every granted transfer, the last short and the rest empty. A transfer
// longer than a block loses its tail and ends the stream with -200222. Only the first end counts, and
// the next arm reads again.
TEST(DMATransferCoordinatorPipe, AGoodEndReadsEveryGrantedTransferIntoTheStream) {
  const u32 total = 16 * 5 + 7;
  std::vector<u8> cut;
  for (u32 at = 0; at < total; at += 19) {
    const std::vector<u8> piece = bytes(at, std::min(16u, total - at));
    cut.insert(cut.end(), piece.begin(), piece.end());
  }
  struct tCase {
    u32 extra;
    std::vector<u8> expected;
    i32 outcome;
  };
  const tCase cases[] = {{0, bytes(0, total), 0}, {3, cut, -200222}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.extra);
    tPipeTask task(false);
    task.pipe.answerLonger(c.extra);
    for (int run = 0; run < 2; ++run) {
      tStatus2 status;
      task.pipe.restart();
      task.runner.start(status);
      ASSERT_EQ(status.getCode(), 0);
      task.pipe.produce(bytes(0, total));
      task.pipe.endData();
      task.pipe.waitAllSent();
      task.sink->complete(tStatus2(), status);
      tStatus2 late;
      late.raise(-200361);
      task.sink->complete(late, status);
      EXPECT_TRUE(task.stream().isFinished());
      EXPECT_EQ(task.stream().getOutcome().getCode(), c.outcome);
      EXPECT_EQ(task.streamed(), c.expected);
      EXPECT_EQ(task.pipe.outstanding(), 0u);
      task.runner.stop(status);
      EXPECT_EQ(status.getCode(), 0);
    }
  }
}

// A good end does not wait for the transfer of a count the device refused: the stream ends with the
// refusal.
TEST(DMATransferCoordinatorPipe, AGoodEndAfterARefusedCountEndsWithTheRefusal) {
  tPipeTask task(false);
  tStatus2 status;
  task.pipe.refuseNext(-50150);
  task.runner.start(status);
  ASSERT_EQ(status.getCode(), 0);
  task.pipe.waitAsked(1);
  task.pipe.produce(bytes(0, 16));
  task.pipe.waitAllSent();
  task.sink->complete(tStatus2(), status);
  EXPECT_TRUE(task.stream().isFinished());
  EXPECT_EQ(task.stream().getOutcome().getCode(), -50150);
  task.runner.stop(status);
}

// A good end at the device's data end reported before the device has sent its data, as one left over
// from an earlier run is, reads on, granting counts, until the data end: the stream holds all of them.
// A count the device refuses while the end reads on ends the stream with the refusal once the data
// have ended. Any other good end, a stop's, takes only the transfers already granted.
TEST(DMATransferCoordinatorPipe, AGoodEndAtTheDataEndBeforeTheDataReadsOnUntilTheyEnd) {
  const u32 total = 16 * 5 + 7;
  struct tCase {
    bool atDataEnd;
    i32 refusal;
    u32 streamed;
  };
  const tCase cases[] = {{true, 0, total}, {true, -50103, 0}, {false, 0, 32}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.atDataEnd) + " " + std::to_string(c.refusal));
    tPipeTask task(false);
    tStatus2 status;
    task.runner.start(status);
    ASSERT_EQ(status.getCode(), 0);
    task.pipe.waitAsked(2);
    task.pipe.produceAfterTheEnd(bytes(0, total), c.refusal);
    if (c.atDataEnd) {
      task.sink->completeAtDataEnd(tStatus2(), status);
    } else {
      task.sink->complete(tStatus2(), status);
    }
    EXPECT_TRUE(task.stream().isFinished());
    EXPECT_EQ(task.stream().getOutcome().getCode(), c.refusal);
    if (c.refusal == 0) {
      EXPECT_EQ(task.streamed(), bytes(0, c.streamed));
    }
    task.runner.stop(status);
    EXPECT_EQ(status.getCode(), 0);
  }
}

// A good end does not wait for good for the transfers of counts the device forgot: once none has come
// for a while, the stream ends with what arrived and a time-out, since the data had not ended, and the
// next arm reads again.
TEST(DMATransferCoordinatorPipe, AGoodEndGivesUpOnTransfersTheDeviceForgotWithATimeOut) {
  tPipeTask task(false);
  tStatus2 status;
  {
    nKOSVA::tManualClock clock;
    nKOSVA::tClockOverride use(clock);
    task.runner.start(status);
    ASSERT_EQ(status.getCode(), 0);
    task.pipe.waitAsked(2);
    task.pipe.produce(bytes(0, 16));
    while (task.stream().getCount() < 16) std::this_thread::yield();
    task.pipe.forgetCounts();
    task.sink->complete(tStatus2(), status);
    EXPECT_TRUE(task.stream().isFinished());
    EXPECT_EQ(task.stream().getOutcome().getCode(), -50400);
    EXPECT_EQ(task.streamed(), bytes(0, 16));
    task.runner.stop(status);
    EXPECT_EQ(status.getCode(), 0);
  }
  // The worker may have granted a count after the device forgot the others: the next arm connects the
  // endpoint again, and the device forgets that one too.
  task.pipe.forgetCounts();
  task.pipe.restart();
  task.runner.start(status);
  ASSERT_EQ(status.getCode(), 0);
  task.pipe.produce(bytes(16, 16));
  task.pipe.endData();
  task.pipe.waitAllSent();
  task.sink->complete(tStatus2(), status);
  EXPECT_EQ(task.stream().getOutcome().getCode(), 0);
  EXPECT_EQ(task.streamed(), bytes(16, 16));
  task.runner.stop(status);
  EXPECT_EQ(status.getCode(), 0);
}

// An end with an error and a disarm stop at once, though the device still owes transfers; a pipe that
// fails by itself ends the stream with its error, and the late end changes nothing.
TEST(DMATransferCoordinatorPipe, AnErrorADisarmOrAFailedPipeEndsTheStreamAtOnce) {
  {
    tPipeTask task(false);
    tStatus2 status;
    task.runner.start(status);
    task.pipe.waitAsked(2);
    task.pipe.produce(bytes(0, 20));
    tStatus2 overflow;
    overflow.raise(-200361);
    task.sink->complete(overflow, status);
    EXPECT_EQ(task.stream().getOutcome().getCode(), -200361);
    EXPECT_NE(task.pipe.outstanding(), 0u);
    task.runner.stop(status);
    EXPECT_EQ(status.getCode(), 0);
  }
  {
    tPipeTask task(false);
    tOutcome outcome;
    tStatus2 status;
    task.sink->setDataMovementObserver(&outcome, status);
    task.runner.start(status);
    task.pipe.produce(bytes(0, 8));
    task.runner.stop(status);
    EXPECT_EQ(status.getCode(), 0);
    EXPECT_EQ(outcome.notices, 1u);
    EXPECT_EQ(outcome.code, 0);
  }
  {
    tPipeTask task(false);
    tStatus2 status;
    task.runner.start(status);
    task.pipe.fail(-50405);
    ASSERT_TRUE(task.waitFinished());
    EXPECT_EQ(task.stream().getOutcome().getCode(), -50405);
    task.sink->complete(tStatus2(), status);
    EXPECT_EQ(task.stream().getOutcome().getCode(), -50405);
    task.runner.stop(status);
  }
}

// A reporter whose own status already holds the failure it reports still ends the stream with it.
TEST(DMATransferCoordinatorPipe, AnEndReportedWithAFailedStatusStillEndsTheStream) {
  tPipeTask task(false);
  tStatus2 status;
  task.runner.start(status);
  ASSERT_EQ(status.getCode(), 0);
  task.pipe.waitAsked(2);
  tStatus2 failed;
  failed.raise(-200019);
  tStatus2 reporter = failed;
  task.sink->complete(failed, reporter);
  EXPECT_TRUE(task.stream().isFinished());
  EXPECT_EQ(task.stream().getOutcome().getCode(), -200019);
  EXPECT_EQ(reporter.getCode(), -200019);
  task.runner.stop(status);
  EXPECT_EQ(status.getCode(), 0);
}

// The output buffer goes over the pipe a block a transfer, the last one short; the observer hears once
// that the device holds the last data, and the end tells the buffer. A write that fails ends the
// buffer with its error.
TEST(DMATransferCoordinatorPipe, SendsTheOutputBufferInTransfersOfABlock) {
  tPipeTask task(true);
  nACQSIM::tVirtualPciBoard board;
  nACQSIM::tVirtualDmaEngine engine(board);
  tHandOver handOver(engine);
  tStatus2 status;
  task.sink->setDataMovementObserver(&handOver, status);
  task.runner.start(status);
  ASSERT_EQ(status.getCode(), 0);
  const auto sent = task.pipe.waitSent(3);
  ASSERT_EQ(sent.size(), 3u);
  std::vector<u8> all;
  for (const auto& transfer : sent) all.insert(all.end(), transfer.begin(), transfer.end());
  EXPECT_EQ(sent[2].size(), 4u);
  std::vector<u8> expected(36);
  for (u32 i = 0; i < 36; ++i) expected[i] = u8(i * 3 + 1);
  EXPECT_EQ(all, expected);
  tStatus2 outcome;
  outcome.raise(-200621);
  task.sink->complete(outcome, status);
  EXPECT_EQ(handOver.notices(), 1u);
  auto* buffer = nOBMOD100::cast<nSTRMA100::tOutputBufferSupervisor>(task.runner.getMap().find(0));
  tStatus2 finished;
  EXPECT_TRUE(buffer->waitFinished(0, finished));
  EXPECT_EQ(finished.getCode(), -200621);
  task.runner.stop(status);
  EXPECT_EQ(status.getCode(), 0);

  task.pipe.fail(-50405);
  task.runner.start(status);
  tStatus2 failed;
  EXPECT_TRUE(buffer->waitFinished(10000, failed));
  EXPECT_EQ(failed.getCode(), -50405);
  task.runner.stop(status);
}

}  // namespace
