/*
 * Checks the process-wide resource pool and the identifiers that key it, using GoogleTest. The
 * identifier tests work on objects of their own and cover external bytes, equality, copying and
 * failed allocation. The pool tests register leaf pools under identifiers, then reserve and
 * release through the one shared pool and look at the leaf pools or their strategies for the
 * effect. That pool outlives each test, so entries may be left behind only under the two device
 * GUIDs that the fixture clears. A refusal stays in the status object, so tests clear it before
 * they use it for the next success check.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "platform/kosva/memory.h"
#include "platform/obmod/tByteStream.h"
#include "platform/rslay/tGeneralIdentifier.h"
#include "platform/rslay/tLeafResourcePool.h"
#include "platform/rslay/tMaskedIdentifier.h"
#include "platform/rslay/tResourcePool.h"

namespace {

using namespace nRSLAY100;
using nERTRC100::tStatus2;
using nOBMOD100::tGUID;

// The bytes within each multi-byte field differ, so a change of byte order shows up in the
// external form.
const tGUID kDevice(0x11223344, 0x5566, 0x7788, {1, 2, 3, 4, 5, 6, 7, 8});
const tGUID kOtherDevice(0x99, 0, 0, {});

struct tPrimitive {
  int id;
};
using tPool = tPrimitiveLeafPool<tPrimitive>;

// Removes whatever a test left in the process-wide pool.
struct tPoolFixture : ::testing::Test {
  // Runs after the locals of the test body are gone but before the fixture's members are. A leaf
  // pool declared inside a test must therefore be removed by that test. Removing a device that has
  // no entries is no error, so both calls are made whatever the test did.
  void TearDown() override {
    tStatus2 status;
    tResourcePool::instance(status)->removeResource(&kWholeDevice, status, 1);
    tResourcePool::instance(status)->removeResource(&kWholeOther, status, 1);
    EXPECT_EQ(tResourcePool::instance(status)->getEntryCount(), 0u);
  }
  tGeneralIdentifier general(const tGUID& guid, const char* name, u32 number = 0) {
    tStatus2 status;
    tGeneralIdentifier identifier(guid, name, number, status);
    EXPECT_TRUE(status.isSuccess());
    return identifier;
  }
  tResourcePool& pool() {
    tStatus2 status;
    return *tResourcePool::instance(status);
  }
  // As keys these match every identifier that carries the same GUID, so one call can address all
  // entries of a device.
  const tGUIDIdentifier kWholeDevice{kDevice};
  const tGUIDIdentifier kWholeOther{kOtherDevice};
  // Leaf pools outlive TearDown, which takes them out of the pool of pools.
  tPrimitive primitive{7};
  // All three wrap the same primitive, so getPrimitive() can't tell them apart; tests compare pool
  // addresses or reservation states instead. They stand after primitive and so are destroyed
  // before it.
  tPool leaf{&primitive}, second{&primitive}, foreign{&primitive};
};

// Returns a copy of the written bytes, because the writer that holds them ends with this call.
std::vector<u8> externalForm(const nOBMOD100::iExternalizable& object) {
  nOBMOD100::tByteStreamWriter writer;
  i32 status = 0;
  object.writeExternal(writer, status);
  EXPECT_EQ(status, 0);
  return {writer.getBytes().begin(), writer.getBytes().end()};
}

TEST(IdentifierTest, ExternalFormsAreLittleEndianAndPacked) {
  tStatus2 status;
  const tGeneralIdentifier general(kDevice, "ai", 0x0A0B0C0D, status);
  // The layout is 16 bytes of GUID, a 4-byte text length, the text without terminator, then the
  // 4-byte number: 16 + 4 + 2 + 4 = 26 bytes. The GUID's first three fields are stored low byte
  // first, its last eight bytes as they stand.
  EXPECT_EQ(externalForm(general),
            (std::vector<u8>{0x44, 0x33, 0x22, 0x11, 0x66, 0x55, 0x88, 0x77, 1,   2,    3,    4,    5,
                             6,    7,    8,    2,    0,    0,    0,    'a',  'i', 0x0D, 0x0C, 0x0B, 0x0A}));
  // Masks and numbers are written as their four value bytes alone, with no class tag or length in
  // front.
  EXPECT_EQ(externalForm(tMaskedIdentifier(0x80000001)), (std::vector<u8>{1, 0, 0, 0x80}));
  EXPECT_EQ(externalForm(tNumberIdentifier(7)), (std::vector<u8>{7, 0, 0, 0}));

  const std::vector<u8> bytes = externalForm(general);
  nOBMOD100::tByteStreamReader reader(bytes);
  tGeneralIdentifier read;
  i32 code = 0;
  read.readExternal(reader, code);
  EXPECT_EQ(code, 0);
  // Equality of general identifiers takes in GUID, text and number, so this one check covers all
  // that was read back.
  EXPECT_EQ(read.equalTo(&general), 1u);
  EXPECT_EQ(read.getText(), "ai");
}

TEST(IdentifierTest, EqualityGoesByClassAndValueAndAGUIDCoversItsDevice) {
  tStatus2 status;
  const tGeneralIdentifier ai(kDevice, "ai", 0, status);
  const tGeneralIdentifier ai1(kDevice, "ai", 1, status);
  const tGeneralIdentifier ao(kDevice, "ao", 0, status);
  const tGUIDIdentifier device(kDevice);
  const tNumberIdentifier zero(0);
  EXPECT_EQ(ai.equalTo(&ai), 1u);
  EXPECT_EQ(ai.equalTo(&ai1), 0u);
  EXPECT_EQ(ai.equalTo(&ao), 0u);
  // Equality is not symmetric: a general identifier never equals the bare GUID, yet the bare GUID
  // equals it below. Swapping receiver and argument changes the answer.
  EXPECT_EQ(ai.equalTo(&device), 0u);
  EXPECT_EQ(ai.equalTo(nullptr), 0u);
  EXPECT_EQ(device.equalTo(&ai), 1u);
  EXPECT_EQ(device.equalTo(&zero), 0u);
  EXPECT_EQ(tGUIDIdentifier(kOtherDevice).equalTo(&ai), 0u);
  EXPECT_EQ(zero.equalTo(&ai), 0u);
  // Since device equals ai, both must hash alike, or a hashed lookup could miss the match. The
  // text therefore can't go into the hash.
  EXPECT_EQ(device.hash(), ai.hash());
}

TEST(IdentifierTest, AssignmentAndCloneCopyTheValueAndKeepTheChain) {
  tStatus2 status;
  tGeneralIdentifier source(kDevice, "ao", 3, status);
  tNumberIdentifier sourceNext(1), targetNext(2);
  source.setNextIdentifier(&sourceNext);
  tGeneralIdentifier target;
  target.setNextIdentifier(&targetNext);
  target = source;
  EXPECT_EQ(target.equalTo(&source), 1u);
  // The link belongs to the identifier's place in a chain, not to its value, so assignment leaves
  // the target's own link alone.
  EXPECT_EQ(target.getNextIdentifier(), &targetNext);

  i32 code = 0;
  nOBMOD100::tObject* copy = source.clone(code);
  ASSERT_NE(copy, nullptr);
  auto* typed = nOBMOD100::cast<tGeneralIdentifier>(copy);
  ASSERT_NE(typed, nullptr);
  EXPECT_EQ(typed->equalTo(&source), 1u);
  // A clone starts unlinked, even though its source has a successor.
  EXPECT_EQ(typed->getNextIdentifier(), nullptr);
  nOBMOD100::deleteObject(copy);
}

TEST(IdentifierTest, AFailedTextAllocationIsRecordedAndReported) {
  tStringIdentifier identifier;
  tStatus2 status;
  // Makes the first allocation inside setText fail. The control is reset before the checks, so the
  // clone further down fails because the identifier remembers the failure, not because memory is
  // short.
  nKOSVA::tAllocationControl::failNth(1);
  identifier.setText("tAI_ADC", status);
  nKOSVA::tAllocationControl::reset();
  EXPECT_EQ(status.getCode(), -50352);
  EXPECT_TRUE(identifier.allocationFailed());
  i32 code = 0;
  EXPECT_EQ(identifier.clone(code), nullptr);
  EXPECT_EQ(code, -50352);
}

TEST_F(tPoolFixture, ExclusivePoolGrantsOneOwnerAtATime) {
  const tGeneralIdentifier name = general(kDevice, "ai");
  tStatus2 status;
  pool().addResource(&name, &leaf, status);
  ASSERT_TRUE(status.isSuccess());
  EXPECT_EQ(leaf.isEmpty(status), 0u);

  iResourcePool* grant = pool().reserveResource(&name, nullptr, status);
  auto* typed = nOBMOD100::cast<tPool>(grant);
  ASSERT_NE(typed, nullptr);
  EXPECT_EQ(typed->getPrimitive(), &primitive);
  EXPECT_EQ(isReserved(leaf), 1u);

  // The pool is still held, so the second request yields null and leaves its code in status.
  EXPECT_EQ(pool().reserveResource(&name, nullptr, status), nullptr);
  EXPECT_EQ(status.getCode(), -50103);

  // Giving back needs no memory.
  status.clear();
  nKOSVA::tAllocationControl::failFrom(1);
  // Any error raised here would stay in status, which is not cleared again before the final
  // success check.
  pool().releaseResource(&name, nullptr, status);
  nKOSVA::tAllocationControl::reset();
  EXPECT_EQ(isReserved(leaf), 0u);
  EXPECT_NE(pool().reserveResource(&name, nullptr, status), nullptr);
  pool().releaseResource(&name, nullptr, status);
  EXPECT_TRUE(status.isSuccess());
}

TEST_F(tPoolFixture, UnknownIdentifiersDuplicatesAndNullsAreRefused) {
  const tGeneralIdentifier name = general(kDevice, "ai");
  const tGeneralIdentifier other = general(kDevice, "ao");
  // Each case runs against a pool that holds only name, and gets a status of its own so that one
  // refusal can't colour the next result. The lambdas capture by reference and run only after name
  // has been registered.
  struct tCase {
    const char* what;
    std::function<void(tStatus2&)> call;
    i32 expected;
  } cases[] = {
      {"reserve unknown", [&](tStatus2& s) { pool().reserveResource(&other, nullptr, s); }, -50004},
      {"release unknown", [&](tStatus2& s) { pool().releaseResource(&other, nullptr, s); }, -50004},
      {"duplicate", [&](tStatus2& s) { pool().addResource(&name, &second, s); }, -50150},
      {"null pool", [&](tStatus2& s) { pool().addResource(&other, nullptr, s); }, -50004},
      {"null identifier", [&](tStatus2& s) { pool().reserveResource(nullptr, nullptr, s); }, -50004},
      {"remove unknown", [&](tStatus2& s) { pool().removeResource(&other, s, 1); }, 0},
  };
  tStatus2 status;
  pool().addResource(&name, &leaf, status);
  for (tCase& each : cases) {
    tStatus2 result;
    each.call(result);
    EXPECT_EQ(result.getCode(), each.expected) << each.what;
  }
  // Still one entry: no case added or removed anything, and the refused duplicate left second
  // unattached.
  EXPECT_EQ(pool().getEntryCount(), 1u);
  EXPECT_EQ(second.isEmpty(status), 1u);
}

TEST_F(tPoolFixture, LeafPoolIsHandedTheNextIdentifierOfTheChain) {
  // Grants every request and keeps only the pointer it was given, so the test can compare
  // addresses. With no held state, the second reservation below succeeds without a release in
  // between.
  struct tRecordingStrategy final : iReservationStrategy {
    u32 reserve(const iResourceIdentifier* identifier, tStatus2&) override {
      seen = identifier;
      return 1;
    }
    void release(const iResourceIdentifier* identifier, tStatus2&) override { released = identifier; }
    const iResourceIdentifier* seen = nullptr;
    const iResourceIdentifier* released = nullptr;
  };
  struct tRecordingPool final
      : nOBMOD100::tClassHead<tRecordingPool, "test::tRecordingPool", tLeafResourcePool> {
    u32 isReserved(tStatus2& /*status*/) const override { return 0; }
    iReservationStrategy& getStrategy() override { return strategy; }
    tRecordingStrategy strategy;
  };
  tRecordingPool recorder;
  tGeneralIdentifier name = general(kDevice, "ao");
  tStatus2 status;
  pool().addResource(&name, &recorder, status);

  EXPECT_EQ(pool().reserveResource(&name, nullptr, status), &recorder);
  // Without a successor, the strategy receives the very identifier that was used for the lookup.
  EXPECT_EQ(recorder.strategy.seen, &name);
  tMaskedIdentifier lines(0x3);
  name.setNextIdentifier(&lines);
  pool().reserveResource(&name, nullptr, status);
  // Once linked, name selects the pool and its successor goes to the strategy, here the mask 0x3.
  // Release has to follow the same rule, or a strategy would give back something other than it
  // granted.
  EXPECT_EQ(recorder.strategy.seen, &lines);
  pool().releaseResource(&name, nullptr, status);
  EXPECT_EQ(recorder.strategy.released, &lines);
  EXPECT_TRUE(status.isSuccess());
  // recorder is a local of this body and would be gone by the time TearDown runs.
  pool().removeResource(&name, status, 1);
}

