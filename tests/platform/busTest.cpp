// The platform's device tree, bus object and interrupt line, driven through a virtual board.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/busdv/tDeviceTree.h"
#include "platform/kosva/memory.h"
#include "simulator/pci/tVirtualPciBoard.h"

using namespace nBUSDV100;
using nACQSIM::tAccess;
using nACQSIM::tDirection;
using nACQSIM::tSpaceId;
using nERTRC100::tStatus2;

TEST(DeviceTreeTest, NumbersNodesFromOneAndKeepsNumericAndTagAttributesApart) {
  iDeviceTree tree;
  tDeviceTreeNode& root = tree.addNode(nullptr);
  tDeviceTreeNode& function = tree.addNode(&root);
  EXPECT_EQ(root.number(), 1u);
  EXPECT_EQ(function.number(), 2u);
  EXPECT_EQ(tree.getNode(2), &function);
  EXPECT_EQ(tree.getNode(0), nullptr);
  EXPECT_EQ(tree.getNode(3), nullptr);

  function.setNumericAttribute(1, 0x12D8);
  function.setTagAttribute(1, fourCharTag(" pci"));
  u32 number = 0, tag = 0;
  EXPECT_TRUE(function.getNumericAttribute(1, number));
  EXPECT_TRUE(function.getTagAttribute(1, tag));
  EXPECT_EQ(number, 0x12D8u);
  EXPECT_EQ(tag, 0x20706369u);
  EXPECT_FALSE(function.getTagAttribute(3, tag));
  EXPECT_FALSE(root.getNumericAttribute(1, number));
}

TEST(DeviceTreeTest, FindsDevicesAndListsTheirNodesUpToTheRoot) {
  iDeviceTree tree;
  tDeviceTreeNode& root = tree.addNode(nullptr);
  tDeviceTreeNode& bridge = tree.addNode(&root);
  tDeviceTreeNode& leaf = tree.addNode(&bridge);
  tDevice& device = tree.addDevice(leaf, 7, nullptr);
  EXPECT_EQ(leaf.device(), &device);

  tStatus2 status;
  EXPECT_EQ(tree.findDevice(7, status), &device);
  EXPECT_EQ(tree.findDevice(8, status), nullptr);
  EXPECT_EQ(status.getCode(), -50150);

  tStatus2 good;
  EXPECT_EQ(device.query(tDevice::kQueryDeviceNumber, good), 7u);
  EXPECT_EQ(device.getBus(good), nullptr);
  const u64 blocks = nKOSVA::tAllocationControl::liveBlocks();
  tDeviceNodeList list;
  tree.queryNodes(device, list, good);
  ASSERT_EQ(list.count, 3u);
  EXPECT_EQ(list.nodes[0], &leaf);
  EXPECT_EQ(list.nodes[1], &bridge);
  EXPECT_EQ(list.nodes[2], &root);
  iDeviceTree::freeNodeList(list);
  EXPECT_EQ(nKOSVA::tAllocationControl::liveBlocks(), blocks);

  nKOSVA::tAllocationControl::failNth(1);
  tree.queryNodes(device, list, good);
  nKOSVA::tAllocationControl::reset();
  EXPECT_EQ(list.error, -50352);
  EXPECT_EQ(list.nodes, nullptr);
  EXPECT_EQ(good.getCode(), -50352);
}

TEST(DeviceTreeTest, InstallsTheTreeForAScope) {
  EXPECT_EQ(iDeviceTree::getDeviceTree(), nullptr);
  iDeviceTree tree;
  {
    tDeviceTreeInstall install(&tree);
    EXPECT_EQ(iDeviceTree::getDeviceTree(), &tree);
  }
  EXPECT_EQ(iDeviceTree::getDeviceTree(), nullptr);
}

