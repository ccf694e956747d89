/*
 * Checks an EEPROM object that keeps an image in memory of a flash part behind a USB board.
 * Construction fills the image; cached writes change it and mark bytes as pending, until a commit
 * sends them or a discard fetches the part's own bytes again. A commit needs the device open for
 * write, a discard open for read. The tFlash fixture loads a known pattern into the simulated part
 * and turns the request log into text, which shows the chunks that crossed the bus. The final test
 * builds a whole set of calibration objects from a board description.
 */
#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "simulator/usb/tVirtualUsbFlashEEPROM.h"
#include "source/acqpm/eeprom/tTarnexCalEEPROMContentMap.h"
#include "source/acqpm/zarvo/vantic/tVanticOrvikCalDeviceFunctions.h"
#include "source/acqpm/zarvo/vantic/tVanticZarvoEEPROM.h"
#include "tests/acqpm/usbPrimitiveBoard.h"

namespace nTest {
namespace {

using nACQPM::tVanticZarvoEEPROM;
using nSim::tVirtualUsbFlashEEPROM;

constexpr u16 kFlash = 0x0305;
// A multiple of the eight-byte chunk, and small enough for requests() to show an address by its
// lowest byte.
constexpr u32 kSize = 64;
// Chunks of 8 bytes both ways.
constexpr u32 kRequestLimit = 18, kReplyLimit = 10;
// Bytes go to the part in the order of the caller's buffer, whereas kByteOrderMostSignificantFirst
// reverses the field.
constexpr u32 kStoredOrder = 1;

struct tFlash {
  tFlash() : flash(usb.board, kSize) {
    // Address n holds 0x40 + n, so a byte tells where it came from: 0x57 is address 23. The
    // pattern has to be loaded before open(), as the EEPROM object reads the part in its
    // constructor.
    std::vector<u8> bytes(kSize);
    std::iota(bytes.begin(), bytes.end(), u8(0x40));
    flash.load(bytes);
  }
  // The caller owns the object and must drop it before this fixture, whose context it was given.
  // The constructor reports failure through the status, so a pointer that is not null does not
  // mean a filled image.
  std::unique_ptr<tVanticZarvoEEPROM> open(tStatus2& status, u32 simulated = 0) {
    return std::unique_ptr<tVanticZarvoEEPROM>(new (std::nothrow) tVanticZarvoEEPROM(
        usb.context, kSize, simulated, kRequestLimit, kReplyLimit, status));
  }
  // "method:address+count" of each flash request.
  std::string requests() {
    std::string out;
    for (const nSim::tUsbRequest& request : usb.board.calls()) {
      if (request.classKey != kFlash) continue;
      if (!out.empty()) out += ' ';
      out += std::to_string(request.method);
      // Address and count take four bytes each, most significant first. Requests with fewer
      // arguments, such as the 12 that precedes the fill and the 10 that ends a write, appear as a
      // bare method number.
      if (request.arguments.size() >= 8) {
        const auto& a = request.arguments;
        out += ":" + std::to_string(a[3]) + "+" + std::to_string(a[7]);
      }
    }
    return out;
  }
  tUsbPrimitiveBoard usb;
  tVirtualUsbFlashEEPROM flash;
};

TEST(VanticEEPROM, ConstructionFetchesThePartInReplySizedChunksAndLaterReadsComeFromTheImage) {
  tFlash board;
  tStatus2 status;
  auto eeprom = board.open(status);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_EQ(eeprom->mode(), tVanticZarvoEEPROM::kClosed);
  EXPECT_EQ(board.requests(), "12 8:0+8 8:8+8 8:16+8 8:24+8 8:32+8 8:40+8 8:48+8 8:56+8");
  board.usb.board.clearLog();
  u8 bytes[17] = {};
  eeprom->readDevice(7, 17, bytes, status, kStoredOrder);
  EXPECT_EQ(bytes[0], 0x47);
  EXPECT_EQ(bytes[16], 0x57);
  EXPECT_EQ(board.requests(), "");

  // A staged byte's chunks are fetched again, and the part's byte replaces the staged one.
  const u8 staged[2] = {0xAA, 0xBB};
  eeprom->writeCached(15, 2, staged, status, kStoredOrder);
  std::vector<u8> three(24);
  // Addresses 15 and 16 lie on either side of a chunk edge, so chunks 8 and 16 are fetched, while
  // chunk 0 has nothing staged and comes from the image. The staged 0xAA is lost: address 15 reads
  // 0x4F again.
  eeprom->readDevice(0, 24, three.data(), status, kStoredOrder);
  EXPECT_EQ(board.requests(), "8:8+8 8:16+8");
  EXPECT_EQ(eeprom->pendingCount(), 0u);
  eeprom->readCached(15, 1, bytes, status, kStoredOrder);
  EXPECT_EQ(bytes[0], 0x4F);
  EXPECT_EQ(status.getCode(), 0);
}

TEST(VanticEEPROM, StagedBytesAreCommittedInTheirChunksOnlyAndReadBackAfterARestart) {
  tFlash board;
  tStatus2 status;
  {
    auto eeprom = board.open(status);
    const u8 staged[3] = {0x01, 0x02, 0x03};
    // Addresses 22 and 23 lie in chunk 16 and address 24 in chunk 24, so three bytes cost two data
    // requests.
    eeprom->writeCached(22, 3, staged, status, kStoredOrder);
    eeprom->commitPending(status);  // closed: refused, nothing sent
    EXPECT_EQ(status.getCode(), -50012);
    // Cleared between the calls so that each refusal shows its own code: -50012 for the commit and
    // -50009 for the discard.
    status.clear();
    eeprom->discardPending(status);
    EXPECT_EQ(status.getCode(), -50009);
    status.clear();
    board.usb.board.clearLog();
    eeprom->openForWrite(status);
    eeprom->commitPending(status);
    ASSERT_EQ(status.getCode(), 0);
    EXPECT_EQ(board.requests(), "9:16+8 9:24+8 10");
    // The whole chunk is sent though two of its bytes changed: 0x50 to 0x55 come from the image,
    // then 0x01 and 0x02. The first eight arguments are address and count. The 0x000A after them
    // is the array's size in bytes with its own two counted, 2 + 8 = 10.
    const auto chunk = board.usb.board.calls()[0].arguments;
    EXPECT_EQ(std::vector<u8>(chunk.begin() + 8, chunk.end()),
              (std::vector<u8>{0x00, 0x0A, 0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x01, 0x02}));
    EXPECT_EQ(eeprom->pendingCount(), 0u);
    eeprom->close(status);
  }
  // The third staged byte is the one in the second chunk, so this shows that chunk arriving as
  // well.
  EXPECT_EQ(board.flash.bytes()[24], 0x03);
  // A new object fills its image from the part, so the values below cannot come from the first
  // object's memory.
  auto restarted = board.open(status);
  u8 bytes[3] = {};
  restarted->readCached(22, 3, bytes, status, kStoredOrder);
  EXPECT_EQ(std::vector<u8>(bytes, bytes + 3), (std::vector<u8>{0x01, 0x02, 0x03}));
  EXPECT_EQ(status.getCode(), 0);
}

TEST(VanticEEPROM, ARevertFetchesOnlyTheChunksWithStagedBytesAndForgetsThem) {
  tFlash board;
  tStatus2 status;
  auto eeprom = board.open(status);
  const u8 staged[2] = {0xEE, 0xEE};
  eeprom->writeCached(20, 1, staged, status, kStoredOrder);
  // This pair straddles the edge at address 48. With address 20 that makes three chunks to fetch;
  // the other five hold nothing staged and are left alone.
  eeprom->writeCached(47, 2, staged, status, kStoredOrder);
  board.usb.board.clearLog();
  eeprom->openForRead(status);
  eeprom->discardPending(status);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_EQ(board.requests(), "8:16+8 8:40+8 8:48+8");
  EXPECT_EQ(eeprom->pendingCount(), 0u);
  u8 bytes[3] = {};
  eeprom->readCached(47, 2, bytes, status, kStoredOrder);
  eeprom->readCached(20, 1, bytes + 2, status, kStoredOrder);
  EXPECT_EQ(std::vector<u8>(bytes, bytes + 3), (std::vector<u8>{0x6F, 0x70, 0x54}));
  // Nothing is staged any more: a commit sends only the write's end.
  eeprom->openForWrite(status);
  eeprom->commitPending(status);
  // The log runs on from the discard, so the commit's own share is the closing 10.
  EXPECT_EQ(board.requests(), "8:16+8 8:40+8 8:48+8 10");
  EXPECT_EQ(status.getCode(), 0);
}

TEST(VanticEEPROM, AWriteSendsOnlyChunksThatDifferAndAlwaysEndsTheWrite) {
  tFlash board;
  tStatus2 status;
  auto eeprom = board.open(status);
  board.usb.board.clearLog();
  // The part already holds these values at addresses 2 to 5, so no data request goes out. The
  // device is still closed here: unlike a commit, a direct write does not need openForWrite.
  const u8 same[4] = {0x42, 0x43, 0x44, 0x45};
  eeprom->writeDevice(2, 4, same, status, kStoredOrder);
  EXPECT_EQ(board.requests(), "10");
  // Most significant first: the part takes the four bytes reversed, and the caller's stay as they are.
  const u8 field[4] = {0x11, 0x22, 0x33, 0x44};
  eeprom->writeDevice(8, 4, field, status, nACQPM::kByteOrderMostSignificantFirst);
  EXPECT_EQ(board.requests(), "10 9:8+4 10");  // chunks start at the write's address
  EXPECT_EQ(field[0], 0x11);
  EXPECT_EQ(board.flash.bytes()[8], 0x44);
  u8 read[4] = {};
  eeprom->readDevice(8, 4, read, status, nACQPM::kByteOrderMostSignificantFirst);
  EXPECT_EQ(std::vector<u8>(read, read + 4), (std::vector<u8>{0x11, 0x22, 0x33, 0x44}));

  // The refused chunk also stops the write before its closing request 10, which is why the log
  // below ends with 9:6+2.
  board.usb.board.answerNext(kFlash, 9, nSim::tUsbAnswer::error, -50103);
  const u8 two[2] = {0, 0};
  eeprom->writeDevice(6, 2, two, status, kStoredOrder);
  eeprom->writeDevice(16, 1, two, status, kStoredOrder);  // after a failure: nothing more
  EXPECT_EQ(status.getCode(), -50103);
  EXPECT_EQ(board.requests(), "10 9:8+4 10 9:6+2");
  // The image keeps what the part had, so the same write is sent again.
  tStatus2 retry;
  // If the image had taken the zeros, the comparison would find no difference, and addresses 6 and
  // 7 would keep 0x46 and 0x47 on the part.
  eeprom->writeDevice(6, 2, two, retry, kStoredOrder);
  EXPECT_EQ(board.requests(), "10 9:8+4 10 9:6+2 9:6+2 10");
}

TEST(VanticEEPROM, ARangeBeyondTheImageIsRefusedBeforeAnythingIsTouched) {
  tFlash board;
  tStatus2 status;
  auto eeprom = board.open(status);
  board.usb.board.clearLog();
  struct tCase {
    u32 address, count;
  };
  // 60 + 5 runs one byte past the end, and 64 is the first address outside. The last two wrap in
  // 32 bits, 0xFFFFFFFF + 2 to 1 and 1 + 0xFFFFFFFF to 0, so a check of the plain sum against the
  // size would let them through.
  for (const tCase& c : {tCase{60, 5}, tCase{64, 1}, tCase{0xFFFFFFFF, 2}, tCase{1, 0xFFFFFFFF}}) {
    // Eight bytes are far fewer than the last count, so the refusal has to come before the buffer
    // is used.
    u8 bytes[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    // One status for each call, since a shared one would already hold the first refusal.
    tStatus2 read, write, cachedRead, cachedWrite;
    eeprom->readDevice(c.address, c.count, bytes, read, kStoredOrder);
    eeprom->writeDevice(c.address, c.count, bytes, write, kStoredOrder);
    eeprom->readCached(c.address, c.count, bytes, cachedRead, kStoredOrder);
    eeprom->writeCached(c.address, c.count, bytes, cachedWrite, kStoredOrder);
    EXPECT_EQ(read.getCode(), -50010);
    EXPECT_EQ(cachedRead.getCode(), -50010);
    EXPECT_EQ(write.getCode(), -50013);
    EXPECT_EQ(cachedWrite.getCode(), -50013);
    EXPECT_EQ(bytes[0], 1);
  }
  EXPECT_EQ(board.requests(), "");
  EXPECT_EQ(eeprom->pendingCount(), 0u);
}

TEST(VanticEEPROM, AShortReplyKeepsWhatCameAndLeavesTheRestPending) {
  tFlash board;
  tStatus2 status;
  auto eeprom = board.open(status);
  const u8 staged[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  eeprom->writeCached(32, 8, staged, status, kStoredOrder);
  // The reply loses its last three bytes, so 0x60 to 0x64 arrive for addresses 32 to 36. Those
  // five are no longer pending; 37 to 39 still are, and the caller's buffer keeps its nines there.
  board.flash.shortenNextRead(3);
  u8 bytes[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  eeprom->readDevice(32, 8, bytes, status, kStoredOrder);
  EXPECT_EQ(status.getCode(), -50150);
  EXPECT_EQ(std::vector<u8>(bytes, bytes + 8), (std::vector<u8>{0x60, 0x61, 0x62, 0x63, 0x64, 9, 9, 9}));
  EXPECT_EQ(eeprom->pendingCount(), 3u);
  EXPECT_TRUE(eeprom->isPending(37));

  // The constructor's fill keeps what came too, and does not open a part it could not read.
  tFlash second;
  second.flash.shortenNextRead(1);
  tStatus2 filling;
  auto partial = second.open(filling);
  EXPECT_EQ(filling.getCode(), -50150);
  // The fill stops at the short first chunk and does not ask for the other seven.
  EXPECT_EQ(second.requests(), "12 8:0+8");
}

TEST(VanticEEPROM, LimitsWithoutRoomForAByteAreRefusedAndASimulatedPartReadsZeros) {
  tFlash board;
  // A write request spends 10 bytes on address, count and array size, and a read reply 2 on its
  // size. Limits of 10 and 2 therefore leave a chunk of zero bytes, which could never advance
  // through the part.
  for (const auto& [request, reply] : {std::pair<u32, u32>{10, 10}, std::pair<u32, u32>{18, 2}}) {
    tStatus2 status;
    tVanticZarvoEEPROM eeprom(board.usb.context, kSize, 0, request, reply, status);
    EXPECT_EQ(status.getCode(), -50150);
  }
  EXPECT_EQ(board.requests(), "");

  tStatus2 status;
  // A simulated part starts open for read instead of closed. Its writes and commits succeed
  // without sending anything.
  auto simulated = board.open(status, 1);
  EXPECT_EQ(simulated->mode(), tVanticZarvoEEPROM::kOpenForRead);
  u8 bytes[4] = {7, 7, 7, 7};
  simulated->readDevice(0, 4, bytes, status, kStoredOrder);
  EXPECT_EQ(bytes[3], 0);
  simulated->writeDevice(0, 4, bytes, status, kStoredOrder);
  simulated->openForWrite(status);
  simulated->commitPending(status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(board.requests(), "");
}

// The calibration objects by the board's calibration description: the map its kind names over a
// device of the size it gives, the facade read in, and the calibration PWM; another kind builds no map.
TEST(VanticCalDeviceFunctions, TheDescriptionsKindChoosesTheMapAndAllOnesStandsForAKilobyte) {
  struct tCase {
    nACQRT100::tCalibrationDescription calibration;
    bool tenLineMap = false;
    i32 code = 0;
  };
  // Kinds 1, 2 and 5 get a content map, and kind 2 alone the type tested by the dynamic_cast
  // below. Kind 3 raises -50150 and leaves map, facade and PWM empty, yet the device is there in
  // that case too.
  const tCase cases[] = {
      {{1, 0xFFFFFFFF}, false, 0},
      {{2, 0xFFFFFFFF}, true, 0},
      {{5, 0xFFFFFFFF}, false, 0},
      {{3, 0xFFFFFFFF}, false, -50150},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.calibration.contentMapKind);
    tUsbPrimitiveBoard usb;
    tVirtualUsbFlashEEPROM flash(usb.board, 1024);
    nACQRT100::tOrvikBoardDescription board;
    board.calibration = &c.calibration;
    // Declared after the simulated board, so these objects are destroyed while the context they
    // were built with still exists.
    nACQPM::tOrvikCalibrationObjects objects;
    tStatus2 status;
    nACQPM::tVanticOrvikCalDeviceFunctions::createDeviceFunctions(&board, objects, 0, usb.context, 64, 64,
                                                                  status);
    EXPECT_EQ(status.getCode(), c.code);
    const auto* device = dynamic_cast<const tVanticZarvoEEPROM*>(objects.device.get());
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->size(), 1024u);
    // Limits of 64 leave 64 - 2 = 62 bytes for a read and 64 - 10 = 54 for a write.
    EXPECT_EQ(device->readChunk(), 62u);
    EXPECT_EQ(device->writeChunk(), 54u);
    EXPECT_EQ(flash.starts(), 1u);
    EXPECT_EQ(objects.contentMap != nullptr, c.code == 0);
    EXPECT_EQ(dynamic_cast<const nACQPM::tOrvik10DIOEEPROMContentMap*>(objects.contentMap.get()) != nullptr,
              c.tenLineMap);
    EXPECT_EQ(objects.facade != nullptr, c.code == 0);
    EXPECT_EQ(objects.calPWM != nullptr, c.code == 0);
    // The facade's header came from the image, and the device is closed again.
    EXPECT_EQ(usb.methods(kFlash), "12 8 8 8 8 8 8 8 8 8 8 8 8 8 8 8 8 8");
    EXPECT_EQ(device->mode(), tVanticZarvoEEPROM::kClosed);
  }

  tUsbPrimitiveBoard usb;
  // No calibration is set in this description. Nothing is built, the part is not even started, and
  // the status stays without an error.
  const nACQRT100::tOrvikBoardDescription none;
  nACQPM::tOrvikCalibrationObjects objects;
  tStatus2 status;
  nACQPM::tVanticOrvikCalDeviceFunctions::createDeviceFunctions(&none, objects, 0, usb.context, 64, 64,
                                                                status);
  EXPECT_EQ(objects.device, nullptr);
  EXPECT_EQ(usb.methods(kFlash), "");
  EXPECT_EQ(status.getCode(), 0);
}

}  // namespace
}  // namespace nTest