TEST_F(tPoolFixture, BareGUIDReservesEveryPoolOfTheDeviceOrNone) {
  tPool& ai = leaf;
  tPool& ao = second;
  const tGeneralIdentifier aiName = general(kDevice, "ai"), aoName = general(kDevice, "ao");
  const tGeneralIdentifier foreignName = general(kOtherDevice, "ai");
  tStatus2 status;
  pool().addResource(&aiName, &ai, status);
  pool().addResource(&aoName, &ao, status);
  pool().addResource(&foreignName, &foreign, status);

  EXPECT_NE(pool().reserveResource(&kWholeDevice, nullptr, status), nullptr);
  // Expected is 1 + 1 + 0, as the other device's pool is not touched.
  EXPECT_EQ(isReserved(ai) + isReserved(ao) + isReserved(foreign), 2u);
  pool().releaseResource(&kWholeDevice, nullptr, status);
  EXPECT_EQ(isReserved(ai) + isReserved(ao), 0u);

  // One pool already held: the device as a whole is refused and nothing else stays reserved.
  pool().reserveResource(&aoName, nullptr, status);
  // ao already has an owner. Whichever pool is tried first, ai must end up free and ao must stay
  // with that owner, so the undo may cover only what this call itself took.
  EXPECT_EQ(pool().reserveResource(&kWholeDevice, nullptr, status), nullptr);
  EXPECT_EQ(status.getCode(), -50103);
  EXPECT_EQ(isReserved(ai), 0u);
  EXPECT_EQ(isReserved(ao), 1u);

  status.clear();
  // Both entries go although ao is still reserved, and each leaf pool then reports itself empty.
  // The one entry left is foreign.
  pool().removeResource(&kWholeDevice, status, 1);
  EXPECT_TRUE(status.isSuccess());
  EXPECT_EQ(pool().getEntryCount(), 1u);
  EXPECT_EQ(ai.isEmpty(status) + ao.isEmpty(status), 2u);
  EXPECT_EQ(foreign.isEmpty(status), 0u);
}

