/*
 * Checks a board's digital line groups by calling the subsystem against a simulated USB board and
 * comparing the requests it sends, written as text, with the line states that result. The tDIO
 * fixture ties together the simulated board, a model of its lines, a status and the subsystem; a
 * test makes its calls, then reads the request log and the model's latch and drive words. Board
 * errors are armed before the call that is to fail, and a fresh or cleared status is needed to go
 * on afterwards. The last tests cover comm routing, with reservers that record their calls, and
 * construction with a cartridge slot.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "simulator/usb/tVirtualUsbDigitalLines.h"
#include "source/acqpm/zarvo/vantic/tVanticZarvoDIOSubsystem.h"
#include "tests/acqpm/usbPrimitiveBoard.h"

namespace nTest {
namespace {

using nACQPM::tVanticZarvoDIOSubsystem;
using nDIGPM100::tLineGroupConfig;
using nSim::tUsbAnswer;
using nSim::tVirtualUsbDigitalLines;

constexpr u16 kDig = 0x0328;
constexpr i32 kBoardError = -200716;

// Each pair is a group and its line count: 32 lines in group 0 and 16 in group 1, which gives the
// 4 + 2 = 6 image bytes checked further down.
const nACQRT100::tDigitalDescription kDigital32{{{{0, 32}, {1, 16}}}, 1, 0, 0, 32, 0, 0};
const nACQRT100::tDigitalDescription kDigitalExtended{{{{0, 8}, {1, 8}}}, 1, 0, 0, 8, 0, 1};
const nACQRT100::tOrvikBoardDescription kBoard{"usb", 0x7B20, 0, nullptr, nullptr, &kDigital32};
const nACQRT100::tOrvikBoardDescription kExtendedBoard{"usb", 0x7B20, 0, nullptr, nullptr, &kDigitalExtended};
const nACQRT100::tOrvikBoardDescription kPyrrin{"usb-pyrrin", 0x7B30,  nACQRT100::kTagPyrrin,
                                                nullptr,      nullptr, &kDigitalExtended};

// The digital-controller requests as "method/instance:argument bytes".
std::string requests(tUsbPrimitiveBoard& usb) {
  // Requests of other classes are left out, so they cannot disturb a comparison. Method and
  // instance are decimal and arguments hex: 10/1:0000000f01 is method 10 on instance 1 with the
  // four-byte mask 0x0F, most significant byte first, and a drive flag of 1.
  std::string out;
  for (const nSim::tUsbRequest& request : usb.board.calls()) {
    if (request.classKey != kDig) continue;
    if (!out.empty()) out += ' ';
    out += std::to_string(request.method) + "/" + std::to_string(request.instance) + ":";
    for (const u8 byte : request.arguments) {
      // Two hex digits and the terminating null.
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02x", byte);
      out += hex;
    }
  }
  return out;
}

struct tDIO {
  explicit tDIO(const nACQRT100::tOrvikBoardDescription& board)
      : lines(usb.board), dio(usb.context, board, status) {
    EXPECT_EQ(status.getCode(), 0);
  }
  // Members are built in this order and destroyed in reverse. The lines need the board, and the
  // subsystem is given the context and the status, so it has to stay last.
  tUsbPrimitiveBoard usb;
  tVirtualUsbDigitalLines lines;
  tStatus2 status;
  tVanticZarvoDIOSubsystem dio;
};

TEST(VanticDIOSubsystem, PowerUpSwitchesOffFirstAndDrivesOnlyLinesThatHaveTheirValues) {
  struct tCase {
    const nACQRT100::tOrvikBoardDescription* board;
    u32 group;
    std::vector<tLineGroupConfig> records;  // empty: the built-in default
    const char* expected;
    u32 driven;  // the firmware word's lines that end driven, and their values
    u32 values;
  };
  const tCase cases[] = {
      {&kBoard, 0, {}, "10/0:ffffffff00 9/0:0000000000000000 10/0:0000000001", 0, 0},
      {&kBoard,
       1,
       {{1, 0xFF, 0x12}, {1, 0, 0x5A}},
       "10/1:000000ff00 9/1:ffffff0000005a00 10/1:ffffff0001",
       0xFFFFFF00,
       0x5A00},
      {&kBoard,
       0,
       {{1, 0xFFFFFF0F, 0xA5}},
       "10/0:ffffff0f00 9/0:000000f0000000a0 10/0:000000f001",
       0xF0,
       0xA0},
      {&kPyrrin, 1, {}, "10/3:0000f0f000", 0, 0},
      {&kPyrrin, 1, {{1, 0xF0, 0x0F}}, "10/3:0000f00000 9/3:000000f0000000f0 10/3:000000f001", 0xF0, 0xF0},
      {&kPyrrin, 0, {{1, 0, 0xFF}}, "", 0, 0},
  };
  // Each case gets its own simulated board and status, so no latch, drive or log entry carries
  // over.
  for (const tCase& c : cases) {
    tDIO board(*c.board);
    board.dio.group(c.group)->initialize(c.records.empty() ? nullptr : c.records.data(),
                                         c.records.empty() ? 0 : 1, board.status);
    EXPECT_EQ(board.status.getCode(), 0);
    EXPECT_EQ(requests(board.usb), c.expected) << c.board->modelName << " group " << c.group;
    // Each line that became driven already held its power-up value.
    const auto changes = board.lines.driveChanges();
    // The latch is compared as it stood when the drive changed. The final checks below would miss
    // a line that first came up at a wrong level and was corrected later.
    for (const auto& change : changes) EXPECT_EQ(change.latch & change.driven, c.values & change.driven);
    // Groups 0 and 1 of kPyrrin use controller instances 2 and 3; for kBoard the instance is the
    // group number.
    const u16 instance = c.board == &kPyrrin ? u16(c.group + 2) : u16(c.group);
    EXPECT_EQ(board.lines.driven(instance), c.driven);
    EXPECT_EQ(board.lines.latch(instance) & c.driven, c.values);
  }
}

TEST(VanticDIOSubsystem, GroupsReadWriteAndDriveThroughTheirOwnInstances) {
  tDIO board(kBoard);
  nDIGPM100::iImmedDigPrim& group1 = *board.dio.group(1);
  board.lines.setExternal(1, 0x00F0);
  group1.configure(0x000F, 1, board.status);
  EXPECT_EQ(group1.write(0x00FF, 0x0A5, board.status), 1u);
  u32 value = 0;
  EXPECT_EQ(group1.read(0x00FF, value, board.status), 1u);
  EXPECT_EQ(value, 0xF5u);  // lines 0-3 driven to 5, lines 4-7 from outside
  // The read request has no arguments: the mask is not sent to the board.
  EXPECT_EQ(requests(board.usb), "10/1:0000000f01 9/1:000000ff000000a5 8/1:");

  board.usb.board.answerNext(kDig, 9, tUsbAnswer::error, kBoardError);
  EXPECT_EQ(group1.write(1, 1, board.status), 0u);
  EXPECT_EQ(board.status.getCode(), kBoardError);
  // Not 0, so that the check below shows a failed read clearing the result instead of leaving it
  // alone.
  value = 7;
  EXPECT_EQ(group1.read(0xFF, value, board.status), 0u);  // under an error: nothing read
  EXPECT_EQ(value, 0u);
}

TEST(VanticDIOSubsystem, ImageReadsAssembleTheGroupsBytesLeastSignificantFirst) {
  tDIO board(kBoard);
  nACQPM::tLineStateImage* image = board.dio.lineStateImage();
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(image->size(), 6u);
  const u8 bytes[] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
  for (u32 i = 0; i < 6; ++i) *image->byteAt(i) = bytes[i];
  u32 value = 0;
  board.dio.group(0)->readDirect(0xFFFFFFFF, value, board.status);
  EXPECT_EQ(value, 0x44332211u);
  // Group 1 starts at byte 4, after the four bytes of group 0: 0x55 and 0x66 make 0x6655, and the
  // mask 0xFF0F leaves 0x6605.
  board.dio.group(1)->readDirect(0xFF0F, value, board.status);
  EXPECT_EQ(value, 0x6605u);
  EXPECT_EQ(requests(board.usb), "");

  // A latched value answers the read without a request: 0xABCD & 0x0FF0 = 0x0BC0. The log below
  // therefore holds the write alone.
  board.dio.latching(1)->latch(0xABCD);
  EXPECT_EQ(board.dio.latching(1)->read(0x0FF0, value, board.status), 1u);
  EXPECT_EQ(value, 0x0BC0u);
  board.dio.latching(1)->write(3, 1, board.status);  // goes to the group
  EXPECT_EQ(requests(board.usb), "9/1:0000000300000001");
  EXPECT_EQ(board.dio.commRouting(), nullptr);
}

TEST(VanticDIOSubsystem, PyrrinOutputDefersDrivingUntilTheFirstValuesAreOutAndLoopsBackToTheInputs) {
  tDIO board(kPyrrin);
  EXPECT_EQ(board.dio.lineStateImage(), nullptr);
  nDIGPM100::iImmedDigPrim& input = *board.dio.group(0);
  nDIGPM100::iImmedDigPrim& output = *board.dio.group(1);
  output.configure(0, 0, board.status);  // an empty mask does nothing, not even set the flag
  output.configure(0x0F, 1, board.status);
  EXPECT_EQ(requests(board.usb), "");      // deferred: the first write has not been made
  output.write(0x0F, 0x00, board.status);  // the word does not change: only the deferred drive goes
  EXPECT_EQ(requests(board.usb), "10/3:000000f001");
  // The low nibble 6 goes to word bits 4-7 and the high nibble 9 to bits 12-15, so 0x96 is sent as
  // 0x9060 under mask 0xF0F0.
  output.write(0xFF, 0x96, board.status);
  output.configure(0xF0, 1, board.status);  // no longer pending: sent at once
  EXPECT_EQ(requests(board.usb), "10/3:000000f001 9/3:0000f0f000009060 10/3:0000f00001");
  u32 value = 0;
  output.read(0xFF, value, board.status);
  EXPECT_EQ(value, 0x96u);
  input.read(0xFF, value, board.status);
  EXPECT_EQ(value, 0x96u);
  // Writing to the input group is not an error: the call returns 0 and the status stays as it was.
  EXPECT_EQ(input.write(0xFF, 0, board.status), 0u);
  EXPECT_EQ(board.status.getCode(), 0);
  // Lines 0-3 were driven only after their first values (0) were out, lines 4-7 after theirs.
  const auto changes = board.lines.driveChanges();
  // The deferred configure makes no entry of its own. The first change comes with the first write,
  // the second with the configure that is sent at once.
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].driven, 0x00F0u);
  EXPECT_EQ(changes[0].latch, 0x0000u);
  EXPECT_EQ(changes[1].driven, 0xF0F0u);
  EXPECT_EQ(changes[1].latch, 0x9060u);
}

TEST(VanticDIOSubsystem, APyrrinWriteTheBoardRefusedIsNotKeptAndIsSentAgain) {
  tDIO board(kPyrrin);
  nDIGPM100::iImmedDigPrim& output = *board.dio.group(1);
  board.usb.board.answerNext(kDig, 9, tUsbAnswer::error, kBoardError);
  EXPECT_EQ(output.write(0x01, 0x01, board.status), 0u);
  EXPECT_EQ(board.status.getCode(), kBoardError);
  u32 value = 0;
  // board.status still holds the refusal, so the reads and the retry need a status without an
  // error.
  tStatus2 retry;
  output.read(0xFF, value, retry);
  EXPECT_EQ(value, 0u);
  EXPECT_EQ(output.write(0x01, 0x01, retry), 1u);
  EXPECT_EQ(retry.getCode(), 0);
  output.read(0xFF, value, retry);
  EXPECT_EQ(value, 1u);
  EXPECT_EQ(requests(board.usb), "9/3:0000001000000010 9/3:0000001000000010");
}

// Lines waiting to be driven until their first values are out stay waiting until the board has taken
// both the values and the drive: a retry after either failed sends what is missing.
TEST(VanticDIOSubsystem, APyrrinDeferredDriveOutlivesAFailedFirstWrite) {
  tDIO board(kPyrrin);
  nDIGPM100::iImmedDigPrim& output = *board.dio.group(1);
  output.configure(0x0F, 1, board.status);
  board.usb.board.answerNext(kDig, 9, tUsbAnswer::error, kBoardError);
  tStatus2 first;
  EXPECT_EQ(output.write(0x0F, 0x05, first), 0u);
  EXPECT_EQ(first.getCode(), kBoardError);
  EXPECT_EQ(board.lines.driven(3), 0u);
  // This time the values get through and the drive is refused. The call still returns 0, although
  // the board's latch has changed.
  board.usb.board.answerNext(kDig, 10, tUsbAnswer::error, kBoardError);
  tStatus2 second;
  EXPECT_EQ(output.write(0x0F, 0x05, second), 0u);
  EXPECT_EQ(second.getCode(), kBoardError);
  tStatus2 third;
  EXPECT_EQ(output.write(0x0F, 0x05, third), 1u);
  EXPECT_EQ(third.getCode(), 0);
  // The first write stops at the refused values and tries no drive. The second has its values
  // taken and its drive refused. For the third the word already holds 0x50, so just the drive goes
  // out again.
  EXPECT_EQ(requests(board.usb), "9/3:000000f000000050 9/3:000000f000000050 10/3:000000f001 10/3:000000f001");
  EXPECT_EQ(board.lines.driven(3), 0xF0u);
  EXPECT_EQ(board.lines.latch(3), 0x50u);
  output.configure(0xF0, 1, board.status);  // the deferral is over: sent at once
  EXPECT_EQ(board.lines.driven(3), 0xF0F0u);
}

// Records calls in order as signed decimal masks, so +23-23 means mask 0x17 was taken and given
// back. A failing reserve is logged before it raises its error; release does not fail.
class tReserver final : public nDIGRN100::iDigitalLineReserver {
 public:
  void reserve(u32 mask, tStatus2& status) override {
    log += "+" + std::to_string(mask);
    if (fail) status.raise(-50103);
  }
  void release(u32 mask, tStatus2&) override { log += "-" + std::to_string(mask); }
  std::string log;
  bool fail = false;
};

TEST(VanticDIOSubsystem, CommRoutingTakesWhatIsNotHeldAndGivesBackOnlyWhatThisCallTook) {
  tDIO board(kExtendedBoard);
  nACQPM::tVanticPlovexZarvoCommRoutingPrimitive* routing = board.dio.commRouting();
  ASSERT_NE(routing, nullptr);
  ASSERT_NE(board.dio.immedDig(), nullptr);
  ASSERT_NE(board.dio.hwTimingController(), nullptr);
  ASSERT_NE(board.dio.swTimingController(), nullptr);
  tReserver lines, pfi;
  tStatus2 status;
  routing->route(1, status);
  EXPECT_EQ(status.getCode(), -50004);
  status.clear();
  routing->setLineReserver(&lines, status);
  routing->setPFIReserver(&pfi, status);
  // Route 1 needs line mask 23 and PFI mask 1024. The line reserver is asked first, so when the
  // PFI reserver fails, the 23 must be released or those lines would stay reserved without a
  // route.
  pfi.fail = true;
  routing->route(1, status);  // what this call took goes back
  EXPECT_EQ(status.getCode(), -50103);
  EXPECT_EQ(lines.log, "+23-23");
  EXPECT_EQ(routing->heldLines(), 0u);

  status.clear();
  pfi.fail = false;
  routing->route(1, status);
  // Taking the reserver away does not forget its lines: they stay on record as held through the
  // unroute, and can be given back once a reserver is set again.
  routing->setLineReserver(nullptr, status);
  routing->unroute(1, status);  // without the line reserver only the PFI line goes back
  EXPECT_EQ(routing->heldLines(), 0x17u);
  routing->setLineReserver(&lines, status);
  lines.log.clear();
  pfi.log.clear();
  pfi.fail = true;
  routing->route(1, status);  // 23 is held: only 1024 is asked for, and its failure keeps 23
  EXPECT_EQ(status.getCode(), -50103);
  EXPECT_EQ(lines.log, "");
  EXPECT_EQ(pfi.log, "+1024");
  EXPECT_EQ(routing->heldLines(), 0x17u);
  EXPECT_EQ(routing->heldPFI(), 0u);

  tStatus2 failed;
  failed.raise(-50103);
  routing->unrouteAll(failed);  // also under an error
  EXPECT_EQ(routing->heldLines(), 0u);
  tStatus2 configure;
  routing->configure(0, configure);
  EXPECT_EQ(configure.getCode(), -50256);
}

TEST(VanticDIOSubsystem, ACartridgeSlotWithoutTheBaseFunctionsIsRefusedAfterTheLinesAreBuilt) {
  const nACQRT100::tCartridgeSlotDescription withoutBase{1, 0, 0};
  const nACQRT100::tCartridgeSlotDescription withBase{1, 0, 1};
  const struct {
    const nACQRT100::tCartridgeSlotDescription* slots;
    i32 code;
    bool extended;
  } cases[] = {{&withoutBase, -50256, false}, {&withBase, 0, true}, {nullptr, 0, true}};
  for (const auto& each : cases) {
    // A copy, so that the slot can be set for one case while the shared constant stays as it is.
    nACQRT100::tOrvikBoardDescription board = kExtendedBoard;
    board.cartridgeSlot = each.slots;
    tUsbPrimitiveBoard usb;
    tStatus2 status;
    tVanticZarvoDIOSubsystem dio(usb.context, board, status);
    EXPECT_EQ(status.getCode(), each.code);
    if (each.code != 0) {
      EXPECT_STREQ(status.getFile(), "tVanticZarvoDIOSubsystem");
    }
    // The refused case passes this check too; what it lacks is the routing. A null slot pointer is
    // accepted and gives the same result as a slot with the base functions.
    EXPECT_NE(dio.latching(1), nullptr);
    EXPECT_EQ(dio.commRouting() != nullptr, each.extended);
  }
}

}  // namespace
}  // namespace nTest
