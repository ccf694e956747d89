// A board's bus resources on the virtual PCI board: what they map, read and write coming up and going
// down, the bus-interface chip's adjustment, and that every handle and block is given back.
#include <gtest/gtest.h>

#include "platform/kosva/memory.h"
#include "simulator/pci/tVirtualPciBoard.h"
#include "source/acqrl/tZarvoBusResources.h"
#include "tests/support/accessTrace.h"

using nACQPM::tZarvoBusResources;
using namespace nACQTEST;
using nBUSDV100::fourCharTag;
using nERTRC100::tStatus2;

namespace {

// The expected form of a 32-bit write to controller offset 0x224, the register that takes the five
// commands in the trace below.
tAccess command(u32 value) { return {tSpaceId::controller, tDirection::write, 32, 0x224, value}; }

// Builds a small device tree, root, PCI node, function node and device, over one virtual board.
// The chip adjustment walks up from the device to the PCI node, so that node's tags and number
// decide whether it takes place.
class tBusResourcesTest : public ::testing::Test {
 protected:
  tBusResourcesTest() {
    nBUSDV100::tDeviceTreeNode& root = tree_.addNode(nullptr);
    pci_ = &tree_.addNode(&root);
    pci_->setTagAttribute(1, fourCharTag(" pci"));
    pci_->setTagAttribute(3, fourCharTag(" pci"));
    pci_->setNumericAttribute(1, 0x12D8);
    nBUSDV100::tDeviceTreeNode& function = tree_.addNode(pci_);
    device_ = &tree_.addDevice(function, 5, &bus_);
    board_.setReadValue(tSpaceId::chip, 0x4F0, 32, 0x00001001);
  }
  // A board description whose bus block has the DMA flag and channel count given.
  const nACQRT100::tOrvikBoardDescription& channels(u32 flag, i32 count) {
    // The description is shared: each call changes the same object, and an earlier reference sees
    // the new values.
    busBlock_.busInterfaceDMA = flag;
    busBlock_.dmaChannelCount = count;
    description_.bus = &busBlock_;
    return description_;
  }
  // Call it only once the resources have left their scope, since it expects no open window, no
  // lent bus and the block count from the start of the test.
  void expectAllGivenBack() {
    EXPECT_EQ(bus_.openWindowCount(), 0u);
    EXPECT_EQ(device_->busesLent(), 0u);
    EXPECT_EQ(nKOSVA::tAllocationControl::liveBlocks(), blocks_);
  }

  // Declared first, so the count is taken before the board, the bus and the tree are built.
  u64 blocks_ = nKOSVA::tAllocationControl::liveBlocks();
  nACQSIM::tVirtualPciBoard board_;
  nBUSDV100::tBus bus_{board_};
  nBUSDV100::iDeviceTree tree_;
  nBUSDV100::tDeviceTreeInstall install_{&tree_};
  nBUSDV100::tDeviceTreeNode* pci_ = nullptr;
  nBUSDV100::tDevice* device_ = nullptr;
  nOBMOD100::tGUID guid_{0x2599561A, 0xEF61, 0x44A2, {0x9E, 0x7C, 0x82, 0x04, 0x69, 0x45, 0xFC, 0xC2}};
  nACQRT100::tBusDescription busBlock_;
  nACQRT100::tOrvikBoardDescription description_;
};

}  // namespace

