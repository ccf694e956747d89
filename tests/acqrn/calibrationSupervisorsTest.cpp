// The EEPROM, analog-trigger, calibration-PWM and TEDS supervisors, created by class name and driven
// over what the driver object makes reservable on a virtual PCI board with its EEPROM.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/kosva/tClock.h"
#include "platform/obmod/tClass.h"
#include "platform/rslay/tControlParameterBlock.h"
#include "platform/rslay/tGeneralIdentifier.h"
#include "platform/rslay/tResourcePool.h"
#include "simulator/pci/tVirtualDigitalLines.h"
#include "simulator/pci/tVirtualEEPROM.h"
#include "source/acqrn/ai/tBaseAnalogTriggerSupervisor.h"
#include "source/acqrn/cal/tCalPWMSupervisor.h"
#include "source/acqrn/eeprom/tEEPROMSupervisor.h"
#include "source/acqrn/teds/tTEDSSupervisor.h"
#include "tests/acqrn/populatedPciBoard.h"

namespace {

using nACQSIM::tAccess;
using nACQSIM::tDirection;
using nACQSIM::tSpaceId;
using nERTRC100::tStatus2;
using nRSLAY100::tControlParameterBlock;

// A block to be read, of little-endian items.
class tBlockBytes {
 public:
  // Appends four bytes for each value, low byte first, so u32s({0x12}) gives 12 00 00 00.
  // Returning the object lets calls of different widths be chained in the order the block needs.
  tBlockBytes& u32s(std::initializer_list<u32> values) {
    for (u32 value : values) put(value, 4);
    return *this;
  }
  // The cast gives a negative item its two's-complement pattern: -1 becomes 0xFFFF and is stored
  // as FF FF.
  tBlockBytes& i16s(std::initializer_list<i16> values) {
    for (i16 value : values) put(static_cast<u16>(value), 2);
    return *this;
  }
  tBlockBytes& bytes(std::initializer_list<u8> values) {
    bytes_.insert(bytes_.end(), values.begin(), values.end());
    return *this;
  }
  tControlParameterBlock block() const { return tControlParameterBlock(std::span<const u8>(bytes_)); }

 private:
  // Shifting the bytes out one by one fixes the layout whatever the byte order of the host:
  // put(0x1234, 2) stores 34, then 12.
  void put(u32 value, u32 width) {
    for (u32 i = 0; i < width; ++i) bytes_.push_back(static_cast<u8>(value >> (8 * i)));
  }
  std::vector<u8> bytes_;
};

// part_ and image_ belong to the fixture and not to the driver, so what a test writes to the
// EEPROM is still there after stop() and start().
class CalibrationSupervisorsTest : public tPopulatedPciBoardTest {
 protected:
  // The image has to be in the part before start(), because starting the driver already reads the
  // EEPROM and may write to it, as the test of byte 907 shows.
  CalibrationSupervisorsTest() {
    part_.load(image_.bytes());
    start();
  }

  // Makes the supervisor from its registered name and initializes it for resource 0 of the given
  // pool. The identifier in the caller's settings is overwritten, while fields set before the call
  // reach initialize() as they are. The caller has to end the object with destroy().
  template <class Supervisor, class Settings>
  Supervisor* create(const char* className, const char* pool, Settings& settings) {
    i32 code = 0;
    nOBMOD100::tObject* object = nOBMOD100::tClass::forName(className, code).newInstance(code);
    auto* supervisor = nOBMOD100::cast<Supervisor>(object);
    settings.identifier = nRSLAY100::tGeneralIdentifier(guid_, pool, 0, status_);
    supervisor->initialize(&settings, nullptr, status_);
    return supervisor;
  }
  static void destroy(nOBMOD100::tObject* object) { nOBMOD100::deleteObject(object); }

  // Keeps writes to the controller space and writes of width 0 in whatever space. The second kind
  // are the flush marks, so a trace also proves where the flushes stand. A 16-bit write to the
  // chip space is dropped, and so are the reads.
  std::vector<tAccess> controllerWrites() {
    std::vector<tAccess> all = board_.accessLog();
    std::erase_if(all, [](const tAccess& a) {
      return a.direction != tDirection::write || (a.space != tSpaceId::controller && a.width != 0);
    });
    return all;
  }

