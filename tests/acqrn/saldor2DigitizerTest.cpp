// The lab station's digitizer objects on the virtual digitizer: built, registered, asked for the
// EEPROM, stopped and taken down as the station's driver object drives them.
#include <gtest/gtest.h>

#include "platform/rslay/tControlParameterBlock.h"
#include "source/acqrn/saldor/tSaldor2Digitizer.h"
#include "source/package/staticConstruction.h"
#include "tests/acqpm/digitizerBench.h"

namespace {

using nACQRT100::tSaldor2Digitizer;
using nERTRC100::tStatus2;
using nRSLAY100::tControlParameterBlock;
using tBytes = std::vector<u8>;
using tWrites = std::vector<std::pair<u32, u32>>;
using tCalls = std::vector<std::pair<u8, std::vector<u8>>>;

// Runs a station's digitizer objects against a simulated USB board and compares what reaches the
// board with literal lists. The fixture builds the board, virtual digitizer, transaction ids and
// device node; initialize() then builds the objects on them, and a test registers, starts or shuts
// them down. Results come from two logs, register accesses and USB calls, which tests clear to
// measure a single step. The resource pool outlives each test, so the fixture's destructor removes
// the device's entries before it shuts the objects down.
const nOBMOD100::tGUID kDevice(0x5A1D0002, 0x11, 0x22, {1, 2, 3, 4, 5, 6, 7, 8});
constexpr u16 kMaxReply = 64;

class Saldor2Digitizer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { nACQRT100::callStaticConstructors(); }
  static void TearDownTestSuite() { nACQRT100::callStaticDestructors(); }

  Saldor2Digitizer() { pool = nRSLAY100::tResourcePool::instance(status); }
  // The entries go first because the shared pool hands out the very pointers that objects holds,
  // and shutdown gives those up. Tests that shut objects down themselves still end here, so
  // shutdown must accept a second call.
  ~Saldor2Digitizer() override {
    tStatus2 removed;
    nRSLAY100::tGeneralIdentifier all;
    all.setGUID(kDevice);
    for (const char* text : {"nDGZRT100::tUSBTemperatureSensor", "nDGZRT100::tUSBProbeComp",
                             "nDGZRT4ACQRT100::tDrennicMacroPrimitive"}) {
      all.setText(text, removed);
      pool->removeResource(&all, removed, 0);
    }
    tStatus2 ending;
    objects.shutdown(ending);
  }

  // Keeps the order of the log and drops the reads, so a test can compare exact sequences of
  // (address, value).
  tWrites registerWrites() {
    tWrites found;
    for (const auto& each : digitizer.registers().log()) {
      if (each.isWrite) found.emplace_back(each.address, each.value);
    }
    return found;
  }
  // Pairs each matching request's method number with its argument bytes; requests of other class
  // keys do not disturb the comparison.
  tCalls callsOf(u16 classKey) {
    tCalls found;
    for (const nSim::tUsbRequest& request : usb.board.calls()) {
      if (request.classKey == classKey) found.emplace_back(request.method, request.arguments);
    }
    return found;
  }
  void initialize() {
    objects.initialize(ids.reserver, usb.dispatcher, &node, kMaxReply, status);
    ASSERT_EQ(0, status.getCode());
  }
  // The pool may hold entries of other devices, so the list is narrowed to kDevice; identifiers of
  // another type cast to null and are skipped.
  std::vector<std::string> registeredNames() {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < pool->getEntryCount(); ++i) {
      const auto* identifier = nOBMOD100::cast<nRSLAY100::tGeneralIdentifier>(
          const_cast<nRSLAY100::iResourceIdentifier*>(pool->getEntryIdentifier(i)));
      if (identifier != nullptr && identifier->getGUID() == kDevice) {
        names.push_back(std::string(identifier->getText()) + " " + std::to_string(identifier->getNumber()));
      }
    }
    return names;
  }

  // Declaration order matters: the override takes the clock, the digitizer the board and ids the
  // status. As the last member, objects is destroyed first, while the board and node it was given
  // still exist.
  nKOSVA::tManualClock clock;
  nKOSVA::tClockOverride use{clock};
  tStatus2 status;
  nTest::tUsbBoard usb;
  nSim::tVirtualDigitizer digitizer{usb.board};
  nTest::tTransactionIds ids{status};
  nBUSDV100::tDeviceTreeNode node{1, nullptr};
  nRSLAY100::tResourcePool* pool = nullptr;
  tSaldor2Digitizer objects;
};

