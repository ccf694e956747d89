#include <gtest/gtest.h>

#include "platform/obmod/tByteStream.h"
#include "platform/rslay/tGeneralIdentifier.h"
#include "platform/rslay/tResourcePool.h"
#include "source/package/staticConstruction.h"
#include "source/toolbox/tInterchangeableResourcePool.h"

namespace {

using namespace nACQRT100;
using nRSLAY100::tGeneralIdentifier;
using nRSLAY100::tResourcePool;

struct tEndpoint {
  int number;
};
using tEndpointPool = nRSLAY100::tPrimitiveLeafPool<tEndpoint>;

// Three endpoint pools as the members of one interchangeable pool in the pool of pools, reserved as
// supervisors do: a general identifier with a member identifier chained behind it.
struct tInterchangeableFixture : ::testing::Test {
  void SetUp() override {
    callStaticConstructors();
    for (tEndpointPool& each : endpoints) pool.addMember({&each, 0});
    tStatus2 status;
    name = tGeneralIdentifier(nOBMOD100::tGUID(1, 2, 3, {}), "endpoints", 0, status);
    resourcePool().addResource(&name, &pool, status);
    ASSERT_TRUE(status.isSuccess());
  }
  void TearDown() override {
    tStatus2 status;
    resourcePool().removeResource(&name, status, 1);
    callStaticDestructors();
  }
  static tResourcePool& resourcePool() {
    tStatus2 status;
    return *tResourcePool::instance(status);
  }
  // Reserves with a member identifier; answers the endpoint's number, or -1 when none was granted.
  int reserve(tMutableNumberIdentifier& member, tStatus2& status) {
    tGeneralIdentifier request = name;
    request.setNextIdentifier(&member);
    auto* granted = nOBMOD100::cast<tEndpointPool>(resourcePool().reserveResource(&request, nullptr, status));
    return granted != nullptr ? granted->getPrimitive()->number : -1;
  }
  void release(tMutableNumberIdentifier& member, tStatus2& status) {
    tGeneralIdentifier request = name;
    request.setNextIdentifier(&member);
    resourcePool().releaseResource(&request, nullptr, status);
  }