// Four windows are open while the resources live: the controller's and one for each of the three
// channels. The chip window used for the adjustment is not among them, as it is closed again after
// use.
TEST_F(tBusResourcesTest, ComeUpAndGoDownWithTheirExactTraceAndGiveEverythingBack) {
  tStatus2 status;
  {
    tZarvoBusResources resources(device_, channels(1, 3), nullptr, guid_, status);
    ASSERT_TRUE(status.isSuccess());
    EXPECT_EQ(resources.deviceValue(), 5u);
    EXPECT_EQ(resources.channelCount(), 3);
    EXPECT_NE(resources.map(), nullptr);
    EXPECT_NE(resources.helper(), nullptr);
    EXPECT_NE(resources.dispatcher(), nullptr);
    EXPECT_TRUE(resources.guid() == guid_);
    EXPECT_EQ(bus_.openWindowCount(), 4u);
    EXPECT_EQ(device_->busesLent(), 1u);
    // Channels count from 0, so with three channels index 3 is outside and gives null.
    EXPECT_EQ(resources.channelMap(3), nullptr);
    EXPECT_EQ(resources.channelMap(2)->softcopy(0x04), 0u);
  }
  // The log is compared after the scope has closed, so it covers coming up and going down. Each
  // channel reads four registers at 0x500, 0x600 and 0x700 plus 4, 0x0C, 0x14 and 0x1C.
  EXPECT_EQ(board_.accessLog(), (std::vector<tAccess>{chipRead(0x504, 0),
                                                      chipRead(0x50C, 0),
                                                      chipRead(0x514, 0),
                                                      chipRead(0x51C, 0),
                                                      chipRead(0x604, 0),
                                                      chipRead(0x60C, 0),
                                                      chipRead(0x614, 0),
                                                      chipRead(0x61C, 0),
                                                      chipRead(0x704, 0),
                                                      chipRead(0x70C, 0),
                                                      chipRead(0x714, 0),
                                                      chipRead(0x71C, 0),
                                                      command(0x2000),
                                                      command(0x0200),
                                                      command(0x0800),
                                                      command(0x0080),
                                                      command(0x20000),
                                                      chipRead(0x460, 0x40103141),
                                                      chipRead(0x4F0, 0x00001001),
                                                      chipWrite(0x4F0, 0x00002001)}));
  EXPECT_TRUE(board_.decodeFaults().empty());
  expectAllGivenBack();
}

// A missing bus block and a DMA flag of 0 have the same effect: the count of 4 is ignored, no
// channel is mapped and only the controller window is open.
TEST_F(tBusResourcesTest, ABoardWithoutDmaChannelsMapsNone) {
  nACQRT100::tOrvikBoardDescription noBusBlock;
  const nACQRT100::tOrvikBoardDescription* descriptions[] = {&noBusBlock, &channels(0, 4)};
  for (const nACQRT100::tOrvikBoardDescription* description : descriptions) {
    tStatus2 status;
    board_.clearLog();
    {
      tZarvoBusResources resources(device_, *description, nullptr, guid_, status);
      EXPECT_TRUE(status.isSuccess());
      EXPECT_EQ(resources.channelCount(), 0);
      EXPECT_EQ(resources.channelMap(0), nullptr);
      EXPECT_EQ(bus_.openWindowCount(), 1u);
    }
    // No channel reads come first here, so the chip's first access is the identity read of the
    // adjustment.
    EXPECT_EQ(board_.accessLog(tSpaceId::chip).front(), chipRead(0x460, 0x40103141));
    expectAllGivenBack();
  }
}

// With a null bus the constructor reports -50004 and leaves its pointers null, so the accessors
// must still work on such an object and its destructor has nothing to undo on the board.
TEST_F(tBusResourcesTest, ADeviceWithoutABusBuildsNothing) {
  nBUSDV100::tDevice& busless = tree_.addDevice(tree_.addNode(nullptr), 9, nullptr);
  tStatus2 status;
  {
    tZarvoBusResources resources(&busless, channels(1, 2), nullptr, guid_, status);
    EXPECT_EQ(status.getCode(), -50004);
    EXPECT_EQ(resources.bus(), nullptr);
    EXPECT_EQ(resources.map(), nullptr);
    EXPECT_EQ(resources.dispatcher(), nullptr);
  }
  EXPECT_TRUE(board_.accessLog().empty());
  expectAllGivenBack();
}

