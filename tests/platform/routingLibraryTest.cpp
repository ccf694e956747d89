/*
 * Checks tDecompressor on a small text graph and its component table, then drives the pool of
 * routing pools over that same data. The fixture registers a topography class by name, builds a
 * device node that names it, gives the node two recording routables and adds it to the pool. A
 * connect finds a path through the graph, and the group and record on each edge pick the selector
 * and value that a routable is given. Tests then look at the recorded routes, the reservations and
 * the status codes. The topography's graph and reference count are static, so each fixture must
 * end with no reference left.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/kosva/memory.h"
#include "platform/obmod/tClass.h"
#include "platform/rtgrf/tDecompressor.h"
#include "platform/rtgrf/tPoolOfRoutingPools.h"
#include "tests/support/tRecordingRoutable.h"

namespace {

using nERTRC100::tStatus2;
using nKOSVA::tAllocationControl;
using nRTGRF210::tComponentConfigurationNode;
using nRTGRF210::tProgrammedRoute;
using nRTGRF210::tRouteValue;
using nRTGRF210::tTopographyInformation;
using nRTGRF230::tDecompressor;

// The pointer borrows the view's storage and carries no length, so callers pass size() beside it.
const u8* bytes(std::string_view text) { return reinterpret_cast<const u8*>(text.data()); }

// The position of a name is the number of its terminal set: AI is 0 and CTR0 is 1, both in a
// vertex and as a bit of the terminal sets mask.
constexpr const char* kNames[] = {"AI", "CTR0", "RTGRFThisIsNotATerminalSet"};

// PFI0-3 reach the start trigger directly through group 0; PFI2 also reaches the counter's gate, which
// drives the trigger through group 1.
constexpr std::string_view kGraph =
    "terminals PFI0-3;\n"
    "set AI ai/StartTrigger;\n"
    "set CTR0 ctr0/Gate ctr0/Out;\n"
    "edge PFI0-3 ai/StartTrigger 0.0;\n"
    "edge PFI2 ctr0/Gate 0.4;\n"
    "edge ctr0/Gate ctr0/Out 1.0;\n"
    "edge ctr0/Out PFI3 1.1";
// Vertex count for each name in kNames: one for AI, two for CTR0, none for the last. The four PFI
// terminals belong to no set and are not counted here, which is why the whole graph has 3 + 4 = 7
// vertices.
constexpr u32 kGraphWords[] = {1, 2, 0};
// Records are numbered from 0 within their group, and a range yields one record per value. In
// group 0 the range 0-3 makes records 0 to 3, so 0x0800000A=2 is record 4, the one the edge marked
// 0.4 refers to.
constexpr std::string_view kComponents = "group 0x08000026=0-3 0x0800000A=2; group 7=1 0x08000056=9";
// Records per group once ranges are expanded: 4 + 1 and 1 + 1. Their sum, 7, is the size word
// passed along with the block.
constexpr u32 kGroupSizes[] = {5, 2};

// Gives the graph back in its destructor, so a test that leaves early at a failed ASSERT still
// cleans up. The cleanup also runs after a refused decompression, when both pointers are null.
struct tDecompressed {
  const tTopographyInformation* information = nullptr;
  void* buffer = nullptr;
  i32 code = 0;
  ~tDecompressed() { tDecompressor::cleanupTopographyDecompression(information, buffer, code); }
};

// Joins name and set number into one string, so that a single comparison covers the order, the
// names and the sets; a terminal outside any set shows -1.
std::vector<std::string> namesOf(const tTopographyInformation& graph) {
  std::vector<std::string> names;
  for (const nRTGRF210::tVertex& each : graph.vertices)
    names.push_back(std::string(each.name.view()) + ":" + std::to_string(static_cast<i32>(each.terminalSet)));
  return names;
}

TEST(Decompressor, ReadsTopographyAndComponents) {
  tDecompressed topography;
  topography.information =
      tDecompressor::decompressTopography(0x01004012, 7, bytes(kGraph), kGraph.size(), kGraphWords, 3, kNames,
                                          topography.buffer, topography.code);
  ASSERT_EQ(topography.code, 0);
  ASSERT_NE(topography.information, nullptr);
  EXPECT_EQ(namesOf(*topography.information),
            (std::vector<std::string>{"PFI0:-1", "PFI1:-1", "PFI2:-1", "PFI3:-1", "ai/StartTrigger:0",
                                      "ctr0/Gate:1", "ctr0/Out:1"}));
  std::vector<std::vector<u32>> edges;
  for (const nRTGRF210::tRouteEdge& each : topography.information->edges)
    edges.push_back({each.from, each.to, each.group, each.record});
  // Each row is from, to, group, record, with vertices given by their position in the list above.
  // The edge over PFI0-3 becomes four edges whose record rises with the terminal, so PFI2 gets {2,
  // 4, 0, 2}; its second edge, marked 0.4, leads to ctr0/Gate as {2, 5, 0, 4}.
  EXPECT_EQ(
      edges,
      (std::vector<std::vector<u32>>{
          {0, 4, 0, 0}, {1, 4, 0, 1}, {2, 4, 0, 2}, {3, 4, 0, 3}, {2, 5, 0, 4}, {5, 6, 1, 0}, {6, 3, 1, 1}}));

  void* workspace = nullptr;
  tStatus2 status;
  tComponentConfigurationNode* nodes = tDecompressor::decompressComponents(
      0x01004012, 7, bytes(kComponents), kComponents.size(), kGroupSizes, 2, workspace, status);
  ASSERT_TRUE(status.isSuccess());
  std::vector<tRouteValue> records;
  // The nodes form one flat array with the groups back to back, so group 1 starts at index 5. The
  // fixture relies on this when it passes nodes + 5 to the second routable.
  for (u32 i = 0; i < 7; ++i) records.push_back({nodes[i].selector, nodes[i].value});
  EXPECT_EQ(records, (std::vector<tRouteValue>{{0x08000026, 0},
                                               {0x08000026, 1},
                                               {0x08000026, 2},
                                               {0x08000026, 3},
                                               {0x0800000A, 2},
                                               {7, 1},
                                               {0x08000056, 9}}));
  // Cleanup also nulls the caller's two pointers.
  tDecompressor::cleanupComponentDecompression(nodes, workspace, status);
  EXPECT_EQ(nodes, nullptr);
  EXPECT_EQ(workspace, nullptr);
}

TEST(Decompressor, RefusesBlocksThatDoNotMatch) {
  struct tCase {
    std::string_view block;
    u32 version;
    u32 sizeWord;
    u32 aiCount;
  };
  const tCase cases[] = {
      {kGraph, 0x01004011, 7, 1},                                // another generator
      {kGraph, 0x01004012, 8, 1},                                // vertex count
      {kGraph, 0x01004012, 7, 2},                                // a set's count
      {"set AO ao/StartTrigger", 0x01004012, 1, 0},              // a set the table does not name
      {"terminals PFI0 PFI0", 0x01004012, 2, 0},                 // a name twice
      {"terminals PFI0; edge PFI0 PFI9 0.0", 0x01004012, 1, 0},  // an edge to nowhere
      {"terminals PFI3-1", 0x01004012, 0, 0},                    // a range backwards
      {"route PFI0", 0x01004012, 0, 0},                          // no such statement
  };
  for (const tCase& each : cases) {
    const u32 words[] = {each.aiCount, 2, 0};
    tDecompressed topography;
    topography.information =
        tDecompressor::decompressTopography(each.version, each.sizeWord, bytes(each.block), each.block.size(),
                                            words, 3, kNames, topography.buffer, topography.code);
    // A refusal reports its code and leaves both pointers null, so no half-built graph reaches the
    // caller.
    EXPECT_EQ(topography.code, -50150) << each.block;
    EXPECT_EQ(topography.information, nullptr);
    EXPECT_EQ(topography.buffer, nullptr);
  }
  // The size word 8 agrees with 5 + 3, so the totals match each other and only the block, which
  // holds 2 records in group 1, contradicts them.
  const u32 wrongSizes[] = {5, 3};
  void* workspace = nullptr;
  tStatus2 status;
  EXPECT_EQ(tDecompressor::decompressComponents(0x01004012, 8, bytes(kComponents), kComponents.size(),
                                                wrongSizes, 2, workspace, status),
            nullptr);
  EXPECT_EQ(status.getCode(), -50150);
  EXPECT_EQ(workspace, nullptr);
}

TEST(Decompressor, ReportsRefusedStorageAtEveryAllocation) {
  // Round n refuses the nth allocation. The first round that succeeds made fewer than n
  // allocations, so the loop reaches each of them without knowing how many there are.
  for (u64 n = 1;; ++n) {
    tDecompressed topography;
    tAllocationControl::failNth(n);
    topography.information =
        tDecompressor::decompressTopography(0x01004012, 7, bytes(kGraph), kGraph.size(), kGraphWords, 3,
                                            kNames, topography.buffer, topography.code);
    // In the last round the refusal is still pending, so it is withdrawn before anything else
    // allocates.
    tAllocationControl::reset();
    if (topography.code == 0) {
      EXPECT_NE(topography.information, nullptr);
      break;
    }
    EXPECT_EQ(topography.code, -50352) << n;
    EXPECT_EQ(topography.buffer, nullptr);
  }
}

// A topography class of the test, registered by name, over kGraph; it counts its decompressions.
class tTestTopography final : public nOBMOD100::tClassHead<tTestTopography, "test::nRoute::tTopography",
                                                           nRTGRF230::iReferenceCountingTopography> {
 public:
  const tTopographyInformation* getTopographyInformation() override { return information; }
  void addReference(i32& status) override {
    // An error status returns before the increment, so such a call takes no reference. The
    // increment is part of the condition: the first caller sees 0 and goes on to decompress, later
    // ones are counted and share the graph.
    if (status < 0 || references++ > 0) return;
    ++decompressions;
    information = tDecompressor::decompressTopography(0x01004012, 7, bytes(kGraph), kGraph.size(),
                                                      kGraphWords, 3, kNames, buffer, status);
  }
  void removeReference(i32& status) override {
    // Runs under an error status too, so that teardown can give the reference back; the last one
    // out frees the graph.
    if (--references == 0) tDecompressor::cleanupTopographyDecompression(information, buffer, status);
  }
  nOBMOD100::tObject* clone(i32& status) const override { return newInstance(status); }
  void writeExternal(nOBMOD100::iObjectWriter&, i32&) const override {}
  void readExternal(nOBMOD100::iObjectReader&, i32&) override {}

  // Static, so instances created by class name share one graph and one count, and tests can read
  // both without holding an instance.
  static inline const tTopographyInformation* information = nullptr;
  static inline void* buffer = nullptr;
  static inline u32 references = 0;
  static inline u32 decompressions = 0;
};

// Each test starts with one device in the pool that offers both terminal sets, with board as
// routable 0 and counter as routable 1.
class RoutingPool : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(status.isSuccess());
    pool = nRTGRF210::tPoolOfRoutingPools::instance(status);
    // The counter is static and keeps its value from the test before, so it is set back here.
    tTestTopography::decompressions = 0;
    // The component table must exist before build(), which hands pointers into it to the
    // routables' entries.
    nodes = tDecompressor::decompressComponents(0x01004012, 7, bytes(kComponents), kComponents.size(),
                                                kGroupSizes, 2, workspace, status);
    node = build(0x3);
    pool->addDevice(device, node, status);
    ASSERT_TRUE(status.isSuccess());
  }
  // Uses a status of its own, because a test may end with an error in the shared one. The node
  // goes before the table its entries point into. When a test has already removed the device,
  // removeDevice answers null and the delete does nothing.
  void TearDown() override {
    tStatus2 scratch;
    delete pool->removeDevice(device, scratch);
    tDecompressor::cleanupComponentDecompression(nodes, workspace, scratch);
    EXPECT_EQ(tTestTopography::references, 0u);
  }
  // The routable's index, the first argument of addRoutable2, matches the group number of the
  // graph and comes back in tProgrammedRoute: 0 takes the five records of group 0, 1 the two of
  // group 1. The caller owns the node until addDevice accepts it.
  nRTGRF210::tRoutingDeviceNode* build(u32 mask) {
    auto* built = new (std::nothrow) nRTGRF210::tRoutingDeviceNode(status);
    built->setTopographyClassName("test::nRoute::tTopography", status);
    built->setTerminalSetsMask(mask, status);
    built->addRoutable2(0, &board, nodes, 5, 0, 0, status);
    built->addRoutable2(1, &counter, nodes + 5, 2, 0, 0, status);
    return built;
  }
  // Works on the fixture's status, so a test clears that after an expected refusal and before its
  // next call.
  std::vector<tProgrammedRoute> connect(std::string_view from, std::string_view to) {
    nKOSVA::tVector<tProgrammedRoute> programmed;
    pool->connect(device, from, to, programmed, status);
    return {programmed.begin(), programmed.end()};
  }

  // Being a member, the registration is in place before SetUp builds the first node that asks for
  // the class by name.
  nOBMOD100::tClassImplementation registration{tTestTopography::className(), &tTestTopography::newInstance,
                                               tTestTopography::deleter(), tTestTopography::classID()};
  const nOBMOD100::tGUID device{0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
  tStatus2 status;
  nRTGRF210::tPoolOfRoutingPools* pool = nullptr;
  void* workspace = nullptr;
  tComponentConfigurationNode* nodes = nullptr;
  nRTGRF210::tRoutingDeviceNode* node = nullptr;
  nACQTEST::tRecordingRoutable board;
  nACQTEST::tRecordingRoutable counter;
};

TEST_F(RoutingPool, ConnectsOverTheShortestPathAndReservesIt) {
  // The direct edge from PFI1 carries record 1 of group 0, which is selector 0x08000026 with value
  // 1.
  EXPECT_EQ(connect("PFI1", "ai/StartTrigger"), (std::vector<tProgrammedRoute>{{0, 0x08000026, 1}}));
  EXPECT_EQ(board.routes, (std::vector<tRouteValue>{{0x08000026, 1}}));
  EXPECT_EQ(board.committed, std::vector<std::size_t>{1});
  EXPECT_TRUE(counter.committed.empty());

  // Through two groups: each routable takes its list and one commit.
  EXPECT_EQ(connect("PFI2", "PFI3"),
            (std::vector<tProgrammedRoute>{{0, 0x0800000A, 2}, {1, 7, 1}, {1, 0x08000056, 9}}));
  // The path runs over records 0.4, 1.0 and 1.1: the board gets 0x0800000A=2, the counter 7=1 and
  // then 0x08000056=9.
  EXPECT_EQ(counter.routes, (std::vector<tRouteValue>{{7, 1}, {0x08000056, 9}}));
  EXPECT_EQ(counter.committed, std::vector<std::size_t>{2});
  // A terminal in the middle of the path is reserved, while the source stays free.
  EXPECT_TRUE(pool->isTerminalReserved(device, "ctr0/Gate"));
  EXPECT_FALSE(pool->isTerminalReserved(device, "PFI2"));
  ASSERT_TRUE(status.isSuccess());

  // Taken terminals: the destination itself, and a path whose only way is taken.
  connect("PFI0", "ai/StartTrigger");
  EXPECT_EQ(status.getCode(), -50103);
  status.clear();
  connect("PFI2", "ctr0/Out");
  EXPECT_EQ(status.getCode(), -50103);
  status.clear();

  // A route is named by its destination. Disconnecting it frees the terminals along its path and
  // leaves the other route alone.
  pool->disconnect(device, "PFI3", status);
  EXPECT_FALSE(pool->isTerminalReserved(device, "ctr0/Gate"));
  EXPECT_TRUE(pool->isTerminalReserved(device, "ai/StartTrigger"));
  connect("PFI2", "ctr0/Out");
  EXPECT_TRUE(status.isSuccess());
  // The gate lies on the route to ctr0/Out but is not its destination, so no route is found under
  // that name.
  pool->disconnect(device, "ctr0/Gate", status);
  EXPECT_EQ(status.getCode(), -50004);
}

TEST_F(RoutingPool, RefusesWhatTheDeviceDoesNotOffer) {
  struct tCase {
    std::string_view from;
    std::string_view to;
    i32 code;
  };
  const tCase cases[] = {
      {"PFI9", "ai/StartTrigger", -50004},  // no such terminal
      {"PFI0", "PFI0", -50004},             // to itself
      {"ai/StartTrigger", "PFI0", -50256},  // no path
  };
  for (const tCase& each : cases) {
    status.clear();
    EXPECT_TRUE(connect(each.from, each.to).empty());
    EXPECT_EQ(status.getCode(), each.code) << each.from << " " << each.to;
  }

  // A device without the counter's terminal set has no path through the counter.
  const nOBMOD100::tGUID other{1, 1, 1, {1, 1, 1, 1, 1, 1, 1, 1}};
  status.clear();
  // Mask 0x1 keeps the AI set and drops CTR0, which is bit 1.
  nRTGRF210::tRoutingDeviceNode* second = build(0x1);
  pool->addDevice(other, second, status);
  nKOSVA::tVector<tProgrammedRoute> programmed;
  pool->connect(other, "PFI2", "PFI3", programmed, status);
  // Both ends exist on this device, so the answer is that no path joins them and not that a
  // terminal is unknown.
  EXPECT_EQ(status.getCode(), -50256);
  // The second node shares the graph the first one decompressed.
  EXPECT_EQ(tTestTopography::decompressions, 1u);
  // Nor are its terminals an end of a route, though the graph has an edge from one.
  for (const auto& [from, to] : {std::pair{"ctr0/Out", "PFI3"}, std::pair{"PFI2", "ctr0/Gate"}}) {
    status.clear();
    pool->connect(other, from, to, programmed, status);
    EXPECT_EQ(status.getCode(), -50004) << from << " " << to;
  }
  EXPECT_TRUE(programmed.empty());
  EXPECT_TRUE(counter.routes.empty());
  status.clear();
  delete pool->removeDevice(other, status);

  // A second node for one device stays the caller's.
  nRTGRF210::tRoutingDeviceNode* again = build(0x3);
  pool->addDevice(device, again, status);
  EXPECT_EQ(status.getCode(), -50150);
  delete again;
}

TEST_F(RoutingPool, AFailingRoutableLeavesNothingReserved) {
  // The counter's list is 7=1, then 0x08000056=9. Failing at the second entry means a route has
  // already been made when the error comes, yet nothing is committed and the path is given up.
  counter.failAt = 0x08000056;
  connect("PFI2", "PFI3");
  EXPECT_EQ(status.getCode(), -50150);
  EXPECT_TRUE(counter.committed.empty());
  EXPECT_FALSE(pool->isTerminalReserved(device, "ctr0/Gate"));
  EXPECT_FALSE(pool->isTerminalReserved(device, "PFI3"));
}

TEST_F(RoutingPool, AWhollyReservedDeviceRoutesNothing) {
  pool->reserveAll(device, status);
  // The reservation is exclusive: asking again is refused, even for the same device.
  pool->reserveAll(device, status);
  EXPECT_EQ(status.getCode(), -50103);
  status.clear();
  // While the whole device is held, neither a route nor a single terminal can be taken.
  connect("PFI1", "ai/StartTrigger");
  EXPECT_EQ(status.getCode(), -50103);
  status.clear();
  pool->reserveTerminal(device, "PFI0", status);
  EXPECT_EQ(status.getCode(), -50103);
  status.clear();
  pool->releaseAll(device, status);
  connect("PFI1", "ai/StartTrigger");
  EXPECT_TRUE(status.isSuccess());

  const nOBMOD100::tGUID missing{9, 9, 9, {9, 9, 9, 9, 9, 9, 9, 9}};
  pool->reserveAll(missing, status);
  EXPECT_EQ(status.getCode(), -50004);
}

TEST_F(RoutingPool, RemovingADeviceFreesItsRoutesAndTopography) {
  connect("PFI1", "ai/StartTrigger");
  pool->reserveTerminal(device, "PFI0", status);
  // The pool hands the node back and the caller owns it from here. The route's terminals are freed
  // with the device, but the reservation made directly on PFI0 stays until it is released.
  EXPECT_EQ(pool->removeDevice(device, status), node);
  EXPECT_FALSE(pool->isTerminalReserved(device, "ai/StartTrigger"));
  EXPECT_TRUE(pool->isTerminalReserved(device, "PFI0"));
  pool->releaseTerminal(device, "PFI0", status);
  EXPECT_EQ(pool->removeDevice(device, status), nullptr);
  // The removed node still holds its reference to the topography; only deleting the node drops it
  // and frees the graph.
  EXPECT_EQ(tTestTopography::references, 1u);
  delete node;
  EXPECT_EQ(tTestTopography::references, 0u);
  EXPECT_EQ(tTestTopography::information, nullptr);
  EXPECT_TRUE(status.isSuccess());
}

TEST_F(RoutingPool, ANonRoutableTerminalIsLeftOutOfRoutesUntilEveryHolderGivesItBack) {
  pool->makeTerminalNonRoutable(device, "ctr0/Gate", 4, u"Cartridge", status);
  pool->makeTerminalNonRoutable(device, "ctr0/Gate", 4, u"CARTRIDGE", status);  // equal terms: stacked
  ASSERT_TRUE(status.isSuccess());
  // A hold with another attribute or another text is refused. The local status keeps these errors
  // out of the fixture's.
  for (const auto& [attribute, text] : {std::pair{5u, u"Cartridge"}, std::pair{4u, u"Other"}}) {
    tStatus2 other;
    pool->makeTerminalNonRoutable(device, "ctr0/Gate", attribute, text, other);
    EXPECT_EQ(other.getCode(), -50103);
  }
  connect("PFI2", "PFI3");  // the only way passes the gate
  EXPECT_EQ(status.getCode(), -50256);
  status.clear();
  // Named as an end of the route, the gate is reported as taken; as a step on the way it only
  // makes the path disappear.
  connect("ctr0/Gate", "ctr0/Out");
  EXPECT_EQ(status.getCode(), -50103);
  status.clear();
  // Being non-routable is kept apart from being reserved.
  EXPECT_FALSE(pool->isTerminalReserved(device, "ctr0/Gate"));

  // The text is compared without regard to case. Two holds were stacked, so the first return
  // leaves the gate non-routable, the second frees it and a third finds nothing to give back.
  pool->makeTerminalRoutable(device, "ctr0/Gate", 4, u"cartridge", status);
  EXPECT_FALSE(pool->isTerminalRoutable(device, "ctr0/Gate"));
  pool->makeTerminalRoutable(device, "ctr0/Gate", 4, u"Cartridge", status);
  EXPECT_TRUE(pool->isTerminalRoutable(device, "ctr0/Gate"));
  pool->makeTerminalRoutable(device, "ctr0/Gate", 4, u"Cartridge", status);
  EXPECT_EQ(status.getCode(), -50004);
  status.clear();
  EXPECT_EQ(connect("PFI2", "PFI3").size(), 3u);
  EXPECT_TRUE(status.isSuccess());
}

}  // namespace