// Grants one reservation at a time and counts what it is asked.
struct tOneAtATime final : iReservationStrategy {
  // Counts refused requests too, so reserves is the number of calls, not of grants.
  u32 reserve(const iResourceIdentifier*, tStatus2& status) override {
    ++reserves;
    if (held) {
      status.raise(-50103);
      return 0;
    }
    held = true;
    return 1;
  }
  // Frees the flag whoever calls, so one release too many would show as held being false.
  void release(const iResourceIdentifier*, tStatus2&) override {
    ++releases;
    held = false;
  }
  bool held = false;
  int reserves = 0;
  int releases = 0;
};

// Holds its strategy by reference, so the strategy must outlive the pool. Its isReserved is a
// constant 0; tests look at the strategy's own state instead.
struct tSharingPool final : nOBMOD100::tClassHead<tSharingPool, "test::tSharingPool", tLeafResourcePool> {
  explicit tSharingPool(iReservationStrategy& strategy) : strategy_(strategy) {}
  iReservationStrategy& getStrategy() override { return strategy_; }
  u32 isReserved(tStatus2& /*status*/) const override { return 0; }
  iReservationStrategy& strategy_;
};

// Two pools over one strategy, such as a port and its latching adaptor, are one resource: the whole
// device takes it once, and one of them alone still excludes the other.
TEST_F(tPoolFixture, PoolsSharingAStrategyAreReservedOnceForTheWholeDevice) {
  tOneAtATime lines;
  tSharingPool port(lines), latching(lines);
  const tGeneralIdentifier portName = general(kDevice, "port"), latchingName = general(kDevice, "latching");
  const tGeneralIdentifier aiName = general(kDevice, "ai");
  tStatus2 status;
  pool().addResource(&aiName, &leaf, status);
  pool().addResource(&portName, &port, status);
  pool().addResource(&latchingName, &latching, status);

  EXPECT_NE(pool().reserveResource(&kWholeDevice, nullptr, status), nullptr);
  EXPECT_EQ(status.getCode(), 0);
  // A second call on the shared strategy would find held set and raise -50103, refusing the whole
  // device because of its own reservation.
  EXPECT_EQ(lines.reserves, 1);
  EXPECT_EQ(isReserved(leaf), 1u);
  pool().releaseResource(&kWholeDevice, nullptr, status);
  EXPECT_EQ(lines.releases, 1);
  EXPECT_FALSE(lines.held);

  EXPECT_NE(pool().reserveResource(&portName, nullptr, status), nullptr);
  // The port's reservation set held in the common strategy, so latching is refused though it was
  // never reserved itself.
  EXPECT_EQ(pool().reserveResource(&latchingName, nullptr, status), nullptr);
  EXPECT_EQ(status.getCode(), -50103);
  status.clear();
  // Refused: what the whole device took before the refusal is given back, once.
  EXPECT_EQ(pool().reserveResource(&kWholeDevice, nullptr, status), nullptr);
  EXPECT_EQ(isReserved(leaf), 0u);
  // The port's earlier reservation survives the refused request; the undo must not release a
  // strategy that the request failed to get.
  EXPECT_TRUE(lines.held);
  // The two pools go with the test.
  status.clear();
  pool().removeResource(&kWholeDevice, status, 1);
}

