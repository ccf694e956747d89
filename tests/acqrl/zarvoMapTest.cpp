/*
 * Checks a register map that keeps a softcopy and a dirty mark for its registers and writes to the
 * bus on flush. Most tests share a fixture whose bus records accesses in a log, so a test drives
 * the map and then compares the log, the softcopy and the dirty mark. A new map starts with its
 * write registers dirty, so tests that count their own writes first flush everything and empty the
 * log. Errors travel in a status object, and a call given a status that already holds one makes no
 * bus access. The last test runs the same map against a simulated board.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <memory>
#include <thread>

#include "platform/kosva/memory.h"
#include "simulator/pci/tVirtualPciBoard.h"
#include "source/acqrl/tZarvo.h"
#include "tests/acqrl/registerWindow.h"

namespace {

using nACQRT100::iFieldRegister;
using nACQRT100::tZarvo;
using nACQRT100::tZarvoMap;
using nACQTEST::tAccess;
using nERTRC100::tStatus2;
using namespace nACQRT100::nZarvo;

// Covers both a register index past the table, such as 173, and a field id that a register does
// not offer.
constexpr i32 kOutOfRange = -50003;
// The field interface raises this for a value with more bits than the field, such as 8 for a
// three-bit one. The map's own named setters cut such a value to the field and raise nothing.
constexpr i32 kValueTooWide = -50005;
constexpr i32 kNotReadable = -50009;
constexpr i32 kNotWritable = -50012;

tZarvoMap::tRegister at(u32 index) { return {index}; }

class ZarvoMap : public ::testing::Test {
 protected:
  void SetUp() override {
    handle_ = bus_.mapAddressSpace(0, 0, 0, &status_);
    map_.reset(new (std::nothrow) tZarvo(&bus_, handle_, &status_));
    ASSERT_EQ(status_.getCode(), 0);
  }
  void TearDown() override { bus_.unmapAddressSpace(handle_); }
  // Clears the dirty bytes the reset left, so a test sees only its own writes.
  void flushAll() {
    // Unforced flushes write just the dirty registers. The loop also passes over read and strobe
    // registers, which the flush skips without raising an error, so status_ stays at 0.
    for (u32 i = 0; i < tZarvoMap::kRegisterCount; ++i) map_->flush(at(i), 0, &status_);
    window_.log.clear();
  }
  // The pointer is dereferenced unchecked, and fieldRegister gives null for a register without
  // fields, such as 0, so callers pass indexes that have some. The reference dies with the map
  // that renew replaces.
  iFieldRegister& fields(u32 index) { return *map_->fieldRegister(index); }
  void renew() {
    map_.reset(new (std::nothrow) tZarvo(&bus_, handle_, &status_));
    flushAll();
  }

  nACQTEST::tRecordingWindow window_;
  nBUSDV100::tBus bus_{window_};
  u32 handle_ = 0;
  tStatus2 status_;
  std::unique_ptr<tZarvo> map_;
};

TEST_F(ZarvoMap, ConstructionTouchesNoRegisterAndLeavesEveryWriteRegisterDirty) {
  EXPECT_TRUE(window_.log.empty());
  // The log's storage is taken before the allocation count is read; otherwise recording the 141
  // writes that follow could grow the vector and be counted against the map.
  window_.log.reserve(400);
  const u64 allocations = nKOSVA::tAllocationControl::attempts();
  for (u32 i = 0; i < tZarvoMap::kRegisterCount; ++i) map_->flush(at(i), 0, &status_);
  map_->set(kR44Bits[3], 0, &status_).setAndFlush(kR67Whole, 0, 1, &status_);
  fields(94).setFieldAndFlush(16, 0, &status_, 1);
  EXPECT_EQ(nKOSVA::tAllocationControl::attempts(), allocations) << "setters and flushes allocate nothing";
  // Drops the two forced writes made after the loop, leaving its 139. The registers were flushed
  // in index order, which is why the first and last entries can be compared with indexes 0 and
  // 172.
  window_.log.resize(139);
  for (const tAccess& access : window_.log) EXPECT_EQ(access.value, 0u) << access;
  EXPECT_EQ(window_.log.front(), (tAccess{'w', 16, 0x110, 0}));
  EXPECT_EQ(window_.log.back(), (tAccess{'w', 8, 0x267, 0}));
  window_.log.clear();
  for (u32 i = 0; i < tZarvoMap::kRegisterCount; ++i) map_->flush(at(i), 0, &status_);
  EXPECT_TRUE(window_.log.empty()) << "a clean flush touches no register";
  EXPECT_EQ(status_.getCode(), 0);
}

TEST_F(ZarvoMap, RegisterTableHoldsTheControllerLayout) {
  EXPECT_EQ(tZarvoMap::offsetOf(0, &status_), 0x110u);
  EXPECT_EQ(tZarvoMap::offsetOf(172, &status_), 0x267u);
  EXPECT_EQ(tZarvoMap::offsetOf(165, &status_), 0x064u);
  EXPECT_EQ(tZarvoMap::offsetOf(173, &status_), 0xFFFFFFFFu);
  EXPECT_EQ(status_.getCode(), kOutOfRange);

  // Indexed by the numeric value of the register kind. The expected counts 139, 25 and 9 add up to
  // the 173 registers, and 139 is also the number of writes a new map's first full flush makes.
  std::array<u32, 3> kinds{};
  u32 generic = 0, withFields = 0;
  std::array<std::vector<u32>, 23> members;
  for (u32 i = 0; i < tZarvoMap::kRegisterCount; ++i) {
    const nACQRT100::tRegisterRow& row = tZarvoMap::kRows[i];
    ++kinds[static_cast<u32>(row.kind)];
    generic += row.generic;
    withFields += !row.fields.empty();
    members[row.group].push_back(i);
    // Each offset is a multiple of the register's width in bytes: 0x110 with 16 bits gives 272 % 2
    // = 0, while a 32-bit register at 0x162 would leave 2.
    EXPECT_EQ(row.offset % (row.width / 8), 0u) << i;
  }
  EXPECT_EQ(kinds, (std::array<u32, 3>{139, 25, 9}));
  EXPECT_EQ(generic, 55u);
  EXPECT_EQ(withFields, 32u);
  EXPECT_EQ(members[0].size(), 80u);
  EXPECT_EQ(members[1], (std::vector<u32>{0, 1, 2, 3, 4, 6, 7, 9, 10, 12, 13, 14, 17, 58, 59}));
  EXPECT_EQ(members[4], (std::vector<u32>{23, 25, 28}));
  EXPECT_EQ(members[8], (std::vector<u32>{65, 67, 93}));
  EXPECT_EQ(members[9], (std::vector<u32>{39, 40, 41, 42, 43}));
  EXPECT_EQ(members[11], (std::vector<u32>{38, 96, 97}));
  EXPECT_EQ(members[14], (std::vector<u32>{44, 86, 87, 88, 89, 90, 91, 94, 95}));
  EXPECT_EQ(members[3].size(), 30u);
  EXPECT_EQ(members[22].size(), 8u);
}

TEST_F(ZarvoMap, UnchangedFieldsStayCleanAndForcedFlushesWriteAnyway) {
  flushAll();
  map_->set(kR38Bit4, 0, &status_);
  EXPECT_FALSE(map_->isDirty(kR38));
  map_->flush(kR38, 0, &status_);
  EXPECT_TRUE(window_.log.empty());
  map_->flush(kR38, 1, &status_);
  // Both sets gather in the softcopy, bit 4 as 0x0010 and bit 15 as 0x8000, and reach the bus as
  // one write of 0x8010. The second flush after them finds the register clean and adds nothing.
  map_->set(kR38Bit4, 1, &status_).set(kR38Bit15, 1, &status_);
  EXPECT_TRUE(map_->isDirty(kR38));
  map_->flush(kR38, 0, &status_);
  map_->flush(kR38, 0, &status_);
  EXPECT_EQ(window_.log, (std::vector<tAccess>{{'w', 16, 0x170, 0}, {'w', 16, 0x170, 0x8010}}));
}

TEST_F(ZarvoMap, NamedSettersKeepOnlyTheFieldsBits) {
  flushAll();
  // Bit 0 of 0xFFFE is 0, and that is all a one-bit field takes, so the higher bits neither spill
  // into neighbouring fields nor make the register dirty.
  map_->set(kR44Bits[15], 0xFFFE, &status_);
  EXPECT_EQ(map_->softcopy(kR44), 0u);
  EXPECT_FALSE(map_->isDirty(kR44));
  // The field has five bits, so 0x3F is cut to 0x1F and lands at 0x1F << 7 = 0xF80. R17 keeps it
  // after the flush, so setting 0x1F again is no change.
  map_->set(kR17Bits7To11, 0x3F, &status_);
  EXPECT_EQ(map_->softcopy(kR17), 0x1Fu << 7);
  EXPECT_TRUE(map_->isDirty(kR17));
  map_->flush(kR17, 0, &status_);
  map_->set(kR17Bits7To11, 0x1F, &status_);
  EXPECT_FALSE(map_->isDirty(kR17));
}

// What each register's softcopy keeps after a write, for bits that act once in the hardware.
struct tAfterWrite {
  u32 index;
  u32 value;
  u32 written;
  u32 offset;
  u32 width;
  // The softcopy after the flush, with the one-time bits gone: register 69 written with 0x3F keeps
  // 0x30, and register 16 written with 0xFFFF keeps 0xFFDF, losing bit 5. A one-time bit left
  // standing would go out again with the next change of another field in the register.
  u32 keeps;
};

TEST_F(ZarvoMap, FlushAppliesEachRegistersAfterWriteRule) {
  const tAfterWrite cases[] = {
      {0, 0xFFFF, 0xFFFF, 0x110, 16, 0x0000},
      {16, 0xFFFF, 0xFFFF, 0x17A, 16, 0xFFDF},
      {21, 0xFFFF, 0xFFFF, 0x10A, 16, 0x3C0E},
      {22, 0x2080 | 0x181E, 0x389E, 0x112, 16, 0x181E},
      {52, 0xFFFF, 0xFFFF, 0x1B8, 16, 0xFFF7},
      {53, 0x0008, 0x0008, 0x1BA, 16, 0x0000},
      {57, 0xFF, 0xFF, 0x013, 8, 0xBF},
      {69, 0x3F, 0x3F, 0x0A1, 8, 0x30},
      {75, 0x0003, 0x0003, 0x1A6, 16, 0x0002},
      {78, 0x0001, 0x0001, 0x1A4, 16, 0x0000},
      {80, 0x8001, 0x8001, 0x1A8, 16, 0x8000},
      {79, 0xFFFFFFFF, 0xFFFFFFFF, 0x0A4, 32, 0},
      {141, 0x12345678, 0x12345678, 0x0C0, 32, 0},
      {156, 1, 1, 0x0FC, 32, 0},
      {17, 0xFFFF, 0xFFFF, 0x17E, 16, 0xFFFF},
      {9, 0xFFFFFFFF, 0xFFFFFFFF, 0x11C, 32, 0xFFFFFFFF},
  };
  flushAll();
  for (const tAfterWrite& c : cases) {
    window_.log.clear();
    map_->set(tZarvoMap::tField{c.index, tZarvoMap::kRows[c.index].wholeMask(), 0}, c.value, &status_);
    map_->flush(at(c.index), 0, &status_);
    EXPECT_EQ(window_.log, (std::vector<tAccess>{{'w', c.width, c.offset, c.written}})) << c.index;
    EXPECT_EQ(map_->softcopy(at(c.index)), c.keeps) << c.index;
    // Dropping bits from the softcopy is not a change to be written, so the register has to be
    // clean although its softcopy may now differ from the last value on the bus.
    EXPECT_FALSE(map_->isDirty(at(c.index))) << c.index;
  }
  EXPECT_EQ(status_.getCode(), 0);
}

TEST_F(ZarvoMap, OneShotFormsReachTheHardwareEveryTime) {
  flushAll();
  // Bits 4 and 5 of R69 stay in the softcopy while the four acknowledge bits drop after each
  // write. Hence the log shows 0x31, 0x32, 0x34 and 0x38; with a kept bit the second would be
  // 0x33.
  map_->set(tZarvoMap::whole(kR69), 0x30, &status_);
  map_->flush(kR69, 0, &status_);
  for (const auto& acknowledge : kR69Acknowledge) map_->setAndFlush(acknowledge, 1, 0, &status_);
  map_->setAndFlush(kR22Bit7, 1, 0, &status_);
  // Repeating works unforced because bit 7 of R22 leaves the softcopy after the write, which makes
  // the same 1 a change again.
  map_->setAndFlush(kR22Bit7, 1, 0, &status_);
  map_->setAndFlush(kR27Bit4, 1, 0, &status_);
  // Bit 4 of R27 stays set, so this second call has to be forced to reach the bus; unforced it
  // would find nothing changed or pending.
  map_->setAndFlush(kR27Bit4, 1, 1, &status_);
  map_->writeAndClear(kR79, 0, &status_);
  map_->writeAndClear(kR79, 5, &status_);
  map_->writeAndClear(nACQRT100::nZarvo::genericRegister(150), 7, &status_);
  EXPECT_EQ(window_.log, (std::vector<tAccess>{{'w', 8, 0x0A1, 0x30},
                                               {'w', 8, 0x0A1, 0x31},
                                               {'w', 8, 0x0A1, 0x32},
                                               {'w', 8, 0x0A1, 0x34},
                                               {'w', 8, 0x0A1, 0x38},
                                               {'w', 16, 0x112, 0x0080},
                                               {'w', 16, 0x112, 0x0080},
                                               {'w', 16, 0x19C, 0x0010},
                                               {'w', 16, 0x19C, 0x0010},
                                               {'w', 32, 0x0A4, 0},
                                               {'w', 32, 0x0A4, 5},
                                               {'w', 32, 0x0E4, 7}}));
  EXPECT_EQ(map_->softcopy(kR27), 0x10u);
  EXPECT_EQ(map_->softcopy(kR79), 0u);
  EXPECT_FALSE(map_->isDirty(kR79));
}

TEST_F(ZarvoMap, WholeRegisterSetAndFlushWritesChangedOrPendingValues) {
  flushAll();
  map_->setAndFlush(kR32Whole, 0, 0, &status_);
  EXPECT_TRUE(window_.log.empty());
  map_->setAndFlush(kR32Whole, 0, 1, &status_);
  map_->setAndFlush(kR32Whole, 9, 0, &status_);
  // The value 9 is already in the softcopy, so the third write in the log comes from the pending
  // mark alone.
  map_->markDirty(32, &status_);
  map_->setAndFlush(kR32Whole, 9, 0, &status_);
  EXPECT_EQ(window_.log,
            (std::vector<tAccess>{{'w', 32, 0x160, 0}, {'w', 32, 0x160, 9}, {'w', 32, 0x160, 9}}));
}

TEST_F(ZarvoMap, ReadRegistersRefreshTheirSoftcopy) {
  window_.setReadValue(0x13A, 16, 0x0A5C);
  EXPECT_EQ(map_->refresh(kR46, &status_), 0x0A5Cu);
  // Served from the softcopy without a bus access: bits 11 to 8 of 0x0A5C are 0xA. readField below
  // goes to the bus first, which brings the log to two entries.
  EXPECT_EQ(fields(46).getField(9, &status_), 0xAu);
  EXPECT_EQ(window_.log, (std::vector<tAccess>{{'r', 16, 0x13A, 0x0A5C}}));
  window_.setReadValue(0x13A, 16, 0x0300);
  EXPECT_EQ(fields(46).readField(9, &status_), 0x3u);
  EXPECT_EQ(window_.log.size(), 2u);

  tStatus2 failed(-1);
  // With an error already held no read takes place; the answer is all ones in the register's 16
  // bits, and the softcopy takes that value too.
  EXPECT_EQ(map_->refresh(kR47, &failed), 0xFFFFu);
  EXPECT_EQ(map_->softcopy(kR47), 0xFFFFu);
  EXPECT_EQ(window_.log.size(), 2u);
  EXPECT_EQ(failed.getCode(), -1);
}

// A burst is as many refreshes or write-and-clears: one access of the register's width per element.
TEST_F(ZarvoMap, FifoBurstsMakeOneAccessPerElement) {
  flushAll();
  window_.setReadValue(0x01C, 32, 0x12345678);
  std::array<u16, 3> narrow{};
  // The register is read at its full 32 bits for each element, and a narrower element takes the
  // low half, 0x5678 of 0x12345678.
  EXPECT_EQ(map_->readFifo(tZarvoMap::reg(74), std::span(narrow), &status_), 3u);
  EXPECT_EQ(narrow, (std::array<u16, 3>{0x5678, 0x5678, 0x5678}));
  EXPECT_EQ(map_->softcopy(tZarvoMap::reg(74)), 0x12345678u) << "the softcopy keeps the whole word";

  const std::array<i16, 2> samples{-2, 3};
  // -2 goes out as the 16-bit pattern 0xFFFE. R17 keeps its bits after an ordinary flush, yet its
  // softcopy ends at 0 here because a burst writes and clears.
  EXPECT_EQ(map_->writeFifo(kR17, std::span(samples), &status_), 2u);
  const std::array<u32, 2> words{0xFFFFFFFF, 5};
  EXPECT_EQ(map_->writeFifo(kR79, std::span(words), &status_), 2u);
  EXPECT_EQ(window_.log, (std::vector<tAccess>{{'r', 32, 0x01C, 0x12345678},
                                               {'r', 32, 0x01C, 0x12345678},
                                               {'r', 32, 0x01C, 0x12345678},
                                               {'w', 16, 0x17E, 0xFFFE},
                                               {'w', 16, 0x17E, 0x0003},
                                               {'w', 32, 0x0A4, 0xFFFFFFFF},
                                               {'w', 32, 0x0A4, 5}}));
  EXPECT_EQ(map_->softcopy(kR17), 0u);
  EXPECT_FALSE(map_->isDirty(kR17));
  EXPECT_EQ(map_->softcopy(kR79), 0u);
  EXPECT_EQ(status_.getCode(), 0);

  window_.log.clear();
  tStatus2 failed(-7);
  EXPECT_EQ(map_->readFifo(tZarvoMap::reg(74), std::span(narrow), &failed), 0u);
  EXPECT_EQ(map_->writeFifo(kR79, std::span(words), &failed), 0u);
  EXPECT_EQ(map_->writeFifo(kR79, std::span<const u32>(), &status_), 0u);
  EXPECT_TRUE(window_.log.empty());
  // Unlike a failed refresh, a refused burst leaves the softcopy as it was.
  EXPECT_EQ(map_->softcopy(tZarvoMap::reg(74)), 0x12345678u);
  EXPECT_EQ(failed.getCode(), -7);
}

TEST_F(ZarvoMap, OnlyRegistersWithFieldsHaveAFieldInterface) {
  u32 count = 0;
  for (u32 i = 0; i < tZarvoMap::kRegisterCount; ++i) count += map_->fieldRegister(i) != nullptr;
  EXPECT_EQ(count, 32u);
  EXPECT_EQ(map_->fieldRegister(0), nullptr);
  EXPECT_EQ(map_->fieldRegister(173), nullptr);
  EXPECT_EQ(fields(16).getLockGroup(), map_->lockGroup(10));
  EXPECT_EQ(fields(16).getLockGroup()->number, 10u);
  EXPECT_EQ(fields(39).getLockGroup()->number, 9u);
  // A register can have fields and yet belong to no lock group, so a caller has to test the
  // pointer before reading its number.
  EXPECT_EQ(fields(46).getLockGroup(), nullptr);
  EXPECT_EQ(fields(172).getLockGroup()->number, 22u);
  EXPECT_TRUE(fields(16).isWritable() && !fields(16).isReadable());
  EXPECT_TRUE(fields(39).isWritable() && !fields(39).isReadable());
  EXPECT_TRUE(!fields(47).isWritable() && fields(47).isReadable());
}

// One operation by field id: the status it leaves, the softcopy after it and the accesses it makes.
struct tFieldCase {
  const char* what;
  u32 index;
  char op;  // 's' setField, 'f' setFieldAndFlush, 'g' getField, 'r' readField, 'x' flush, 'h' refresh
  // An id, not a bit number: id 10 of R16 covers bits 13 to 11, and id 32 of R67 is bit 31. Id 0
  // of R67 and R39 addresses the whole register.
  u32 field;
  u32 value;
  i32 status;
  u32 answer;  // getField and readField
  u32 softcopy;
  std::vector<tAccess> accesses;
};

TEST_F(ZarvoMap, FieldInterfaceFollowsEachRegistersFields) {
  // Value 7 in bits 13 to 11 of R16 gives 7 << 11 = 0x3800, while 8 needs a fourth bit and is
  // refused with the softcopy untouched. An unknown id is answered with all ones of the register's
  // width, 0xFF for the 8-bit R63 and 0xFFFF for the 16-bit R46, whereas reads of the strobe
  // register R39 answer 0xDEADBEEF.
  const tFieldCase cases[] = {
      {"R16 bits 13-11", 16, 's', 10, 7, 0, 0, 0x3800, {}},
      {"R16 field too narrow", 16, 's', 10, 8, kValueTooWide, 0, 0, {}},
      {"R16 bit 5 is metadata only", 16, 's', 4, 1, kOutOfRange, 0, 0, {}},
      {"R16 beyond its fields", 16, 's', 13, 1, kOutOfRange, 0, 0, {}},
      {"R5 bits 1-0 are metadata only", 5, 's', 1, 1, kOutOfRange, 0, 0, {}},
      {"R5 bits 7-6", 5, 's', 6, 3, 0, 0, 0xC0, {}},
      {"R5 field 0 too wide", 5, 's', 0, 0x10000, kValueTooWide, 0, 0, {}},
      {"R67 field 0 takes every value", 67, 's', 0, 0xFFFFFFFF, 0, 0, 0xFFFFFFFF, {}},
      {"R67 bit 31", 67, 's', 32, 1, 0, 0, 0x80000000, {}},
      {"R94 bits 31-30", 94, 's', 16, 3, 0, 0, 0xC0000000, {}},
      {"R94 two bits", 94, 's', 16, 4, kValueTooWide, 0, 0, {}},
      {"R172 bit 0", 172, 's', 1, 1, 0, 0, 1, {}},
      {"R63 bits 7-3", 63, 'f', 4, 0x1F, 0, 0, 0xF8, {{'w', 8, 0x015, 0xF8}}},
      {"R39 bit 15 strobes at once", 39, 'f', 16, 1, 0, 0, 0, {{'w', 16, 0x104, 0x8000}}},
      {"R39 whole", 39, 'f', 0, 0x1234, 0, 0, 0, {{'w', 16, 0x104, 0x1234}}},
      {"R39 whole too wide", 39, 'f', 0, 0x10000, kValueTooWide, 0, 0, {}},
      {"R39 bit is metadata only", 39, 'f', 8, 1, kOutOfRange, 0, 0, {}},
      {"R39 setField", 39, 's', 6, 1, kNotWritable, 0, 0, {}},
      {"R39 getField", 39, 'g', 6, 0, kNotReadable, 0xDEADBEEF, 0, {}},
      {"R39 readField", 39, 'r', 6, 0, kNotReadable, 0xDEADBEEF, 0, {}},
      {"R39 flush does nothing", 39, 'x', 0, 0, 0, 0, 0, {}},
      {"R39 refresh", 39, 'h', 0, 0, kNotReadable, 0, 0, {}},
      {"R46 flush", 46, 'x', 0, 0, kNotWritable, 0, 0, {}},
      {"R46 setFieldAndFlush", 46, 'f', 1, 1, kNotWritable, 0, 0, {}},
      {"R46 setField stays clean", 46, 's', 9, 0xF, 0, 0, 0x0F00, {}},
      {"R46 readField of an unknown id reads nothing", 46, 'r', 4, 0, kOutOfRange, 0xFFFF, 0, {}},
      {"R16 refresh", 16, 'h', 0, 0, kNotReadable, 0, 0, {}},
      {"R63 unknown id answers all ones", 63, 'g', 1, 0, kOutOfRange, 0xFF, 0, {}},
      {"R104 bits 5-0", 104, 'f', 1, 0x3F, 0, 0, 0x3F, {{'w', 32, 0x228, 0x3F}}},
      {"R105 bit 8 is metadata only", 105, 'f', 4, 1, kOutOfRange, 0, 0, {}},
  };
  for (const tFieldCase& c : cases) {
    renew();
    // Taken after renew, since an earlier reference would belong to the map just destroyed.
    iFieldRegister& r = fields(c.index);
    u32 answer = 0;
    switch (c.op) {
      case 's':
        r.setField(c.field, c.value, &status_);
        break;
      case 'f':
        r.setFieldAndFlush(c.field, c.value, &status_, 0);
        break;
      case 'g':
        answer = r.getField(c.field, &status_);
        break;
      case 'r':
        answer = r.readField(c.field, &status_);
        break;
      case 'x':
        r.flush(&status_, 1);
        break;
      case 'h':
        r.refresh(&status_);
        break;
    }
    EXPECT_EQ(status_.getCode(), c.status) << c.what;
    EXPECT_EQ(answer, c.answer) << c.what;
    EXPECT_EQ(map_->softcopy(at(c.index)), c.softcopy) << c.what;
    EXPECT_EQ(window_.log, c.accesses) << c.what;
    // A register ends dirty after a successful setField on a write register. setFieldAndFlush has
    // already written its change, a refused call changed nothing, and a read register such as R46
    // takes the value but stays clean.
    const bool written =
        c.status == 0 && c.op == 's' && tZarvoMap::kRows[c.index].kind == nACQRT100::tRegisterKind::kWrite;
    EXPECT_EQ(map_->isDirty(at(c.index)), written) << c.what;
    // An error left here would carry over into the next round and stop its operation.
    status_.clear();
  }
}

TEST_F(ZarvoMap, WholeFieldSetAndFlushWritesOnlyWhatIsChangedOrPending) {
  flushAll();
  fields(44).setFieldAndFlush(0, 0, &status_, 0);
  EXPECT_TRUE(window_.log.empty());
  map_->markDirty(44, &status_);
  fields(44).setFieldAndFlush(0, 0, &status_, 0);
  fields(44).setFieldAndFlush(0, 0x8001, &status_, 0);
  fields(44).setFieldAndFlush(0, 0x8001, &status_, 1);
  fields(16).setFieldAndFlush(3, 1, &status_, 0);
  EXPECT_EQ(window_.log, (std::vector<tAccess>{{'w', 16, 0x172, 0},
                                               {'w', 16, 0x172, 0x8001},
                                               {'w', 16, 0x172, 0x8001},
                                               {'w', 16, 0x17A, 0x0010}}));
}

TEST_F(ZarvoMap, AnErrorInTheStatusMakesEveryOperationANoOp) {
  flushAll();
  tStatus2 failed(-7);
  map_->set(kR44Whole, 1, &failed).setAndFlush(kR44Whole, 2, 1, &failed);
  map_->writeAndClear(kR79, 1, &failed);
  map_->strobe(tZarvoMap::reg(45), 1, &failed);
  map_->markDirty(44, &failed);
  fields(16).setField(3, 1, &failed);
  fields(16).setFieldAndFlush(3, 1, &failed, 1);
  fields(16).flush(&failed, 1);
  // A held error gives all 32 bits set whatever the register's width; with a clear status the same
  // unknown id of the 8-bit R63 gives 0xFF.
  EXPECT_EQ(fields(63).getField(1, &failed), 0xFFFFFFFFu);
  EXPECT_EQ(fields(63).getField(0, &failed), 0xFFFFFFFFu);
  // The strobe register answers its unsupported reads like every getter once an error is held.
  EXPECT_EQ(fields(39).getField(0, &failed), 0xFFFFFFFFu);
  EXPECT_EQ(fields(39).readField(6, &failed), 0xFFFFFFFFu);
  EXPECT_EQ(map_->get(kR44Whole, &failed), 0xFFFFFFFFu);
  EXPECT_TRUE(window_.log.empty());
  EXPECT_FALSE(map_->isDirty(kR44));
  EXPECT_EQ(failed.getCode(), -7);

  // Without a status the operations run and report nothing.
  fields(16).setField(4, 1, nullptr);
  map_->markDirty(500, nullptr);
  fields(16).setFieldAndFlush(3, 1, nullptr, 0);
  // The write is 0x0010, from field 3 alone. Had the refused field 4, which is bit 5, been stored
  // before it, this would read 0x0030.
  EXPECT_EQ(window_.log, (std::vector<tAccess>{{'w', 16, 0x17A, 0x0010}}));
}

TEST_F(ZarvoMap, MarkDirtyChecksTheRegisterIndexOfTheId) {
  flushAll();
  // The id may carry other bits above the register index; they are ignored, and 172 is what gets
  // checked.
  map_->markDirty(0x06000000 | 172, &status_);
  EXPECT_TRUE(map_->isDirty(at(172)));
  EXPECT_EQ(status_.getCode(), 0);
  map_->markDirty(173, &status_);
  EXPECT_EQ(status_.getCode(), kOutOfRange);
  status_.clear();
  map_->markDirty(0xFFFFFFFF, &status_);
  EXPECT_EQ(status_.getCode(), kOutOfRange);
}

TEST_F(ZarvoMap, ResetMarksWritesZeroesAndClearsWithoutTouchingHardware) {
  map_->set(kR44Whole, 0x1234, &status_);
  map_->set(kR17Bit12, 1, &status_);
  window_.setReadValue(0x136, 16, 0x55);
  map_->refresh(kR47, &status_);
  flushAll();
  map_->reset(nullptr);
  EXPECT_TRUE(window_.log.empty());
  EXPECT_EQ(map_->softcopy(kR44), 0u);
  // A reset does not zero every softcopy: R17 keeps bit 12 and is still marked dirty, R44 goes to
  // 0, and the read register R47 goes to 0 but stays clean.
  EXPECT_EQ(map_->softcopy(kR17), 0x1000u);
  EXPECT_EQ(map_->softcopy(kR47), 0u);
  EXPECT_TRUE(map_->isDirty(kR44) && map_->isDirty(kR17));
  EXPECT_FALSE(map_->isDirty(kR47));
}

// The n-th allocation fails for every n that construction makes: each failure leaves the status
// holding the error, and nothing leaks.
TEST(ZarvoConstruction, FailsWhenAGroupLockCannotBeOpened) {
  nACQTEST::tRecordingWindow window;
  nBUSDV100::tBus bus(window);
  tStatus2 status;
  u32 handle = bus.mapAddressSpace(0, 0, 0, &status);
  const u64 before = nKOSVA::tAllocationControl::liveBlocks();
  // n starts at 2 because the first allocation is the map object itself, whose failure would give
  // a null pointer instead of an error in the status. The 22 values left match lock groups 1 to
  // 22.
  for (u64 n = 2; n <= 23; ++n) {
    tStatus2 failing;
    nKOSVA::tAllocationControl::failNth(n);
    std::unique_ptr<tZarvo> map(new (std::nothrow) tZarvo(&bus, handle, &failing));
    // Ends the injected failure before the assertions, which may allocate themselves.
    nKOSVA::tAllocationControl::reset();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(failing.getCode(), -50352) << n;
    EXPECT_EQ(map->fieldRegister(5), nullptr) << "initialization stops";
  }
  EXPECT_EQ(nKOSVA::tAllocationControl::liveBlocks(), before);

  tStatus2 noWindow;
  tZarvo unmapped(&bus, 0, &noWindow);
  EXPECT_EQ(noWindow.getCode(), -50150);
  tStatus2 noBus;
  tZarvo busless(nullptr, handle, &noBus);
  EXPECT_EQ(noBus.getCode(), -50004);
  tZarvo unreported(nullptr, handle, nullptr);
  EXPECT_EQ(unreported.fieldRegister(5), nullptr) << "without a window nothing is initialized";
  EXPECT_TRUE(window.log.empty());
  bus.unmapAddressSpace(handle);
}

TEST_F(ZarvoMap, GroupsAreTakenInAscendingOrder) {
  std::array<u32, 23> flags{};
  flags[3] = 1;
  map_->acquireLocks(flags, 0, &status_);
  std::thread writer([&] {
    std::array<u32, 23> both{};
    both[1] = both[3] = 1;
    tStatus2 status;
    map_->acquireLocks(both, 0, &status);
    map_->releaseLocks(both, &status);
  });
  // The writer takes group 1 and then waits for group 3, which this thread holds.
  while (map_->lockGroup(1)->owner.load() == std::thread::id{}) std::this_thread::yield();
  // Group 1 being held while group 3 is still taken shows the order; a writer that began with
  // group 3 would leave group 1 free, and the loop above would not end.
  EXPECT_EQ(map_->lockGroup(1)->owner.load(), writer.get_id());
  map_->releaseLocks(flags, &status_);
  writer.join();
  EXPECT_EQ(map_->lockGroup(1)->owner.load(), std::thread::id{});
  EXPECT_EQ(map_->lockGroup(3)->owner.load(), std::thread::id{});
}

// Writers of several groups, one of whose field writes fails, give their locks back so that the
// others go on; a release by a thread that holds nothing leaves the holder's locks alone.
TEST_F(ZarvoMap, FailingWritersReleaseTheirGroups) {
  constexpr int kRounds = 200;
  std::array<u32, 23> flags{};
  // Looks up the groups of the registers written below, here 2, 10, 11 and 14. Two registers of
  // one group would set the same flag, so a group is asked for once.
  for (u32 index : {5u, 16u, 38u, 44u}) flags[fields(index).getLockGroup()->number] = 1;
  std::atomic<int> failures{0};
  auto writer = [&](u32 value) {
    for (int round = 0; round < kRounds; ++round) {
      // A new status per round; a kept error would make each later round of the failing writer
      // take no locks at all.
      tStatus2 status;
      map_->acquireLocks(flags, 0, &status);
      // 3 fits the two bits of this field, 9 does not. The error raised here then turns the
      // remaining writes of the round into no-ops.
      fields(5).setFieldAndFlush(6, value, &status, 0);
      fields(16).setFieldAndFlush(10, value, &status, 0);
      fields(38).setFieldAndFlush(2, value & 1, &status, 0);
      failures += status.isFatal();
      // The failing writer arrives here with an error in its status and must release all the same,
      // or the other thread would wait forever.
      map_->releaseLocks(flags, &status);
    }
  };
  std::thread good(writer, 3);
  std::thread bad(writer, 9);  // too wide for every field above
  good.join();
  bad.join();
  EXPECT_EQ(failures.load(), kRounds);

  tStatus2 status;
  map_->acquireLocks(flags, 0, &status);
  std::thread([&] {
    tStatus2 failed(-1);
    // The error keeps this thread from taking a lock, so the release after it finds none of its
    // own and must leave the outer thread's ownership in place.
    map_->acquireLocks(flags, 0, &failed);
    map_->releaseLocks(flags, &failed);
  }).join();
  EXPECT_EQ(map_->lockGroup(2)->owner.load(), std::this_thread::get_id());
  map_->releaseLocks(flags, &status);
  EXPECT_EQ(map_->lockGroup(2)->owner.load(), std::thread::id{});
}

TEST_F(ZarvoMap, AScopeHoldsTheGroupsOfItsRegisters) {
  {
    // The registers are listed out of group order, R44 of group 14 before R0 of group 1; the scope
    // works out the groups from them and gives them back when it ends.
    tGroupLocks locks(*map_, {kR44, kR0, kR79}, &status_);
    EXPECT_EQ(map_->lockGroup(1)->owner.load(), std::this_thread::get_id());
    EXPECT_EQ(map_->lockGroup(14)->owner.load(), std::this_thread::get_id());
    EXPECT_EQ(map_->lockGroup(2)->owner.load(), std::thread::id{});
    tStatus2 failed(-1);
    tGroupLocks none(*map_, {kR16}, &failed);
    EXPECT_EQ(map_->lockGroup(10)->owner.load(), std::thread::id{});
  }
  EXPECT_EQ(map_->lockGroup(1)->owner.load(), std::thread::id{});
  EXPECT_EQ(map_->lockGroup(14)->owner.load(), std::thread::id{});
  tGroupLocks again(*map_, {kR44}, &status_);
  EXPECT_EQ(status_.getCode(), 0);
}

// Every register of the map, written and read once, is a register of the board: the board decodes
// the controller window from its own table, so a wrong offset, width or direction shows here.
TEST(ZarvoOnTheVirtualBoard, EveryAccessHitsARegister) {
  nACQSIM::tVirtualPciBoard board;
  nBUSDV100::tBus bus(board);
  tStatus2 status;
  u32 handle = bus.mapAddressSpace(nACQSIM::tVirtualPciBoard::kControllerKind,
                                   nACQSIM::tVirtualPciBoard::kControllerIndex, 0, &status);
  {
    tZarvo map(&bus, handle, &status);
    for (u32 i = 0; i < tZarvoMap::kRegisterCount; ++i) {
      switch (tZarvoMap::kRows[i].kind) {
        case nACQRT100::tRegisterKind::kWrite:
          // Forced, so that the access does not depend on the dirty mark.
          map.flush(at(i), 1, &status);
          break;
        case nACQRT100::tRegisterKind::kRead:
          map.refresh(at(i), &status);
          break;
        case nACQRT100::tRegisterKind::kStrobe:
          map.strobe(at(i), 0, &status);
          break;
        case nACQRT100::tRegisterKind::kReadWrite:
          ADD_FAILURE() << "the map has no read-write register";
          break;
      }
    }
    EXPECT_EQ(status.getCode(), 0);
  }
  // One access per register, 139 + 25 + 9 = 173; construction adds none.
  EXPECT_EQ(board.accessLog(nACQSIM::tSpaceId::controller).size(), 173u);
  EXPECT_TRUE(board.decodeFaults().empty()) << board.decodeFaults().size() << " stray accesses";
  bus.unmapAddressSpace(handle);
}

}  // namespace
