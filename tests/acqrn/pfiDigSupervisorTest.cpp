// Static digital tasks on the PFI lines of a virtual PCI board: the supervisors created by class
// name, the lines reserved by mask in the driver's pools, the terminals in the routing pool, and the
// chassis link's routing through the same reservers.
#include <gtest/gtest.h>

#include <string>

#include "platform/digrn/tImmedDigSup.h"
#include "platform/ertrc/tStatusDescription.h"
#include "platform/rslay/tControlParameterBlock.h"
#include "platform/rtgrf/tPoolOfRoutingPools.h"
#include "simulator/pci/tVirtualDigitalLines.h"
#include "tests/acqrn/populatedPciBoard.h"

namespace {

using nDIGRN110::tImmedDigSup;
using nERTRC100::tStatus2;

constexpr u32 kInput = 0;
constexpr u32 kOutput = 1;

// Each supervisor made by a test is kept in created_, and refusals go to a local status so that
// the shared status_ stays successful for the calls that must work.
class PFIDigSupervisorTest : public tPopulatedPciBoardTest {
 protected:
  // Runs once lines_ has been built on board_, so the virtual lines are in place before the driver
  // is attached and populated.
  PFIDigSupervisorTest() { start(); }
  // The supervisors go first: the base destructor runs after this body and deletes the driver
  // through stop().
  ~PFIDigSupervisorTest() override {
    for (nOBMOD100::tObject* object : created_) nOBMOD100::deleteObject(object);
  }

  // Cases fill this by position, so the order of the fields matters: {name, 0x3, kInput, 2, 1}
  // means port 2 with the lines left unconfigured.
  struct tTask {
    const char* className = nullptr;
    u32 lineMask = 0;
    u32 lineMode = kOutput;
    u32 port = 2;
    u32 leaveLinesUnconfigured = 0;
  };
  tImmedDigSup* create(const tTask& task, tStatus2& status) {
    i32 code = 0;
    nOBMOD100::tObject* object = nOBMOD100::tClass::forName(task.className, code).newInstance(code);
    // Recorded before initialize() so that the fixture deletes the object even when initialization
    // reports an error.
    created_.push_back(object);
    auto* supervisor = nOBMOD100::cast<tImmedDigSup>(object);
    nDIGRN110::tImmedDigSettings settings;
    settings.identifier = nRSLAY100::tGeneralIdentifier(guid_, "ImmedDigPrim", task.port, status);
    settings.lineMask = task.lineMask;
    settings.lineMode = task.lineMode;
    settings.leaveLinesUnconfigured = task.leaveLinesUnconfigured;
    supervisor->initialize(&settings, nullptr, status);
    return supervisor;
  }
  // Returns the supervisor even when the reservation is refused, so a test can inspect it, release
  // it or try again; callers have to check the status.
  tImmedDigSup* reserved(const tTask& task, tStatus2& status) {
    tImmedDigSup* supervisor = create(task, status);
    supervisor->reserveResource(status);
    return supervisor;
  }
  // Lists the reserved terminals among PFI0 to PFI15 in rising order, each followed by a space, so
  // expected strings end in one too; an empty string means that none is held.
  std::string reservedTerminals() {
    tStatus2 status;
    nRTGRF210::tPoolOfRoutingPools* pool = nRTGRF210::tPoolOfRoutingPools::instance(status);
    std::string names;
    for (u32 line = 0; line < 16; ++line) {
      const std::string name = "PFI" + std::to_string(line);
      if (pool->isTerminalReserved(guid_, name)) names += name + " ";
    }
    return names;
  }
  u32 readLines(tImmedDigSup* supervisor) {
    nRSLAY100::tControlParameterBlock out(4);
    supervisor->control(nDIGRN110::kControlReadLines, nullptr, &out, status_);
    return static_cast<u32>(out.getData()[0]) | static_cast<u32>(out.getData()[1]) << 8;
  }
  // Sends the low 16 bits of the value, low byte first, in the same four-byte layout that
  // readLines() takes apart.
  void writeLines(tImmedDigSup* supervisor, u32 value, tStatus2& status) {
    const u8 bytes[4] = {static_cast<u8>(value), static_cast<u8>(value >> 8), 0, 0};
    nRSLAY100::tControlParameterBlock in(bytes);
    supervisor->control(nDIGRN110::kControlWriteLines, &in, nullptr, status);
  }