TEST_F(tBusResourcesTest, WithoutAControllerWindowTheBusIsGivenBackAndNothingIsBuilt) {
  // Every handle of the bus taken: the controller window maps to 0.
  std::vector<u32> taken;
  // Uses up every handle, so the next mapping in the constructor fails.
  for (u32 i = 0; i < nBUSDV100::tBus::kMaxWindows; ++i)
    taken.push_back(bus_.mapAddressSpace(1, 2, 0x500, nullptr));
  board_.clearLog();
  tStatus2 status;
  {
    tZarvoBusResources resources(device_, channels(1, 2), nullptr, guid_, status);
    EXPECT_EQ(status.getCode(), -50004);
    EXPECT_EQ(resources.bus(), nullptr);
    EXPECT_EQ(resources.channelCount(), 0);
    EXPECT_EQ(resources.map(), nullptr);
    // Checked while the resources still live: the bus goes back on the failure itself, not only in
    // the destructor.
    EXPECT_EQ(device_->busesLent(), 0u);
  }
  EXPECT_TRUE(board_.accessLog().empty());
  // These handles belong to the test and must go before the check below, which expects no open
  // window.
  for (u32& handle : taken) bus_.unmapAddressSpace(handle);
  expectAllGivenBack();
}

// Lets the first allocation fail, then the second, and so on, until a construction gets through
// without reaching the failing one. Each failed round must report -50352 and, once the object is
// gone, leave nothing behind.
TEST_F(tBusResourcesTest, EveryFailedAllocationIsReportedAndEverythingBuiltIsGivenBack) {
  u32 failures = 0;
  for (u64 n = 1;; ++n) {
    tStatus2 status;
    nKOSVA::tAllocationControl::failNth(n);
    {
      tZarvoBusResources resources(device_, channels(1, 2), nullptr, guid_, status);
      // Switches the failure off straight after construction, so that it cannot strike later code.
      nKOSVA::tAllocationControl::failNth(0);
      // Ends the whole loop. The resources are still destroyed on the way out.
      if (status.isSuccess()) break;
      EXPECT_EQ(status.getCode(), -50352) << n;
      ++failures;
    }
    expectAllGivenBack();
  }
  nKOSVA::tAllocationControl::reset();
  // The two arrays, two channel maps, the map and its locks, the sequence object, the dispatcher.
  EXPECT_GE(failures, 7u);

  // A channel count of -1 is reported with the same code as a failed allocation.
  tStatus2 status;
  { tZarvoBusResources resources(device_, channels(1, -1), nullptr, guid_, status); }
  EXPECT_EQ(status.getCode(), -50352);
  expectAllGivenBack();
}

// The adjustment needs the right identity, compared without bits 16 to 19, and a revision other
// than 0. While the upper half of 0x4F0 is not zero it reads again, eleven reads at most, and then
// writes anyway. The write clears bit 12, sets bit 13 and keeps the rest: 0x1001 becomes 0x2001
// and 0xF000 becomes 0xE000.
TEST_F(tBusResourcesTest, TheChipAdjustmentFollowsIdentityVendorAndTheBusyHalf) {
  struct tCase {
    const char* name;
    u32 identity;
    std::vector<u32> adjustmentReads;  // empty: not adjusted
    u32 written;
  };
  const tCase cases[] = {
      {"bits 16-19 ignored", 0x40193141, {0x00001001}, 0x00002001},
      {"revision 0", 0x40103140, {}, 0},
      {"another chip", 0x40103150, {}, 0},
      {"busy throughout",
       0x40103141,
       {0x00011001, 0x00011001, 0x00011001, 0x00011001, 0x00011001, 0x00011001, 0x00011001, 0x00011001,
        0x00011001, 0x00011001, 0x00011001},
       0x00012001},
      {"busy twice", 0x40103142, {0x00010000, 0x00010000, 0x0000F000}, 0x0000E000},
  };
  for (const tCase& test : cases) {
    board_.setReadValue(tSpaceId::chip, 0x460, 32, test.identity);
    std::vector<tAccess> expected{chipRead(0x460, test.identity)};
    if (!test.adjustmentReads.empty()) {
      // The last value becomes the standing answer and the earlier ones are queued before it, so
      // the reads come back in the order of the list.
      board_.setReadValue(tSpaceId::chip, 0x4F0, 32, test.adjustmentReads.back());
      for (std::size_t i = 0; i + 1 < test.adjustmentReads.size(); ++i) {
        board_.injectReads(tSpaceId::chip, 0x4F0, 32, {test.adjustmentReads[i]});
      }
      for (const u32 value : test.adjustmentReads) expected.push_back(chipRead(0x4F0, value));
      expected.push_back(chipWrite(0x4F0, test.written));
    }
    board_.clearLog();
    tStatus2 status;
    tZarvoBusResources::setDuctoNT(0, 0, &bus_, device_, status);
    EXPECT_EQ(board_.accessLog(), expected) << test.name;
    EXPECT_TRUE(status.isSuccess()) << test.name;
    EXPECT_EQ(bus_.openWindowCount(), 0u) << test.name;
    // The walk holds the tree only for its scope. One left registered would block changes from
    // other threads.
    EXPECT_EQ(tree_.visitorCount(), 0u) << "the walk let go of the tree";
  }
}