TEST_F(Saldor2Digitizer, InitializeEnablesTheSensorAndRegistrationOpensThePrimitive) {
  initialize();
  // One write, with bit 29 alone set, is all that initialize may send to the registers.
  EXPECT_EQ((tWrites{{0x10C, 0x20000000}}), registerWrites());
  ASSERT_NE(nullptr, objects.macroPrimitive());
  EXPECT_EQ(0u, objects.macroPrimitive()->isOpen());
  EXPECT_EQ(objects.temperatureSensor(), objects.temperatureSensorPool()->getPrimitive());
  EXPECT_EQ(objects.probeCompensation(), objects.probeCompensationPool()->getPrimitive());
  EXPECT_EQ(objects.macroPrimitive(), objects.macroPrimitivePool()->getPrimitive());

  // Without this the write of initialize would be counted too, and the size below would be 9
  // instead of 8.
  digitizer.registers().clearLog();
  nRSLAY100::tGeneralIdentifier identifier(kDevice, "", 0, status);
  objects.registerResources(*pool, identifier, status);
  ASSERT_EQ(0, status.getCode());
  EXPECT_EQ((std::vector<std::string>{"nDGZRT100::tUSBTemperatureSensor 0", "nDGZRT100::tUSBProbeComp 0",
                                      "nDGZRT4ACQRT100::tDrennicMacroPrimitive 0"}),
            registeredNames());
  EXPECT_EQ(1u, objects.macroPrimitive()->isOpen());
  EXPECT_EQ(8u, registerWrites().size());

  // The pools hand out what they hold, one owner at a time, and count in no driver counter.
  nRSLAY100::tGeneralIdentifier wanted(kDevice, "nDGZRT100::tUSBTemperatureSensor", 0, status);
  nRSLAY100::iResourcePool* granted = pool->reserveResource(&wanted, nullptr, status);
  EXPECT_EQ(objects.temperatureSensorPool(), granted);
  // The refusal goes to its own status, because the shared one must still be 0 at the end.
  tStatus2 second;
  EXPECT_EQ(nullptr, pool->reserveResource(&wanted, nullptr, second));
  pool->releaseResource(&wanted, nullptr, status);
  EXPECT_EQ(0u, isReserved(*objects.temperatureSensorPool()));
  EXPECT_EQ(0, status.getCode());
}

TEST_F(Saldor2Digitizer, TheDriversEEPROMRequestsReachTheDigitizer) {
  initialize();
  nRSLAY100::tGeneralIdentifier identifier(kDevice, "", 0, status);
  objects.registerResources(*pool, identifier, status);
  usb.board.clearLog();

  // The block starts with two little-endian words, offset 0x20 and length 3, followed by the data
  // 7, 8, 9. The read request below has the same head without data.
  tControlParameterBlock write(tBytes{0x20, 0, 0, 0, 3, 0, 0, 0, 7, 8, 9});
  objects.writeEEPROM(&write, status);
  tControlParameterBlock read(tBytes{0x20, 0, 0, 0, 3, 0, 0, 0});
  tControlParameterBlock answer(std::size_t{3});
  objects.readEEPROM(&read, &answer, status);
  ASSERT_EQ(0, status.getCode());
  EXPECT_EQ((tBytes{7, 8, 9}), tBytes(answer.getData(), answer.getData() + 3));
  // Looks into the simulated memory itself: a write and a read that shared a wrong offset would
  // still agree with each other. The end 0x23 is 0x20 plus the length 3.
  EXPECT_EQ((tBytes{7, 8, 9}),
            tBytes(digitizer.region(0).begin() + 0x20, digitizer.region(0).begin() + 0x23));

  tSaldor2Digitizer absent;
  for (const bool reading : {true, false}) {
    // A new status for each pass, so that the second code cannot be left over from the first.
    tStatus2 noDigitizer;
    if (reading) {
      absent.readEEPROM(&read, &answer, noDigitizer);
    } else {
      absent.writeEEPROM(&write, noDigitizer);
    }
    EXPECT_EQ(-223431, noDigitizer.getCode());
  }
}