  nACQSIM::tVirtualDigitalLines lines_{board_};
  std::vector<nOBMOD100::tObject*> created_;
};

TEST_F(PFIDigSupervisorTest, EachClassTakesTheTerminalsOfItsMapAndGivesThemBack) {
  struct tCase {
    tTask task;
    const char* terminals = nullptr;
  };
  const tCase cases[] = {
      {{"nACQRT100::tZarvoPFIDigSupervisor", 0x5}, "PFI0 PFI2 "},
      {{"nACQRT100::tZarvo37PinDigSupervisor", 0x3, kOutput}, "PFI6 PFI7 "},
      {{"nACQRT100::tZarvo37PinDigSupervisor", 0x3, kInput}, "PFI0 PFI1 "},
      {{"nACQRT100::tPyrrinDigSupervisor", 0x30, kOutput}, "PFI12 PFI13 "},
      {{"nACQRT100::tPyrrinDigSupervisor", 0x30, kInput}, "PFI8 PFI9 "},
      {{"nACQRT100::tZarvo37PinDigSupervisor", 0x3, kInput, 2, 1}, ""},
  };
  for (const tCase& test : cases) {
    SCOPED_TRACE(std::string(test.task.className) + " " + test.terminals);
    tImmedDigSup* supervisor = reserved(test.task, status_);
    ASSERT_TRUE(status_.isSuccess());
    EXPECT_EQ(reservedTerminals(), test.terminals);
    // Each case must let go before the next begins, since some share terminals, such as PFI0 in
    // the first and third rows.
    supervisor->releaseResource(status_);
    EXPECT_TRUE(status_.isSuccess());
    EXPECT_EQ(reservedTerminals(), "");
  }
  EXPECT_EQ(driver_->getOutstandingCount(), 0u);
}

TEST_F(PFIDigSupervisorTest, ALineBeyondTheMapIsRefusedBeforeAnythingIsReserved) {
  tStatus2 status;
  tImmedDigSup* supervisor = reserved({"nACQRT100::tZarvo37PinDigSupervisor", 0x13, kOutput}, status);
  EXPECT_EQ(status.getCode(), -50005);
  EXPECT_EQ(reservedTerminals(), "");
  // The lines went back too.
  tImmedDigSup* second = reserved({"nACQRT100::tZarvoPFIDigSupervisor", 0x13}, status_);
  EXPECT_TRUE(status_.isSuccess());
  tStatus2 released;
  // Releasing a supervisor whose reservation failed must succeed as well, hence one status for
  // both releases.
  supervisor->releaseResource(released);
  second->releaseResource(released);
  EXPECT_TRUE(released.isSuccess());
  EXPECT_EQ(reservedTerminals(), "");
}

TEST_F(PFIDigSupervisorTest, TwoTasksConflictOnATerminalAndTheSecondIsAdmittedAfterTheRelease) {
  tImmedDigSup* first = reserved({"nACQRT100::tZarvoPFIDigSupervisor", 0x40}, status_);
  ASSERT_TRUE(status_.isSuccess());
  // Line 0 of the 37-pin output map is PFI6; the port's line 0 itself is free.
  tStatus2 refused;
  tImmedDigSup* second = reserved({"nACQRT100::tZarvo37PinDigSupervisor", 0x1, kOutput}, refused);
  EXPECT_EQ(refused.getCode(), -200022);
  ASSERT_NE(refused.getDescription(), nullptr);
  // The refusal's description names the device by its GUID, the text form of guid_, as item 1 and
  // the contested terminal as item 2.
  EXPECT_EQ(refused.getDescription()->findItem(1), "{2599561A-EF61-44A2-9E7C-82046945FCC2}");
  EXPECT_EQ(refused.getDescription()->findItem(2), "PFI6");
  EXPECT_EQ(second->getImmedDigPrimPtr(), nullptr);

  // A task on a line already held is refused by the port's lines.
  tStatus2 held;
  reserved({"nACQRT100::tZarvoPFIDigSupervisor", 0x60}, held);
  EXPECT_EQ(held.getCode(), -50103);

  first->releaseResource(status_);
  // The same object that was refused is reserved again, so a failed attempt must leave it fit for
  // another.
  second->reserveResource(status_);
  EXPECT_TRUE(status_.isSuccess());
  EXPECT_EQ(reservedTerminals(), "PFI6 ");
  second->releaseResource(status_);
  EXPECT_EQ(driver_->getOutstandingCount(), 0u);
}

TEST_F(PFIDigSupervisorTest, AConflictOnTheThirdLineLeavesNoneOfTheThreeReserved) {
  tStatus2 status;
  nRTGRF210::tPoolOfRoutingPools* pool = nRTGRF210::tPoolOfRoutingPools::instance(status);
  pool->reserveTerminal(guid_, "PFI2", status);
  tStatus2 refused;
  reserved({"nACQRT100::tZarvoPFIDigSupervisor", 0x7}, refused);
  EXPECT_EQ(refused.getCode(), -200022);
  EXPECT_EQ(refused.getDescription()->findItem(2), "PFI2");
  // PFI0 and PFI1 must have been given back, while PFI2 stays with its earlier holder; a rollback
  // that released every requested terminal would lose it.
  EXPECT_EQ(reservedTerminals(), "PFI2 ");
  pool->releaseTerminal(guid_, "PFI2", status);
  tImmedDigSup* again = reserved({"nACQRT100::tZarvoPFIDigSupervisor", 0x7}, status);
  EXPECT_TRUE(status.isSuccess());
  again->releaseResource(status);
  EXPECT_TRUE(status.isSuccess());
  EXPECT_EQ(reservedTerminals(), "");
}

TEST_F(PFIDigSupervisorTest, ATaskDrivesItsOutputsAndReadsWhatIsDrivenOntoItsInputs) {
  tImmedDigSup* outputs = reserved({"nACQRT100::tZarvoPFIDigSupervisor", 0x0F}, status_);
  tImmedDigSup* inputs = reserved({"nACQRT100::tZarvoPFIDigSupervisor", 0xF0, kInput}, status_);
  outputs->control(1, nullptr, nullptr, status_);
  inputs->control(1, nullptr, nullptr, status_);
  ASSERT_TRUE(status_.isSuccess());
  EXPECT_EQ(outputs->getState(), 3u);
  // Only the task's own lines follow the write: 0xA5 & 0x0F leaves 0x05.
  writeLines(outputs, 0xA5, status_);
  EXPECT_EQ(lines_.pfiLevels() & 0xFF, 0x05u);
  EXPECT_EQ(readLines(outputs), 0x05u);
  // The input task sees only its own lines: 0x3A & 0xF0 gives 0x30.
  lines_.drivePFI(0x3A);
  EXPECT_EQ(readLines(inputs), 0x30u);

  // Disabling a line makes it an input; a block too short is refused.
  const u8 line0[4] = {1, 0, 0, 0};
  nRSLAY100::tControlParameterBlock disable(line0);
  outputs->control(256, &disable, nullptr, status_);
  lines_.drivePFI(0x00);
  EXPECT_EQ(readLines(outputs), 0x04u);
  tStatus2 shortBlock;
  const u8 two[2] = {1, 0};
  nRSLAY100::tControlParameterBlock small(two);
  outputs->control(257, &small, nullptr, shortBlock);
  EXPECT_EQ(shortBlock.getCode(), -50150);
  tStatus2 unknown;
  outputs->control(9, nullptr, nullptr, unknown);
  EXPECT_EQ(unknown.getCode(), -50256);
  outputs->releaseResource(status_);
  inputs->releaseResource(status_);
  EXPECT_TRUE(status_.isSuccess());
}

TEST_F(PFIDigSupervisorTest, TheFixedDirectionClassesOnlyCommit) {
  tStatus2 status;
  tImmedDigSup* unreserved = create({"nACQRT100::tZarvo37PinDigSupervisor", 0x3}, status);
  // The supervisor was created but never reserved, and control code 1 is refused in that state.
  unreserved->control(1, nullptr, nullptr, status);
  EXPECT_EQ(status.getCode(), -224629);

  tImmedDigSup* supervisor = reserved({"nACQRT100::tPyrrinDigSupervisor", 0x3, kOutput}, status_);
  supervisor->control(1, nullptr, nullptr, status_);
  EXPECT_EQ(supervisor->getState(), 3u);
  EXPECT_EQ(lines_.pfiLevels() & 0x3, 0u);
  // The PFI class accepts 256 in the test above. Here no block is passed and the answer is still
  // -50256, the unknown-code error, not the -50150 of a short block.
  for (const u32 code : {2u, 4u, 256u, 257u, 513u}) {
    tStatus2 refused;
    supervisor->control(code, nullptr, nullptr, refused);
    EXPECT_EQ(refused.getCode(), -50256) << code;
  }
  supervisor->releaseResource(status_);
  EXPECT_TRUE(status_.isSuccess());
}

TEST_F(PFIDigSupervisorTest, TheLinkIsRoutedExchangesAByteAndIsUnroutedWithItsLinesReleased) {
  nACQPM::tDIOSubsystem* dio = driver_->getDevice()->digitalSubsystem();
  nACQPM::tZarvoCommRoutingPrimitive* routing = dio->getCommRouting();
  routing->route(3, status_);
  ASSERT_TRUE(status_.isSuccess());
  EXPECT_EQ(reservedTerminals(), "PFI10 ");
  tStatus2 busy;
  reserved({"nACQRT100::tZarvoPFIDigSupervisor", 0x1, kOutput, 0}, busy);
  EXPECT_EQ(busy.getCode(), -50103);
  tStatus2 terminal;
  reserved({"nACQRT100::tZarvoPFIDigSupervisor", 0x400}, terminal);
  EXPECT_EQ(terminal.getCode(), -200022);

  nACQPM::tZarvoHWTimingControllerPrimitive* engine = dio->getHWTimingController();
  engine->setLinkOption(1, status_);
  engine->enable(status_);
  engine->writeData(0x3C, status_);
  engine->startTransfer(status_);
  // Ends: the virtual link is busy for one poll.
  while (engine->isBusy(status_) != 0 && status_.isSuccess()) {
  }
  // The reply differs from the 0x3C sent, so reading back the written byte would not pass.
  EXPECT_EQ(engine->readData(status_), 0xC3);
  EXPECT_EQ(lines_.linkTransfers(), 1u);
  engine->disable(status_);

  routing->unroute(3, status_);
  EXPECT_TRUE(status_.isSuccess());
  EXPECT_EQ(reservedTerminals(), "");
  // 0x401 joins the bits of both earlier refusals, 0 and 10, in one request on port 0.
  tImmedDigSup* after = reserved({"nACQRT100::tZarvoPFIDigSupervisor", 0x401, kOutput, 0}, status_);
  EXPECT_TRUE(status_.isSuccess());
  after->releaseResource(status_);
  EXPECT_EQ(driver_->getOutstandingCount(), 0u);
}

}  // namespace
