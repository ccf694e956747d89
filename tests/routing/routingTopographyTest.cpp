/*
 * Checks how each board kind's packed routing data is expanded, shared and released, and how
 * device nodes are built on it. Topography and registrar objects are created by class name, while
 * the expanded data and its reference counts sit in lock records that belong to the board kind and
 * so outlive every object here. The first reference expands the data, later ones share it and the
 * last one frees it, so each test has to give back what it took or the next test starts from a
 * wrong count. Device nodes are entered under a GUID in a process-wide pool, through which the
 * tests connect terminals and watch the routes arrive at recording routables.
 */
#include <gtest/gtest.h>

#include <set>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/kosva/memory.h"
#include "platform/obmod/tClass.h"
#include "platform/rtgrf/tPoolOfRoutingPools.h"
#include "source/package/staticConstruction.h"
#include "source/routing/tBoardTopography.h"
#include "source/routing/tRoutableRegistrar.h"
#include "tests/support/tRecordingRoutable.h"

namespace {

using namespace nACQRT100;
using nERTRC100::tStatus2;
using nKOSVA::tAllocationControl;
using nRTGRF210::tProgrammedRoute;
using nRTGRF210::tRouteValue;

// The static constructors run once for the whole suite, before create looks up a class by name.
// TearDown disarms the allocation control after each test, so a failure still armed cannot strike
// in the next one.
class RoutingTopography : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { callStaticConstructors(); }
  static void TearDownTestSuite() { callStaticDestructors(); }
  void TearDown() override { tAllocationControl::reset(); }

  // One code runs through both the lookup and the construction. The caller owns the object and
  // hands it to destroy, through getTObject when it holds an interface pointer.
  template <class T>
  static T* create(const char* name, i32& code) {
    return nOBMOD100::cast<T>(nOBMOD100::tClass::forName(name, code).newInstance(code));
  }
  // The deletion reports into a scratch code, so it cannot disturb a code the test is still
  // checking.
  static void destroy(nOBMOD100::tObject* object) {
    i32 scratch = 0;
    nOBMOD100::deleteInstance(object, scratch);
  }

  // The two GUIDs differ in their first member alone, which is enough for the pool to hold them as
  // two devices.
  const nOBMOD100::tGUID first{0xA1, 1, 1, {1, 2, 3, 4, 5, 6, 7, 8}};
  const nOBMOD100::tGUID second{0xA2, 1, 1, {1, 2, 3, 4, 5, 6, 7, 8}};
};

// The order is that of tBoardKindIndex, because the tests turn an index of this array into a kind.
// An entry out of place shows up in the comparison with the kind's own topographyClass.
constexpr const char* kTopographyClasses[] = {
    "nNoLintraOrvik37Pin::tTopography", "nNoLintraOrvik::tTopography",    "nPXIOrvik37Pin::tTopography",
    "nPXIOrvik::tTopography",           "nLintraOrvik37Pin::tTopography", "nLintraOrvik::tTopography",
    "nsaldor2chip::tTopography",        "nsaldor2Lintra::tTopography",    "nsaldor2::tTopography",
    "nUSBPyrrinLintra::tTopography",    "nUSBPyrrin::tTopography",        "nUSBQuennaLintra::tTopography",
    "nUSBQuenna::tTopography"};

