// The driver object on a virtual PCI board: created by class name, attached, populated and destroyed,
// its queries, its counting leaf pools, the child-device list, and that a failure anywhere leaves
// nothing behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "platform/digrn/tImmedDigResources.h"
#include "platform/dmaco/tDeviceRegistrar.h"
#include "platform/kosva/memory.h"
#include "platform/obmod/tByteStream.h"
#include "platform/obmod/tClass.h"
#include "platform/rslay/tControlParameterBlock.h"
#include "platform/rslay/tGeneralIdentifier.h"
#include "platform/rslay/tMaskedIdentifier.h"
#include "platform/rslay/tResourcePool.h"
#include "platform/rtgrf/tPoolOfRoutingPools.h"
#include "simulator/pci/tVirtualDigitalLines.h"
#include "simulator/pci/tVirtualPLL.h"
#include "simulator/pci/tVirtualPciBoard.h"
#include "simulator/usb/tVirtualUsbDevice.h"
#include "source/acqpm/zarvo/ai/tZarvoAISubsystem.h"
#include "source/acqpm/zarvo/orvik/tOrvikDevice.h"
#include "source/acqrn/zarvo/orvik/tDriver.h"
#include "source/package/staticConstruction.h"
#include "source/routing/tBoardKind.h"
#include "source/routing/tZarvoRoutable.h"
#include "tests/acqrn/registeredEntries.h"

namespace {

using nACQRT100::tCountedLeafPool;
using nACQRT100::tDriver;
using nACQRT100::tUnboundedLeafPool;
using nBUSDV100::fourCharTag;
using nERTRC100::tStatus2;
using nOBMOD100::tGUID;

// The board node carries this product number, and attach uses it to find the board's row;
// getBoard()->productId gives it back.
constexpr u32 kPciProduct = 0x7A10;

// Sets up a device tree with one PCI board as device 5 on a virtual bus, and helpers that take a
// driver through creation, attach, populate and destruction. Tests delete their drivers
// themselves, before the members here go away.
class OrvikDriverTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    nACQRT100::callStaticConstructors();
    // The pool of pools lives from its first use on, and keeps the room its entries took; neither is a
    // block a driver leaves behind.
    tStatus2 status;
    nRSLAY100::tResourcePool& pool = *nRSLAY100::tResourcePool::instance(status);
    nRSLAY100::tGeneralIdentifier identifier(tGUID{}, "warm-up", 0, status);
    // The pool has no object to hand out and lives on the stack, so its entry is removed again
    // before the function returns.
    nRSLAY100::tPrimitiveLeafPool<nOBMOD100::tObject> warmUp(nullptr);
    pool.addResource(&identifier, &warmUp, status);
    pool.removeResource(&identifier, status, 1);
  }
  static void TearDownTestSuite() { nACQRT100::callStaticDestructors(); }

  OrvikDriverTest() {
    nBUSDV100::tDeviceTreeNode& root = tree_.addNode(nullptr);
    // The board hangs below a bus node rather than the root. A device added under that bus node is
    // a sibling of the board, which the child-list test uses to tell strangers from children.
    pci_ = &tree_.addNode(&root);
    pci_->setTagAttribute(1, fourCharTag(" pci"));
    pci_->setNumericAttribute(1, 0x12D8);
    node_ = &tree_.addNode(pci_);
    node_->setNumericAttribute(2, kPciProduct);
    node_->setTagAttribute(9, fourCharTag("PCI "));
    // Device number 5 is what attach looks up. Giving the device bus_ lets the driver borrow the
    // virtual bus, and busesLent() counts those loans.
    device_ = &tree_.addDevice(*node_, 5, &bus_);
    board_.setReadValue(nACQSIM::tSpaceId::chip, 0x4F0, 32, 0x00001001);
  }
  // A failure armed with failNth would otherwise carry over into the next test when an assertion
  // leaves this one early.
  void TearDown() override { nKOSVA::tAllocationControl::reset(); }

  // A driver as the framework makes one: by class name.
  static tDriver* create() {
    // The driver class has to be registered by the static constructors first; a code other than 0
    // would mean that the name was not found or the object not made.
    i32 code = 0;
    nOBMOD100::tObject* object = nOBMOD100::tClass::forName("nACQRT100::tDriver", code).newInstance(code);
    EXPECT_EQ(code, 0);
    return nOBMOD100::cast<tDriver>(object);
  }
  // Deletion goes through the object system that made the driver. A null pointer is accepted, so a
  // failed creation needs no check of its own.
  static void destroy(tDriver* driver) {
    if (driver != nullptr) nOBMOD100::deleteObject(driver);
  }
  // A driver created, attached and populated.
  tDriver* createPopulated(tStatus2& status) {
    // The driver is returned even when populate fails, so the caller owns it in both cases and
    // still has to check the status.
    tDriver* driver = create();
    driver->attach(guid_, 5, status);
    driver->control(nACQRT100::kDriverControlPopulate, nullptr, nullptr, status);
    // The file pointer is null for a status without a location, and streaming a null string is
    // undefined, hence the empty text.
    EXPECT_EQ(status.getCode(), 0) << (status.getFile() != nullptr ? status.getFile() : "") << ":"
                                   << status.getLine();
    return driver;
  }
  // The pool of pools keeps the room its table grew to: one populated driver lets it grow first.
  void growThePoolOfPools() {
    // Tests that compare live blocks must call this before taking their baseline, or the table's
    // growth would look like a leak of the driver under test.
    tDriver* driver = create();
    tStatus2 status;
    driver->attach(guid_, 5, status);
    driver->control(nACQRT100::kDriverControlPopulate, nullptr, nullptr, status);
    EXPECT_EQ(status.getCode(), 0);
    destroy(driver);
  }
  // A child device of the board's node, with its class and GUID.
  nBUSDV100::tDevice& addChild(u32 number, u32 classTag, u8 firstByte) {
    // The child gets a node of its own below the board's node and no bus. It is not announced to
    // the driver until a test starts it.
    nBUSDV100::tDevice& child = tree_.addDevice(tree_.addNode(node_), number, nullptr);
    child.setClassTag(classTag);
    std::array<u8, 16> bytes{};
    // The other 15 bytes stay zero, so a test can recognise a child in a returned list by the
    // first byte of its GUID.
    bytes[0] = firstByte;
    child.setProperty(nBUSDV100::kDevicePropertyGUID, bytes);
    return child;
  }
  static u32 query(tDriver& driver, u32 code, tStatus2& status) {
    // The driver answers into a block of four bytes. A failure is left in status, so a returned 0
    // has meaning only together with it.
    nRSLAY100::tControlParameterBlock out(4);
    driver.control(code, nullptr, &out, status);
    // The bytes are put together from the lowest up, independent of the host's byte order: 5, 0,
    // 0, 0 gives 5.
    return static_cast<u32>(out.getData()[0]) | static_cast<u32>(out.getData()[1]) << 8 |
           static_cast<u32>(out.getData()[2]) << 16 | static_cast<u32>(out.getData()[3]) << 24;
  }

  // Member order matters: the bus refers to the board and the installation to the tree, so each is
  // built after what it uses and destroyed before it.
  nACQSIM::tVirtualPciBoard board_;
  nBUSDV100::tBus bus_{board_};
  nBUSDV100::iDeviceTree tree_;
  // The driver is not passed the tree; attach takes a number alone and finds the device through
  // the tree installed here.
  nBUSDV100::tDeviceTreeInstall install_{&tree_};
  nBUSDV100::tDeviceTreeNode* pci_ = nullptr;
  nBUSDV100::tDeviceTreeNode* node_ = nullptr;
  nBUSDV100::tDevice* device_ = nullptr;
  tGUID guid_{0x2599561A, 0xEF61, 0x44A2, {0x9E, 0x7C, 0x82, 0x04, 0x69, 0x45, 0xFC, 0xC2}};
};