TEST(BusTest, MapsWindowsReadsAndWritesThroughThemAndTakesEveryHandleBack) {
  nACQSIM::tVirtualPciBoard board;
  tBus bus(board);
  tStatus2 status;
  u32 chip = bus.mapAddressSpace(1, 2, 0, &status);
  u32 channel = bus.mapAddressSpace(1, 2, 0x600, &status);
  ASSERT_NE(chip, 0u);
  ASSERT_NE(channel, 0u);
  EXPECT_EQ(bus.openWindowCount(), 2u);

  EXPECT_EQ(bus.read32(chip, 0x460, kAccessRead), 0x40103141u);
  bus.write32(channel, 0x04, 0xA5A5A5A5, kAccessWrite);
  bus.flushWrites(status);
  EXPECT_EQ(board.accessLog(),
            (std::vector<tAccess>{{tSpaceId::chip, tDirection::read, 32, 0x460, 0x40103141},
                                  {tSpaceId::chip, tDirection::write, 32, 0x604, 0xA5A5A5A5},
                                  {tSpaceId::chip, tDirection::write, 0, 0, 0}}));
  EXPECT_EQ(bus.queryAddressSpace(kQueryMapping, kMappingBase, channel, status),
            board.addressSpace(1, 2).base + 0x600);

  bus.unmapAddressSpace(channel);
  EXPECT_EQ(channel, 0u);
  EXPECT_EQ(bus.read32(7, 0, kAccessRead), 0xFFFFFFFFu);
  EXPECT_EQ(bus.read16(chip, 0x1000, kAccessRead), 0xFFFFu);
  bus.unmapAddressSpace(chip);
  EXPECT_EQ(bus.openWindowCount(), 0u);
  EXPECT_TRUE(status.isSuccess());
}

TEST(BusTest, RefusesWhatTheBoardDoesNotHave) {
  nACQSIM::tVirtualPciBoard board;
  tBus bus(board);
  EXPECT_EQ(bus.mapAddressSpace(2, 0, 0, nullptr), 0u);
  tStatus2 noSpace;
  EXPECT_EQ(bus.mapAddressSpace(2, 0, 0, &noSpace), 0u);
  EXPECT_EQ(noSpace.getCode(), -50150);

  tStatus2 badQuery;
  const u32 handle = bus.mapAddressSpace(0, 0, 0, nullptr);
  EXPECT_EQ(bus.queryAddressSpace(4, 2, handle, badQuery), nullptr);
  EXPECT_EQ(badQuery.getCode(), -50150);

  tStatus2 noTag;
  tResourceRecord record;
  u32 size = sizeof record;
  bus.queryResource(fourCharTag("xxxx"), size, record, noTag);
  EXPECT_EQ(noTag.getCode(), -50004);

  tStatus2 noProperty;
  bus.getProperty(99, noProperty);
  EXPECT_EQ(noProperty.getCode(), -50256);
  u32 kept = handle;
  bus.unmapAddressSpace(kept);
}

TEST(BusTest, MapsAResourceFromItsRecord) {
  nACQSIM::tVirtualPciBoard board;
  tBus bus(board);
  tStatus2 status;
  tResourceRecord record;
  u32 size = sizeof record;
  bus.queryResource(fourCharTag("dcto"), size, record, status);
  u32 handle = bus.mapResource(kResourceMemory, record.length, record.address, status);
  ASSERT_TRUE(status.isSuccess());
  EXPECT_EQ(bus.read32(handle, 0x460, kAccessRead), 0x40103141u);
  bus.unmapAddressSpace(handle);
}

namespace {

// A client of the line that claims one cause of the board and owes a deferred call for each.
class tClient final : public nIRQSV100::iInterruptHandler, public nIRQSV100::iSecondaryInterruptHandler {
 public:
  tClient(nACQSIM::tVirtualPciBoard& board, nACQSIM::tCause cause) : board_(board), cause_(cause) {}
  u32 handleInterrupt(const nIRQSV100::tInterruptArguments&) override {
    if (!board_.isCauseStanding(cause_)) return nIRQSV100::kPlatformNotMine;
    board_.clearCause(cause_);
    owed_.fetch_add(1);
    return nIRQSV100::kPlatformRunDeferred;
  }
  u32 handleDeferredInterrupt() override {
    deferredCalls_.fetch_add(1);
    served_.store(owed_.load());
    return 1;
  }
  std::atomic<u32> owed_{0};
  std::atomic<u32> served_{0};
  std::atomic<u32> deferredCalls_{0};