// Every kind's graph decompresses to its node's vertex count, every component group of a node is
// reached by an edge whose record lies inside the group, and the groups decompress.
TEST_F(RoutingTopography, EveryKindsGraphReachesEveryGroup) {
  // One count for each kind, in the order of kTopographyClasses.
  const u32 vertices[] = {193, 182, 190, 182, 190, 182, 9, 200, 200, 125, 125, 117, 117};
  for (u32 index = 0; index < kBoardKindCount; ++index) {
    const tBoardKind& kind = boardKind(static_cast<tBoardKindIndex>(index));
    i32 code = 0;
    auto* topography = create<nRTGRF230::iReferenceCountingTopography>(kTopographyClasses[index], code);
    ASSERT_NE(topography, nullptr) << kTopographyClasses[index];
    EXPECT_STREQ(kind.topographyClass, kTopographyClasses[index]);
    EXPECT_EQ(topography->getTopographyInformation(), nullptr);
    topography->addReference(code);
    ASSERT_EQ(code, 0) << kTopographyClasses[index];
    const nRTGRF210::tTopographyInformation& graph = *topography->getTopographyInformation();
    EXPECT_EQ(graph.vertices.size(), vertices[index]) << kTopographyClasses[index];
    std::set<u32> reached;
    for (const nRTGRF210::tRouteEdge& each : graph.edges) {
      // This has to be an ASSERT, since the group indexes the words on the next line. A record
      // must be below its group's word, which serves as the number of records.
      ASSERT_LT(each.group, kind.components.words.size()) << kTopographyClasses[index];
      EXPECT_LT(each.record, kind.components.words[each.group]) << kTopographyClasses[index];
      reached.insert(each.group);
    }
    // Each group seen was in range, so as many distinct groups as there are words means that none
    // was left out.
    EXPECT_EQ(reached.size(), kind.components.words.size()) << kTopographyClasses[index];
    if (index != static_cast<u32>(tBoardKindIndex::kSaldor2Chip)) {
      EXPECT_EQ(kind.vertices, vertices[index]);
      // Its component block decompresses to the groups the node hands out.
      tStatus2 status;
      // Adding and removing a component reference come in pairs. The count must be back at 0, or
      // the later tests that expect exact counts on this kind would fail.
      addComponentReference(kind, status);
      EXPECT_TRUE(status.isSuccess()) << kTopographyClasses[index];
      EXPECT_NE(kind.componentLocks->nodes, nullptr) << kTopographyClasses[index];
      removeComponentReference(kind, status);
      EXPECT_EQ(kind.componentLocks->references, 0u);
    }
    // This was the only reference, so the data is freed and graph must not be used from here on.
    topography->removeReference(code);
    EXPECT_EQ(topography->getTopographyInformation(), nullptr);
    destroy(topography->getTObject());
  }
}

TEST_F(RoutingTopography, AFailedDecompressionKeepsNoReferenceAndIsTriedAgain) {
  i32 code = 0;
  auto* a = create<nRTGRF230::iReferenceCountingTopography>("nPXIOrvik::tTopography", code);
  auto* b = create<nRTGRF230::iReferenceCountingTopography>("nPXIOrvik::tTopography", code);
  const tTopographyLockRecord& record = *boardKind(tBoardKindIndex::kPXIOrvik).topographyLocks;
  // Armed after both objects exist, so the allocation that fails is the first one made by the
  // decompression. The failure must leave the count at 0, or the next call would take the data for
  // already expanded.
  tAllocationControl::failNth(1);
  a->addReference(code);
  EXPECT_EQ(code, -50352);
  EXPECT_EQ(record.references, 0u);
  EXPECT_EQ(a->getTopographyInformation(), nullptr);

  // Two objects of the class share one decompression.
  code = 0;
  // The armed failure is spent, so the same object now succeeds without being created anew.
  a->addReference(code);
  const nRTGRF210::tTopographyInformation* shared = a->getTopographyInformation();
  b->addReference(code);
  EXPECT_EQ(code, 0);
  EXPECT_NE(shared, nullptr);
  EXPECT_EQ(b->getTopographyInformation(), shared);
  // The count falls from 2 to 1 and b still sees the same address. Only b's own removal takes it
  // to 0 and frees the graph for both objects.
  a->removeReference(code);
  EXPECT_EQ(b->getTopographyInformation(), shared);
  b->removeReference(code);
  EXPECT_EQ(record.references, 0u);
  EXPECT_EQ(a->getTopographyInformation(), nullptr);
  // A reference never taken is not dropped.
  b->removeReference(code);
  // The extra removal is no error, and the count stays at 0 instead of going below it.
  EXPECT_EQ(record.references, 0u);
  EXPECT_EQ(code, 0);
  destroy(a->getTObject());
  destroy(b->getTObject());
}

// A lock that did not open at start refuses every reference with its error, and nothing is counted.
TEST_F(RoutingTopography, ALockThatDidNotOpenRefusesEveryReference) {
  const tBoardKind& kind = boardKind(tBoardKindIndex::kNoLintraOrvik);
  i32 code = 0;
  auto* topography = create<nRTGRF230::iReferenceCountingTopography>("nNoLintraOrvik::tTopography", code);
  auto* registrar = create<iOrvikRoutableRegistrar>("nACQRT100::tNoLintraRoutableRegistrar", code);
  // This record belongs to the kind and not to the test, so the value has to be put back below.
  // Otherwise every later reference to this kind would be refused.
  kind.topographyLocks->openStatus = -50352;
  topography->addReference(code);
  EXPECT_EQ(code, -50352);
  code = 0;
  // Giving a reference back needs the lock too, so it is refused with the same error.
  topography->removeReference(code);
  EXPECT_EQ(code, -50352);
  EXPECT_EQ(kind.topographyLocks->references, 0u);
  EXPECT_EQ(topography->getTopographyInformation(), nullptr);
  kind.topographyLocks->openStatus = 0;

  // The components have a lock of their own. The topography's lock is already restored, so the
  // refusal that follows can only come from this one.
  kind.componentLocks->status.setCode(-50352);
  const char* const names[] = {nullptr};
  tStatus2 status;
  EXPECT_EQ(registrar->createDeviceNode(first, nullptr, tDeviceRoutables{}, names, status), nullptr);
  EXPECT_EQ(status.getCode(), -50352);
  EXPECT_EQ(kind.componentLocks->references, 0u);
  EXPECT_EQ(kind.componentLocks->nodes, nullptr);
  kind.componentLocks->status.setCode(0);
  status.clear();
  // A good build straight after the refusal shows that the refused one left nothing registered
  // under this GUID.
  nRTGRF210::tRoutingDeviceNode* node =
      registrar->createDeviceNode(first, nullptr, tDeviceRoutables{}, names, status);
  EXPECT_NE(node, nullptr);
  registrar->removeDeviceNode(first, status);
  EXPECT_TRUE(status.isSuccess());
  destroy(registrar->getTObject());
  destroy(topography->getTObject());
}

