/*
 * Checks three kinds of static objects that live from load to unload: class registrations, name
 * constants and topography locks. Each test constructs its own instances after the module is
 * loaded, so their destructors join the module's exit list and callStaticDestructors takes them
 * down. Storage failures are aimed at a single step with failNth, which makes the tests depend on
 * the number and order of allocations in each constructor. The records and constants stay readable
 * after the unload, and that is how the tests inspect what it left behind.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "platform/kosva/memory.h"
#include "platform/obmod/tClass.h"
#include "source/package/tNameConstants.h"
#include "source/package/tTopographyLocks.h"

namespace {

using namespace nACQRT100;
using nKOSVA::tAllocationControl;

// The pure virtual function makes this class abstract: it can be registered and cast to, but not
// created, which the error cases below rely on.
class iRoute : public nOBMOD100::tClassHead<iRoute, "test::iRoute"> {
 public:
  virtual int hops() const = 0;
};
class tDirectRoute : public nOBMOD100::tClassHead<tDirectRoute, "test::tDirectRoute", iRoute> {
 public:
  int hops() const override { return 1; }
};
// The two classes share the last part of their names and differ only in the namespace part, so
// they must be kept apart by the full name. Each also gets lock records of its own.
class tTopographyA : public nOBMOD100::tClassHead<tTopographyA, "test::nA::tTopography"> {};
class tTopographyB : public nOBMOD100::tClassHead<tTopographyB, "test::nB::tTopography"> {};

// The array is a template argument, so it needs static storage; a plain local array would not do.
constexpr const char* kTestTexts[] = {"first", "second"};
using tTestNames = tNameConstants<kTestTexts>;

void runAll(std::span<const tStaticFunction> entries) {
  for (tStaticFunction entry : entries) entry();
}

// This looks up by name only. A class whose name could not be stored counts as unregistered here,
// although it can still be found by its id.
bool isRegistered(const char* name) {
  i32 status = 0;
  return nOBMOD100::tClass::forName(name, status).isValid();
}

// Gives topography A's records decompressed data of both kinds, held by `references` users each.
void decompressInto(tTopographyLockRecord& graph, tComponentLockRecord& components, u64 references) {
  constexpr std::string_view kGraph = "terminals PFI0 PFI1; edge PFI0 PFI1 0.0";
  constexpr std::string_view kComponents = "group 5=1";
  const u32 none = 0;
  const u32 one = 1;
  i32 code = 0;
  graph.information = nRTGRF230::tDecompressor::decompressTopography(
      0x01004012, 2, reinterpret_cast<const u8*>(kGraph.data()), kGraph.size(), &none, 0, nullptr,
      graph.buffer, code);
  // The counts are written by hand because the decompressor is called directly, not through a user
  // of the topography. To the exit list the data then looks as if it were still in use.
  graph.references = references;
  nERTRC100::tStatus2 status;
  components.nodes = nRTGRF230::tDecompressor::decompressComponents(
      0x01004012, 1, reinterpret_cast<const u8*>(kComponents.data()), kComponents.size(), &one, 1,
      components.buffer, status);
  components.references = references;
  // A fatal failure leaves only this helper, so the callers test HasFatalFailure before they go
  // on.
  ASSERT_EQ(code, 0);
  ASSERT_TRUE(status.isSuccess());
  ASSERT_NE(graph.buffer, nullptr);
  ASSERT_NE(components.buffer, nullptr);
}

// What the exit list leaves of a topography's records: no lock, nothing decompressed, no status.
void expectClosedAndClean(const tTopographyLockRecord& graph, const tComponentLockRecord& components) {
  // The pointers must be null and not merely freed, since the records outlive the unload and would
  // otherwise point at released memory.
  EXPECT_EQ(graph.lock, nullptr);
  EXPECT_EQ(graph.buffer, nullptr);
  EXPECT_EQ(graph.information, nullptr);
  EXPECT_EQ(graph.references, 0u);
  EXPECT_EQ(components.lock, nullptr);
  EXPECT_EQ(components.nodes, nullptr);
  EXPECT_EQ(components.buffer, nullptr);
  EXPECT_EQ(components.references, 0u);
  EXPECT_TRUE(components.status.isSuccess());
}

// Each test loads the module, adds its own static objects the way the constructor table does, and
// unloads it again: nothing may stay allocated or registered.
class StaticObjectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Taken before the load, so the comparison in the tear-down covers the module's own static
    // objects as well as those of the test.
    liveBefore_ = tAllocationControl::liveBlocks();
    callStaticConstructors();
  }
  void TearDown() override {
    tAllocationControl::reset();
    // Some tests unload by themselves to look at the result; the others are still loaded at this
    // point.
    if (getLifetimeCounter() != 0) callStaticDestructors();
    EXPECT_EQ(tAllocationControl::liveBlocks(), liveBefore_);
    EXPECT_FALSE(isRegistered("test::tDirectRoute"));
    EXPECT_FALSE(isRegistered("test::iRoute"));
    EXPECT_FALSE(isRegistered("test::nA::tTopography"));
  }
  u64 liveBefore_ = 0;
};

TEST_F(StaticObjectsTest, ARegisteredClassIsCreatedByNameAndCastByItsId) {
  runAll(registrationsOf(tClassList<tDirectRoute, iRoute>{}));
  i32 status = 0;
  const nOBMOD100::tClass direct = nOBMOD100::tClass::forName("test::tDirectRoute", status);
  nOBMOD100::tObject* object = direct.newInstance(status);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(object->dynamicCast(tDirectRoute::classID()), nOBMOD100::cast<tDirectRoute>(object));
  EXPECT_EQ(nOBMOD100::cast<iRoute>(object)->hops(), 1);
  // A cast to an unrelated class gives null.
  EXPECT_EQ(object->dynamicCast(tTopographyA::classID()), nullptr);

  // The class handle is bound on first use and kept.
  EXPECT_FALSE(object->getTObjectClass(status).isValid());
  // getClass does the binding, while getTObjectClass only reports the handle kept so far. The same
  // query that was invalid before this call therefore succeeds after it.
  EXPECT_EQ(object->getClass(status), direct);
  EXPECT_EQ(object->getTObjectClass(status), direct);
  EXPECT_EQ(tDirectRoute::staticGetClass(status), direct);

  // A negative status on entry turns both calls into no-ops. The object survives this
  // deleteInstance, so deleting it again below with a good status is the one real deletion.
  i32 failed = -1;
  direct.deleteInstance(object, failed);
  EXPECT_EQ(direct.newInstance(failed), nullptr);
  EXPECT_EQ(failed, -1);
  direct.deleteInstance(object, status);
  // Deleting null is accepted for a class that can be created, and the status stays 0.
  direct.deleteInstance(nullptr, status);
  EXPECT_EQ(status, 0);

  const nOBMOD100::tClass abstract = nOBMOD100::tClass::forName("test::iRoute", status);
  // An abstract class reports -88306 over a status of 0 or a positive one such as 5, but an error
  // already present, such as -50352, is kept.
  struct tCase {
    i32 before, after;
  } cases[] = {{0, -88306}, {5, -88306}, {-50352, -50352}};
  for (const tCase& each : cases) {
    i32 code = each.before;
    EXPECT_EQ(abstract.newInstance(code), nullptr);
    EXPECT_EQ(code, each.after);
    // Reset because newInstance has just stored an error, which would hide what deleteInstance
    // reports.
    code = each.before;
    abstract.deleteInstance(nullptr, code);
    EXPECT_EQ(code, each.after);
  }
}

TEST_F(StaticObjectsTest, ARegistrationWithoutStorageForItsNameIsNotFoundByName) {
  tAllocationControl::failNth(1);
  tClassRegistration<tDirectRoute>::construct();
  EXPECT_FALSE(isRegistered("test::tDirectRoute"));
  // The lookup by id does not need the stored name, so the class is registered all the same, and
  // the exit list still has to remove it.
  EXPECT_TRUE(nOBMOD100::tClass::forId(tDirectRoute::classID()).isValid());
}

TEST_F(StaticObjectsTest, ARegistrationThatTheExitListCannotTakeIsUndoneAtOnce) {
  // Name, the registry's copy of the name, then the exit-list node.
  tAllocationControl::failNth(3);
  tClassRegistration<tDirectRoute>::construct();
  // Asked by id, because a lookup by name would also fail if merely the name were missing. A
  // registration without an exit-list node would have nothing to remove it at unload, so it may
  // not stay.
  EXPECT_FALSE(nOBMOD100::tClass::forId(tDirectRoute::classID()).isValid());
}

TEST_F(StaticObjectsTest, NameConstantsHoldTheirTextsWhileLoaded) {
  // Order counts as much as spelling, since the loop below compares position by position and an
  // inserted name would shift all later ones. The spelling is irregular, as in AIDeviceFIFO beside
  // AO_FIFO, and is compared exactly.
  const char* const primitiveTexts[] = {"AnalogTrigger",
                                        "CalibrationPWM",
                                        "AIScanningFrontEnd",
                                        "AITimingController",
                                        "AI_ADC",
                                        "AIDeviceFIFO",
                                        "AIImmediateTransfer",
                                        "AIImmediateDMATransfer",
                                        "AIInterruptTransfer",
                                        "AISubsystem",
                                        "AI_DMATransfer",
                                        "AI_WFNSCPrimitive",
                                        "AO_DAC",
                                        "AOGroundRef",
                                        "AO_FIFO",
                                        "AOTiming",
                                        "ModrakCartridgeMiscellaneous",
                                        "ModrakCartridgeProcessor",
                                        "ModrakCartridgeSPI",
                                        "CDI_DMATransfer",
                                        "CDI_FIFO",
                                        "CDIInterruptTransfer",
                                        "CDIImmediateTransfer",
                                        "CDO_DMATransfer",
                                        "CDO_FIFO",
                                        "CDOInterruptTransfer",
                                        "CDOImmediateTransfer",
                                        "ImmedDigWriteRedirector",
                                        "ImmedDigLatchingPrim",
                                        "ChangeDetectionPrim",
                                        "FREQ OUT",
                                        "SimpleEventCounterPrimitive",
                                        "tZarvoLineFilterPrimitive",
                                        "tDMM",
                                        "tFGen",
                                        "tVPS",
                                        "tEEPROM",
                                        "VanticEndpointManager",
                                        "TEDSCommunicator",
                                        "NetworkConnectionHandler",
                                        "FennicRouteHandler"};
  // This check is fatal because the loop would otherwise ask for names beyond the end of a shorter
  // table.
  ASSERT_EQ(tPrimitiveNames::kCount, std::size(primitiveTexts));
  for (std::size_t i = 0; i < std::size(primitiveTexts); ++i) {
    EXPECT_EQ(tPrimitiveNames::get(i).view(), primitiveTexts[i]);
  }
  // The loop checks positions only; this ties an enumerator to its text, here the entry at index
  // 30.
  EXPECT_EQ(primitiveName(tPrimitiveName::kFrequencyOutput).view(), "FREQ OUT");
  EXPECT_EQ(counterRuntimeClassName(tCounterRuntimeClass::kCounterResource).view(),
            "nCTRRN100::tQuentCounterResource");
  EXPECT_EQ(counterRuntimeClassName(tCounterRuntimeClass::kGPSSupervisor).view(),
            "nCTRRN100::tQuentGPSSupervisor");
  EXPECT_EQ(tCounterRuntimeClassNames::kCount, 11u);

  callStaticDestructors();
  // The constants can still be read after the unload but hold no text, so a name must not be
  // fetched for use once the module is unloaded.
  EXPECT_TRUE(primitiveName(tPrimitiveName::kAnalogTrigger).empty());
  EXPECT_TRUE(counterRuntimeClassName(tCounterRuntimeClass::kCounterResource).empty());
}

TEST_F(StaticObjectsTest, ANameWithoutStorageStaysEmptyAndFlagged) {
  // The first allocation belongs to the first text. The failure is used up there, so the second
  // name is built normally.
  tAllocationControl::failNth(1);
  runAll(tTestNames::initializers());
  EXPECT_TRUE(tTestNames::get(0).empty());
  EXPECT_TRUE(tTestNames::get(0).allocationFailed());
  EXPECT_EQ(tTestNames::get(1).view(), "second");
  callStaticDestructors();
  // The unload clears the failure flag too, so a later load does not start with an old failure.
  EXPECT_FALSE(tTestNames::get(0).allocationFailed());
  EXPECT_TRUE(tTestNames::get(1).empty());
}

TEST_F(StaticObjectsTest, TopographyLocksAreOpenWhileLoadedAndCleanUpWhatIsStillDecompressed) {
  runAll(topographiesOf(tClassList<tTopographyA, tTopographyB>{}));
  tTopographyLockRecord& a = tTopographyLocks<tTopographyA>::topography();
  tComponentLockRecord& aComponents = tTopographyLocks<tTopographyA>::components();
  EXPECT_TRUE(isRegistered("test::nA::tTopography"));
  EXPECT_TRUE(isRegistered("test::nB::tTopography"));
  for (const tTopographyLockRecord* each : {&a, &tTopographyLocks<tTopographyB>::topography()}) {
    EXPECT_EQ(each->openStatus, 0);
    EXPECT_NE(each->lock, nullptr);
  }
  EXPECT_TRUE(aComponents.status.isSuccess());
  EXPECT_NE(aComponents.lock, nullptr);
  EXPECT_NE(tTopographyLocks<tTopographyB>::components().lock, nullptr);

  // A still holds decompressed data of both kinds; B was never decompressed.
  decompressInto(a, aComponents, 2);
  if (HasFatalFailure()) return;

  callStaticDestructors();
  expectClosedAndClean(a, aComponents);
  // With nothing decompressed for B, closing its lock is all that is left to do.
  EXPECT_EQ(tTopographyLocks<tTopographyB>::components().lock, nullptr);
}

TEST_F(StaticObjectsTest, ALockThatCannotOpenKeepsItsStatusAndIsOnlyCleanedUp) {
  tAllocationControl::failNth(1);
  tTopographyLocks<tTopographyA>::constructTopography();
  tTopographyLockRecord& a = tTopographyLocks<tTopographyA>::topography();
  // The failed open is only recorded, since a constructor run from the table has no caller to
  // report to.
  EXPECT_EQ(a.openStatus, -50352);
  EXPECT_EQ(a.lock, nullptr);
  // The failure was used up by the lock, so the class registration made by the same constructor
  // still succeeds.
  EXPECT_TRUE(isRegistered("test::nA::tTopography"));
  // Armed again for the second constructor, because each call to failNth covers one failure.
  tAllocationControl::failNth(1);
  tTopographyLocks<tTopographyA>::constructComponents();
  tComponentLockRecord& aComponents = tTopographyLocks<tTopographyA>::components();
  EXPECT_EQ(aComponents.status.getCode(), -50352);
  EXPECT_EQ(aComponents.lock, nullptr);

  // The exit list decides by the open status alone: a lock word beside a failed open is not the
  // record's to close, while whatever was decompressed is still freed.
  decompressInto(a, aComponents, 1);
  if (HasFatalFailure()) return;
  i32 code = 0;
  // These are real locks and not made-up pointers, so a wrongful close would show up in the block
  // count below.
  nKOSVA::tSync* foreignGraphLock = nKOSVA::syncOpen(nKOSVA::tSyncParam{0, 1, 0}, &code);
  nKOSVA::tSync* foreignComponentLock = nKOSVA::syncOpen(nKOSVA::tSyncParam{0, 1, 0}, &code);
  ASSERT_EQ(code, 0);
  a.lock = foreignGraphLock;
  aComponents.lock = foreignComponentLock;

  callStaticDestructors();
  expectClosedAndClean(a, aComponents);
  // The decompressed data went with the module; both locks are still alive.
  ASSERT_EQ(tAllocationControl::liveBlocks(), liveBefore_ + 2);
  // Each lock accounts for one of the two extra blocks. The tear-down expects the count from
  // before the load, so the test has to close both itself.
  nKOSVA::syncClose(foreignGraphLock, nullptr);
  nKOSVA::syncClose(foreignComponentLock, nullptr);
}

}  // namespace
