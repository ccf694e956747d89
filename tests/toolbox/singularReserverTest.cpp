// The singular reserver against the framework's pool of pools, with leaf pools that count what they
// are asked and answer as the test says.
#include <gtest/gtest.h>

#include "platform/rslay/tGeneralIdentifier.h"
#include "platform/rslay/tLeafResourcePool.h"
#include "source/toolbox/tSingularReserver.h"
#include "tests/toolbox/toolboxFakes.h"

namespace {

using namespace nACQRT100;
using namespace nToolboxTest;
using nRSLAY100::iResourceIdentifier;
using nRSLAY100::tResourcePool;

struct tPrimitive {};
struct tOtherPrimitive {};

template <class T>
class tCountingLeafPool final : public nOBMOD100::tClassHead<tCountingLeafPool<T>, "test::tCountingLeafPool",
                                                             nRSLAY100::tLeafResourcePool>,
                                public nRSLAY100::iReservationStrategy {
 public:
  explicit tCountingLeafPool(T* primitive) : primitive_(primitive) {}
  T* getPrimitive() const { return primitive_; }
  u32 isReserved(tStatus2& /*status*/) const override { return reserved_; }
  nRSLAY100::iReservationStrategy& getStrategy() override { return *this; }
  u32 reserve(const iResourceIdentifier*, tStatus2& status) override {
    ++reserves;
    report(answerCode, status);
    reserved_ = grant;
    return grant;
  }
  void release(const iResourceIdentifier*, tStatus2&) override {
    ++releases;
    reserved_ = 0;
  }

  u32 grant = 1;
  i32 answerCode = 0;
  int reserves = 0;
  int releases = 0;

 private:
  T* primitive_;
  u32 reserved_ = 0;
};

class SingularReserverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tStatus2 status;
    identifier.setText("Primitive", status);
    reserver.setIdentifier(&identifier);
    reserver.setRuntimeFacade(nullptr);
  }
  void TearDown() override {
    tStatus2 status;
    pool().removeResource(&identifier, status, 1);
    EXPECT_EQ(pool().getEntryCount(), 0u);
  }
  static tResourcePool& pool() {
    tStatus2 status;
    return *tResourcePool::instance(status);
  }
  void put(nRSLAY100::iLeafResourcePool& member) {
    tStatus2 status;
    pool().addResource(&identifier, &member, status);
    ASSERT_EQ(status.getCode(), 0);
  }

  nRSLAY100::tStringIdentifier identifier;
  tPrimitive primitive;
  // Leaf pools outlive TearDown, which takes them out of the pool of pools.
  tCountingLeafPool<tPrimitive> leaf{&primitive};
  tCountingLeafPool<tOtherPrimitive> otherClass{nullptr};
  tCountingLeafPool<tPrimitive> noPrimitive{nullptr};
  tSingularReserver<tCountingLeafPool<tPrimitive>> reserver;
};

TEST_F(SingularReserverTest, HoldsTheGrantedPrimitiveUntilReleased) {
  put(leaf);
  tStatus2 status;
  reserver.reserve(status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(reserver.getPrimitive(), &primitive);
  EXPECT_EQ(isReserved(leaf), 1u);

  tStatus2 failed(-3);
  reserver.release(failed);
  EXPECT_EQ(reserver.getPrimitive(), &primitive);
  reserver.release(status);
  reserver.release(status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(reserver.getPrimitive(), nullptr);
  EXPECT_EQ(leaf.releases, 1);
  EXPECT_EQ(isReserved(leaf), 0u);
}

TEST_F(SingularReserverTest, AGrantItCannotUseIsGivenBackAtOnce) {
  struct tCase {
    nRSLAY100::iLeafResourcePool* pool;
    const int* releases;
    i32 expected;
  } cases[] = {{&otherClass, &otherClass.releases, -89000}, {&noPrimitive, &noPrimitive.releases, -1}};
  for (const tCase& each : cases) {
    put(*each.pool);
    tStatus2 status;
    reserver.reserve(status);
    EXPECT_EQ(status.getCode(), each.expected);
    EXPECT_EQ(*each.releases, 1);
    EXPECT_EQ(isReserved(*each.pool), 0u);
    EXPECT_EQ(reserver.getPrimitive(), nullptr);
    tStatus2 removed;
    pool().removeResource(&identifier, removed, 1);
  }
}

TEST_F(SingularReserverTest, ARefusalLeavesNothingHeld) {
  put(leaf);
  struct tCase {
    u32 grant;
    i32 answer;
    i32 expected;
  } cases[] = {{0, 0, 0}, {0, 5, 5}, {0, -50103, -50103}};
  for (const tCase& each : cases) {
    leaf.grant = each.grant;
    leaf.answerCode = each.answer;
    tStatus2 status;
    reserver.reserve(status);
    EXPECT_EQ(status.getCode(), each.expected);
    EXPECT_EQ(reserver.getPrimitive(), nullptr);
    reserver.release(status);
  }
  tStatus2 failed(-2);
  reserver.reserve(failed);
  EXPECT_EQ(leaf.reserves, 3);
  EXPECT_EQ(leaf.releases, 0);
}

}  // namespace