TEST_F(RoutingTopography, TerminalSetNamesGiveTheKindsBits) {
  struct tCase {
    tBoardKindIndex kind;
    std::vector<const char*> names;
    u32 mask;
  };
  // A name's bit depends on the kind: PFI8_15 gives 0x80, 0x20 or 0x10, and no bit on a kind that
  // lacks it. Bits are joined by OR, so the repeated AI still gives 0x9. Names must match exactly:
  // "ai" and "AI " are passed over without an error, and only TRIGBUS adds its 0x100.
  const tCase cases[] = {
      {tBoardKindIndex::kNoLintraOrvik, {"PFI8_15"}, 0x80},
      {tBoardKindIndex::kSaldor2, {"PFI8_15"}, 0x20},
      {tBoardKindIndex::kUSBPyrrin, {"PFI8_15"}, 0x10},
      {tBoardKindIndex::kPXIOrvik, {"PFI8_15"}, 0},
      {tBoardKindIndex::kPXIOrvik, {"RTGRFSTARTRIG", "TRIGBUS"}, 0x40000080},
      {tBoardKindIndex::kPXIOrvik37Pin, {"RTGRFSTARTRIG"}, 0x40000000},
      {tBoardKindIndex::kLintraOrvik, {"RTGRFSTARTRIG"}, 0},
      {tBoardKindIndex::kUSBQuenna, {"AI", "CTR1", "AI"}, 0x9},
      {tBoardKindIndex::kLintraOrvik, {"ai", "AI ", "TRIGBUS"}, 0x100},
      {tBoardKindIndex::kNoLintraOrvik37Pin, {}, 0},
  };
  for (const tCase& each : cases) {
    std::vector<const char*> names = each.names;
    // The null ends the list for getTerminalSetsMask. It also gives the case without names an
    // element, so that front() is valid in the message.
    names.push_back(nullptr);
    EXPECT_EQ(getTerminalSetsMask(boardKind(each.kind), names.data()), each.mask) << names.front();
  }
}