  nACQSIM::tVirtualEEPROM part_{board_};
  nACQSIM::tEEPROMImageBuilder image_{3, 0};
};

// The head is 36 bytes long: 12 + 4 + 4 + 4 + 4 + 8. Its last item says how many data bytes are
// meant. A write appends those bytes to the head, and a read sends the head alone.
tBlockBytes coefficientHead(u32 count) {
  // Analog-input coefficient 2 of mode 3, record 1; the range is not looked at in mode 3.
  tBlockBytes head;
  head.u32s({2, 1, 1}).u32s({0}).i16s({0, 1}).u32s({0}).i16s({0, 1}).u32s({3, count});
  return head;
}

TEST_F(CalibrationSupervisorsTest, ACoefficientWrittenThroughTheSupervisorOutlivesARestart) {
  nACQRT100::tEEPROMSettings settings;
  auto* supervisor =
      create<nACQRT100::tEEPROMSupervisor>("nACQRT100::tEEPROMSupervisor", "tEEPROM", settings);
  supervisor->reserveResource(status_);
  ASSERT_TRUE(status_.isSuccess());
  // State 3 is that of a supervisor holding its resource; after the release below it is 2.
  EXPECT_EQ(supervisor->getState(), 3u);

  // The same settings name the same resource, which the first supervisor still holds. The refusal
  // goes into a status of its own so that status_ stays usable for the calls that follow.
  auto* second = create<nACQRT100::tEEPROMSupervisor>("nACQRT100::tEEPROMSupervisor", "tEEPROM", settings);
  tStatus2 refused;
  second->reserveResource(refused);
  EXPECT_EQ(refused.getCode(), -50103);
  EXPECT_EQ(second->getFacade(), nullptr);

  // The order matters: 269 comes after 262 and the write here and succeeds, while
  // EEPROMSectionAndMapCodes sends it without them and gets -50012.
  supervisor->control(262, nullptr, nullptr, status_);
  tControlParameterBlock write = coefficientHead(4).bytes({0x78, 0x56, 0x34, 0x12}).block();
  supervisor->control(274, &write, nullptr, status_);
  supervisor->control(269, nullptr, nullptr, status_);
  supervisor->control(263, nullptr, nullptr, status_);
  ASSERT_TRUE(status_.isSuccess());
  // Record 1 starts at 16 + 124 of the calibration section at 32; coefficient 2 of mode 3 at 34 + 9.
  EXPECT_EQ(part_.byte(32 + 183), 0x12);
  // The block carried 78 56 34 12, low byte first, but the part holds the value high byte first,
  // so the supervisor turns the bytes round when it writes.
  EXPECT_EQ(part_.byte(32 + 184), 0x34);
  EXPECT_EQ(part_.byte(32 + 185), 0x56);
  EXPECT_EQ(part_.byte(32 + 186), 0x78);

  supervisor->releaseResource(status_);
  EXPECT_EQ(supervisor->getState(), 2u);
  // This succeeds only because the first supervisor has released; it is the same call that gave
  // -50103 above.
  second->reserveResource(status_);
  ASSERT_TRUE(status_.isSuccess());
  second->releaseResource(status_);
  destroy(second);
  destroy(supervisor);

  // Both supervisors are gone before the driver stops. The new driver has to take the value from
  // the part, since nothing in this test carries it over.
  stop();
  // Set between stop() and start(), so the restarted driver meets this setting from its first
  // access to the part.
  part_.setBusyPolls(2);
  start();
  auto* reader = create<nACQRT100::tEEPROMSupervisor>("nACQRT100::tEEPROMSupervisor", "tEEPROM", settings);
  reader->reserveResource(status_);
  tControlParameterBlock read = coefficientHead(4).block();
  // Four bytes of room, matching the count of 4 in the head.
  tControlParameterBlock out(4);
  reader->control(276, &read, &out, status_);
  ASSERT_TRUE(status_.isSuccess());
  u32 value = 0;
  // The bytes come back low byte first, so on a little-endian host the copy gives 0x12345678 again
  // and the turn made by the write is undone.
  std::memcpy(&value, out.getData(), 4);
  EXPECT_EQ(value, 0x12345678u);
  reader->releaseResource(status_);
  destroy(reader);
}

TEST_F(CalibrationSupervisorsTest, EEPROMControlRefusesWhatDoesNotFit) {
  nACQRT100::tEEPROMSettings settings;
  auto* supervisor =
      create<nACQRT100::tEEPROMSupervisor>("nACQRT100::tEEPROMSupervisor", "tEEPROM", settings);
  tStatus2 unreserved;
  // Without a reservation the code is refused with -50004, before its missing blocks matter.
  supervisor->control(261, nullptr, nullptr, unreserved);
  EXPECT_EQ(unreserved.getCode(), -50004);
  supervisor->reserveResource(status_);
  // hasOut tells a null output pointer from a block of size 0. Code 266 accepts the empty block in
  // the first row below but answers -50004 to the null pointer.
  struct tCase {
    u32 code = 0;
    tBlockBytes in;
    u32 outSize = 0;
    bool hasOut = false;
    i32 expected = 0;
  };
  // Several rows sit on a boundary. For 268, 4 * 3 = 12 bytes are needed, so 11 fail and 12 pass.
  // For 273, the first row promises 4 data bytes and brings 2, and the second has 24 + 3 = 27
  // bytes, less than the 36 of a whole head. For 265, 0xFFFFFFFF + 2 wraps to 1 in 32 bits and
  // must still be refused.
  const tCase cases[] = {
      {266, tBlockBytes().u32s({0, 0}), 0, true, 0},
      {268, tBlockBytes().u32s({0, 4, 3}), 11, true, -50150},
      {268, tBlockBytes().u32s({0, 4, 3}), 12, true, 0},
      {273, coefficientHead(4).bytes({1, 2}), 0, false, -50150},
      {273, tBlockBytes().u32s({2, 1, 1, 0, 0, 0}).bytes({1, 2, 3}), 0, false, -50150},
      {275, coefficientHead(0), 0, true, -50005},
      {264, tBlockBytes().u32s({0}), 0, false, -50150},
      {267, tBlockBytes().u32s({1020, 8}), 8, true, -50010},
      {265, tBlockBytes().u32s({0xFFFFFFFF, 2}).bytes({1, 2}), 0, false, -50013},
      {284, tBlockBytes().u32s({14692, 3}), 3, true, -50005},
      {266, tBlockBytes().u32s({0, 4}), 0, false, -50004},
      {272, tBlockBytes(), 0, false, -50150},
      {287, tBlockBytes(), 0, false, -50150},
      {258, tBlockBytes().u32s({1}), 8, true, -50256},
  };
  for (const tCase& c : cases) {
    // A fresh status for each row, so that the error of one row cannot decide the result of the
    // next.
    tStatus2 status;
    tControlParameterBlock in = c.in.block();
    tControlParameterBlock out(c.outSize);
    supervisor->control(c.code, &in, c.hasOut ? &out : nullptr, status);
    EXPECT_EQ(status.getCode(), c.expected) << c.code;
  }
  // The answer is two 32-bit items, the size of the section and its start. The start of 32 is the
  // base that the coefficient test adds to its byte offsets.
  tControlParameterBlock in = tBlockBytes().u32s({14693}).block();
  tControlParameterBlock out(8);
  supervisor->control(257, &in, &out, status_);
  u32 answer[2] = {};
  std::memcpy(answer, out.getData(), 8);
  EXPECT_EQ(answer[0], image_.sectionSize());
  EXPECT_EQ(answer[1], 32u);
  // The release gets a clean status, so an error left in status_ cannot keep the resource
  // reserved.
  tStatus2 scratch;
  supervisor->releaseResource(scratch);
  destroy(supervisor);
}

TEST_F(CalibrationSupervisorsTest, TheSupervisorsAreRegisteredAndTheEEPROMBaseIsAbstract) {
  for (const char* name : {"nACQRT100::tEEPROMSupervisor", "nACQRT100::tBaseAnalogTriggerSupervisor",
                           "nACQRT100::tTEDSSupervisor", "nACQRT100::tCalPWMSupervisor"}) {
    i32 code = 0;
    nOBMOD100::tObject* object = nOBMOD100::tClass::forName(name, code).newInstance(code);
    EXPECT_EQ(code, 0) << name;
    EXPECT_NE(nOBMOD100::cast<nRSLAY100::iPrimitiveSupervisor>(object), nullptr) << name;
    // A failed creation has already been reported by the checks above; the test keeps going so
    // that the remaining names are tried too.
    if (object != nullptr) destroy(object);
  }
  // An abstract class gives no object, so there is nothing to destroy here, and the reason comes
  // back in code.
  i32 code = 0;
  EXPECT_EQ(nOBMOD100::tClass::forName("nACQRT100::tBaseEEPROMSupervisor", code).newInstance(code), nullptr);
  EXPECT_EQ(code, -88306);
}

TEST_F(CalibrationSupervisorsTest, EEPROMSectionAndMapCodes) {
  nACQRT100::tEEPROMSettings settings;
  auto* supervisor =
      create<nACQRT100::tEEPROMSupervisor>("nACQRT100::tEEPROMSupervisor", "tEEPROM", settings);
  supervisor->reserveResource(status_);
  tControlParameterBlock select = tBlockBytes().u32s({14694}).block();
  supervisor->control(255, &select, nullptr, status_);
  tControlParameterBlock current(4);
  supervisor->control(256, nullptr, &current, status_);
  // Puts the two low bytes together: 14694 is 0x3966, so byte 0 is 0x66 and byte 1 is 0x39. The
  // upper two bytes are not compared.
  EXPECT_EQ(current.getData()[0] | current.getData()[1] << 8, 14694);
  tControlParameterBlock info(4);
  // The byte is made non-zero first; otherwise a call that wrote nothing could pass the check for
  // 0.
  info.getWritableData()[0] = 0xEE;
  supervisor->control(259, nullptr, &info, status_);
  EXPECT_EQ(info.getData()[0], 0);
  tControlParameterBlock revision(4);
  revision.getWritableData()[0] = 0xEE;
  supervisor->control(286, nullptr, &revision, status_);
  EXPECT_EQ(revision.getData()[0], 0);
  supervisor->control(285, nullptr, nullptr, status_);
  ASSERT_TRUE(status_.isSuccess());
  // None of these codes has been prepared by a 262 in this test, and each is refused with the code
  // given beside it.
  const struct {
    u32 code;
    i32 expected;
  } modes[] = {{270, -50009}, {271, -50012}, {269, -50012}};
  for (const auto& c : modes) {
    tStatus2 status;
    supervisor->control(c.code, nullptr, nullptr, status);
    EXPECT_EQ(status.getCode(), c.expected) << c.code;
  }
  tControlParameterBlock count = tBlockBytes().u32s({4}).block();
  // One byte less than the four that the count asks for.
  tControlParameterBlock small(3);
  tStatus2 tooSmall;
  supervisor->control(260, &count, &small, tooSmall);
  EXPECT_EQ(tooSmall.getCode(), -50150);
  // Walks the states back and forth: code 1 leads from 3 to 5, commitCancel() to 4, and
  // unlinkResource() to 3 again.
  supervisor->control(1, nullptr, nullptr, status_);
  EXPECT_EQ(supervisor->getState(), 5u);
  supervisor->commitCancel(status_);
  EXPECT_EQ(supervisor->getState(), 4u);
  // Unlinking is part of the clean-up, so it has to do its work even when the status it is given
  // already holds an error.
  tStatus2 failed(-1);
  supervisor->unlinkResource(failed);
  EXPECT_EQ(supervisor->getState(), 3u);
  supervisor->releaseResource(status_);
  destroy(supervisor);
}

TEST_F(CalibrationSupervisorsTest, PopulationMendsADamagedFixedPowerupByteOnce) {
  stop();
  // Loaded while the driver is stopped, so the next start() is the first to see the damaged byte.
  part_.load(image_.byteAt(907, 0x00).bytes());
  start();
  EXPECT_EQ(part_.byte(907), 0x24);
  EXPECT_EQ(part_.takenCount(), 4u);
  stop();
  start();
  // The count stays at 4 over a second start: the byte is already right, so the mend is not done
  // again.
  EXPECT_EQ(part_.takenCount(), 4u);
  nSHDGR000::iProgPowerupPrim* powerup = driver_->getPowerupPrimitive();
  ASSERT_NE(powerup, nullptr);
  const nSHDGR000::tPowerupEntry entries[] = {{1, 0xFFFF00FF, 0x00010203}, {1, 0x01, 0x01}};
  powerup->setPowerupStates(entries, 2, status_);
  stop();
  start();
  u32 count = 0;
  // Asked of the driver again after the restart instead of using the pointer from before it. Two
  // entries were stored but three come back, so a caller must go by count.
  const nSHDGR000::tPowerupEntry* back = driver_->getPowerupPrimitive()->getPowerupStates(&count, status_);
  ASSERT_TRUE(status_.isSuccess());
  ASSERT_EQ(count, 3u);
  EXPECT_EQ(back[0].mask, 0xFFFF00FFu);
  EXPECT_EQ(back[0].value, 0x00010203u);
  EXPECT_EQ(back[1].mask, 0x01u);
}

// The power-up states stored in the EEPROM are what the lines show once the device is restarted.
TEST_F(CalibrationSupervisorsTest, StoredPowerupStatesStandOnTheLinesAfterARestart) {
  nACQSIM::tVirtualDigitalLines lines(board_);
  // Port 0 drives 0xA5A5 on its upper 16 lines and reads the lower ones.
  const nSHDGR000::tPowerupEntry entries[] = {{1, 0x0000FFFF, 0xA5A50000}, {1, 0xFF, 0}, {1, 0xFF, 0}};
  driver_->getPowerupPrimitive()->setPowerupStates(entries, 3, status_);
  ASSERT_TRUE(status_.isSuccess());
  // Storing the states leaves the lines as they are. Checked here so that the match further down
  // can be put down to the restart.
  EXPECT_NE(lines.port0Levels() >> 16, 0xA5A5u);
  driver_->control(nACQRT100::kDriverControlRestart, nullptr, nullptr, status_);
  ASSERT_TRUE(status_.isSuccess());
  EXPECT_EQ(lines.port0Levels() >> 16, 0xA5A5u);
  EXPECT_NE(driver_->getPowerupPrimitive(), nullptr);
}

TEST_F(CalibrationSupervisorsTest, AReservationOfTheWrongKindIsGivenBack) {
  nACQRT100::tAnalogTriggerSettings trigger;
  // The pool name is that of the PWM, so the supervisor reserves a primitive it cannot use, and
  // the reservation has to fail with -89000.
  auto* wrong = create<nACQRT100::tBaseAnalogTriggerSupervisor>("nACQRT100::tBaseAnalogTriggerSupervisor",
                                                                "CalibrationPWM", trigger);
  tStatus2 refused;
  wrong->reserveResource(refused);
  EXPECT_EQ(refused.getCode(), -89000);
  EXPECT_EQ(wrong->getState(), 1u);
  nACQRT100::tCalPWMSettings settings;
  auto* right =
      create<nACQRT100::tCalPWMSupervisor>("nACQRT100::tCalPWMSupervisor", "CalibrationPWM", settings);
  // The wrong supervisor still exists at this point. That this reservation succeeds proves that it
  // gave the primitive back when it failed.
  right->reserveResource(status_);
  EXPECT_TRUE(status_.isSuccess());
  right->releaseResource(status_);
  destroy(right);
  destroy(wrong);
}

TEST_F(CalibrationSupervisorsTest, AnalogTriggerRegisterTrace) {
  nACQRT100::tAnalogTriggerSettings settings;
  settings.triggerParameter1 = 1;
  settings.triggerParameter2 = 3;
  settings.triggerParameter3 = 0x1234;
  settings.triggerParameter4 = 0x0ABC;
  auto* supervisor = create<nACQRT100::tBaseAnalogTriggerSupervisor>(
      "nACQRT100::tBaseAnalogTriggerSupervisor", "AnalogTrigger", settings);
  supervisor->reserveResource(status_);
  ASSERT_TRUE(status_.isSuccess());
  // The primitive counts from 0 and the settings from 1: index 2 is triggerParameter3, and index 5
  // below is triggerParameter6.
  EXPECT_EQ(supervisor->getPrimitive()->getParameter(2), 0x1234u);
  settings.triggerParameter6 = 66;
  // Deploying while the primitive is reserved passes the changed settings on to it at once.
  supervisor->deploy(&settings, status_);
  EXPECT_EQ(supervisor->getPrimitive()->getParameter(5), 66u);
  board_.clearLog();
  // Nothing is committed yet, so this must write nothing to undo; the trace below would otherwise
  // begin with the undo sequence checked at the end of the test.
  supervisor->commitCancel(status_);
  supervisor->control(1, nullptr, nullptr, status_);
  EXPECT_EQ(supervisor->getState(), 5u);
  supervisor->control(4100, nullptr, nullptr, status_);
  ASSERT_TRUE(status_.isSuccess());
  const tAccess flush{tSpaceId::chip, tDirection::write, 0, 0, 0};
  auto w = [](u32 width, u32 offset, u32 value) {
    return tAccess{tSpaceId::controller, tDirection::write, static_cast<u8>(width), offset, value};
  };
  // The comparison covers order as well as values. Parameters 3 and 4 go unchanged to 0x046 and
  // 0x044, between two flushes. After that 0x17A goes from 0x0004 to 0x000C and then to 0x002C,
  // gaining one bit at a time.
  EXPECT_EQ(controllerWrites(), (std::vector<tAccess>{w(8, 0x08C, 0x00), w(16, 0x17A, 0x0004), flush,
                                                      w(16, 0x046, 0x1234), w(16, 0x044, 0x0ABC), flush,
                                                      w(16, 0x17A, 0x000C), w(16, 0x17A, 0x002C), flush}));
  tStatus2 refused;
  supervisor->control(4101, nullptr, nullptr, refused);
  EXPECT_EQ(refused.getCode(), -50256);
  board_.clearLog();
  supervisor->commitCancel(status_);
  EXPECT_EQ(supervisor->getState(), 4u);
  // The undo first takes 0x17A back to 0x0004 and flushes, and only then clears the two parameter
  // registers. 0x08C gets 0x03, where the commit wrote 0x00.
  EXPECT_EQ(controllerWrites(), (std::vector<tAccess>{w(16, 0x17A, 0x0004), flush, w(8, 0x08C, 0x03),
                                                      w(16, 0x046, 0), w(16, 0x044, 0), flush}));
  supervisor->releaseResource(status_);
  destroy(supervisor);
}

TEST_F(CalibrationSupervisorsTest, CalibrationPWMRegisterTrace) {
  nACQRT100::tCalPWMSettings settings;
  auto* supervisor =
      create<nACQRT100::tCalPWMSupervisor>("nACQRT100::tCalPWMSupervisor", "CalibrationPWM", settings);
  tControlParameterBlock early = tBlockBytes().u32s({7}).block();
  tStatus2 unreserved;
  supervisor->control(256, &early, nullptr, unreserved);
  EXPECT_EQ(unreserved.getCode(), -50004);
  nACQRT100::tCalPWMSettings other;
  other.identifier = nRSLAY100::tGeneralIdentifier(guid_, "elsewhere", 0, status_);
  // This deploy names another pool, yet the reservation below succeeds: the supervisor keeps to
  // the identifier it was initialized with.
  supervisor->deploy(&other, status_);
  supervisor->reserveResource(status_);
  ASSERT_TRUE(status_.isSuccess());
  board_.clearLog();
  // Three calls but two expected writes, because a value equal to the last one is not written
  // again.
  for (u32 value : {0x00C0FFEEu, 0x00C0FFEEu, 0x12u}) {
    tControlParameterBlock in = tBlockBytes().u32s({value}).block();
    supervisor->control(256, &in, nullptr, status_);
  }
  ASSERT_TRUE(status_.isSuccess());
  EXPECT_EQ(controllerWrites(),
            (std::vector<tAccess>{{tSpaceId::controller, tDirection::write, 32, 0x040, 0x00C0FFEE},
                                  {tSpaceId::controller, tDirection::write, 32, 0x040, 0x12}}));
  tControlParameterBlock empty = tBlockBytes().block();
  tStatus2 shortBlock;
  supervisor->control(256, &empty, nullptr, shortBlock);
  EXPECT_EQ(shortBlock.getCode(), -50150);
  tStatus2 lifeCycle;
  // The EEPROM and trigger supervisors take code 1 as a step of their life cycle; this one knows
  // no such step and refuses it.
  supervisor->control(1, nullptr, nullptr, lifeCycle);
  EXPECT_EQ(lifeCycle.getCode(), -50256);
  supervisor->releaseResource(status_);
  destroy(supervisor);
}

}  // namespace