 private:
  nACQSIM::tVirtualPciBoard& board_;
  nACQSIM::tCause cause_;
};

void enableGroupA(tBus& bus, u16 enables) {
  const u32 handle = bus.mapAddressSpace(0, 0, 0, nullptr);
  bus.write16(handle, 0x192, enables, kAccessWrite);
  bus.write16(handle, 0x176, 0x0800, kAccessWrite);
  u32 kept = handle;
  bus.unmapAddressSpace(kept);
}

}  // namespace

TEST(InterruptLineTest, TwoClientsShareTheLineUnderAStormAndNoDeferredCallIsLost) {
  nACQSIM::tVirtualPciBoard board;
  tBus bus(board);
  enableGroupA(bus, 0x0041);
  tClient first(board, nACQSIM::tCause::a6), second(board, nACQSIM::tCause::a3);
  tStatus2 status;
  u32 one = bus.connectInterrupt(0x7FFFFFFF, 1, &first, &first, status);
  u32 two = bus.connectInterrupt(0x7FFFFFFF, 1, &second, &second, status);
  EXPECT_EQ(bus.interruptConnectionCount(), 2u);

  constexpr u32 kRaises = 2000;
  std::thread storm([&] {
    for (u32 i = 0; i < kRaises; ++i) {
      board.raiseCause(nACQSIM::tCause::a6);
      board.raiseCause(nACQSIM::tCause::a3);
      // Each raise waits until the cause was taken, so every raise is one interrupt.
      while (board.isCauseStanding(nACQSIM::tCause::a6) || board.isCauseStanding(nACQSIM::tCause::a3)) {
        std::this_thread::yield();
      }
    }
  });
  storm.join();
  // Ends: each owed call is followed by a deferred call that reports it.
  while (first.served_.load() != kRaises || second.served_.load() != kRaises) std::this_thread::yield();
  EXPECT_EQ(first.owed_.load(), kRaises);
  EXPECT_EQ(second.owed_.load(), kRaises);
  EXPECT_GE(first.deferredCalls_.load(), 1u);

  bus.disconnectInterrupt(&one, &status);
  EXPECT_EQ(one, 0u);
  EXPECT_EQ(bus.interruptConnectionCount(), 1u);
  bus.disconnectInterrupt(&two, &status);
  EXPECT_EQ(bus.interruptConnectionCount(), 0u);
  EXPECT_TRUE(status.isSuccess());
}

TEST(InterruptLineTest, TheInterruptLockIsRecursiveAndShutsOutThePrimaryHandler) {
  nACQSIM::tVirtualPciBoard board;
  tBus bus(board);
  enableGroupA(bus, 0x0001);
  tClient client(board, nACQSIM::tCause::a6);
  tStatus2 status;
  u32 handle = bus.connectInterrupt(0x7FFFFFFF, 1, &client, &client, status);
  u32 depth = 0;
  bus.synchronizeWithInterrupt(
      [&] {
        board.raiseCause(nACQSIM::tCause::a6);
        bus.synchronizeWithInterrupt([&] { ++depth; }, status);
        // The line is raised, but its handler cannot run while the lock is held.
        EXPECT_TRUE(board.isCauseStanding(nACQSIM::tCause::a6));
      },
      status);
  EXPECT_EQ(depth, 1u);
  // Ends: the raised cause is served once the lock is released.
  while (client.served_.load() != 1) std::this_thread::yield();
  bus.disconnectInterrupt(&handle, nullptr);
}

TEST(InterruptLineTest, RefusesAConnectionBeyondTheLast) {
  nACQSIM::tVirtualPciBoard board;
  tBus bus(board);
  tClient client(board, nACQSIM::tCause::a6);
  tStatus2 status;
  u32 handles[nIRQSV100::tInterruptLine::kMaxConnections];
  for (u32& handle : handles) handle = bus.connectInterrupt(0x7FFFFFFF, 1, &client, &client, status);
  EXPECT_EQ(bus.connectInterrupt(0x7FFFFFFF, 1, &client, &client, status), 0u);
  EXPECT_EQ(status.getCode(), -50352);
  for (u32& handle : handles) bus.disconnectInterrupt(&handle, nullptr);
  EXPECT_EQ(bus.interruptConnectionCount(), 0u);
}