TEST_F(tPoolFixture, APoolUnderTheBareGUIDAnswersEveryRequestForItsDevice) {
  tPool& placeholder = leaf;
  tStatus2 status;
  pool().addResource(&kWholeDevice, &placeholder, status);
  const tGeneralIdentifier aiName = general(kDevice, "ai");
  // The entry's key is the bare GUID, which equals any general identifier of its device, so no
  // entry named "ai" is needed.
  EXPECT_EQ(pool().reserveResource(&aiName, nullptr, status), &placeholder);
  pool().releaseResource(&aiName, nullptr, status);
  EXPECT_TRUE(status.isSuccess());
  EXPECT_EQ(isReserved(placeholder), 0u);
}

TEST_F(tPoolFixture, AFailedAdditionLeavesNothingBehind) {
  const tGeneralIdentifier name = general(kDevice, "ai");
  // Taken after name exists, so the baseline already includes any memory name holds.
  const u64 live = nKOSVA::tAllocationControl::liveBlocks();
  // Fails a later allocation in each round until n exceeds the number addResource makes. If it
  // made three, rounds 1 to 3 would fail and round 4 would succeed and end the loop.
  for (u64 n = 1;; ++n) {
    tStatus2 status;
    nKOSVA::tAllocationControl::failNth(n);
    pool().addResource(&name, &leaf, status);
    nKOSVA::tAllocationControl::reset();
    if (status.isSuccess()) break;
    EXPECT_EQ(status.getCode(), -50352);
    EXPECT_EQ(pool().getEntryCount(), 0u);
    // An unchanged block count shows that what was allocated before the failing step has been
    // freed again.
    EXPECT_EQ(nKOSVA::tAllocationControl::liveBlocks(), live);
  }
  EXPECT_EQ(pool().getEntryCount(), 1u);
}

