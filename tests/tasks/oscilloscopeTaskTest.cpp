// The lab station's oscilloscope as a task: settings streamed by name, the supervisor created by
// name and reserving the oscilloscope's primitive from the pool of pools, on the virtual digitizer.
#include <gtest/gtest.h>

#include <thread>

#include "platform/obmod/tByteStream.h"
#include "platform/rslay/tControlParameterBlock.h"
#include "platform/rslay/tGeneralIdentifier.h"
#include "platform/rslay/tResourcePool.h"
#include "platform/rslay/tTaskRunner.h"
#include "source/acqpm/digitizer/tUSBTemperatureSensor.h"
#include "source/acqrn/saldor/tSaldor2DrennicMacroSupervisor.h"
#include "source/package/staticConstruction.h"
#include "tests/acqpm/digitizerBench.h"

namespace {

using namespace nDGZRT4ACQRT100;
using nERTRC100::tStatus2;
using nRSLAY100::tControlParameterBlock;
using nRSLAY110::tRecordedAction;
using tBytes = std::vector<u8>;
using tActions = std::vector<tRecordedAction>;
using tCalls = std::vector<std::pair<u8, std::vector<u8>>>;

// The name doubles as the key in the pool of pools: the fixture registers the leaf under it, and
// the streamed settings carry the same identifier, which is how a supervisor finds the primitive.
constexpr const char* kPoolName = "nDGZRT4ACQRT100::tDrennicMacroPrimitive";
// Goes into the settings as the runtime primitive ID, and the runner's map then finds the
// supervisor under the same number.
constexpr u32 kIndex = 7;
constexpr u32 kForever = 0xFFFFFFFF;

tActions actionsOf(nRSLAY100::tTaskRunner& runner) {
  const nKOSVA::tVector<tRecordedAction> actions = runner.getEvents().getActions();
  return {actions.begin(), actions.end()};
}
// The bytes are joined lowest first, so 00 00 00 80 gives 0x80000000. Each is widened to u32
// before its shift, since a promoted u8 of 0x80 or more shifted by 24 would reach the sign bit of
// an int. Nothing checks the range: the block must hold at least at + 4 bytes.
u32 wordAt(const tControlParameterBlock& block, u32 at) {
  const u8* data = block.getData();
  return u32{data[at]} | u32{data[at + 1]} << 8 | u32{data[at + 2]} << 16 | u32{data[at + 3]} << 24;
}
// The inverse of wordAt, for building requests. It overwrites and never grows the vector, so bytes
// must already be at least at + 4 long.
void putWord(tBytes& bytes, u32 at, u32 value) {
  for (u32 i = 0; i < 4; ++i) bytes[at + i] = static_cast<u8>(value >> (8 * i));
}

// Puts the bench's primitive into the process-wide pool for the length of one test. The bench is a
// base class, so the primitive exists before the leaf member that points at it and outlives that
// leaf.
class OscilloscopeTask : public ::testing::Test, public nTest::tDigitizerBench {
 protected:
  static void SetUpTestSuite() { nACQRT100::callStaticConstructors(); }
  static void TearDownTestSuite() { nACQRT100::callStaticDestructors(); }

  // The identifier gets its text before it serves as a key, and the primitive is opened before the
  // pool can hand it out.
  OscilloscopeTask() {
    name.setText(kPoolName, status);
    primitive.open(status);
    pool = nRSLAY100::tResourcePool::instance(status);
    pool->addResource(&name, &leaf, status);
    EXPECT_EQ(0, status.getCode());
  }
  // Takes the entry out while name and leaf still exist, because members are destroyed only after
  // this body. The separate status keeps an error that a test left behind out of the removal.
  ~OscilloscopeTask() override {
    tStatus2 removed;
    pool->removeResource(&name, removed, 0);
  }

