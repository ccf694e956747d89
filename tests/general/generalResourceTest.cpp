// The one-resource leaf pools: singular and shared reservations, their families and abstract bases.
#include "platform/rslay/tGeneralIdentifier.h"
#include "platform/rslay/tResourcePool.h"
#include "source/general/tGeneralResource.h"
#include "tests/general/generalFixture.h"

namespace {

using namespace nGENPX4ACQRT100;
using nERTRC100::tStatus2;

class GeneralResourceTest : public nTest::GeneralTest {
 protected:
  template <class T>
  static T* create(const char* name) {
    i32 status = 0;
    tObject* object = nOBMOD100::tClass::forName(name, status).newInstance(status);
    EXPECT_EQ(status, 0) << name;
    return nOBMOD100::cast<T>(object);
  }
};

TEST_F(GeneralResourceTest, ASingularPoolHasOneOwnerAtATime) {
  for (const char* name :
       {"nGENPX4ACQRT100::tGeneralSingularResource", "nGENPX4ACQRT100::tSingularHardwarePrimitiveResource"}) {
    auto* pool = create<nRSLAY100::tLeafResourcePool>(name);
    ASSERT_NE(pool, nullptr);
    auto& strategy = pool->getStrategy();
    tStatus2 status;
    EXPECT_EQ(strategy.reserve(nullptr, status), 1U);
    EXPECT_EQ(isReserved(*pool), 1U);
    EXPECT_EQ(strategy.reserve(nullptr, status), 0U);
    EXPECT_EQ(status.getCode(), -200022);
    EXPECT_STREQ(status.getFile(), std::string_view(name).substr(17).data());
    EXPECT_EQ(isReserved(*pool), 1U);
    status = tStatus2();
    strategy.release(nullptr, status);
    EXPECT_EQ(isReserved(*pool), 0U);
    // Release looks at neither argument: under an error it still frees the pool and reports nothing.
    EXPECT_EQ(strategy.reserve(nullptr, status), 1U);
    tStatus2 failed(-5);
    strategy.release(nullptr, failed);
    EXPECT_EQ(isReserved(*pool), 0U);
    EXPECT_EQ(failed.getCode(), -5);
    EXPECT_EQ(strategy.reserve(nullptr, failed), 0U);
    EXPECT_EQ(isReserved(*pool), 0U);
    EXPECT_EQ(failed.getCode(), -5);
    nOBMOD100::deleteObject(pool);
  }
}

TEST_F(GeneralResourceTest, ASharedPoolCountsItsOwnersAndStaysAtZero) {
  auto* pool = create<tSharedHardwarePrimitiveResource>("nGENPX4ACQRT100::tSharedHardwarePrimitiveResource");
  ASSERT_NE(pool, nullptr);
  tStatus2 status;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(pool->reserve(nullptr, status), 1U);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(isReserved(*pool), 1U);
    pool->release(nullptr, status);
  }
  EXPECT_EQ(isReserved(*pool), 0U);
  pool->release(nullptr, status);
  EXPECT_EQ(isReserved(*pool), 0U);
  EXPECT_EQ(pool->reserve(nullptr, status), 1U);
  pool->release(nullptr, status);
  EXPECT_EQ(isReserved(*pool), 0U);
  EXPECT_TRUE(status.isSuccess());
  nOBMOD100::deleteObject(pool);
}

TEST_F(GeneralResourceTest, SetResourceHoldsTheObjectAndFreesThePool) {
  auto* general = create<tGeneralResource>("nGENPX4ACQRT100::tGeneralSharedResource");
  ASSERT_NE(general, nullptr);
  tStatus2 status;
  general->reserve(nullptr, status);
  general->setResource(general, status);
  EXPECT_EQ(isReserved(*general), 0U);
  EXPECT_EQ(general->getResource(), general);
  tStatus2 failed(-1);
  general->setResource(nullptr, failed);
  EXPECT_EQ(general->getResource(), general);
  // The families are apart.
  EXPECT_EQ(nOBMOD100::cast<iHardwarePrimitiveResource>(general), nullptr);
  nOBMOD100::deleteObject(general);
  auto* hardware = create<iHardwarePrimitiveResource>("nGENPX4ACQRT100::tSingularHardwarePrimitiveResource");
  ASSERT_NE(hardware, nullptr);
  EXPECT_EQ(nOBMOD100::cast<tGeneralResource>(hardware), nullptr);
  EXPECT_NE(nOBMOD100::cast<nRSLAY100::iLeafResourcePool>(hardware), nullptr);
  nOBMOD100::deleteObject(hardware);
}