TEST_F(tPoolFixture, ReservationsFromSeveralThreadsGrantOneOwnerAtATime) {
  const tGeneralIdentifier name = general(kDevice, "ai");
  tStatus2 status;
  pool().addResource(&name, &leaf, status);
  std::atomic<int> holders{0}, grants{0};
  std::atomic<bool> overlapped{false};
  std::thread workers[4];
  for (std::thread& worker : workers) {
    worker = std::thread([&] {
      for (int i = 0; i < 200; ++i) {
        tStatus2 result;
        // Losing the race is a normal outcome, but it must carry the code for a held pool. The
        // thread doesn't retry and moves on to its next round.
        if (pool().reserveResource(&name, nullptr, result) == nullptr) {
          EXPECT_EQ(result.getCode(), -50103);
          continue;
        }
        if (++holders > 1) overlapped = true;
        ++grants;
        // Must come before the release. Once the pool is free another thread may be granted it at
        // once, and its increment would reach 2 while this one still counted, reporting an overlap
        // that never was.
        --holders;
        pool().releaseResource(&name, nullptr, result);
        EXPECT_TRUE(result.isSuccess());
      }
    });
  }
  // The threads use this body's locals by reference, so they must end before it does, and before
  // the results are read.
  for (std::thread& worker : workers) worker.join();
  EXPECT_FALSE(overlapped.load());
  // The first request to reach the free pool has to be granted, so zero grants would mean that
  // nothing was tested.
  EXPECT_GT(grants.load(), 0);
  EXPECT_EQ(isReserved(leaf), 0u);
}

}  // namespace
