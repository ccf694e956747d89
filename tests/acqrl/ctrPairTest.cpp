/*
 * Drives a register map that keeps a shadow value and a dirty flag per register, and checks which
 * bus accesses each operation causes. The fixture places a recording window behind a bus and a
 * device in an installed tree; the map finds the device by its id, and tests compare the recorded
 * accesses after each step. A new map starts with its write registers dirty, so tests that need a
 * quiet start flush everything and drop the log first. Later tests cover failed construction, the
 * map on the virtual board, and the lookup from counter and field number to a register.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "platform/busdv/tDeviceTree.h"
#include "platform/kosva/memory.h"
#include "simulator/pci/tVirtualPciBoard.h"
#include "source/acqrl/tCtrPair.h"
#include "source/acqrl/tQuentCtrHelper.h"
#include "tests/acqrl/registerWindow.h"

namespace {

using nACQRT100::iFieldRegister;
using nACQTEST::tAccess;
using nCTRCP100::tCtrPair;
using nCTRCP100::tCtrPairMap;
using nCTRCP100::tQuentCtrHelper;
using nERTRC100::tStatus2;
using namespace nCTRCP100;

constexpr u32 kDeviceId = 7;
// Added to each register's offset: the register at 0x88 appears in the log as 0x188.
constexpr u32 kWindow = 0x100;

// A board whose first address space is a recording window, on a device of the platform's tree.
class CtrPair : public ::testing::Test {
 protected:
  // The device has to be in the tree before the map is built, because the constructor looks it up
  // by id.
  void SetUp() override {
    node_ = &tree_.addNode(nullptr);
    device_ = &tree_.addDevice(*node_, kDeviceId, &bus_);
    map_.reset(new (std::nothrow) tCtrPair(kDeviceId, kWindow, &status_));
    ASSERT_EQ(status_.getCode(), 0);
  }
  void flushAll() {
    // Passes over read registers and strobes as well. Flushing those through the map is harmless
    // and reports no error, whereas a flush on the register object itself gives -50012.
    for (u32 i = 0; i < tCtrPairMap::kRegisterCount; ++i) map_->flush({i}, 0, &status_);
  }
  // The index must be below the register count, since getRegister returns null beyond it.
  iFieldRegister& reg(u32 index) { return *map_->getRegister(index); }
  // Moves the entries out and leaves an empty log, so the next comparison starts from nothing.
  std::vector<tAccess> takeLog() { return std::exchange(window_.log, {}); }

  nACQTEST::tRecordingWindow window_;
  nBUSDV100::tBus bus_{window_};
  nBUSDV100::iDeviceTree tree_;
  nBUSDV100::tDeviceTreeInstall install_{&tree_};
  nBUSDV100::tDeviceTreeNode* node_ = nullptr;
  nBUSDV100::tDevice* device_ = nullptr;
  tStatus2 status_;
  // Declared last and so destroyed first: the map gives its window and bus object back while the
  // bus, the tree and the device still exist.
  std::unique_ptr<tCtrPair> map_;
};

TEST_F(CtrPair, FirstFlushWritesZeroToEveryWriteRegisterOnceAndTheSecondNothing) {
  EXPECT_TRUE(window_.log.empty()) << "construction touches no register";
  EXPECT_EQ(bus_.openWindowCount(), 1u);
  // The recorder's own vector would otherwise grow during the flush and spoil the allocation
  // count; the 25 writes fit into this reserve.
  window_.log.reserve(64);
  const u64 allocations = nKOSVA::tAllocationControl::attempts();
  flushAll();
  EXPECT_EQ(nKOSVA::tAllocationControl::attempts(), allocations) << "flushes allocate nothing";
  // 0x1B0 and 0x1B2 occur twice because two registers of the map, a plain and an Alt one, share
  // each of these offsets with separate shadows.
  const std::vector<tAccess> expected = {
      {'w', 16, 0x188, 0}, {'w', 16, 0x10C, 0}, {'w', 16, 0x1B0, 0}, {'w', 16, 0x1B0, 0}, {'w', 16, 0x1B8, 0},
      {'w', 16, 0x148, 0}, {'w', 32, 0x138, 0}, {'w', 32, 0x13C, 0}, {'w', 16, 0x134, 0}, {'w', 16, 0x1B4, 0},
      {'w', 16, 0x1C0, 0}, {'w', 16, 0x190, 0}, {'w', 16, 0x18A, 0}, {'w', 16, 0x10E, 0}, {'w', 16, 0x1B2, 0},
      {'w', 16, 0x1B2, 0}, {'w', 16, 0x1BA, 0}, {'w', 16, 0x14A, 0}, {'w', 32, 0x140, 0}, {'w', 32, 0x144, 0},
      {'w', 16, 0x136, 0}, {'w', 16, 0x1B6, 0}, {'w', 16, 0x1C2, 0}, {'w', 16, 0x192, 0}, {'w', 16, 0x196, 0},
  };
  EXPECT_EQ(takeLog(), expected);
  flushAll();
  EXPECT_TRUE(window_.log.empty()) << "a clean flush touches no register";
  EXPECT_EQ(status_.getCode(), 0);
}

// One setField call on a fresh map with the shadow value and status it must leave behind.
struct tSetCase {
  u32 index;
  u32 fieldId;
  u32 value;
  u32 softcopy;  // afterwards, from 0
  i32 status;
};

TEST_F(CtrPair, SetFieldChecksTheFieldAndItsWidthAndChangesNothingOnError) {
  // Field 6 of kWrite0C is two bits wide at shift 5: 3 becomes 3 << 5 = 0x0060, while 4 does not
  // fit and gives -50005. Field 4 has no bits there and field 16 lies past the table; both give
  // -50003.
  const tSetCase cases[] = {
      {kWrite0C, 6, 3, 0x0060, 0},           {kWrite0C, 6, 4, 0, -50005},
      {kWrite0C, 4, 0, 0, -50003},           {kWrite0C, 16, 0, 0, -50003},
      {kWrite0E, 3, 1, 0x0004, 0},           {kWriteC0, 3, 31, 0x7C00, 0},
      {kWriteB0, 6, 7, 0x0700, 0},           {kWriteB0Alt, 6, 31, 0x1F00, 0},
      {kWriteB0, 7, 1, 0, -50003},           {kWrite88, 1, 0xFF, 0xFF, 0},
      {kWrite88, 1, 0x100, 0, -50005},       {kWrite88, 0, 0x10000, 0, -50005},
      {kWrite38x32, 0, 0x10000, 0x10000, 0}, {kWrite44x32, 1, 0xFFFFFFFF, 0xFFFFFFFF, 0},
      {kWrite90, 1, 1, 0, -50003},           {kWrite96, 3, 1, 0x0400, 0},
      {kRead08, 16, 1, 0x8000, 0},
  };
  for (const tSetCase& c : cases) {
    // A new map per case brings the shadow back to 0, and the flush clears the dirty flags it
    // starts with, so a flag seen below comes from the one setField.
    map_.reset(new (std::nothrow) tCtrPair(kDeviceId, kWindow, &status_));
    flushAll();
    takeLog();
    tStatus2 status;
    reg(c.index).setField(c.fieldId, c.value, &status);
    EXPECT_EQ(status.getCode(), c.status) << c.index << "/" << c.fieldId;
    if (c.status != 0) {
      EXPECT_STREQ(status.getComponent(), "ctrcpk");
    }
    EXPECT_EQ(map_->softcopy({c.index}), c.softcopy) << c.index << "/" << c.fieldId;
    // A read register takes the value into its shadow but never becomes dirty, as the kRead08 case
    // shows.
    EXPECT_EQ(map_->isDirty({c.index}), c.softcopy != 0 && reg(c.index).isWritable())
        << c.index << "/" << c.fieldId;
    // The same status is passed on, so after a refused setField the getter returns all ones
    // because of the error, even where the field itself exists.
    EXPECT_EQ(reg(c.index).getField(c.fieldId, &status), c.status == 0 ? c.value : 0xFFFFFFFF);
    EXPECT_TRUE(window_.log.empty()) << "setters write nothing";
  }
}

TEST_F(CtrPair, FieldMasksAndShiftsByRegister) {
  struct tLookup {
    u32 index, fieldId, mask, shift;
    i32 status;
  };
  // A field number inside the table but without bits yields mask 0 and no error, while a number
  // past the end yields all ones and -50003. The shift is the position of the lowest mask bit:
  // 0x0F80 starts at bit 7.
  const tLookup cases[] = {
      {kWrite0C, 4, 0, 0, 0},
      {kWrite0C, 6, 0x60, 5, 0},
      {kWrite0C, 0, 0xFFFF, 0, 0},
      {kWrite0C, 16, 0xFFFFFFFF, 0xFFFFFFFF, -50003},
      {kWrite38x32, 0, 0xFFFFFFFF, 0, 0},
      {kRead10, 1, 0xFFFF, 0, 0},
      {kWriteB4, 3, 0x0F80, 7, 0},
      {kRead3A, 7, 0x8000, 15, 0},
      {kRead3A, 8, 0xFFFFFFFF, 0xFFFFFFFF, -50003},
      {kStrobe06, 2, 0x0002, 1, 0},
  };
  for (const tLookup& c : cases) {
    tStatus2 status;
    EXPECT_EQ(kCtrPairFieldInfo.at(c.index).getFieldMask(c.fieldId, &status), c.mask)
        << c.index << "/" << c.fieldId;
    EXPECT_EQ(kCtrPairFieldInfo.at(c.index).getFieldShift(c.fieldId, &status), c.shift);
    EXPECT_EQ(status.getCode(), c.status);
    if (c.status != 0) {
      EXPECT_STREQ(status.getComponent(), "ctrcpk");
    }
  }
}

TEST_F(CtrPair, FlushWritesOnlyWhatChangedOrIsForced) {
  flushAll();
  takeLog();
  // Setting a field to its present value does not mark the register dirty, so the unforced flush
  // has nothing to write.
  reg(kWrite48).setField(3, 0, &status_);
  EXPECT_FALSE(map_->isDirty({kWrite48})) << "the value the field already has";
  reg(kWrite48).flush(&status_, 0);
  EXPECT_TRUE(window_.log.empty());
  reg(kWrite48).flush(&status_, 1);
  EXPECT_EQ(takeLog(), (std::vector<tAccess>{{'w', 16, 0x148, 0}}));

  // Field 0 with the value a clean register holds: written only when forced.
  reg(kWrite34).setFieldAndFlush(0, 0, &status_, 0);
  EXPECT_TRUE(window_.log.empty());
  reg(kWrite34).setFieldAndFlush(0, 0, &status_, 1);
  EXPECT_EQ(takeLog(), (std::vector<tAccess>{{'w', 16, 0x134, 0}}));
  // A dirty register is written either way.
  map_->markDirty(kWrite34, &status_);
  reg(kWrite34).setFieldAndFlush(0, 0, &status_, 0);
  EXPECT_EQ(takeLog(), (std::vector<tAccess>{{'w', 16, 0x134, 0}}));
  // A field other than 0 flushes with the caller's force.
  reg(kWriteB4).setFieldAndFlush(5, 1, &status_, 0);
  reg(kWriteB4).setFieldAndFlush(5, 1, &status_, 0);
  reg(kWriteB4).setFieldAndFlush(5, 1, &status_, 1);
  reg(kWrite40x32).setFieldAndFlush(0, 0x12345678, &status_, 0);
  EXPECT_EQ(takeLog(),
            (std::vector<tAccess>{
                {'w', 16, 0x1B4, 0x2000}, {'w', 16, 0x1B4, 0x2000}, {'w', 32, 0x140, 0x12345678}}));
  // Errors stop before the flush.
  reg(kWriteB4).setFieldAndFlush(2, 1, &status_, 1);
  EXPECT_EQ(status_.getCode(), -50003);
  reg(kWriteB4).setFieldAndFlush(5, 1, &status_, 1);
  EXPECT_TRUE(window_.log.empty()) << "nothing runs under an error";
}

TEST_F(CtrPair, SelfClearingBitsLeaveTheSoftcopyAfterEachWrite) {
  // The second number is what remains of 0xFFFF in the shadow. For kWrite90 it is 0xFFF3, so bits
  // 2 and 3 clear themselves.
  const std::pair<u32, u32> cases[] = {{kWrite0C, 0x5BE2}, {kWrite0E, 0x5BEA}, {kWrite90, 0xFFF3}};
  for (const auto& [index, kept] : cases) {
    reg(index).setFieldAndFlush(0, 0xFFFF, &status_, 0);
    // The device receives all bits; the self-clearing ones are dropped from the shadow afterwards.
    // If they stayed, a later write for another field would trigger them again.
    EXPECT_EQ(takeLog().back(), (tAccess{'w', 16, kWindow + tCtrPairMap::kRows[index].offset, 0xFFFF}));
    EXPECT_EQ(reg(index).getField(0, &status_), kept);
  }
}

TEST_F(CtrPair, ReadRegistersReadTheirWidthAndKeepNoDirtyFlag) {
  // The window answers by width as well as offset, so the 32-bit and the 16-bit register at 0x110
  // can be told apart.
  window_.setReadValue(0x110, 32, 0x87654321);
  window_.setReadValue(0x110, 16, 0x4321);
  window_.setReadValue(0x108, 16, 0x0A5A);
  EXPECT_EQ(reg(kRead10x32).refresh(&status_), 0x87654321u);
  EXPECT_EQ(reg(kRead10).readField(1, &status_), 0x4321u);
  // Field 2 is bit 1 and field 3 is bit 2 of 0x0A5A, hence 1 and 0. getField takes its answer from
  // the shadow, so the log holds one read of 0x108, not two.
  EXPECT_EQ(reg(kRead08).readField(2, &status_), 1u);
  EXPECT_EQ(reg(kRead08).getField(3, &status_), 0u);
  EXPECT_EQ(takeLog(),
            (std::vector<tAccess>{
                {'r', 32, 0x110, 0x87654321}, {'r', 16, 0x110, 0x4321}, {'r', 16, 0x108, 0x0A5A}}));

  // An undefined field is refused before the device is read.
  EXPECT_EQ(reg(kRead04).readField(4, &status_), 0xFFFFu);
  EXPECT_EQ(status_.getCode(), -50003);
  EXPECT_TRUE(window_.log.empty());
  // Under an error refresh reads nothing and leaves all ones.
  EXPECT_EQ(reg(kRead10x32).refresh(&status_), 0xFFFFFFFFu);
  reg(kRead10).refresh(&status_);
  // The failed refresh has filled the 16-bit shadow with ones, and getField accepts a null status.
  // readField under an earlier error returns 32 bits of ones instead, as the next check shows.
  EXPECT_EQ(reg(kRead10).getField(0, nullptr), 0xFFFFu);
  EXPECT_EQ(reg(kRead10).readField(0, &status_), 0xFFFFFFFFu);
  EXPECT_TRUE(window_.log.empty());

  tStatus2 status;
  reg(kReadB8).setField(3, 1, &status);
  EXPECT_EQ(map_->softcopy({kReadB8}), 0x4000u) << "the shadow only";
  EXPECT_FALSE(map_->isDirty({kReadB8}));
  EXPECT_EQ(map_->softcopy({kWriteB8}), 0u) << "the write register at the same offset stays apart";
  // Even a forced flush is refused here, because a read register has nothing it could write.
  reg(kReadB8).flush(&status, 1);
  EXPECT_EQ(status.getCode(), -50012);
  EXPECT_TRUE(window_.log.empty());
}

TEST_F(CtrPair, OperationsAKindCannotTakeAreRefused) {
  struct tCase {
    const char* what;
    u32 index;
    void (*call)(iFieldRegister&, tStatus2*);
    i32 status;
  };
  // Refused writing operations report -50012 and refused reading ones -50009. A strobe keeps no
  // shadow, so setField alone has nowhere to put a value, and its getters answer 0xDEADBEEF.
  const tCase cases[] = {
      {"flush of a strobe", kStrobe04, [](iFieldRegister& r, tStatus2* s) { r.flush(s, 1); }, -50012},
      {"setField of a strobe", kStrobe04, [](iFieldRegister& r, tStatus2* s) { r.setField(5, 1, s); },
       -50012},
      {"setFieldAndFlush of a read register", kRead04,
       [](iFieldRegister& r, tStatus2* s) { r.setFieldAndFlush(2, 1, s, 1); }, -50012},
      {"refresh of a write register", kWrite0C, [](iFieldRegister& r, tStatus2* s) { r.refresh(s); }, -50009},
      {"refresh of a strobe", kStrobe06, [](iFieldRegister& r, tStatus2* s) { r.refresh(s); }, -50009},
      {"getField of a strobe", kStrobe06,
       [](iFieldRegister& r, tStatus2* s) { EXPECT_EQ(r.getField(0, s), 0xDEADBEEFu); }, -50009},
      {"readField of a strobe", kStrobe04,
       [](iFieldRegister& r, tStatus2* s) { EXPECT_EQ(r.readField(5, s), 0xDEADBEEFu); }, -50009},
  };
  for (const tCase& c : cases) {
    // A fresh status per case, since an error left over from one would hide the result of the
    // next.
    tStatus2 status;
    c.call(reg(c.index), &status);
    EXPECT_EQ(status.getCode(), c.status) << c.what;
    EXPECT_STREQ(status.getComponent(), "ctrcpk") << c.what;
  }
  EXPECT_TRUE(window_.log.empty());
  tStatus2 failed(-1);
  EXPECT_EQ(reg(kStrobe04).getField(0, &failed), 0xDEADBEEFu) << "whatever the status";
}

TEST_F(CtrPair, StrobesWriteTheFieldAtOnceAndRememberNothing) {
  // Both calls write although force is 0, and the second sends 0x0020 without the 0x4000 of the
  // first: strobe fields are not merged.
  reg(kStrobe04).setFieldAndFlush(5, 1, &status_, 0);
  reg(kStrobe04).setFieldAndFlush(2, 1, &status_, 0);
  reg(kStrobe06).setFieldAndFlush(0, 0x8002, &status_, 0);
  // The value 2 does not fit the field, so nothing is written. It comes last because its error
  // would block further calls on this status.
  reg(kStrobe06).setFieldAndFlush(6, 2, &status_, 0);
  EXPECT_EQ(status_.getCode(), -50005);
  EXPECT_EQ(takeLog(), (std::vector<tAccess>{
                           {'w', 16, 0x104, 0x4000}, {'w', 16, 0x104, 0x0020}, {'w', 16, 0x106, 0x8002}}));
}

TEST_F(CtrPair, LockGroupsAndKinds) {
  struct tCase {
    u32 index;
    u32 group;
    bool writable;
  };
  // Group 0 stands for no lock group. Both registers of a shared offset, such as kWriteB0 and
  // kWriteB0Alt, are in the same group, so one lock covers both.
  const tCase cases[] = {
      {kWriteB0, 1, true}, {kWriteB0Alt, 1, true}, {kWrite48, 1, true}, {kWrite34, 1, true},
      {kWriteB4, 1, true}, {kWriteC0, 1, true},    {kWriteB2, 2, true}, {kWriteB2Alt, 2, true},
      {kWrite4A, 2, true}, {kWrite36, 2, true},    {kWriteB6, 2, true}, {kWriteC2, 2, true},
      {kWrite90, 3, true}, {kWrite88, 0, true},    {kWrite92, 0, true}, {kStrobe04, 0, true},
      {kRead04, 0, false}, {kRead36, 0, false},
  };
  for (const tCase& c : cases) {
    nACQRT100::tRegisterGroup* group = reg(c.index).getLockGroup();
    EXPECT_EQ(group == nullptr ? 0 : group->number, c.group) << c.index;
    if (group != nullptr) {
      EXPECT_NE(group->lock, nullptr);
    }
    // In each case listed a register is either writable or readable, not both; strobes count as
    // writable.
    EXPECT_EQ(reg(c.index).isWritable(), c.writable);
    EXPECT_EQ(reg(c.index).isReadable(), !c.writable);
  }
  // The map has 46 registers, so 46 is the first index out of range.
  EXPECT_EQ(map_->getRegister(46), nullptr);
}

TEST_F(CtrPair, ConstructionFailuresAreReportedAndDestructionGivesBackWhatWasObtained) {
  // The fixture's own map goes first, so that the counts below start at zero.
  map_.reset();
  EXPECT_EQ(bus_.openWindowCount(), 0u);
  EXPECT_EQ(device_->busesLent(), 0u);

  tStatus2 unknown;
  { const tCtrPair map(kDeviceId + 1, kWindow, &unknown); }
  EXPECT_EQ(unknown.getCode(), -50150) << "the tree's own error";

  nBUSDV100::tDeviceTreeNode& bare = tree_.addNode(nullptr);
  tree_.addDevice(bare, 9, nullptr);
  tStatus2 noBus;
  { const tCtrPair map(9, kWindow, &noBus); }
  EXPECT_EQ(noBus.getCode(), -50002);

  tStatus2 unmapped;
  {
    // The window cannot be opened at this offset, but the bus object was already obtained; it
    // stays lent until the map is destroyed.
    tCtrPair map(kDeviceId, 0x2000, &unmapped);
    EXPECT_EQ(unmapped.getCode(), -50352);
    EXPECT_STREQ(unmapped.getComponent(), "ctrcpk");
    EXPECT_EQ(device_->busesLent(), 1u);
  }
  EXPECT_EQ(device_->busesLent(), 0u) << "destroying the failed map releases the bus object";

  // A status that already carries an error stops construction before anything is borrowed, and the
  // earlier code is kept.
  tStatus2 earlier(-7);
  { const tCtrPair map(kDeviceId, kWindow, &earlier); }
  EXPECT_EQ(earlier.getCode(), -7);
  EXPECT_EQ(device_->busesLent(), 0u);

  // The second allocation from here on fails. The map itself is on the stack, so the failure falls
  // into its construction, after which the window and the bus object must both be returned.
  nKOSVA::tAllocationControl::failNth(2);
  tStatus2 noLock;
  { const tCtrPair map(kDeviceId, kWindow, &noLock); }
  nKOSVA::tAllocationControl::reset();
  EXPECT_EQ(noLock.getCode(), -50352) << "a group lock that cannot be opened";
  EXPECT_EQ(bus_.openWindowCount(), 0u);
  EXPECT_EQ(device_->busesLent(), 0u);
  EXPECT_TRUE(window_.log.empty());
}

// Stands outside the fixture because that one installs a tree.
TEST(CtrPairWithoutTree, NoDeviceTreeIsAMissingObject) {
  tStatus2 status;
  tCtrPair map(kDeviceId, kWindow, &status);
  EXPECT_EQ(status.getCode(), -50004);
  EXPECT_STREQ(status.getComponent(), "ctrcpk");
  // With a null status the failure goes unreported, and the null register is how a caller can
  // notice it.
  tCtrPair unreported(kDeviceId, kWindow, nullptr);
  EXPECT_EQ(unreported.getRegister(0), nullptr) << "never initialized";
}

TEST(CtrPairOnBoard, EveryRegisterIsOneTheBoardDecodesAtTheCounterWindow) {
  nACQSIM::tVirtualPciBoard board;
  nBUSDV100::tBus bus(board);
  nBUSDV100::iDeviceTree tree;
  nBUSDV100::tDeviceTreeInstall install(&tree);
  tree.addDevice(tree.addNode(nullptr), kDeviceId, &bus);
  tStatus2 status;
  tCtrPair map(kDeviceId, kWindow, &status);
  for (u32 i = 0; i < tCtrPairMap::kRegisterCount; ++i) {
    iFieldRegister& r = *map.getRegister(i);
    // Each register is either refreshed or force-written, so it makes exactly one access and the
    // total of 46 proves that none was skipped. One shared status suffices, as an error would also
    // stop the later accesses and lower the count.
    if (r.isReadable()) r.refresh(&status);
    if (r.isWritable()) r.setFieldAndFlush(0, 0, &status, 1);
  }
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(board.accessLog(nACQSIM::tSpaceId::controller).size(), 46u);
  EXPECT_TRUE(board.decodeFaults().empty());
}

// A lookup by variant, counter and field number, with the register, field and mask it must lead
// to.
struct tResolveCase {
  u32 variant;
  u32 counter;
  u32 number;
  u32 index;
  u32 fieldId;
  u32 mask;
};

TEST_F(CtrPair, CounterFieldsResolveToTheirRegisterByVariant) {
  constexpr u32 kAbsent = 0xFFFFFFFF;
  // Variants differ in what a number reaches: 19 on counter 0 is a field of kWriteB0 in variant 0
  // and of kWriteB0Alt in variant 1, and 55 exists in variant 0 only. Variant 7 resolves as
  // variant 1 does. Number 50 leads both counters to kWrite90, with field 2 for counter 0 and
  // field 3 for counter 1.
  const tResolveCase cases[] = {
      {0, 0, 53, kStrobe04, 5, 0x4000},
      {0, 1, 53, kStrobe06, 5, 0x4000},
      {1, 0, 53, kStrobe04, 5, 0x4000},
      {1, 1, 53, kStrobe06, 5, 0x4000},
      {0, 0, 55, kWrite92, 2, 0x0040},
      {0, 1, 55, kWrite96, 2, 0x0200},
      {1, 0, 55, kAbsent, 0, 0},
      {1, 1, 23, kAbsent, 0, 0},
      {0, 0, 15, kWriteB0, 1, 0x0007},
      {1, 0, 15, kWriteB0Alt, 1, 0x0007},
      {0, 1, 19, kWriteB2, 6, 0x0700},
      {1, 1, 19, kWriteB2Alt, 6, 0x1F00},
      {7, 0, 19, kWriteB0Alt, 6, 0x1F00},
      {7, 0, 56, kAbsent, 0, 0},
      {0, 0, 0, kWrite88, 0, 0xFFFF},
      {0, 1, 14, kWrite0E, 5, 0x0010},
      {0, 0, 50, kWrite90, 2, 0x0004},
      {0, 1, 50, kWrite90, 3, 0x0008},
      {0, 1, 35, kWrite44x32, 0, 0xFFFFFFFF},
      {1, 0, 64, kRead18, 1, 0xFFFF},
      {0, 0, 80, kRead08, 15, 0x4000},
      {0, 1, 80, kRead08, 16, 0x8000},
      {0, 3, 72, kRead3A, 7, 0x8000},
      {0, 0, 81, kAbsent, 0, 0},
  };
  for (const tResolveCase& c : cases) {
    tQuentCtrHelper view(c.variant, *map_, nullptr);
    tStatus2 status;
    const nCTRCP100::tCounterField field = view.resolve(c.counter, c.number, &status);
    const std::string what =
        std::to_string(c.variant) + "/" + std::to_string(c.counter) + "/" + std::to_string(c.number);
    // An absent field gives a null register object along with -50003, so the caller must check
    // before using it.
    if (c.index == kAbsent) {
      EXPECT_EQ(field.registerObject, nullptr) << what;
      EXPECT_EQ(status.getCode(), -50003) << what;
      EXPECT_STREQ(status.getFile(), "tCtrPair") << what;
      continue;
    }
    // The lookup returns the map's own register object, so changes made through it share the map's
    // shadow and dirty flag.
    EXPECT_EQ(field.registerObject, map_->getRegister(c.index)) << what;
    EXPECT_EQ(field.fieldId, c.fieldId) << what;
    EXPECT_EQ(kCtrPairFieldInfo.at(c.index).getFieldMask(field.fieldId, &status), c.mask) << what;
    EXPECT_EQ(status.getCode(), 0) << what;
  }
  EXPECT_EQ(kCounterFieldsVariant0[0][53], 0x28000017u);
  // All ones marks an absent entry; this is the one behind the refused case for variant 1, counter
  // 1, number 23 above.
  EXPECT_EQ(kCounterFieldsVariant1[1][23], 0xFFFFFFFFu);
}

}  // namespace