TEST_F(GeneralResourceTest, EveryConcreteClassOfTheLibraryIsCreatedByItsName) {
  for (const char* name :
       {"nGENPX4ACQRT100::tGeneralPrimitiveSettings", "nGENPX4ACQRT100::tGeneralPrimitiveSupervisor",
        "nGENPX4ACQRT100::tGeneralAttributesDispatcherSettings",
        "nGENPX4ACQRT100::tGeneralAttributesDispatcherSupervisor",
        "nGENPX4ACQRT100::tGeneralOutputStreamPrimitiveSupervisor",
        "nGENPX4ACQRT100::tGeneralInputStreamPrimitiveSupervisor",
        "nGENPX4ACQRT100::tGeneralSingularResource", "nGENPX4ACQRT100::tGeneralSharedResource",
        "nGENPX4ACQRT100::tSingularHardwarePrimitiveResource",
        "nGENPX4ACQRT100::tSharedHardwarePrimitiveResource",
        "nGENPX4ACQRT100::tCloneableExternalizableVector", "nGENPX4ACQRT100::tCloneableExternalizableHashMap",
        "nGENPX4ACQRT100::tEEPROMField", "nGENPX4ACQRT100::tEEPROMMap", "nGENPX4ACQRT100::tEEPROMSettings"}) {
    i32 status = 0;
    tObject* object = nOBMOD100::tClass::forName(name, status).newInstance(status);
    ASSERT_NE(object, nullptr) << name;
    EXPECT_EQ(object->getClass(status).getName(), name);
    nOBMOD100::deleteObject(object);
    EXPECT_EQ(status, 0) << name;
    i32 failed = -50352;
    EXPECT_EQ(nOBMOD100::tClass::forName(name, status).newInstance(failed), nullptr) << name;
  }
}

TEST_F(GeneralResourceTest, TheAbstractBasesCannotBeCreated) {
  for (const char* name :
       {"nGENPX4ACQRT100::tGeneralResource", "nGENPX4ACQRT100::iHardwarePrimitiveResource"}) {
    i32 status = 0;
    EXPECT_EQ(nOBMOD100::tClass::forName(name, status).newInstance(status), nullptr);
    EXPECT_EQ(status, -88306) << name;
  }
}

TEST_F(GeneralResourceTest, ThePoolOfPoolsReservesThroughThePoolsOwnStrategy) {
  auto* pool =
      create<tSingularHardwarePrimitiveResource>("nGENPX4ACQRT100::tSingularHardwarePrimitiveResource");
  ASSERT_NE(pool, nullptr);
  tStatus2 status;
  const nRSLAY100::tGeneralIdentifier identifier({1, 2, 3, {4}}, "eeprom", 0, status);
  auto* pools = nRSLAY100::tResourcePool::instance(status);
  pools->addResource(&identifier, pool, status);
  EXPECT_EQ(pools->reserveResource(&identifier, nullptr, status), pool);
  EXPECT_EQ(pools->reserveResource(&identifier, nullptr, status), nullptr);
  EXPECT_EQ(status.getCode(), -200022);
  status = tStatus2();
  pools->releaseResource(&identifier, nullptr, status);
  EXPECT_EQ(isReserved(*pool), 0U);
  pools->removeResource(&identifier, status, 0);
  EXPECT_TRUE(status.isSuccess());
  nOBMOD100::deleteObject(pool);
}

}  // namespace