  tEndpoint numbers[3] = {{10}, {11}, {12}};
  tEndpointPool endpoints[3] = {tEndpointPool(&numbers[0]), tEndpointPool(&numbers[1]),
                                tEndpointPool(&numbers[2])};
  tInterchangeableResourcePool pool;
  tGeneralIdentifier name;
};

TEST_F(tInterchangeableFixture, AnyMemberTakesTheFirstFreeAndReleaseRestoresTheRequest) {
  tMutableNumberIdentifier first, second;
  tStatus2 status;
  EXPECT_EQ(reserve(first, status), 10);
  EXPECT_EQ(first.getCurrent(), 0);
  EXPECT_EQ(reserve(second, status), 11);
  EXPECT_EQ(second.getCurrent(), 1);
  EXPECT_EQ(isReserved(pool), 1u);

  // Reserved again without a release, the identifier asks for the member it holds.
  EXPECT_EQ(reserve(first, status), -1);
  EXPECT_EQ(status.getCode(), -50103);

  status.clear();
  release(first, status);
  EXPECT_TRUE(status.isSuccess());
  EXPECT_EQ(first.getCurrent(), -1);
  tMutableNumberIdentifier third;
  EXPECT_EQ(reserve(third, status), 10);
  release(second, status);
  release(third, status);
  EXPECT_EQ(isReserved(pool), 0u);
}

TEST_F(tInterchangeableFixture, RefusalsByIndex) {
  struct tCase {
    i32 requested;
    i32 expected;
  } cases[] = {{1, -50103}, {3, -50003}, {-2, -50003}, {-1, -50103}};
  tMutableNumberIdentifier holders[3] = {tMutableNumberIdentifier(0), tMutableNumberIdentifier(1),
                                         tMutableNumberIdentifier(2)};
  tStatus2 status;
  EXPECT_EQ(reserve(holders[1], status), 11);
  for (const tCase& each : cases) {
    if (each.requested == -1) {
      reserve(holders[0], status);
      reserve(holders[2], status);
    }
    tMutableNumberIdentifier member(each.requested);
    tStatus2 result;
    EXPECT_EQ(reserve(member, result), -1) << each.requested;
    EXPECT_EQ(result.getCode(), each.expected) << each.requested;
    EXPECT_EQ(member.getCurrent(), each.requested);
  }
  ASSERT_TRUE(status.isSuccess());
  for (tMutableNumberIdentifier& each : holders) release(each, status);
  EXPECT_EQ(isReserved(pool), 0u);
}

// The device reserved as a whole holds every member, and only when none is held.
TEST_F(tInterchangeableFixture, TheWholeDeviceTakesEveryMember) {
  const nRSLAY100::tGUIDIdentifier device(nOBMOD100::tGUID(1, 2, 3, {}));
  tMutableNumberIdentifier member(2);
  tStatus2 status;
  EXPECT_EQ(reserve(member, status), 12);
  tStatus2 refused;
  EXPECT_EQ(resourcePool().reserveResource(&device, nullptr, refused), nullptr);
  EXPECT_EQ(refused.getCode(), -50103);
  release(member, status);

  EXPECT_EQ(resourcePool().reserveResource(&device, nullptr, status), &pool);
  ASSERT_TRUE(status.isSuccess());
  tMutableNumberIdentifier any;
  refused.clear();
  EXPECT_EQ(reserve(any, refused), -1);
  EXPECT_EQ(refused.getCode(), -50103);
  resourcePool().releaseResource(&device, nullptr, status);
  EXPECT_TRUE(status.isSuccess());
  EXPECT_EQ(isReserved(pool), 0u);
  EXPECT_EQ(reserve(any, status), 10);
  release(any, status);
}

TEST(InterchangeableResourcePoolTest, EmptyPoolAndForeignIdentifiers) {
  tInterchangeableResourcePool pool;
  EXPECT_EQ(isReserved(pool), 0u);
  tMutableNumberIdentifier any;
  tStatus2 status;
  EXPECT_EQ(pool.reserve(&any, status), 0u);
  EXPECT_EQ(status.getCode(), -50103);

  tEndpoint endpoint{1};
  tEndpointPool member(&endpoint);
  pool.addMember({&member, 1});
  const nRSLAY100::tNumberIdentifier foreign(0);
  tStatus2 wrong;
  EXPECT_EQ(pool.reserve(&foreign, wrong), 0u);
  EXPECT_EQ(wrong.getCode(), -89000);
  EXPECT_EQ(pool.reserveResource(&foreign, nullptr, wrong), nullptr);

  // A release with a foreign identifier reports it and leaves the member as it was, also under an
  // error the caller already holds.
  tStatus2 released;
  pool.release(&foreign, released);
  EXPECT_EQ(released.getCode(), -89000);
  EXPECT_EQ(isReserved(pool), 1u);
  tMutableNumberIdentifier holder(0);
  holder.setCurrent(0);
  tStatus2 failing(-1);
  pool.release(&holder, failing);
  EXPECT_EQ(isReserved(pool), 0u);
  EXPECT_EQ(failing.getCode(), -1);
}

TEST(MutableNumberIdentifierTest, FormEqualityAndClone) {
  callStaticConstructors();
  tMutableNumberIdentifier identifier(2);
  identifier.setCurrent(-1);
  nOBMOD100::tByteStreamWriter writer;
  i32 code = 0;
  identifier.writeExternal(writer, code);
  const std::vector<u8> bytes(writer.getBytes().begin(), writer.getBytes().end());
  EXPECT_EQ(bytes, (std::vector<u8>{2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));

  tMutableNumberIdentifier read;
  nOBMOD100::tByteStreamReader reader(bytes);
  read.readExternal(reader, code);
  EXPECT_EQ(read.equalTo(&identifier), 1u);
  tMutableNumberIdentifier other(2);
  EXPECT_EQ(other.equalTo(&identifier), 0u);
  const nRSLAY100::tNumberIdentifier number(2);
  EXPECT_EQ(identifier.equalTo(&number), 0u);
  EXPECT_EQ(identifier.equalTo(nullptr), 0u);
  EXPECT_EQ(identifier.hash(), 0u);

  nOBMOD100::tObject* copy = identifier.clone(code);
  auto* typed = nOBMOD100::cast<tMutableNumberIdentifier>(copy);
  ASSERT_NE(typed, nullptr);
  EXPECT_EQ(typed->getRequested(), 2);
  EXPECT_EQ(typed->getCurrent(), -1);
  nOBMOD100::deleteObject(copy);
  EXPECT_EQ(code, 0);
  callStaticDestructors();
}

}  // namespace