// Walks one driver through its whole life and compares the bus loans, open windows and live blocks
// at the end with the state before it was created.
TEST_F(OrvikDriverTest, AttachesPopulatesAnswersAndGivesEverythingBack) {
  growThePoolOfPools();
  // The baseline is taken after the shared table has grown and before the driver exists, so
  // creation itself is part of what must be given back.
  const u64 blocks = nKOSVA::tAllocationControl::liveBlocks();
  tDriver* driver = create();
  ASSERT_NE(driver, nullptr);
  tStatus2 status;
  driver->attach(guid_, 5, status);
  ASSERT_EQ(status.getCode(), 0);
  ASSERT_NE(driver->getBoard(), nullptr);
  EXPECT_EQ(driver->getBoard()->productId, kPciProduct);
  // Nothing is reserved yet, so the driver agrees to a suspend.
  EXPECT_EQ(driver->confirmPowerSuspend(nullptr, nullptr, nullptr), 1u);

  driver->control(nACQRT100::kDriverControlPopulate, nullptr, nullptr, status);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_TRUE(driver->isPopulated());
  ASSERT_NE(driver->getDevice(), nullptr);
  EXPECT_NE(driver->getDevice()->busResources(), nullptr);
  // The controller's bus resources and the counter pair each hold the bus.
  EXPECT_EQ(device_->busesLent(), 2u);
  EXPECT_NE(nDMACO100::tDeviceRegistrar::findProvider(guid_), nullptr) << "the DMA channels are offered";

  EXPECT_EQ(query(*driver, nACQRT100::kDriverControlGetDeviceNumber, status), 5u);
  EXPECT_EQ(query(*driver, nACQRT100::kDriverControlGetProductId, status), kPciProduct);
  EXPECT_EQ(query(*driver, nACQRT100::kDriverControlGetBusTag, status), fourCharTag("PCI "));
  EXPECT_EQ(query(*driver, nACQRT100::kDriverControlIsSimulated, status), 0u);
  EXPECT_EQ(query(*driver, nACQRT100::kDriverControlGetFailureFlag, status), 0u);
  EXPECT_EQ(status.getCode(), 0);
  // Three different refusals follow: an unknown code gives -50256, a missing output block -50004
  // and a block of two bytes, too small for a 32-bit answer, -50150.
  driver->control(1000, nullptr, nullptr, status);
  EXPECT_EQ(status.getCode(), -50256);
  status.clear();
  driver->control(nACQRT100::kDriverControlGetDeviceNumber, nullptr, nullptr, status);
  EXPECT_EQ(status.getCode(), -50004);
  status.clear();
  {
    nRSLAY100::tControlParameterBlock small(2);
    driver->control(nACQRT100::kDriverControlGetDeviceNumber, nullptr, &small, status);
    EXPECT_EQ(status.getCode(), -50150);
  }
  // The load-failed flag's two refusals name the driver and a line of their own.
  const struct {
    // A size of 0 stands for no block at all: the loop below passes a null pointer for it, which
    // separates the missing block from the short one.
    u32 blockBytes;
    i32 code;
    i32 line;
  } refusals[] = {{0, -50004, 2667}, {2, -50150, 2673}};
  for (const auto& r : refusals) {
    nRSLAY100::tControlParameterBlock block(r.blockBytes);
    tStatus2 refused;
    driver->control(nACQRT100::kDriverControlGetFailureFlag, nullptr, r.blockBytes == 0 ? nullptr : &block,
                    refused);
    EXPECT_EQ(refused.getCode(), r.code);
    EXPECT_STREQ(refused.getFile(), "tDriver");
    EXPECT_EQ(refused.getLine(), r.line);
  }
  // None of the queries or refused requests may leave a reservation counted.
  EXPECT_EQ(driver->getOutstandingCount(), 0u);

  // Destruction alone has to return both bus loans, close the windows, withdraw the DMA provider
  // and free the memory; no request for offline is sent first.
  destroy(driver);
  EXPECT_EQ(device_->busesLent(), 0u);
  EXPECT_EQ(bus_.openWindowCount(), 0u);
  EXPECT_EQ(nDMACO100::tDeviceRegistrar::findProvider(guid_), nullptr);
  EXPECT_EQ(nKOSVA::tAllocationControl::liveBlocks(), blocks);
}

TEST_F(OrvikDriverTest, PopulateWritesTheRegisterDefaults) {
  tDriver* driver = create();
  tStatus2 status;
  driver->attach(guid_, 5, status);
  // The log is emptied between attach and populate, so what is found below was written by
  // populate.
  board_.clearLog();
  driver->control(nACQRT100::kDriverControlPopulate, nullptr, nullptr, status);
  ASSERT_EQ(status.getCode(), 0);
  bool sawBankClear = false;
  // The default looked for is an 8-bit write of 0 at 0x064. Width and value are both compared, so
  // a wider access to the same offset would not count.
  for (const nACQSIM::tAccess& access : board_.accessLog(nACQSIM::tSpaceId::controller)) {
    if (access.direction == nACQSIM::tDirection::write && access.width == 8 && access.offset == 0x064 &&
        access.value == 0)
      sawBankClear = true;
  }
  EXPECT_TRUE(sawBankClear);
  // The board's 16 inputs need no upper bank.
  for (const nACQSIM::tAccess& access : board_.accessLog(nACQSIM::tSpaceId::controller))
    EXPECT_FALSE(access.direction == nACQSIM::tDirection::write && access.offset == 0x263);
  destroy(driver);
}

