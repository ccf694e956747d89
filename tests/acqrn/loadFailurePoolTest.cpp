// The pool that stands for a device that failed to load: it refuses, reports itself reserved, and
// raises the failure's code into the asker's status.
#include "platform/rslay/tGeneralIdentifier.h"
#include "source/acqrn/tDriverLoadFailureResourcePool.h"
#include "source/package/staticConstruction.h"
#include "source/toolbox/tPolyio_GUIDIdentifier.h"

#include <gtest/gtest.h>

namespace {

using nACQRT100::tDriverLoadFailureResourcePool;
using nACQRT100::tLoadFailurePoolHolder;
using nERTRC100::tStatus2;

// Each row gives the stored code, the code the asker already holds and the result. An error
// replaces success or a warning, a warning replaces success alone, and a held error stays: stored
// 33 against held 50202 leaves 50202.
TEST(LoadFailurePoolTest, RefusesAndReportsTheStoredCodeByTheMergeRule) {
  struct tCase {
    i32 stored;
    i32 held;
    i32 after;
  };
  for (const tCase& c :
       {tCase{-201190, 0, -201190}, tCase{-201190, 50202, -201190}, tCase{-201190, -7, -7}, tCase{0, 0, 0},
        tCase{0, 50202, 50202}, tCase{0, -7, -7}, tCase{33, 0, 33}, tCase{33, 50202, 50202}}) {
    tDriverLoadFailureResourcePool pool(c.stored);
    tStatus2 reserving(c.held);
    // The refusal does not depend on who asks, so no identifier is needed; even a stored code of 0
    // refuses.
    EXPECT_EQ(pool.getStrategy().reserve(nullptr, reserving), 0U);
    EXPECT_EQ(reserving.getCode(), c.after);
    // The framework asks through the leaf-pool interface.
    const nRSLAY100::iLeafResourcePool& leaf = pool;
    tStatus2 asking(c.held);
    EXPECT_EQ(leaf.isReserved(asking), 1U);
    EXPECT_EQ(asking.getCode(), c.after);
    EXPECT_EQ(isReserved(pool), 1U);
    // The location belongs to the code that won. Where the held code stays, nothing was raised and
    // there is no location to compare.
    if (c.after != c.held) {
      EXPECT_STREQ(reserving.getFile(), "tDriverLoadFailureResourcePool");
      EXPECT_EQ(reserving.getLine(), 83);
      EXPECT_EQ(asking.getLine(), 101);
    }
    tStatus2 releasing;
    // Releasing changes nothing and raises nothing: the pool still reports itself reserved
    // afterwards.
    pool.getStrategy().release(nullptr, releasing);
    EXPECT_EQ(releasing.getCode(), 0);
    EXPECT_EQ(isReserved(pool), 1U);
  }
}

class LoadFailureHolderTest : public ::testing::Test {
 protected:
  // The class registrations these tests rely on are made once for the suite and undone after its
  // last test.
  static void SetUpTestSuite() { nACQRT100::callStaticConstructors(); }
  static void TearDownTestSuite() { nACQRT100::callStaticDestructors(); }
  void SetUp() override {
    tStatus2 status;
    pool_ = nRSLAY100::tResourcePool::instance(status);
    ASSERT_NE(pool_, nullptr);
    // The pool of pools is shared by the whole process, so the tests compare against the count
    // found here.
    entries_ = pool_->getEntryCount();
  }

  nOBMOD100::tGUID guid_{0x11, 0x22, 0x33, {4, 4, 4, 4, 4, 4, 4, 4}};
  nRSLAY100::tResourcePool* pool_ = nullptr;
  std::size_t entries_ = 0;
};

TEST_F(LoadFailureHolderTest, ReservingTheDeviceGetsTheFailureUntilThePoolIsRemoved) {
  tLoadFailurePoolHolder holder(guid_, pool_);
  tStatus2 failure;
  // The location given here is not what askers see. They get the code with the pool's own file and
  // line, 83 for a refusal.
  failure.raise(-201190, "acqrtk", "tDriver", 600);
  tStatus2 status;
  holder.build(failure, status);
  EXPECT_EQ(status.getCode(), 0);
  ASSERT_NE(holder.get(), nullptr);
  EXPECT_EQ(pool_->getEntryCount(), entries_ + 1);

  const nACQRT100::tPolyio_GUIDIdentifier device(guid_);
  tStatus2 reserving;
  EXPECT_EQ(pool_->reserveResource(&device, nullptr, reserving), nullptr);
  EXPECT_EQ(reserving.getCode(), -201190);
  EXPECT_STREQ(reserving.getFile(), "tDriverLoadFailureResourcePool");
  tStatus2 request;
  EXPECT_TRUE(holder.refuse(request));
  EXPECT_EQ(request.getLine(), 83);

  // With a pool to remove, the removal overwrites the -5 held before it, so the status tells how
  // the removal went.
  tStatus2 removing(-5);
  holder.remove(removing);
  EXPECT_EQ(removing.getCode(), 0);
  EXPECT_EQ(holder.get(), nullptr);
  EXPECT_EQ(pool_->getEntryCount(), entries_);
  tStatus2 later;
  // Once the pool is gone, refuse() returns false and leaves the status at success.
  EXPECT_FALSE(holder.refuse(later));
  EXPECT_EQ(later.getCode(), 0);
}

TEST_F(LoadFailureHolderTest, AFailedAllocationLeavesNoPoolAndAZeroGUIDCannotBeRemoved) {
  tLoadFailurePoolHolder holder(guid_, pool_);
  {
    // The very next allocation fails. The reset comes before the checks so that later allocations
    // work again.
    nKOSVA::tAllocationControl::failNth(1);
    tStatus2 status;
    holder.build(tStatus2(-201190), status);
    nKOSVA::tAllocationControl::reset();
    EXPECT_EQ(status.getCode(), -50352);
  }
  EXPECT_EQ(holder.get(), nullptr);
  EXPECT_EQ(pool_->getEntryCount(), entries_);

  tLoadFailurePoolHolder none(nOBMOD100::tGUID(), pool_);
  tStatus2 status;
  // A zero GUID identifies no device and is reported with -50002, but a status that already failed
  // keeps its own code, here -9.
  none.remove(status);
  EXPECT_EQ(status.getCode(), -50002);
  EXPECT_EQ(status.getLine(), 3283);
  tStatus2 failed(-9);
  none.remove(failed);
  EXPECT_EQ(failed.getCode(), -9);
}

}  // namespace