// The walk stops at `inner` because its tags match. Its number is not the one required, so only
// the identity is read and 0x4F0 stays untouched, although pci_ further up would qualify. This
// counts as success.
TEST_F(tBusResourcesTest, OnlyTheFirstPciNodeCounts) {
  // The device's nodes run from its own upwards: `inner`, of another vendor, comes before `pci_`.
  nBUSDV100::tDeviceTreeNode& inner = tree_.addNode(pci_);
  inner.setTagAttribute(1, fourCharTag(" pci"));
  inner.setTagAttribute(3, fourCharTag(" pci"));
  inner.setNumericAttribute(1, 0x1093);
  nBUSDV100::tDevice& device = tree_.addDevice(tree_.addNode(&inner), 6, &bus_);
  board_.clearLog();
  tStatus2 status;
  tZarvoBusResources::setDuctoNT(0, 0, &bus_, &device, status);
  EXPECT_EQ(board_.accessLog(), (std::vector<tAccess>{chipRead(0x460, 0x40103141)}));
  EXPECT_TRUE(status.isSuccess());
  EXPECT_EQ(nKOSVA::tAllocationControl::liveBlocks(), blocks_);
}

// Without a tree the walk cannot start, which gives -50004. The chip window must be closed on this
// path too.
TEST_F(tBusResourcesTest, WithoutADeviceTreeTheAdjustmentFailsAndGivesTheChipBack) {
  tStatus2 status;
  {
    nBUSDV100::tDeviceTreeInstall none(nullptr);
    tZarvoBusResources::setDuctoNT(0, 0, &bus_, device_, status);
  }
  EXPECT_EQ(status.getCode(), -50004);
  EXPECT_EQ(bus_.openWindowCount(), 0u);
}

// The four offsets are those a channel map reads when it is built. Under an error no read reaches
// the board and they hold all ones, while the other offsets start at 0.
TEST_F(tBusResourcesTest, AChannelMapBuiltUnderAnErrorHoldsAllOnesWhereItReadsBack) {
  tStatus2 status;
  status.raise(-50150);
  u32 window = bus_.mapAddressSpace(1, 2, 0x500, nullptr);
  nACQPM::tZarvoDmaChannelMap channel(&bus_, window, status);
  for (const u32 offset : {0x04u, 0x0Cu, 0x14u, 0x1Cu}) EXPECT_EQ(channel.softcopy(offset), 0xFFFFFFFFu);
  for (const u32 offset : {0x00u, 0x08u, 0x18u, 0x3Cu}) EXPECT_EQ(channel.softcopy(offset), 0u);
  EXPECT_TRUE(board_.accessLog().empty());
  // The test mapped this window itself, so it also unmaps it.
  bus_.unmapAddressSpace(window);
}