// Two boards of one kind start, route and stop with one decompression of each kind of data.
TEST_F(RoutingTopography, TwoBoardsOfOneKindShareTheirDecompressedData) {
  i32 code = 0;
  auto* registrar = create<iOrvikRoutableRegistrar>("nACQRT100::tLintraRoutableRegistrar", code);
  ASSERT_NE(registrar, nullptr);
  const tBoardKind& kind = boardKind(tBoardKindIndex::kLintraOrvik);
  nACQTEST::tRecordingRoutable board;
  nACQTEST::tRecordingRoutable pll;
  nACQTEST::tRecordingRoutable labStation;
  const tDeviceRoutables routables{&board, &labStation, nullptr, nullptr, &pll, nullptr};
  const char* const names[] = {"AI", "AO", "CTR0", "CTR1", "TRIGBUS", nullptr};
  tStatus2 status;
  nRTGRF210::tRoutingDeviceNode* a = registrar->createDeviceNode(first, nullptr, routables, names, status);
  // Kept from before the second build. The same address afterwards shows that the second board
  // expanded nothing.
  const nRTGRF230::tComponentConfigurationNode* nodes = kind.componentLocks->nodes;
  nRTGRF210::tRoutingDeviceNode* b = registrar->createDeviceNode(second, nullptr, routables, names, status);
  ASSERT_TRUE(status.isSuccess());
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(kind.componentLocks->references, 2u);
  EXPECT_EQ(kind.topographyLocks->references, 2u);
  EXPECT_EQ(kind.componentLocks->nodes, nodes);
  // Five names give five bits: TRIGBUS is 0x100 on this kind, and the other four make up 0x63.
  EXPECT_EQ(a->getTerminalSetsMask(), 0x163u);
  EXPECT_EQ(a->getVerticesCount(), 182u);
  EXPECT_STREQ(a->getTopographyClassName(), "nLintraOrvik::tTopography");
  EXPECT_EQ(a->getGeneratorVersion(), 0x01004012u);
  // The lab station's routable reaches no node of this kind.
  std::vector<std::pair<nRTGRF210::iRoutableResource*, u32>> groups;
  for (const nRTGRF210::tComponentGroup& each : a->getGroups())
    groups.emplace_back(each.routable, each.count);
  // The groups come in a fixed order, each with the routable that serves it or null if none was
  // given. The position in this list is the group number that the programmed routes below refer
  // to.
  EXPECT_EQ(groups, (std::vector<std::pair<nRTGRF210::iRoutableResource*, u32>>{
                        {&board, 70}, {nullptr, 15}, {nullptr, 8}, {&pll, 2}, {nullptr, 20}}));

  nRTGRF210::tPoolOfRoutingPools* pool = nRTGRF210::tPoolOfRoutingPools::instance(status);
  nKOSVA::tVector<tProgrammedRoute> programmed;
  pool->connect(first, "PFI3", "ai/StartTrigger", programmed, status);
  pool->connect(second, "Lintra0", "pll/Reference", programmed, status);
  EXPECT_TRUE(status.isSuccess());
  // Both connects append to the same vector. Each entry is group, selector and value: the first
  // goes to group 0, the board, and the last to group 3, the loop. The middle one belongs to group
  // 1, which has no routable, so it is listed but delivered to nobody.
  EXPECT_EQ(std::vector<tProgrammedRoute>(programmed.begin(), programmed.end()),
            (std::vector<tProgrammedRoute>{{0, 0x10000030, 3}, {1, 0, 1}, {3, 0, 2}}));
  EXPECT_EQ(board.routes, (std::vector<tRouteValue>{{0x10000030, 3}}));
  EXPECT_EQ(pll.routes, (std::vector<tRouteValue>{{0, 2}}));

  registrar->removeDeviceNode(first, status);
  EXPECT_EQ(kind.componentLocks->references, 1u);
  EXPECT_EQ(kind.componentLocks->nodes, nodes);
  registrar->removeDeviceNode(second, status);
  // Removing a device that is already gone is no error and does not lower the count a second time.
  registrar->removeDeviceNode(second, status);
  EXPECT_TRUE(status.isSuccess());
  EXPECT_EQ(kind.componentLocks->references, 0u);
  EXPECT_EQ(kind.componentLocks->nodes, nullptr);
  EXPECT_EQ(kind.topographyLocks->references, 0u);
  destroy(registrar->getTObject());
}

// A build that fails at any allocation leaves nothing behind, and the next build is good.
TEST_F(RoutingTopography, AFailedBuildLeavesTheCountsAsTheyWere) {
  i32 code = 0;
  auto* registrar = create<iOrvikRoutableRegistrar>("nACQRT100::tUSBPyrrinRoutableRegistrar", code);
  const tBoardKind& kind = boardKind(tBoardKindIndex::kUSBPyrrin);
  nACQTEST::tRecordingRoutable board;
  const tDeviceRoutables routables{&board, nullptr, nullptr, nullptr, nullptr, nullptr};
  const char* const names[] = {nullptr};
  nRTGRF210::tRoutingDeviceNode* node = nullptr;
  // Each round makes a later allocation fail, until n exceeds the number the build needs and a
  // node comes back. That covers every allocation of the build without the test knowing how many
  // there are.
  for (u64 n = 1; node == nullptr; ++n) {
    tStatus2 status;
    tAllocationControl::failNth(n);
    node = registrar->createDeviceNode(first, nullptr, routables, names, status);
    // Disarms the failure that the last, successful round never reached, so it cannot hit the
    // checks or the removal.
    tAllocationControl::reset();
    if (node != nullptr) break;
    // Wherever the build stops it reports the same code, and both counts are back at 0 before the
    // next round starts.
    EXPECT_EQ(status.getCode(), -50352) << n;
    EXPECT_EQ(kind.componentLocks->references, 0u) << n;
    EXPECT_EQ(kind.topographyLocks->references, 0u) << n;
  }
  EXPECT_EQ(kind.componentLocks->references, 1u);
  // The board's own routable takes both of its first groups.
  std::vector<std::pair<nRTGRF210::iRoutableResource*, u32>> groups;
  for (const nRTGRF210::tComponentGroup& each : node->getGroups())
    groups.emplace_back(each.routable, each.count);
  EXPECT_EQ(groups,
            (std::vector<std::pair<nRTGRF210::iRoutableResource*, u32>>{
                {&board, 8}, {&board, 23}, {nullptr, 15}, {nullptr, 8}, {nullptr, 2}, {nullptr, 24}}));
  tStatus2 status;
  registrar->removeDeviceNode(first, status);
  EXPECT_EQ(kind.componentLocks->references, 0u);
  destroy(registrar->getTObject());
}