TEST_F(Saldor2Digitizer, ShutdownStopsARunningAcquisitionFirst) {
  initialize();
  objects.macroPrimitive()->open(status);
  // Keeps the acquisition running, so that shutdown finds something to stop.
  digitizer.holdBusy(true);
  objects.macroPrimitive()->start(status);
  ASSERT_EQ(0, status.getCode());
  usb.board.clearLog();
  digitizer.registers().clearLog();

  objects.shutdown(status);
  EXPECT_EQ(0, status.getCode());
  // Stopping takes one call of method 15 without arguments and one register write of 0 to 0x04.
  EXPECT_EQ((tCalls{{15, {}}}), callsOf(0x0600));
  EXPECT_EQ((tWrites{{0x04, 0}}), registerWrites());
  EXPECT_EQ(nullptr, objects.macroPrimitive());
  EXPECT_EQ(nullptr, objects.registerMap());

  // Nothing runs: nothing is asked.
  usb.board.clearLog();
  tSaldor2Digitizer idle;
  idle.initialize(ids.reserver, usb.dispatcher, &node, kMaxReply, status);
  idle.shutdown(status);
  EXPECT_TRUE(callsOf(0x0600).empty());
}

TEST_F(Saldor2Digitizer, AFailedStepLeavesWhatWasBuiltForShutdown) {
  tStatus2 noDispatcher;
  objects.initialize(ids.reserver, nullptr, &node, kMaxReply, noDispatcher);
  EXPECT_EQ(-50004, noDispatcher.getCode());
  EXPECT_EQ(nullptr, objects.registerMap());
  objects.shutdown(status);
  EXPECT_EQ(0, status.getCode());

  // Every refused allocation ends initialize with -50352, and shutdown frees what it left. A first
  // whole run fills the packet library's store of request messages, which keeps what it was given.
  tSaldor2Digitizer warmUp;
  warmUp.initialize(ids.reserver, usb.dispatcher, &node, kMaxReply, status);
  warmUp.shutdown(status);
  // Moves the refused allocation one further each round, until initialize makes fewer than nth
  // allocations and succeeds.
  for (u64 nth = 1;; ++nth) {
    tSaldor2Digitizer each;
    tStatus2 made;
    const u64 before = nKOSVA::tAllocationControl::liveBlocks();
    nKOSVA::tAllocationControl::failNth(nth);
    each.initialize(ids.reserver, usb.dispatcher, &node, kMaxReply, made);
    // Switched off before shutdown, so that the refusal can hit nothing but initialize.
    nKOSVA::tAllocationControl::failNth(0);
    tStatus2 ending;
    each.shutdown(ending);
    EXPECT_EQ(before, nKOSVA::tAllocationControl::liveBlocks()) << nth;
    if (made.getCode() == 0) {
      // Success at the eleventh round or later means that ten refusals were tried; an injection
      // without effect would end the loop at 1.
      EXPECT_GT(nth, 10u);
      break;
    }
    EXPECT_EQ(-50352, made.getCode()) << nth << made.getFile() << ":" << made.getLine();
    EXPECT_EQ(nullptr, each.macroPrimitivePool()) << nth;
  }
}

TEST_F(Saldor2Digitizer, TheRegistryMakesEachSingleResourcePoolEmpty) {
  using namespace nDGZRT4ACQRT100;
  // The pointer argument carries nothing but the type to cast to and is null. The object is
  // examined before deleteInstance, since cast points into it.
  auto empty = [](const char* name, auto* kind) {
    i32 code = 0;
    nOBMOD100::tObject* made = nOBMOD100::tClass::forName(name, code).newInstance(code);
    const auto* cast = nOBMOD100::cast<std::remove_pointer_t<decltype(kind)>>(made);
    const bool isEmpty = cast != nullptr && cast->getPrimitive() == nullptr && isReserved(*cast) == 0;
    nOBMOD100::deleteInstance(made, code);
    return isEmpty && code == 0;
  };
  EXPECT_TRUE(empty("nDGZRT4ACQRT100::tSingleResourcePool<nDGZRT4ACQRT100::tTemperatureSensor*>",
                    static_cast<tTemperatureSensorPool*>(nullptr)));
  EXPECT_TRUE(empty("nDGZRT4ACQRT100::tSingleResourcePool<nDGZRT4ACQRT100::tUSBProbeComp*>",
                    static_cast<tProbeCompPool*>(nullptr)));
  EXPECT_TRUE(empty("nDGZRT4ACQRT100::tSingleResourcePool<nDGZRT4ACQRT100::tHarloMacroPrimitive*>",
                    static_cast<tMacroPool*>(nullptr)));
}

}  // namespace
