// The register-level EEPROM device on the virtual part: its opening and closing sequences, device
// and cached transfers in both byte orders, the commit, the completion poll and its time-out, and the
// refusals of ranges and modes.
#include <gtest/gtest.h>

#include "tests/acqpm/eepromBoard.h"

namespace {

using namespace nACQTEST;
using nERTRC100::tStatus2;

// The fixture gives each chip register its own value before a device is made, so a restore that
// mixes up two registers shows in the log. Registers 192, 196 and 244 are the ones a set-up
// changes and a restore writes back, while 788 is only read.
class EEPROMDeviceTest : public tEEPROMBoard {
 protected:
  EEPROMDeviceTest() {
    board_.setReadValue(tSpaceId::chip, 192, 32, 0x11);
    board_.setReadValue(tSpaceId::chip, 196, 32, 0x22);
    board_.setReadValue(tSpaceId::chip, 244, 32, 0x33);
    board_.setReadValue(tSpaceId::chip, 788, 32, 0x100);
  }

  // The chip's restore and set-up with the values above.
  static std::vector<tAccess> restoreThenSetUp() {
    // The first four entries are the restore and the other eight the set-up. Tests split the list
    // at index 4 to put the completion polls between the two halves, so an entry added to the
    // restore must move that index too.
    return {chipWrite(196, 0x22),  chipWrite(192, 0x11), chipWrite(244, 0x33), kFlush,
            chipRead(192, 0x11),   chipWrite(192, 0),    chipRead(196, 0x22),  chipRead(788, 0x100),
            chipWrite(196, 0x18A), chipRead(244, 0x33),  chipWrite(244, 0),    kFlush};
  }
};

TEST_F(EEPROMDeviceTest, ConstructionReadsThePartBetweenSetUpAndRestore) {
  // Clearing here leaves only the constructor's own accesses in the log that is counted below.
  board_.clearLog();
  nACQPM::tZarvoEEPROM device(&map(), &bus_, 0, status_);
  ASSERT_TRUE(status_.isSuccess());
  const std::vector<tAccess> log = eepromLog();
  // Nine entries open the part, one 8-bit read follows for each of its 1024 bytes, and five
  // entries close it.
  ASSERT_EQ(log.size(), 9u + 1024u + 5u);
  const std::vector<tAccess> opening(log.begin(), log.begin() + 9);
  EXPECT_EQ(opening, (std::vector<tAccess>{chipRead(192, 0x11), chipWrite(192, 0), chipRead(196, 0x22),
                                           chipRead(788, 0x100), chipWrite(196, 0x18A), chipRead(244, 0x33),
                                           chipWrite(244, 0), kFlush, configWrite(15)}));
  // The part's bytes start at offset 1024 of the EEPROM space, so entry 9 is the read of address
  // 0. In the same way, address 10 shows up as offset 1034 in the byte-write test.
  EXPECT_EQ(log[9], (tAccess{tSpaceId::eeprom, tDirection::read, 8, 1024, 0}));
  const std::vector<tAccess> closing(log.end() - 5, log.end());
  EXPECT_EQ(closing, (std::vector<tAccess>{chipWrite(196, 0x22), chipWrite(192, 0x11), chipWrite(244, 0x33),
                                           kFlush, configWrite(0)}));
  EXPECT_EQ(device.mode(), 2u);
  u8 word[2] = {};
  // The part holds 0 at address 24 and 32 at 25. Order 0 turns the bytes round, giving {32, 0},
  // and order 1 keeps them as stored, giving {0, 32}. Either way the word reads as 32.
  device.readCached(24, 2, word, status_, 0);
  EXPECT_EQ(word[0] | word[1] << 8, 32);
  device.readCached(24, 2, word, status_, 1);
  EXPECT_EQ(word[0] << 8 | word[1], 32);
}

TEST_F(EEPROMDeviceTest, DeviceWritesGoMostSignificantFirstAndSkipWhatThePartHolds) {
  auto device = makeDevice();
  device->openForWrite(status_);
  const u32 value = 0x12345678;
  // On a little-endian host the value lies in memory as 78 56 34 12. Order 0 reverses the bytes,
  // so 0x12 goes to address 100 and 0x78 to 103.
  device->writeDevice(100, 4, reinterpret_cast<const u8*>(&value), status_, 0);
  ASSERT_TRUE(status_.isSuccess());
  EXPECT_EQ(part_.byte(100), 0x12);
  EXPECT_EQ(part_.byte(103), 0x78);
  EXPECT_EQ(part_.takenCount(), 4u);
  board_.clearLog();
  device->writeDevice(100, 4, reinterpret_cast<const u8*>(&value), status_, 0);
  // Each byte is compared with what the device knows the part to hold. Since all four match, the
  // log stays empty, without even a set-up or a poll.
  EXPECT_TRUE(board_.accessLog().empty());
  // Order 1 copies the bytes as they lie in memory, so the first two, 0x78 and 0x56, land at 104
  // and 105.
  device->writeDevice(104, 2, reinterpret_cast<const u8*>(&value), status_, 1);
  EXPECT_EQ(part_.byte(104), 0x78);
  EXPECT_EQ(part_.byte(105), 0x56);
  device->close(status_);
  EXPECT_TRUE(status_.isSuccess());
  EXPECT_EQ(part_.refusedCount(), 0u);
}

TEST_F(EEPROMDeviceTest, AByteGoesToThePartBetweenTheWriteEnableAndItsCompletionPoll) {
  auto device = makeDevice();
  device->openForWrite(status_);
  const u8 value = 0x5A;
  device->writeDevice(10, 1, &value, status_, 0);
  ASSERT_TRUE(status_.isSuccess());
  // The whole log is compared, so it begins with what openForWrite sends: the write enable at
  // offset 130, then the set-up. The last entry here is the data byte at 1024 + 10 = 1034.
  std::vector<tAccess> expected{eepromWrite(16, 130, 0x0006),
                                chipRead(192, 0x11),
                                chipWrite(192, 0),
                                chipRead(196, 0x22),
                                chipRead(788, 0x100),
                                chipWrite(196, 0x18A),
                                chipRead(244, 0x33),
                                chipWrite(244, 0),
                                kFlush,
                                configWrite(15),
                                eepromWrite(8, 1034, 0x5A)};
  // After the byte, the chip values are restored before the status at 0x84 is polled, here once
  // busy and once done. The set-up is then repeated so that the part is ready for another byte.
  const std::vector<tAccess> wait = restoreThenSetUp();
  expected.insert(expected.end(), wait.begin(), wait.begin() + 4);
  expected.insert(expected.end(), {r16(0x84, 1), r16(0x84, 0)});
  expected.insert(expected.end(), wait.begin() + 4, wait.end());
  EXPECT_EQ(board_.accessLog(), expected);
  EXPECT_EQ(part_.byte(10), 0x5A);
}

TEST_F(EEPROMDeviceTest, CachedWritesWaitForTheCommitAndADeviceReadDropsThem) {
  auto device = makeDevice();
  const u16 value = 0xBEEF;
  device->writeCached(200, 2, reinterpret_cast<const u8*>(&value), status_, 0);
  device->writeCached(300, 1, reinterpret_cast<const u8*>(&value), status_, 0);
  // Pending data is counted by byte, two at 200 and one at 300, not by call.
  EXPECT_EQ(device->pendingCount(), 3u);
  EXPECT_EQ(part_.takenCount(), 0u);
  u16 back = 0;
  device->readCached(200, 2, reinterpret_cast<u8*>(&back), status_, 0);
  // A cached read sees bytes that have not been committed yet.
  EXPECT_EQ(back, 0xBEEF);
  device->openForRead(status_);
  u8 dropped = 0;
  // Reading address 300 from the part replaces the pending byte there with the stored one. The two
  // bytes at 200 are outside the range and stay pending.
  device->readDevice(300, 1, &dropped, status_, 0);
  EXPECT_EQ(dropped, image_.bytes()[300]);
  EXPECT_FALSE(device->isPending(300));
  device->openForWrite(status_);
  device->commitPending(status_);
  device->close(status_);
  ASSERT_TRUE(status_.isSuccess());
  EXPECT_EQ(device->pendingCount(), 0u);
  EXPECT_EQ(part_.byte(200), 0xBE);
  EXPECT_EQ(part_.byte(201), 0xEF);
  EXPECT_EQ(part_.byte(300), image_.bytes()[300]);
  // Only the two bytes still pending reach the part, and the dropped one at 300 is never sent.
  EXPECT_EQ(part_.takenCount(), 2u);
}

TEST_F(EEPROMDeviceTest, AStuckPartTimesOutAndTheRetryWrites) {
  auto device = makeDevice();
  device->openForWrite(status_);
  // The part sticks only after the opening, so the time-out belongs to the byte write alone.
  part_.setStuck(true);
  board_.clearLog();
  const u8 value = 0x5A;
  device->writeDevice(10, 1, &value, status_, 0);
  EXPECT_EQ(status_.getCode(), -50400);
  // A byte whose write timed out stays pending, so that a retry does not skip it as already held.
  EXPECT_TRUE(device->isPending(10));
  // One busy reading, fifty more after as many waits, and one after the last wait.
  const std::vector<tAccess> polls = board_.accessLog(tSpaceId::controller);
  EXPECT_EQ(polls.size(), 52u);
  EXPECT_EQ(polls.front(), r16(0x84, 1));
  EXPECT_EQ(part_.byte(10), image_.bytes()[10]);

  part_.setStuck(false);
  part_.setBusyPolls(3);
  // The retry takes a new status because status_ still carries the time-out.
  tStatus2 retry;
  device->writeDevice(10, 1, &value, retry, 0);
  EXPECT_TRUE(retry.isSuccess());
  EXPECT_EQ(part_.byte(10), 0x5A);
  EXPECT_FALSE(device->isPending(10));

  part_.setStuck(true);
  tStatus2 commit;
  const u8 pair[2] = {1, 2};
  device->writeCached(20, 2, pair, commit, 1);
  device->commitPending(commit);
  EXPECT_EQ(commit.getCode(), -50400);
  // Both bytes are still pending after the failed commit, so the second commit can send the pair
  // again without another writeCached.
  EXPECT_EQ(device->pendingCount(), 2u);
  part_.setStuck(false);
  // The time-out has to be cleared first, or it would still be in the status when the second
  // commit is judged.
  commit.clear();
  device->commitPending(commit);
  EXPECT_TRUE(commit.isSuccess());
  EXPECT_EQ(part_.byte(20), 1);
  EXPECT_EQ(part_.byte(21), 2);
}

TEST_F(EEPROMDeviceTest, RangesBeyondThePartTouchNothing) {
  auto device = makeDevice();
  u8 buffer[8] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
  struct tCase {
    u32 address;
    u32 count;
    bool write;
    bool cached;
    i32 expected;
  };
  // Reads fail with -50010 and writes with -50013. In the middle row the end of the range wraps in
  // 32 bits: 0xFFFFFFFF + 2 gives 1 and 0xFFFFFFFE + 4 gives 2, so a check of that sum alone would
  // accept them. Address 1024 is the first one past the end.
  const tCase cases[] = {
      {1020, 8, false, true, -50010},       {1020, 8, true, true, -50013},
      {0xFFFFFFFF, 2, false, true, -50010}, {0xFFFFFFFE, 4, true, true, -50013},
      {1024, 1, false, false, -50010},      {1024, 1, true, false, -50013},
  };
  device->openForWrite(status_);
  for (const tCase& c : cases) {
    tStatus2 status;
    if (c.write && c.cached) device->writeCached(c.address, c.count, buffer, status, 1);
    if (!c.write && c.cached) device->readCached(c.address, c.count, buffer, status, 1);
    if (c.write && !c.cached) device->writeDevice(c.address, c.count, buffer, status, 1);
    if (!c.write && !c.cached) device->readDevice(c.address, c.count, buffer, status, 1);
    EXPECT_EQ(status.getCode(), c.expected) << c.address;
  }
  EXPECT_EQ(device->pendingCount(), 0u);
  // Refused reads leave the caller's buffer as it was.
  EXPECT_EQ(buffer[1], 0xAA);
  EXPECT_EQ(part_.takenCount(), 0u);
}

TEST_F(EEPROMDeviceTest, CommitAndDiscardNeedTheirModes) {
  auto device = makeDevice();
  const u8 value = 1;
  device->writeCached(5, 1, &value, status_, 0);
  // The value 2 stands for a device not opened since its construction, and 0 for one opened for
  // reading. The commit is refused in both.
  for (u32 openFor : {2u, 0u}) {
    tStatus2 status;
    if (openFor == 0) device->openForRead(status);
    device->commitPending(status);
    EXPECT_EQ(status.getCode(), -50012);
  }
  tStatus2 status;
  device->openForWrite(status);
  device->discardPending(status);
  EXPECT_EQ(status.getCode(), -50009);
  // Three refusals have gone by and the cached byte is still pending, so a call in the wrong mode
  // loses nothing.
  EXPECT_EQ(device->pendingCount(), 1u);
  status.clear();
  device->close(status);
  device->openForRead(status);
  device->discardPending(status);
  EXPECT_TRUE(status.isSuccess());
  u8 back = 0;
  device->readCached(5, 1, &back, status, 0);
  EXPECT_EQ(back, image_.bytes()[5]);
}

TEST_F(EEPROMDeviceTest, WriteAfterReadKeepsTheChipValuesOfTheFirstSetUp) {
  auto device = makeDevice();
  // The injected pairs play a chip that remembers: the first set-up reads the original values, the
  // second reads what the first one left, such as 0x8A in register 196.
  board_.injectReads(tSpaceId::chip, 192, 32, {0x11, 0});
  board_.injectReads(tSpaceId::chip, 196, 32, {0x22, 0x8A});
  board_.injectReads(tSpaceId::chip, 244, 32, {0x33, 0});
  device->openForRead(status_);
  device->openForWrite(status_);
  board_.clearLog();
  device->close(status_);
  // Had the second opening saved its own readings, the close would write 0x8A and zeros. It must
  // write 0x22, 0x11 and 0x33, then take back the write enable at offset 130.
  EXPECT_EQ(eepromLog(),
            (std::vector<tAccess>{chipWrite(196, 0x22), chipWrite(192, 0x11), chipWrite(244, 0x33), kFlush,
                                  eepromWrite(16, 130, 0), configWrite(0)}));
}

TEST_F(EEPROMDeviceTest, ASimulatedPartIsNeverTouched) {
  auto device = makeDevice(1);
  // The buffer starts with ones, so the zeros must come from the device's cache.
  u8 bytes[4] = {1, 1, 1, 1};
  device->readCached(0, 4, bytes, status_, 0);
  EXPECT_EQ(bytes[0] | bytes[1] | bytes[2] | bytes[3], 0);
  device->openForWrite(status_);
  const u8 value = 9;
  device->writeDevice(3, 1, &value, status_, 0);
  device->writeCached(4, 1, &value, status_, 0);
  // The commit sends no byte but restores and sets up the chip as after one.
  const std::size_t beforeCommit = board_.accessLog().size();
  device->commitPending(status_);
  const std::vector<tAccess> log = board_.accessLog();
  EXPECT_EQ(std::vector<tAccess>(log.begin() + static_cast<std::ptrdiff_t>(beforeCommit), log.end()),
            restoreThenSetUp());
  EXPECT_FALSE(device->isPending(4));
  device->close(status_);
  EXPECT_TRUE(status_.isSuccess());
  for (const tAccess& a : board_.accessLog()) {
    // Register writes below offset 1024 are allowed, but no byte of the part is read or written
    // and the completion status is never polled.
    EXPECT_FALSE(a.space == tSpaceId::eeprom && a.offset >= 1024) << a.offset;
    EXPECT_NE(a.space, tSpaceId::controller);
  }
  EXPECT_EQ(part_.takenCount(), 0u);
  device->readCached(4, 1, bytes, status_, 0);
  // The committed byte lives on in the cache, although the part never received it.
  EXPECT_EQ(bytes[0], 9);
}

}  // namespace