  // Settings of 8 pre-trigger and 24 post-trigger samples on two channels at their defaults.
  tBytes settingsForm(u32 groups = 2) {
    tGroupedKSettings settings;
    settings.setRuntimePrimitiveID(kIndex);
    settings.setGroupCount(groups, status);
    settings.config.horizontalBlock.putU32(32, 8);
    settings.config.horizontalBlock.putU32(36, 24);
    settings.identifier.set(&name);
    nOBMOD100::tByteStreamWriter writer;
    i32 code = 0;
    writer.writeObject(&settings, code);
    EXPECT_EQ(0, code);
    // Copies the bytes out, since the writer and its buffer end with this function.
    return {writer.getBytes().begin(), writer.getBytes().end()};
  }
  // Returns with the primitive reserved but nothing acquiring yet; commitAndStart does that. The
  // reference comes from the runner's map, so use it only while the runner lives.
  nRSLAY100::iPrimitiveSupervisor& startTask(nRSLAY100::tTaskRunner& runner) {
    runner.addSupervisor("nACQRT100::tSaldor2DrennicMacroSupervisor", settingsForm(), status,
                         nRSLAY100::tTaskRunner::tControl::kNone);
    runner.start(status);
    EXPECT_EQ(0, status.getCode());
    return *runner.getMap().find(kIndex);
  }
  // For codes sent without a payload: both blocks are empty. A code whose answer is to be read
  // needs blocks of its own, as in isComplete.
  void control(nRSLAY100::iPrimitiveSupervisor& supervisor, u32 code, tStatus2& result) {
    tControlParameterBlock none(std::size_t{0});
    supervisor.control(code, &none, &none, result);
  }
  void commitAndStart(nRSLAY100::iPrimitiveSupervisor& supervisor) {
    control(supervisor, 1, status);
    // The start is stamped with the platform's time, here half a second past a whole one.
    constexpr u64 kSecondNs = 1000000000;
    // Moves the clock at least three seconds on and then to the next half second. At x.2 s the
    // remainder is (1 + 0.5 - 0.2) % 1 = 0.3, landing on x + 3.5. The extra whole second keeps the
    // unsigned subtraction from wrapping when the clock is already past the half, as at x.8 s,
    // where the remainder is 0.7.
    clock.advanceNs(3 * kSecondNs + (kSecondNs + kSecondNs / 2 - clock.nowNs() % kSecondNs) % kSecondNs);
    const u64 seconds = clock.nowNs() / kSecondNs;
    tControlParameterBlock in(std::size_t{1});
    tControlParameterBlock out(std::size_t{24});
    supervisor.control(2, &in, &out, status);
    EXPECT_EQ(0, status.getCode());
    EXPECT_EQ(0u, wordAt(out, 0) | wordAt(out, 4));
    // A 64.64 fixed-point value, little-endian: the fraction first, then the seconds.
    EXPECT_EQ(0u, wordAt(out, 8));
    // The upper word of the fraction with only its top bit set is exactly one half, which is why
    // the clock was first moved to a half second.
    EXPECT_EQ(0x80000000u, wordAt(out, 12));
    EXPECT_EQ(seconds, u64{wordAt(out, 16)} | u64{wordAt(out, 20)} << 32);
  }
  // A fetch of up to 32 samples of one byte on two channels, from the record's start.
  tBytes fetchBlock(u32 waitLimit) {
    // The first word is the wait limit and the fetch's own fields follow it, hence the offsets
    // written as 4 + n. Whatever is not set below stays zero.
    tBytes in(148, 0);
    putWord(in, 0, waitLimit);
    putWord(in, 4 + 4, 32);
    putWord(in, 4 + 8, 1);
    putWord(in, 4 + 12, 2);
    putWord(in, 4 + 40, 3);
    return in;
  }
  // The answer's first word is 0 until the record has been fetched and 1 afterwards. An error goes
  // to result only, so callers check that separately.
  u32 isComplete(nRSLAY100::iPrimitiveSupervisor& supervisor, tStatus2& result) {
    tControlParameterBlock in(std::size_t{4});
    tControlParameterBlock out(std::size_t{8});
    supervisor.control(262, &in, &out, result);
    return wordAt(out, 0);
  }