// The lab station's routable takes the sixth group on both lab-station kinds.
TEST_F(RoutingTopography, TheLabStationsRoutableTakesItsOwnGroup) {
  for (const char* name :
       {"nACQRT100::tSaldor2RoutableRegistrar", "nACQRT100::tSaldor2LintraRoutableRegistrar"}) {
    i32 code = 0;
    auto* registrar = create<iOrvikRoutableRegistrar>(name, code);
    nACQTEST::tRecordingRoutable labStation;
    // Only the second member is set, so the other five groups have no routable. Both passes use
    // the same GUID, so the node is removed before the next registrar builds its own.
    const tDeviceRoutables routables{nullptr, &labStation, nullptr, nullptr, nullptr, nullptr};
    const char* const names[] = {"AI", nullptr};
    tStatus2 status;
    nRTGRF210::tRoutingDeviceNode* node =
        registrar->createDeviceNode(first, nullptr, routables, names, status);
    ASSERT_NE(node, nullptr) << name;
    // Asserted because the sixth group is read by index right after.
    ASSERT_EQ(node->getGroups().size(), 6u);
    EXPECT_EQ(node->getGroups()[5].routable, &labStation);
    EXPECT_EQ(node->getGroups()[5].count, 7u);
    nKOSVA::tVector<tProgrammedRoute> programmed;
    nRTGRF210::tPoolOfRoutingPools::instance(status)->connect(first, "PFI0", "scope/Trigger", programmed,
                                                              status);
    EXPECT_EQ(labStation.routes, (std::vector<tRouteValue>{{0x0800000B, 1}})) << name;
    registrar->removeDeviceNode(first, status);
    EXPECT_TRUE(status.isSuccess());
    destroy(registrar->getTObject());
  }
}

// Devices of one kind that start together share one decompression.
TEST_F(RoutingTopography, DevicesStartingTogetherDecompressOnce) {
  i32 code = 0;
  auto* registrar = create<iOrvikRoutableRegistrar>("nACQRT100::tUSBQuennaRoutableRegistrar", code);
  const tBoardKind& kind = boardKind(tBoardKindIndex::kUSBQuenna);
  const tDeviceRoutables routables{};
  const char* const names[] = {"AI", nullptr};
  // Each thread has its own node and status, so all they share is the registrar and the kind's
  // locks. The joins come before the results are read, which keeps those reads free of a race.
  nRTGRF210::tRoutingDeviceNode* nodes[2] = {};
  tStatus2 statuses[2];
  {
    std::thread a(
        [&] { nodes[0] = registrar->createDeviceNode(first, nullptr, routables, names, statuses[0]); });
    std::thread b(
        [&] { nodes[1] = registrar->createDeviceNode(second, nullptr, routables, names, statuses[1]); });
    a.join();
    b.join();
  }
  ASSERT_TRUE(statuses[0].isSuccess());
  ASSERT_TRUE(statuses[1].isSuccess());
  EXPECT_EQ(kind.componentLocks->references, 2u);
  // Equal addresses for the first group show that both nodes stand on one expanded copy, whichever
  // thread made it.
  EXPECT_EQ(nodes[0]->getGroups()[0].first, nodes[1]->getGroups()[0].first);
  {
    // Either thread may be the last to let go. The data must be freed once, by whichever takes the
    // count to 0.
    std::thread a([&] { registrar->removeDeviceNode(first, statuses[0]); });
    std::thread b([&] { registrar->removeDeviceNode(second, statuses[1]); });
    a.join();
    b.join();
  }
  EXPECT_EQ(kind.componentLocks->references, 0u);
  EXPECT_EQ(kind.componentLocks->nodes, nullptr);
  destroy(registrar->getTObject());
}

TEST_F(RoutingTopography, TheAbstractRegistrarCannotBeCreated) {
  i32 code = 0;
  // The abstract class is looked up by name like the others, but asking for an instance yields
  // null and an error code.
  EXPECT_EQ(nOBMOD100::tClass::forName("nACQRT100::iOrvikRoutableRegistrar", code).newInstance(code),
            nullptr);
  EXPECT_EQ(code, -88306);
}

}  // namespace