// Every PCI board of the family has the loop: the device builds it over the board's register map, and
// its apply locks the board's loop to the reference set and switches it off again.
TEST_F(OrvikDriverTest, TheDevicesPhaseLockedLoopLocksTheBoardsLoopAndSwitchesItOff) {
  // The simulated loop is connected to the board before the driver starts, so it is in place for
  // whatever populate and apply write.
  nACQSIM::tVirtualPLL loop(board_);
  tDriver* driver = create();
  tStatus2 status;
  driver->attach(guid_, 5, status);
  driver->control(nACQRT100::kDriverControlPopulate, nullptr, nullptr, status);
  ASSERT_EQ(status.getCode(), 0);
  nACQPM::tZarvoPLLPrimitive* pll = driver->getDevice()->pll();
  ASSERT_NE(pll, nullptr);
  EXPECT_TRUE(pll->isValid());
  // The setters prepare the values and apply() carries them to the board, so all three are set
  // before the single call.
  pll->setFieldA(0x12);
  pll->setFieldB(0x3);
  pll->setReferenceSelector(9);
  pll->apply(status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_TRUE(loop.isLocked());
  // The selector is translated on the way: 9 arrives at the board's loop as reference code 20,
  // while the two dividers arrive unchanged.
  EXPECT_EQ(loop.referenceCode(), 20u);
  EXPECT_EQ(loop.dividerA(), 0x12u);
  EXPECT_EQ(loop.dividerB(), 0x3u);
  // Selector 0 means no reference, and applying it stops the loop instead of locking it again.
  pll->setReferenceSelector(0);
  pll->apply(status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_FALSE(loop.isRunning());
  destroy(driver);
}

TEST(OrvikDevice, MoreThan64InputsSelectTheUpperBankButOnTheTwoVariantsOfTheExemptModel) {
  struct tCase {
    const char* model;
    u32 inputs;
    bool upper;
  };
  // The names check that the exemption compares the full text: "pci-8" and "pci-800" resemble an
  // exempt name and still select the bank. The limit lies between 64 and 65 inputs, and a row
  // without a name is not exempt.
  const tCase cases[] = {
      {"pxie", 80, true},    {"pci-80", 80, false}, {"pxi-80", 80, false}, {"pci-8", 80, true},
      {"pci-800", 80, true}, {"pci", 64, false},    {"pci", 65, true},     {nullptr, 80, true},
  };
  for (const tCase& c : cases) {
    // The descriptions refer to one another by pointer, from the board to the analog input to the
    // front end, so all three live in the loop body until the check is done.
    const nACQRT100::tAIFrontEndDescription frontEnd{0, c.inputs, 0, 1, nACQRT100::tFrontEndCaps::d, 0};
    nACQRT100::tAIDescription ai;
    ai.frontEnd = &frontEnd;
    nACQRT100::tOrvikBoardDescription board;
    board.modelName = c.model;
    board.analogInput = &ai;
    EXPECT_EQ(nACQRT100::selectsUpperChannelBank(board), c.upper)
        << (c.model ? c.model : "no name") << c.inputs;
  }
  // The real table row takes the same path as the constructed ones, and a description left at its
  // defaults, with no inputs to count, does not select the bank.
  EXPECT_TRUE(nACQRT100::selectsUpperChannelBank(*nACQRT100::findOrvikBoard(nACQRT100::nProductId::kPxie)));
  EXPECT_FALSE(nACQRT100::selectsUpperChannelBank(nACQRT100::tOrvikBoardDescription{}));
}

TEST_F(OrvikDriverTest, AttachFailures) {
  tDriver* driver = create();
  tStatus2 status;
  // The tree has no device 77, so attach fails before a product can be looked up and the driver
  // stays without a board row.
  driver->attach(guid_, 77, status);
  EXPECT_EQ(status.getCode(), -50300);
  EXPECT_EQ(driver->getBoard(), nullptr);

  // Device 5 exists, but its product number is in no row. The code is raised without a location,
  // which is why the file is null.
  node_->setNumericAttribute(2, 0x1234);
  status.clear();
  driver->attach(guid_, 5, status);
  EXPECT_EQ(status.getCode(), -223747);
  EXPECT_EQ(status.getFile(), nullptr);
  EXPECT_EQ(driver->getBoard(), nullptr);
  // Without a board row there is nothing to verify.
  tStatus2 verify;
  driver->control(nACQRT100::kDriverControlVerifyHardware, nullptr, nullptr, verify);
  EXPECT_EQ(verify.getCode(), -50004);

  tStatus2 failed(-1);
  // A status that has already failed is left alone: -1 stays, although this attach on a clean
  // status gave -223747 just above.
  driver->attach(guid_, 5, failed);
  EXPECT_EQ(failed.getCode(), -1);
  destroy(driver);
}

// Makes the first, then the second, then each following allocation of the start fail, one per
// round, and checks after each that nothing was left. If the start took 5 allocations, rounds 1 to
// 5 would fail and round 6 would succeed and end the loop.
TEST_F(OrvikDriverTest, EveryFailedAllocationLeavesNothingBehind) {
  growThePoolOfPools();
  for (u64 n = 1;; ++n) {
    const u64 blocks = nKOSVA::tAllocationControl::liveBlocks();
    // The driver is created before the failure is armed, so n counts the allocations of attach and
    // populate and not the one for the driver itself.
    tDriver* driver = create();
    ASSERT_NE(driver, nullptr);
    nKOSVA::tAllocationControl::failNth(n);
    tStatus2 status;
    driver->attach(guid_, 5, status);
    // Populate is called even when attach has failed. It gets the failed status and must cope with
    // a driver that was not attached completely.
    driver->control(nACQRT100::kDriverControlPopulate, nullptr, nullptr, status);
    const bool done = status.isNotFatal();
    // The failure is switched off before the driver is destroyed, so teardown runs with a working
    // allocator and the checks speak about the half-built driver alone.
    nKOSVA::tAllocationControl::reset();
    destroy(driver);
    EXPECT_EQ(device_->busesLent(), 0u) << n;
    EXPECT_EQ(bus_.openWindowCount(), 0u) << n;
    EXPECT_EQ(nKOSVA::tAllocationControl::liveBlocks(), blocks) << n;
    // The leak checks come before the exit, so they cover the successful round too; the expected
    // error applies to the failed rounds alone.
    if (done) break;
    EXPECT_EQ(status.getCode(), -50352) << n;
  }
}

// Two boards of one kind start, route and stop with one decompression of their components; the routes
// of a device can be taken for it alone.
TEST_F(OrvikDriverTest, TheBoardsRoutingNodeComesAndGoesWithItsPools) {
  // The record belongs to the kind of board and not to a driver. It counts its users and holds the
  // unpacked nodes while there is at least one.
  const nACQRT100::tComponentLockRecord& components =
      *nACQRT100::boardKind(nACQRT100::tBoardKindIndex::kLintraOrvik).componentLocks;
  // Both drivers attach to the same device number, so they work on one virtual board, and this
  // GUID is what keeps their routes apart.
  const tGUID other{0x11111111, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  tDriver* first = create();
  tDriver* second = create();
  tStatus2 status;
  first->attach(guid_, 5, status);
  second->attach(other, 5, status);
  first->control(nACQRT100::kDriverControlPopulate, nullptr, nullptr, status);
  // The pointer is kept after the first start. Finding the same one after the second shows that
  // the nodes were shared and not unpacked again.
  const nRTGRF210::tComponentConfigurationNode* nodes = components.nodes;
  second->control(nACQRT100::kDriverControlPopulate, nullptr, nullptr, status);
  ASSERT_EQ(status.getCode(), 0);
  ASSERT_NE(first->getRoutableRegistrar(), nullptr);
  EXPECT_EQ(components.references, 2u);
  EXPECT_EQ(components.nodes, nodes);

  nRTGRF210::tPoolOfRoutingPools& pool = *nRTGRF210::tPoolOfRoutingPools::instance(status);
  // connect() appends to this list. Two boards with two routes each make the four entries checked
  // below.
  nKOSVA::tVector<nRTGRF210::tProgrammedRoute> programmed;
  board_.clearLog();
  pool.connect(guid_, "PFI3", "ai/StartTrigger", programmed, status);
  pool.connect(other, "PFI3", "ai/StartTrigger", programmed, status);
  EXPECT_EQ(status.getCode(), 0);
  // The board's trigger line takes PFI3, and analog input's start source takes the trigger line.
  ASSERT_EQ(programmed.size(), 4u);
  EXPECT_EQ(programmed[0], (nRTGRF210::tProgrammedRoute{0, 0x10000030, 3}));
  EXPECT_EQ(programmed[1], (nRTGRF210::tProgrammedRoute{1, 0, 1}));
  // Each board's register writer carried its route out: PFI3 into bits 4-7 of 0x1A2.
  const nACQSIM::tAccess written{nACQSIM::tSpaceId::controller, nACQSIM::tDirection::write, 16, 0x1A2,
                                 0x0030};
  const std::vector<nACQSIM::tAccess> log = board_.accessLog(nACQSIM::tSpaceId::controller);
  EXPECT_EQ(std::count(log.begin(), log.end(), written), 2);

  // Reserving twice counts as one reservation: the single release further down is enough to make
  // the routes available again.
  first->control(nACQRT100::kDriverControlReserveRoutes, nullptr, nullptr, status);
  first->control(nACQRT100::kDriverControlReserveRoutes, nullptr, nullptr, status);
  EXPECT_EQ(status.getCode(), 0);
  // While the driver holds the device's routes, a connection for that GUID is refused as reserved,
  // even for a terminal not used so far.
  pool.connect(guid_, "PFI4", "ai/ReferenceTrigger", programmed, status);
  EXPECT_EQ(status.getCode(), -50103);
  status.clear();
  first->control(nACQRT100::kDriverControlReleaseRoutes, nullptr, nullptr, status);
  pool.connect(guid_, "PFI4", "ai/ReferenceTrigger", programmed, status);
  EXPECT_EQ(status.getCode(), 0);

  // Destroying one driver lowers the count to 1 and takes that GUID's routes away. The nodes have
  // to stay for the second driver and disappear with it.
  destroy(first);
  EXPECT_EQ(components.references, 1u);
  pool.connect(guid_, "PFI5", "ai/PauseTrigger", programmed, status);
  EXPECT_EQ(status.getCode(), -50004);
  status.clear();
  destroy(second);
  EXPECT_EQ(components.references, 0u);
  EXPECT_EQ(components.nodes, nullptr);
}

// Taking a device offline reserves it whole, routes included, and tears it down behind a placeholder
// that keeps it reserved; bringing it online builds it again.
TEST_F(OrvikDriverTest, OfflineReservesTheDeviceAndItsRoutesAndOnlineRebuildsIt) {
  tDriver* driver = create();
  tStatus2 status;
  nRSLAY100::tResourcePool& resources = *nRSLAY100::tResourcePool::instance(status);
  // Two counts serve as marks: this one without the device and entries, below, with all its pools.
  // Offline must come to the first plus one, and online again to the second.
  const std::size_t before = resources.getEntryCount();
  driver->attach(guid_, 5, status);
  driver->control(nACQRT100::kDriverControlPopulate, nullptr, nullptr, status);
  ASSERT_EQ(status.getCode(), 0);
  nRTGRF210::tPoolOfRoutingPools& routing = *nRTGRF210::tPoolOfRoutingPools::instance(status);
  const nRSLAY100::tGUIDIdentifier device(guid_);
  const std::size_t entries = resources.getEntryCount();
  // The device as a whole can be reserved again and again: a port and its latching adaptor share
  // their lines, and the line filters take a whole-device reservation as asking for no filter.
  for (int round = 0; round < 2; ++round) {
    EXPECT_NE(resources.reserveResource(&device, nullptr, status), nullptr);
    resources.releaseResource(&device, nullptr, status);
    EXPECT_EQ(status.getCode(), 0);
  }

  // Routes already taken: the registrar refuses to reserve them again, and the device stays as it was.
  driver->control(nACQRT100::kDriverControlReserveRoutes, nullptr, nullptr, status);
  // Going offline needs the routes as well, so an earlier route reservation stops it with -50103.
  driver->control(nACQRT100::kDriverControlTakeOffline, nullptr, nullptr, status);
  EXPECT_EQ(status.getCode(), -50103);
  EXPECT_FALSE(driver->isOffline());
  EXPECT_TRUE(driver->isPopulated());
  EXPECT_EQ(resources.getEntryCount(), entries);
  status.clear();
  driver->control(nACQRT100::kDriverControlReleaseRoutes, nullptr, nullptr, status);
  // The refused attempt must not keep what it had reserved before it met the routes; the whole
  // device can be taken and returned again.
  EXPECT_NE(resources.reserveResource(&device, nullptr, status), nullptr);
  resources.releaseResource(&device, nullptr, status);
  ASSERT_EQ(status.getCode(), 0);

  // The second request finds the device offline already and changes nothing, with no error.
  driver->control(nACQRT100::kDriverControlTakeOffline, nullptr, nullptr, status);
  driver->control(nACQRT100::kDriverControlTakeOffline, nullptr, nullptr, status);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_TRUE(driver->isOffline());
  EXPECT_FALSE(driver->isPopulated());
  // The device object is gone while offline, so a pointer taken from getDevice() earlier must not
  // be used after this request.
  EXPECT_EQ(driver->getDevice(), nullptr);
  EXPECT_EQ(resources.getEntryCount(), before + 1);
  // The placeholder answers in the device's place: the reservation is refused as already reserved
  // instead of failing for want of an entry.
  EXPECT_EQ(resources.reserveResource(&device, nullptr, status), nullptr);
  EXPECT_EQ(status.getCode(), -50103);
  status.clear();
  // Reserving routes needs the device and is answered with the offline code -200324, while the
  // routing pool just below no longer knows the GUID and gives -50004.
  driver->control(nACQRT100::kDriverControlReserveRoutes, nullptr, nullptr, status);
  EXPECT_EQ(status.getCode(), -200324);
  status.clear();
  nKOSVA::tVector<nRTGRF210::tProgrammedRoute> programmed;
  routing.connect(guid_, "PFI3", "ai/StartTrigger", programmed, status);
  EXPECT_EQ(status.getCode(), -50004);
  status.clear();

  // The placeholder's reservation counts as outstanding until the device comes back.
  EXPECT_EQ(driver->getOutstandingCount(), 1u);
  // As with offline, repeating the request is harmless. The first one releases the placeholder's
  // reservation and restores the pools and routes.
  driver->control(nACQRT100::kDriverControlBringOnline, nullptr, nullptr, status);
  driver->control(nACQRT100::kDriverControlBringOnline, nullptr, nullptr, status);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_EQ(driver->getOutstandingCount(), 0u);
  EXPECT_FALSE(driver->isOffline());
  EXPECT_TRUE(driver->isPopulated());
  EXPECT_EQ(resources.getEntryCount(), entries);
  routing.connect(guid_, "PFI3", "ai/StartTrigger", programmed, status);
  EXPECT_EQ(status.getCode(), 0);
  // A device stopped while offline leaves no placeholder behind.
  driver->control(nACQRT100::kDriverControlTakeOffline, nullptr, nullptr, status);
  EXPECT_EQ(status.getCode(), 0);
  destroy(driver);
  EXPECT_EQ(resources.getEntryCount(), before);
}

// Sends start and stop events to an attached driver and reads its child list back. A child is
// listed when it lies below the board's node and has one of the two accepted class tags.
TEST_F(OrvikDriverTest, ChildListFollowsStartAndStopEvents) {
  tDriver* driver = create();
  tStatus2 status;
  driver->attach(guid_, 5, status);
  nBUSDV100::tDevice& first = addChild(6, 0x20616371, 0xA1);
  nBUSDV100::tDevice& second = addChild(7, 0x61637178, 0xB2);
  // The stranger has an accepted tag but sits beside the board, and the next device sits below it
  // with another tag. Each therefore fails exactly one of the two conditions.
  nBUSDV100::tDevice& stranger = tree_.addDevice(tree_.addNode(pci_), 8, nullptr);
  stranger.setClassTag(0x20616371);
  stranger.setProperty(nBUSDV100::kDevicePropertyGUID, std::array<u8, 16>{0xCC});
  nBUSDV100::tDevice& otherClass = addChild(9, 0x11111111, 0xDD);

  tStatus2 events;
  tree_.startDevice(first, events);
  tree_.startDevice(second, events);
  // A repeated start is listed again, so first, second and first make three; the other two events
  // add nothing.
  tree_.startDevice(first, events);
  tree_.startDevice(stranger, events);
  tree_.startDevice(otherClass, events);
  EXPECT_EQ(events.getCode(), 0);
  EXPECT_EQ(query(*driver, nACQRT100::kDriverControlGetChildCount, status), 3u);
  // A stop removes one occurrence, the earliest: the list becomes second, first. Stopping a device
  // that was not listed is no error.
  tree_.stopDevice(first, events);
  tree_.stopDevice(stranger, events);
  EXPECT_EQ(events.getCode(), 0);
  // The snapshot stays until the next count request.
  nRSLAY100::tControlParameterBlock out(64);
  // The count request took the snapshot when three children were listed, so the GUID of the
  // stopped first child still leads here.
  driver->control(nACQRT100::kDriverControlGetChildGUIDs, nullptr, &out, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(out.getData()[0], 0xA1);
  EXPECT_EQ(query(*driver, nACQRT100::kDriverControlGetChildCount, status), 2u);
  nRSLAY100::tControlParameterBlock after(64);
  driver->control(nACQRT100::kDriverControlGetChildGUIDs, nullptr, &after, status);
  // The new count took a fresh snapshot. GUIDs lie 16 bytes apart, so byte 0 belongs to the second
  // child and byte 16 to the remaining entry of the first.
  EXPECT_EQ(after.getData()[0], 0xB2);
  EXPECT_EQ(after.getData()[16], 0xA1);

  nBUSDV100::tDevice& noGUID = tree_.addDevice(tree_.addNode(node_), 10, nullptr);
  noGUID.setClassTag(0x20616371);
  // A child of an accepted class must have a GUID property; without one the start event itself
  // comes back with an error.
  tree_.startDevice(noGUID, events);
  EXPECT_EQ(events.getCode(), -50104);
  destroy(driver);
  // No observer outlives the driver.
  tStatus2 late;
  tree_.startDevice(first, late);
  EXPECT_EQ(late.getCode(), 0);
}

TEST_F(OrvikDriverTest, AFailurePoolStandsForTheDevice) {
  tDriver* driver = create();
  tStatus2 status;
  driver->attach(guid_, 5, status);
  // The driver is attached but not populated, so no real pool exists that could answer for this
  // GUID.
  driver->createFailurePool(tStatus2(-201190), status);
  ASSERT_EQ(status.getCode(), 0);
  // The request succeeds in delivering the stored failure, which therefore appears as the status
  // of the request itself.
  driver->control(nACQRT100::kDriverControlReportFailure, nullptr, nullptr, status);
  EXPECT_EQ(status.getCode(), -201190);
  tStatus2 reserve;
  const nRSLAY100::tGUIDIdentifier device(guid_);
  nRSLAY100::tResourcePool* pool = nRSLAY100::tResourcePool::instance(reserve);
  EXPECT_EQ(pool->reserveResource(&device, nullptr, reserve), nullptr);
  EXPECT_EQ(reserve.getCode(), -201190);
  destroy(driver);
  // The count is compared with 0 and not with an earlier value, so it also relies on other tests
  // having removed their entries.
  EXPECT_EQ(pool->getEntryCount(), 0u);
}

// A USB board asks to be heard on the power-suspend question once, however often it is attached, and
// not after it is gone.
TEST_F(OrvikDriverTest, AUSBBoardAnswersThePowerQuestionOnce) {
  // The product number is changed before the driver exists, because attach reads it to choose the
  // board row.
  node_->setNumericAttribute(2, nACQRT100::nProductId::kUsb);
  nSim::tVirtualUsbDevice hardware(nSim::tVirtualUsbBoard::tKind::sixIdsInterrupt, 2, 0x0260C000, 1000);
  nBUSDV100::tUSBDevice usb(hardware);
  // The tree's device is given the address of a local, so the driver is destroyed inside this
  // test, while the USB device still lives.
  device_->setUSBDevice(&usb);
  tDriver* driver = create();
  tStatus2 status;
  driver->attach(guid_, 5, status);
  // The second attach must not subscribe again. Five subscriptions remain below, where a repeated
  // registration would give more.
  driver->attach(guid_, 5, status);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_EQ(tree_.confirmPowerSuspend(*device_), 1u);
  // The child list's four and the driver's one.
  EXPECT_EQ(tree_.subscriptionCount(), 5u);
  destroy(driver);
  EXPECT_EQ(tree_.subscriptionCount(), 0u);
  // With the driver gone nobody objects, so the tree's answer is still 1. The subscription count
  // is what proves the removal.
  EXPECT_EQ(tree_.confirmPowerSuspend(*device_), 1u);

  // A later attach that finds no device leaves the registration as it was, and destruction removes it.
  driver = create();
  tStatus2 missing;
  driver->attach(guid_, 5, missing);
  driver->attach(guid_, 77, missing);
  EXPECT_EQ(missing.getCode(), -50300);
  destroy(driver);
  EXPECT_EQ(tree_.subscriptionCount(), 0u);
}

// A minimal class of the object system, enough for the leaf pools to hold a pointer to it.
struct tHeld : nOBMOD100::tClassHead<tHeld, "test::tHeld"> {};

// Contrasts the two pools over one shared counter: the first grants a single reservation at a
// time, the second grants as many as are asked for, and both count what they grant.
TEST_F(OrvikDriverTest, LeafPoolsCountTheirReservations) {
  tStatus2 status;
  nRSLAY100::tResourcePool* pool = nRSLAY100::tResourcePool::instance(status);
  nKOSVA::tSyncAtomicU32 counter;
  tHeld held;
  tCountedLeafPool<tHeld> counted(&held, counter);
  tUnboundedLeafPool<tHeld> unbounded(&held, counter);
  nRSLAY100::tGeneralIdentifier countedId(guid_, "counted", 0, status);
  nRSLAY100::tGeneralIdentifier unboundedId(guid_, "unbounded", 0, status);
  pool->addResource(&countedId, &counted, status);
  pool->addResource(&unboundedId, &unbounded, status);
  ASSERT_EQ(status.getCode(), 0);

  EXPECT_EQ(pool->reserveResource(&countedId, nullptr, status), &counted);
  // The refused attempt is not counted, so the counter stays at 1.
  EXPECT_EQ(pool->reserveResource(&countedId, nullptr, status), nullptr);
  EXPECT_EQ(status.getCode(), -50103);
  EXPECT_EQ(counter.get(), 1u);
  status.clear();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(pool->reserveResource(&unboundedId, nullptr, status), &unbounded);
  // One reservation of the counted pool and three of the unbounded one make 4. Each of the three
  // needs its own release to bring the counter back to 0.
  EXPECT_EQ(counter.get(), 4u);
  for (int i = 0; i < 3; ++i) pool->releaseResource(&unboundedId, nullptr, status);
  pool->releaseResource(&countedId, nullptr, status);
  EXPECT_EQ(counter.get(), 0u);
  EXPECT_EQ(status.getCode(), 0);
  const nRSLAY100::tGUIDIdentifier device(guid_);
  // Both pools are locals, so the shared registry has to drop them before they are destroyed; the
  // device's GUID covers the entries made under it.
  pool->removeResource(&device, status, 0);
}

}  // namespace

TEST_F(OrvikDriverTest, EachAnalogInputPoolHandsOutItsMemberOfTheSubsystem) {
  tDriver* driver = create();
  tStatus2 status;
  driver->attach(guid_, 5, status);
  driver->control(nACQRT100::kDriverControlPopulate, nullptr, nullptr, status);
  ASSERT_EQ(status.getCode(), 0);
  const nACQPM::tZarvoAISubsystem* subsystem = driver->getDevice()->aiSubsystem();
  ASSERT_NE(subsystem, nullptr);
  // The two arrays run in parallel: the name at an index must lead to the member at the same
  // index, so a new entry belongs at the same place in both.
  const nOBMOD100::tObject* const members[] = {
      subsystem->adc(),
      subsystem->deviceFIFO(),
      subsystem->dmaTransfer(),
      subsystem->immediateTransfer(),
      subsystem->immediateDMATransfer(),
      subsystem->interruptTransfer(),
      subsystem->scanningFrontEnd(),
      subsystem,
      subsystem->timingController(),
      subsystem->waitForNextSampleClock(),
  };
  const char* const names[] = {"AI_ADC",
                               "AIDeviceFIFO",
                               "AI_DMATransfer",
                               "AIImmediateTransfer",
                               "AIImmediateDMATransfer",
                               "AIInterruptTransfer",
                               "AIScanningFrontEnd",
                               "AISubsystem",
                               "AITimingController",
                               "AI_WFNSCPrimitive"};
  nRSLAY100::tResourcePool* pool = nRSLAY100::tResourcePool::instance(status);
  for (std::size_t i = 0; i < std::size(names); ++i) {
    nRSLAY100::tGeneralIdentifier identifier(guid_, names[i], 0, status);
    // Reserving returns the pool and not the member, so the pool is cast to its concrete type to
    // ask for the object it hands out.
    auto* leaf = nOBMOD100::cast<tCountedLeafPool<nOBMOD100::tObject>>(
        pool->reserveResource(&identifier, nullptr, status));
    ASSERT_NE(leaf, nullptr) << names[i];
    EXPECT_EQ(leaf->getPrimitive(), members[i]) << names[i];
    // Each pool is given back within its round, which leaves no reservation outstanding when the
    // driver is destroyed.
    pool->releaseResource(&identifier, nullptr, status);
  }
  EXPECT_EQ(status.getCode(), 0);
  destroy(driver);
}

// Port 0's latching adaptor has a pool of its own that shares the port's lines.
TEST_F(OrvikDriverTest, ThePortAndItsLatchingAdaptorShareTheirLines) {
  tDriver* driver = create();
  tStatus2 status;
  driver->attach(guid_, 5, status);
  driver->control(nACQRT100::kDriverControlPopulate, nullptr, nullptr, status);
  ASSERT_EQ(status.getCode(), 0);
  nRSLAY100::tResourcePool* pool = nRSLAY100::tResourcePool::instance(status);
  nRSLAY100::tGeneralIdentifier latching(guid_, "ImmedDigLatchingPrim", 0, status);
  nRSLAY100::tMaskedIdentifier low(0x3);
  latching.setNextIdentifier(&low);
  auto* granted =
      nOBMOD100::cast<nDIGRN110::tImmedDigLeafPool>(pool->reserveResource(&latching, nullptr, status));
  ASSERT_NE(granted, nullptr);
  // The latching pool hands out the port's wrapper, a different object from the port primitive,
  // although both answer for the same lines.
  EXPECT_EQ(granted->getPrimitive(), driver->getDevice()->digitalSubsystem()->getPortWrapper(0));

  nRSLAY100::tGeneralIdentifier port(guid_, "ImmedDigPrim", 0, status);
  nRSLAY100::tMaskedIdentifier overlapping(0x2);
  port.setNextIdentifier(&overlapping);
  tStatus2 refused;
  EXPECT_EQ(pool->reserveResource(&port, nullptr, refused), nullptr);
  EXPECT_EQ(refused.getCode(), -50103);
  // The lines go back through the pool that granted them, and the other pool sees them free at
  // once.
  pool->releaseResource(&latching, nullptr, status);
  EXPECT_NE(pool->reserveResource(&port, nullptr, status), nullptr) << "free again after the release";
  pool->releaseResource(&port, nullptr, status);
  EXPECT_EQ(status.getCode(), 0);
  destroy(driver);
}

// The correlated lines' static port, offered apart from the task that attaches it, reads the board's
// first port as that port does.
TEST_F(OrvikDriverTest, TheCorrelatedLinesStaticPortReadsTheFirstPort) {
  nACQSIM::tVirtualDigitalLines lines(board_);
  // The upper half of the pattern is nonzero on purpose: reading with mask 0xFFFF has to cut
  // 0xA5C3F00F down to 0xF00F on both paths.
  lines.drivePort0(0xA5C3F00F);
  tStatus2 status;
  tDriver* driver = createPopulated(status);
  ASSERT_EQ(status.getCode(), 0);
  u32 direct = 0;
  driver->getDevice()->digitalSubsystem()->getPortPrimitive(0)->read(0xFFFF, direct, status);
  u32 redirected = 0;
  // No task has attached the correlated lines here, so this read goes through a port that works by
  // itself.
  driver->getDevice()->correlatedDigital()->staticPort()->read(0xFFFF, redirected, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(direct, 0xF00Fu);
  EXPECT_EQ(redirected, direct);
  destroy(driver);
}

namespace {

// Reserves the device as a whole and gives it back; whether that was granted.
bool deviceIsFree(const tGUID& guid) {
  // The status is local, so a refusal is reported by the return value and does not reach the
  // caller's status. A granted reservation is released at once, which leaves the device as it was
  // found.
  tStatus2 status;
  nRSLAY100::tResourcePool* pool = nRSLAY100::tResourcePool::instance(status);
  const nRSLAY100::tGUIDIdentifier device(guid);
  if (pool->reserveResource(&device, nullptr, status) == nullptr) return false;
  pool->releaseResource(&device, nullptr, status);
  return status.isNotFatal();
}

}  // namespace

// Request 12 holds the whole device and 13 gives it back. A restart rebuilds the device and ends every
// reservation, request 12's with them, so that 12 reserves again afterwards and 13 then frees it.
TEST_F(OrvikDriverTest, TheDeviceReservationEndsWithARestart) {
  tStatus2 status;
  tDriver* driver = createPopulated(status);
  ASSERT_EQ(status.getCode(), 0);
  // Pointer and entry count are kept to show that a repeated populate rebuilds nothing; a restart,
  // in contrast, may produce a new device object.
  const nACQRT100::tOrvikDevice* device = driver->getDevice();
  nRSLAY100::tResourcePool& resources = *nRSLAY100::tResourcePool::instance(status);
  const std::size_t entries = resources.getEntryCount();
  // A second populate leaves the device as it is.
  driver->control(nACQRT100::kDriverControlPopulate, nullptr, nullptr, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(driver->getDevice(), device);
  EXPECT_EQ(resources.getEntryCount(), entries);

  driver->control(nACQRT100::kDriverControlReserveDevice, nullptr, nullptr, status);
  // The second request is accepted without a second reservation, as the single effective release
  // at the end of this block shows.
  driver->control(nACQRT100::kDriverControlReserveDevice, nullptr, nullptr, status);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_FALSE(deviceIsFree(guid_));
  // The restart goes through although the device is held, because the holder is the driver itself.
  // Afterwards the outstanding count is 0 and others can reserve the device.
  driver->control(nACQRT100::kDriverControlRestart, nullptr, nullptr, status);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_TRUE(driver->isPopulated());
  EXPECT_EQ(resources.getEntryCount(), entries);
  EXPECT_EQ(driver->getOutstandingCount(), 0u);
  EXPECT_TRUE(deviceIsFree(guid_));
  driver->control(nACQRT100::kDriverControlReserveDevice, nullptr, nullptr, status);
  EXPECT_FALSE(deviceIsFree(guid_));
  driver->control(nACQRT100::kDriverControlReleaseDevice, nullptr, nullptr, status);
  // Releasing when nothing is held any more is accepted, and the count does not drop below 0.
  driver->control(nACQRT100::kDriverControlReleaseDevice, nullptr, nullptr, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(driver->getOutstandingCount(), 0u);
  EXPECT_TRUE(deviceIsFree(guid_));

  // Offline, the requests that need the device refuse; those that need a USB board or a packet path
  // refuse on any PCI board.
  driver->control(nACQRT100::kDriverControlTakeOffline, nullptr, nullptr, status);
  ASSERT_EQ(status.getCode(), 0);
  // The requests that take input get a block of 16 zero bytes, so a missing block cannot be the
  // reason for the refusals below.
  nRSLAY100::tControlParameterBlock block(std::vector<u8>(16, 0));
  struct tCase {
    u32 code;
    i32 expected;
  };
  // -200324 means offline, -50004 that what the request works on is absent, and -50256 that the
  // request is not supported here. Verifying hardware falls in the last group, as does the unknown
  // code 99.
  for (const tCase& c :
       {tCase{nACQRT100::kDriverControlRestart, -200324}, tCase{nACQRT100::kDriverControlPopulate, -200324},
        tCase{nACQRT100::kDriverControlReserveDevice, -200324},
        tCase{nACQRT100::kDriverControlReleaseDevice, -200324},
        tCase{nACQRT100::kDriverControlVerifyHardware, -50256},
        tCase{nACQRT100::kDriverControlDownloadImage, -50004},
        tCase{nACQRT100::kDriverControlRemoteCall, -50004},
        tCase{nACQRT100::kDriverControlUSBControlTransfer, -50004}, tCase{99, -50256}}) {
    tStatus2 refused;
    driver->control(c.code, &block, nullptr, refused);
    EXPECT_EQ(refused.getCode(), c.expected) << c.code;
  }
  // None of the refusals may bring the device back or disturb the placeholder, so going online
  // still works afterwards.
  EXPECT_TRUE(driver->isOffline());
  driver->control(nACQRT100::kDriverControlBringOnline, nullptr, nullptr, status);
  ASSERT_EQ(status.getCode(), 0);
  // The controller requests ask a PCI board nothing.
  driver->control(nACQRT100::kDriverControlSendControl9, nullptr, nullptr, status);
  driver->control(nACQRT100::kDriverControlSendControl12, nullptr, nullptr, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(driver->getOutstandingCount(), 0u);
  destroy(driver);
}

// Request 2 leaves a device alone while a task holds one of its primitives; once it is free, 2 and 3
// restore it and the device may be suspended again.
TEST_F(OrvikDriverTest, TakingOfflineWaitsForTheDevicesTasks) {
  tStatus2 status;
  tDriver* driver = createPopulated(status);
  ASSERT_EQ(status.getCode(), 0);
  nRSLAY100::tResourcePool* pool = nRSLAY100::tResourcePool::instance(status);
  nRSLAY100::tGeneralIdentifier adc(guid_, "AI_ADC", 0, status);
  // One reserved primitive stands for a running task. It is enough to make the driver object to a
  // suspend and to stop the device from going offline.
  ASSERT_NE(pool->reserveResource(&adc, nullptr, status), nullptr);
  EXPECT_EQ(driver->confirmPowerSuspend(nullptr, nullptr, nullptr), 0u);
  // The refusal leaves the device populated, so the task can go on and release its primitive
  // normally.
  driver->control(nACQRT100::kDriverControlTakeOffline, nullptr, nullptr, status);
  EXPECT_EQ(status.getCode(), -50103);
  EXPECT_FALSE(driver->isOffline());
  EXPECT_TRUE(driver->isPopulated());
  status.clear();
  pool->releaseResource(&adc, nullptr, status);
  EXPECT_EQ(driver->confirmPowerSuspend(nullptr, nullptr, nullptr), 1u);
  driver->control(nACQRT100::kDriverControlTakeOffline, nullptr, nullptr, status);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_TRUE(driver->isOffline());
  // The placeholder's reservation counts as outstanding, so an offline driver also answers 0 to
  // the suspend question.
  EXPECT_EQ(driver->confirmPowerSuspend(nullptr, nullptr, nullptr), 0u);
  driver->control(nACQRT100::kDriverControlBringOnline, nullptr, nullptr, status);
  ASSERT_EQ(status.getCode(), 0);
  // The identifier made before the restart of the pools still works: it addresses by GUID and
  // name, not by a pool object.
  EXPECT_NE(pool->reserveResource(&adc, nullptr, status), nullptr);
  pool->releaseResource(&adc, nullptr, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(driver->confirmPowerSuspend(nullptr, nullptr, nullptr), 1u);
  destroy(driver);
}

namespace {

// The PCI board registers every kind of pool but the USB ones, in the registration order.
const std::string kPciRegistrations =
    "AI_ADC 0, AIDeviceFIFO 0, AI_DMATransfer 0, AIImmediateTransfer 0, AIImmediateDMATransfer 0, "
    "AIInterruptTransfer 0, AIScanningFrontEnd 0, AISubsystem 0, AITimingController 0, AI_WFNSCPrimitive 0, "
    "AnalogTrigger 0, AO_DAC 0, AO_DAC 1, AO_DAC 2, AO_DAC 3, AO_FIFO 0, AOGroundRef 0, AOTiming 0, "
    "nCTRRN100::tQuentCounterResource 0, nCTRRN100::tQuentCounterResource 1, FREQ OUT 0, CDI_DMATransfer 0, "
    "CDI_FIFO 0, CDIInterruptTransfer 0, CDIImmediateTransfer 0, CDO_DMATransfer 0, CDO_FIFO 0, "
    "CDOInterruptTransfer 0, CDOImmediateTransfer 0, ImmedDigWriteRedirector 0, ChangeDetectionPrim 0, "
    "Plovex_HWTimingController 2, Plovex_SWTimingController 2, ImmedDigPrim 0, ImmedDigPrim 1, "
    "ImmedDigLatchingPrim 0, ImmedDigLatchingPrim 1, ImmedDigPrim 2, PlovexCommRoutingPrim 2, "
    "tZarvoLineFilterPrimitive 0, ProgPowerupPrim 0, tEEPROM 0, CalibrationPWM 0";

}  // namespace

// Every register-level row of the board table: created by name, attached and populated on the virtual
// board, with the entries its functions give; the rows whose registrar is a 37-pin one get the
// register writer that leaves zero routes of four fields alone, and a row without analog output an
// empty routable in its place. Destruction leaves no entry and no allocation.
TEST_F(OrvikDriverTest, EveryRegisterLevelRowPopulatesAndGoesAway) {
  growThePoolOfPools();
  // Each row gives the product, the number of pool entries it must register and whether its
  // routable is the filtering kind.
  struct tRow {
    u32 product;
    std::size_t entries;
    bool filtered;
  };
  for (const tRow& row :
       {tRow{nACQRT100::nProductId::kPci, 43, false}, tRow{nACQRT100::nProductId::kPxi, 41, false},
        tRow{nACQRT100::nProductId::kPcie, 22, false}, tRow{nACQRT100::nProductId::kPxie, 41, true},
        tRow{nACQRT100::nProductId::kPci37Pin, 25, true},
        tRow{nACQRT100::nProductId::kPci37PinLintra, 20, true}}) {
    // All rows use the same node and GUID one after another, so a row that left an entry behind
    // would disturb the next.
    node_->setNumericAttribute(2, row.product);
    // The baseline is taken anew for each row; otherwise a leak in one row would be reported for
    // all that follow.
    const u64 blocks = nKOSVA::tAllocationControl::liveBlocks();
    tStatus2 status;
    nRSLAY100::tResourcePool& resources = *nRSLAY100::tResourcePool::instance(status);
    tDriver* driver = createPopulated(status);
    EXPECT_EQ(resources.getEntryCount(), row.entries) << std::hex << row.product;
    if (row.product == nACQRT100::nProductId::kPci) {
      // The list is compared as one text, so order and instance numbers count as well as names. It
      // holds the 43 entries the row asks for.
      EXPECT_EQ(nACQTEST::registeredEntries(), kPciRegistrations);
    }
    const nACQRT100::tDeviceRoutables routables = driver->getRoutables();
    ASSERT_NE(routables[0], nullptr) << std::hex << row.product;
    // A plain routable gives null in the cast, so the comparison fails both when the filtering
    // writer is missing and when it is used for the wrong board.
    EXPECT_EQ(dynamic_cast<nACQRT100::tZarvoFilteredRoutable*>(routables[0]) != nullptr, row.filtered)
        << std::hex << row.product;
    // This slot must be filled even for a row without analog output, so code that walks the
    // routables needs no null check for it.
    EXPECT_NE(routables[3], nullptr) << "analog output's, " << std::hex << row.product;
    destroy(driver);
    EXPECT_EQ(resources.getEntryCount(), 0u);
    EXPECT_EQ(nKOSVA::tAllocationControl::liveBlocks(), blocks) << std::hex << row.product;
  }
}