  nRSLAY100::tStringIdentifier name;
  tMacroPool leaf{&primitive};
  nRSLAY100::tResourcePool* pool = nullptr;
};

TEST_F(OscilloscopeTask, ARecordIsFetchedInChunksWithOneDoneEvent) {
  nRSLAY100::tTaskRunner runner(status);
  nRSLAY100::iPrimitiveSupervisor& scope = startTask(runner);
  EXPECT_EQ(1u, isReserved(leaf));
  commitAndStart(scope);
  // Both registers hold the count less one: 24 post-trigger samples read 23 and 8 pre-trigger
  // samples read 7.
  EXPECT_EQ(23u, digitizer.registers().get(0x08));
  EXPECT_EQ(7u, digitizer.registers().get(0x0C));
  EXPECT_EQ(1u, digitizer.registers().get(0x04));
  EXPECT_EQ(0u, isComplete(scope, status));

  // Empties the log so that the calls checked below are those of the fetch and not of the start.
  usb.board.clearLog();
  tControlParameterBlock in(fetchBlock(kForever));
  tControlParameterBlock out(std::size_t{156});
  scope.control(261, &in, &out, status);
  ASSERT_EQ(0, status.getCode());
  // The 32 samples come in two requests, 30 and then 2. The second number in each is what was
  // still wanted: 32 before the first request, 2 before the second.
  EXPECT_EQ((tCalls{{8, {0, 30, 0, 32}}, {8, {0, 2, 0, 2}}}), callsOf(0x0B03));
  // This word is 1 here and after the cancel in the next test, the two fetches that post a done
  // event, and 0 after a fetch that timed out.
  EXPECT_EQ(1u, wordAt(out, 148));
  EXPECT_EQ(32u, wordAt(out, 152));
  EXPECT_EQ(10u, wordAt(out, 68));
  EXPECT_EQ(32u, wordAt(out, 84));
  EXPECT_EQ(24u, wordAt(out, 92));
  EXPECT_EQ(0u, wordAt(out, 132));
  // The samples are not in the answer block itself; it carries a host address split over two
  // words, low word first.
  const u64 address = u64{wordAt(out, 140)} | u64{wordAt(out, 144)} << 32;
  ASSERT_NE(0u, address);
  tBytes expected;
  // The two channels alternate, one byte each: 1, 0xC0, then 4, 0xBF, and so on, 64 bytes for 32
  // samples.
  for (u32 i = 0; i < 32; ++i) {
    expected.push_back(static_cast<u8>(3 * i + 1));
    expected.push_back(static_cast<u8>(0xC0 - i));
  }
  const u8* samples = reinterpret_cast<const u8*>(static_cast<std::uintptr_t>(address));
  EXPECT_EQ(expected, tBytes(samples, samples + 64));
  EXPECT_EQ((tActions{{nRSLAY110::kEventKindDone, 0}}), actionsOf(runner));

  // The same fetch again reads nothing from the firmware, keeps the mapping and posts nothing.
  tControlParameterBlock again(std::size_t{156});
  scope.control(261, &in, &again, status);
  // The log was not cleared in between, so a count still at 2 means that the second fetch sent no
  // request.
  EXPECT_EQ(2u, callsOf(0x0B03).size());
  EXPECT_EQ(address, u64{wordAt(again, 140)} | u64{wordAt(again, 144)} << 32);
  control(scope, 269, status);
  EXPECT_EQ(1u, runner.getEvents().getActions().size());
  EXPECT_EQ(1u, isComplete(scope, status));
  EXPECT_EQ(0, status.getCode());

  runner.stop(status);
  EXPECT_EQ(0, status.getCode());
  EXPECT_EQ(0u, isReserved(leaf));
}

TEST_F(OscilloscopeTask, AFetchTimesOutIsCancelledAndTheScopeIsReservedAgain) {
  nRSLAY100::tTaskRunner runner(status);
  nRSLAY100::iPrimitiveSupervisor& scope = startTask(runner);
  commitAndStart(scope);
  // Stays held until the first task has stopped, so none of the fetches before then can complete.
  digitizer.holdBusy(true);

  tControlParameterBlock at0(fetchBlock(0));
  tControlParameterBlock out(std::size_t{156});
  // Each expected failure gets a status of its own, which leaves the shared one at 0 for the
  // checks that follow.
  tStatus2 now;
  scope.control(261, &at0, &out, now);
  EXPECT_EQ(-200284, now.getCode());
  EXPECT_EQ(0u, wordAt(out, 148));
  EXPECT_EQ(3u, wordAt(out, 68));

  // Each poll of the digitizer takes a millisecond of the clock.
  digitizer.onStatePoll([this] { clock.advanceNs(1000000); });
  // With a millisecond passing at each poll, a limit of 5 must see at least five polls before the
  // fetch gives up.
  tControlParameterBlock bounded(fetchBlock(5));
  tStatus2 late;
  scope.control(261, &bounded, &out, late);
  EXPECT_EQ(-200284, late.getCode());
  EXPECT_GE(digitizer.statePolls(), 5u);

  u32 polls = 0;
  // Cancelling from the third poll makes sure the request arrives while the fetch is waiting. That
  // fetch has no time limit, so without the cancel it would not return.
  digitizer.onStatePoll([&] {
    tStatus2 ignored;
    if (++polls == 3) scope.requestCancel(ignored);
  });
  tControlParameterBlock forever(fetchBlock(kForever));
  tStatus2 cancelled;
  std::thread waiting([&] { scope.control(261, &forever, &out, cancelled); });
  waiting.join();
  EXPECT_EQ(-88710, cancelled.getCode());
  EXPECT_EQ(1u, wordAt(out, 148));
  // This is the runner's whole history: the two time-outs posted nothing, and the cancel posted
  // its error first and the done event after it.
  EXPECT_EQ((tActions{{nRSLAY110::kEventKindError, -88710}, {nRSLAY110::kEventKindDone, 0}}),
            actionsOf(runner));
  // Removes the callback that would call requestCancel again, and that refers to locals of this
  // test.
  digitizer.onStatePoll({});
  scope.commitCancel(status);
  EXPECT_EQ(0, status.getCode());
  // The register read 1 after the start; committing the cancel clears it.
  EXPECT_EQ(0u, digitizer.registers().get(0x04));

  // A second task cannot have the scope while the first holds it; after the first stops it can.
  nRSLAY100::tTaskRunner other(status);
  // The same form names the same pool entry, so the two runners compete for one primitive. Adding
  // the supervisor succeeds; it is the start that is refused.
  other.addSupervisor("nACQRT100::tSaldor2DrennicMacroSupervisor", settingsForm(), status,
                      nRSLAY100::tTaskRunner::tControl::kNone);
  tStatus2 refused;
  other.start(refused);
  EXPECT_EQ(-50103, refused.getCode());
  runner.stop(status);
  EXPECT_EQ(0u, isReserved(leaf));
  digitizer.holdBusy(false);
  other.start(status);
  EXPECT_EQ(0, status.getCode());
  commitAndStart(*other.getMap().find(kIndex));
  // A new answer block, so that nothing left by the earlier fetches can satisfy the check on the
  // sample count.
  tControlParameterBlock fresh(std::size_t{156});
  other.getMap().find(kIndex)->control(261, &forever, &fresh, status);
  EXPECT_EQ(0, status.getCode());
  EXPECT_EQ(32u, wordAt(fresh, 152));
  other.stop(status);
}

TEST_F(OscilloscopeTask, EEPROMCodesMeetTheDriversRequestsThroughTheCacheAndAround) {
  nRSLAY100::tTaskRunner runner(status);
  nRSLAY100::iPrimitiveSupervisor& scope = startTask(runner);
  // The request is a 20-byte header with the address at 8, the byte count at 12 and the cache flag
  // at 16, followed directly by the data.
  auto write264 = [&](u32 address, const tBytes& data, u32 useCache, tStatus2& result) {
    tBytes in(20, 0);
    putWord(in, 8, address);
    putWord(in, 12, static_cast<u32>(data.size()));
    putWord(in, 16, useCache);
    in.insert(in.end(), data.begin(), data.end());
    tControlParameterBlock block(in);
    tControlParameterBlock out(std::size_t{1});
    scope.control(264, &block, &out, result);
  };
  // Uses the same header without data. The answer has one byte ahead of the data, so it needs
  // count + 1 bytes and the data is taken from offset 1.
  auto read263 = [&](u32 address, u32 count, u32 useCache, tStatus2& result) {
    tBytes in(20, 0);
    putWord(in, 8, address);
    putWord(in, 12, count);
    putWord(in, 16, useCache);
    tControlParameterBlock block(in);
    tControlParameterBlock out(std::size_t{1 + count});
    scope.control(263, &block, &out, result);
    return tBytes(out.getData() + 1, out.getData() + 1 + count);
  };

  write264(100, {1, 2, 3}, 0, status);
  EXPECT_EQ((tBytes{1, 2, 3}), read263(100, 3, 1, status));
  // The driver's form is shorter: address and count as two words, and an answer without the
  // leading byte.
  tBytes request{100, 0, 0, 0, 3, 0, 0, 0};
  tControlParameterBlock driverRead(request);
  tControlParameterBlock driverAnswer(std::size_t{3});
  primitive.readEEPROM(&driverRead, &driverAnswer, status);
  EXPECT_EQ((tBytes{1, 2, 3}), tBytes(driverAnswer.getData(), driverAnswer.getData() + 3));

  // The address bytes 0x10, 0x20 make 0x2010, which is the 8192 + 16 read back below.
  request = {0x10, 0x20, 0, 0, 2, 0, 0, 0, 9, 8};
  tControlParameterBlock driverWrite(request);
  primitive.writeEEPROM(&driverWrite, status);
  EXPECT_EQ((tBytes{9, 8}), read263(8192 + 16, 2, 1, status));
  // Written through the cache and read around it: the data must reach the EEPROM at once and not
  // wait in the cache.
  write264(200, {4, 5}, 1, status);
  EXPECT_EQ((tBytes{4, 5}), read263(200, 2, 0, status));
  EXPECT_EQ(0, status.getCode());

  // The damage shows in the result of the write itself, so a caller needs no read of its own to
  // learn of it.
  digitizer.corruptNextWrite();
  tStatus2 corrupt;
  write264(300, {6, 7}, 1, corrupt);
  EXPECT_EQ(-233405, corrupt.getCode());

  // The header announces 5 bytes but none follow, so the write would run past its input. For the
  // read the same header needs 1 + 5 bytes of answer and only 5 are there.
  tBytes oversized(20, 0);
  putWord(oversized, 12, 5);
  tControlParameterBlock shortIn(oversized);
  tControlParameterBlock shortOut(std::size_t{5});
  tStatus2 tooShort;
  scope.control(264, &shortIn, &shortOut, tooShort);
  EXPECT_EQ(-223400, tooShort.getCode());
  tStatus2 noRoom;
  scope.control(263, &shortIn, &shortOut, noRoom);
  EXPECT_EQ(-223400, noRoom.getCode());
  runner.stop(status);
}

// Drives a supervisor by hand, without a runner starting it, so that the state can be checked
// after each step, including the refused ones.
TEST_F(OscilloscopeTask, TheStateMachineGuardsEveryCode) {
  i32 code = 0;
  nOBMOD100::tObject* object =
      nOBMOD100::tClass::forName("nACQRT100::tSaldor2DrennicMacroSupervisor", code).newInstance(code);
  auto* scope = nOBMOD100::cast<nACQRT100::tSaldor2DrennicMacroSupervisor>(object);
  ASSERT_NE(nullptr, scope);
  // Before initialize even the unknown code 9999 gets the state error. Once initialized it gets
  // -223421 instead, so the state is checked before the code is looked up.
  for (u32 each : {1u, 262u, 9999u}) {
    tStatus2 early;
    control(*scope, each, early);
    EXPECT_EQ(-223409, early.getCode()) << each;
  }
  nRSLAY100::tTaskRunner runner(status);
  // One group is enough to initialize, reserve and link; only the commit further down refuses it.
  const tBytes form = settingsForm(1);
  nOBMOD100::tByteStreamReader reader(form);
  nOBMOD100::tObject* read = reader.readObject(code);
  auto* oneGroup = nOBMOD100::cast<tGroupedKSettings>(read);
  ASSERT_NE(nullptr, oneGroup);
  // The runner lends only its facade here, which is how this supervisor's events still show up in
  // actionsOf(runner).
  scope->initialize(oneGroup, &runner.getFacade(), status);
  EXPECT_EQ(1, scope->state());
  EXPECT_EQ(0u, isComplete(*scope, status));
  EXPECT_EQ(0, status.getCode());
  tStatus2 unknown;
  control(*scope, 9999, unknown);
  EXPECT_EQ(-223421, unknown.getCode());
  for (u32 each : {271u, 279u}) {
    tStatus2 unsupported;
    control(*scope, each, unsupported);
    EXPECT_EQ(-200452, unsupported.getCode());
  }
  // Stop and uncommit need the reservation; uncommit without one moves to no state that commit takes.
  for (u32 each : {3u, 4u}) {
    tStatus2 noPrimitive;
    control(*scope, each, noPrimitive);
    EXPECT_EQ(-50004, noPrimitive.getCode()) << each;
    EXPECT_EQ(1, scope->state()) << each;
  }

  scope->reserveResource(status);
  EXPECT_EQ(3, scope->state());
  tStatus2 twice;
  scope->reserveResource(twice);
  EXPECT_EQ(-223409, twice.getCode());
  scope->linkResource(status);
  tStatus2 oneGroupOnly;
  control(*scope, 1, oneGroupOnly);
  EXPECT_EQ(-223408, oneGroupOnly.getCode());
  EXPECT_EQ(4, scope->state());

  // A stop when the firmware does not answer still ends the acquisition as far as the task goes.
  usb.board.answerNext(0x0600, 15, nSim::tUsbAnswer::error, -50405);
  // Set by hand because the commit was refused and nothing was started; the stop needs a running
  // acquisition to end.
  primitive.acquisitionState().running = 1;
  tStatus2 stopped;
  control(*scope, 3, stopped);
  EXPECT_EQ(-50405, stopped.getCode());
  EXPECT_EQ(5, scope->state());
  EXPECT_EQ((tActions{{nRSLAY110::kEventKindError, -50405}, {nRSLAY110::kEventKindDone, 0}}),
            actionsOf(runner));
  // Arms another error answer before the release, which must still report 0 and free the
  // primitive.
  usb.board.answerNext(0x0600, 15, nSim::tUsbAnswer::error, -50405);
  scope->releaseResource(status);
  EXPECT_EQ(0, status.getCode());
  EXPECT_EQ(2, scope->state());
  EXPECT_EQ(0u, isReserved(leaf));

  nRSLAY100::tStringIdentifier other;
  tStatus2 wrongClass;
  scope->deploy(nullptr, wrongClass);
  EXPECT_EQ(-89000, wrongClass.getCode());
  EXPECT_EQ(nullptr, scope->settings());
  tStatus2 noSettings;
  scope->reserveResource(noSettings);
  EXPECT_EQ(-50004, noSettings.getCode());
  // The test owns both objects. The settings go only after the failed deploy has made the
  // supervisor drop its pointer to them.
  nOBMOD100::deleteObject(read);
  nOBMOD100::deleteObject(object);
}

// A reservation the supervisor cannot use is given back at once; one released under an error is
// given back all the same, fetcher and all.
TEST_F(OscilloscopeTask, AReservationThatCannotBeUsedOrIsReleasedUnderAnErrorIsGivenBack) {
  // The digitizer's own primitive has no data path, and a probe compensation is no digitizer.
  tHarloMacroPrimitive plain(link, daughtercard, eeprom);
  plain.open(status);
  tMacroPool plainLeaf(&plain);
  tUSBProbeComp probe;
  tProbeCompPool probeLeaf(&probe);
  nRSLAY100::tStringIdentifier plainName;
  nRSLAY100::tStringIdentifier probeName;
  plainName.setText("plain digitizer", status);
  probeName.setText("probe compensation", status);
  pool->addResource(&plainName, &plainLeaf, status);
  pool->addResource(&probeName, &probeLeaf, status);
  ASSERT_EQ(0, status.getCode());
  nRSLAY100::tTaskRunner runner(status);
  struct tCase {
    nRSLAY100::tStringIdentifier* name;
    nRSLAY100::tLeafResourcePool* leaf;
    i32 code;
  };
  // The plain primitive has the right class but no data path, the probe compensation the wrong
  // class. The codes differ, but both times the supervisor must fall back to state 1 with the leaf
  // free.
  for (const tCase& c : {tCase{&plainName, &plainLeaf, -223408}, tCase{&probeName, &probeLeaf, -89000}}) {
    i32 code = 0;
    nOBMOD100::tObject* object =
        nOBMOD100::tClass::forName("nDGZRT4ACQRT100::tHarloMacroSupervisor", code).newInstance(code);
    auto* supervisor = nOBMOD100::cast<tHarloMacroSupervisor>(object);
    ASSERT_NE(nullptr, supervisor);
    tGroupedKSettings settings;
    settings.setGroupCount(2, status);
    settings.identifier.set(c.name);
    supervisor->initialize(&settings, &runner.getFacade(), status);
    ASSERT_EQ(0, status.getCode());
    tStatus2 refused;
    supervisor->reserveResource(refused);
    EXPECT_EQ(c.code, refused.getCode());
    EXPECT_EQ(1, supervisor->state()) << c.code;
    EXPECT_EQ(0u, isReserved(*c.leaf)) << c.code;
    // Deleted inside the loop body, while the settings it was initialized with still exist.
    nOBMOD100::deleteObject(object);
  }
  tStatus2 removed;
  // These two entries refer to locals of this test, and the fixture's destructor removes only its
  // own entry.
  pool->removeResource(&plainName, removed, 0);
  pool->removeResource(&probeName, removed, 0);

  nRSLAY100::iPrimitiveSupervisor& scope = startTask(runner);
  auto& held = *nOBMOD100::cast<nACQRT100::tSaldor2DrennicMacroSupervisor>(&scope);
  ASSERT_NE(nullptr, primitive.fetcher());
  // The status is in error before the release begins. The release must do all its work regardless
  // and leave that first error in place.
  tStatus2 failed(-50405);
  held.releaseResource(failed);
  EXPECT_EQ(-50405, failed.getCode());
  EXPECT_EQ(2, held.state());
  EXPECT_EQ(0u, isReserved(leaf));
  EXPECT_EQ(nullptr, primitive.fetcher());
  // Reserving is allowed again from state 2, unlike from state 3, where a second reservation is
  // refused.
  held.reserveResource(status);
  EXPECT_EQ(0, status.getCode());
  EXPECT_EQ(1u, isReserved(leaf));
  runner.stop(status);
  EXPECT_EQ(0u, isReserved(leaf));
}

TEST_F(OscilloscopeTask, RepliesThatCannotBePlacedAreRefused) {
  nRSLAY100::tTaskRunner runner(status);
  nRSLAY100::iPrimitiveSupervisor& scope = startTask(runner);
  commitAndStart(scope);
  tControlParameterBlock forever(fetchBlock(kForever));
  tControlParameterBlock out(std::size_t{156});
  digitizer.overstateNextReply(1);
  tStatus2 overstated;
  scope.control(261, &forever, &out, overstated);
  EXPECT_EQ(-50150, overstated.getCode());

  tBytes noSize = fetchBlock(kForever);
  // A sample size of zero is refused as a bad request.
  putWord(noSize, 4 + 8, 0);
  tControlParameterBlock zero(noSize);
  tStatus2 zeroSize;
  scope.control(261, &zero, &out, zeroSize);
  EXPECT_EQ(-50005, zeroSize.getCode());

  // A position before the record's start.
  tBytes far = fetchBlock(kForever);
  putWord(far, 4 + 40, 2);
  putWord(far, 4 + 52, 100);
  tControlParameterBlock outside(far);
  tStatus2 position;
  scope.control(261, &outside, &out, position);
  EXPECT_EQ(-200277, position.getCode());

  // A digitizer that answers no samples ends the fetch instead of being asked forever.
  digitizer.discardRecord();
  tStatus2 empty;
  scope.control(261, &forever, &out, empty);
  EXPECT_EQ(-50150, empty.getCode());
  // One request belongs to the overstated reply and one to this fetch, so the zero size and the
  // bad position were refused before the digitizer was asked.
  EXPECT_EQ(2u, digitizer.dataRequests());
  runner.stop(status);
}

// The fetch and the temperature sensor share the register bus and the transaction ids.
TEST_F(OscilloscopeTask, AFetchAndTheSensorShareTheBusAndTheIds) {
  nRSLAY100::tTaskRunner runner(status);
  nRSLAY100::iPrimitiveSupervisor& scope = startTask(runner);
  commitAndStart(scope);
  tUSBTemperatureSensor sensor(daughtercard);
  digitizer.setTemperatureCode(0x2A);
  tStatus2 reading;
  // The sensor is read on a second thread while the fetches run here. That thread alone uses
  // reading until the join, and this one uses status.
  std::thread reader([&] {
    for (u32 i = 0; i < 20; ++i) EXPECT_EQ(0x2Au, sensor.readTemperature(reading));
  });
  tControlParameterBlock forever(fetchBlock(kForever));
  for (u32 i = 0; i < 5; ++i) {
    // Without this, fetches after the first would be answered from what is already held, as in the
    // first test, and put no traffic on the shared bus.
    primitive.fetcher()->invalidateCache();
    tControlParameterBlock out(std::size_t{156});
    scope.control(261, &forever, &out, status);
    EXPECT_EQ(32u, wordAt(out, 152));
  }
  reader.join();
  EXPECT_EQ(0, reading.getCode());
  EXPECT_EQ(0, status.getCode());
  tStatus2 unsupported;
  primitive.fetcher()->rejectUnsupported(unsupported);
  EXPECT_EQ(-50150, unsupported.getCode());
  runner.stop(status);
}

}  // namespace
