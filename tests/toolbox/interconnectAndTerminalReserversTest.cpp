// The interconnect-intent and routing-terminal reservers over the platform's interconnect manager and
// routing pool.
#include <gtest/gtest.h>

#include <string>

#include "platform/rtgrf/tPoolOfRoutingPools.h"
#include "source/toolbox/tInterconnectIntentReserver.h"
#include "source/toolbox/tRoutingTerminalReserver.h"

namespace {

using nACQRT100::tInterconnectIntentReserver;
using nACQRT100::tRoutingTerminalReserver;
using nERTRC100::tStatus2;
using nICNMG_1_4::iDeviceInterconnectManager;

constexpr std::string_view kChassis = "chassis A";

nICNMG100::iInterconnectBusEndpoint* endpointOf(u32 device) {
  tStatus2 status;
  return nICNMG100::tInterconnectBusEndpointFactory::createByDevicePointer(nullptr, status,
                                                                           {device, 1, 2, {3}}, {}, {}, {});
}

iDeviceInterconnectManager& manager() {
  i32 code = 0;
  return *iDeviceInterconnectManager::getInstance(code);
}

class IntentReserver : public ::testing::Test {
 protected:
  IntentReserver() {
    nKOSVA::tString name(kChassis);
    reserver.setDeviceName(name, status);
    nICNMG100::iInterconnectBusEndpoint* endpoint = endpointOf(7);
    reserver.setEndpoint(endpoint, status);
    nICNMG100::tInterconnectBusEndpointFactory::destroy(endpoint);
    const nICNMG100::tIntentWriter writer(1, 1);
    reserver.setIntentTemplate(&writer, status);
  }
  ~IntentReserver() override {
    EXPECT_EQ(manager().countIntents(kChassis, 3) + manager().countIntents(kChassis, 200), 0u);
  }

  void setLines(std::initializer_list<u32> lines) {
    nICNMG_1_4::tLineSet set{};
    for (const u32 line : lines) set[line / 32] |= 1u << (line % 32);
    reserver.setLines(set, status);
  }
  // An intent of another device on `line`: mode 1 drives it, any other mode listens.
  u64 other(u32 line, u32 mode) {
    nICNMG_1_4::tLineSet set{};
    set[line / 32] = 1u << (line % 32);
    nICNMG100::iInterconnectBusEndpoint* endpoint = endpointOf(8);
    const nICNMG100::tIntentWriter intent(mode, 0);
    i32 code = 0;
    const u64 handle = manager().createIntent(kChassis, endpoint, &intent, code, set);
    nICNMG100::tInterconnectBusEndpointFactory::destroy(endpoint);
    EXPECT_EQ(code, 0);
    return handle;
  }

  tInterconnectIntentReserver reserver;
  tStatus2 status;
};

TEST_F(IntentReserver, DeclaresOneIntentPerLineAndRemovesThemAll) {
  reserver.reserve(status);  // no line: nothing asked of the manager
  EXPECT_EQ(reserver.getIntentCount(), 0u);

  setLines({3, 200});
  const u64 listener = other(200, 0);  // a listener shares the line
  reserver.reserve(status);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_EQ(reserver.getIntentCount(), 2u);
  EXPECT_EQ(manager().countIntents(kChassis, 3), 1u);
  EXPECT_EQ(manager().countIntents(kChassis, 200), 2u);
  EXPECT_EQ(manager().countIntents(kChassis, 4), 0u);
  EXPECT_EQ(manager().countIntents("chassis B", 3), 0u);

  reserver.release(status);
  EXPECT_EQ(reserver.getIntentCount(), 0u);
  EXPECT_EQ(manager().countIntents(kChassis, 3), 0u);
  i32 code = 0;
  manager().removeIntent(&listener, code);
  EXPECT_EQ(code, 0);
  manager().removeIntent(&listener, code);
  EXPECT_EQ(code, -54011);
  EXPECT_EQ(status.getCode(), 0);
}

TEST_F(IntentReserver, ALineDrivenByAnotherDeviceUndoesTheLinesBeforeIt) {
  setLines({3, 200});
  const u64 driver = other(200, 1);
  reserver.reserve(status);
  EXPECT_EQ(status.getCode(), -54010);
  EXPECT_EQ(reserver.getIntentCount(), 0u);
  EXPECT_EQ(manager().countIntents(kChassis, 3), 0u);
  i32 code = 0;
  manager().removeIntent(&driver, code);
  EXPECT_EQ(code, 0);

  tStatus2 again;
  reserver.reserve(again);  // the line is free now
  EXPECT_EQ(again.getCode(), 0);
  reserver.release(again);
}

// An endpoint whose clone is a GUID.
class tOddEndpoint final
    : public nOBMOD100::tClassHead<tOddEndpoint, "test::tOddEndpoint", nICNMG100::iInterconnectBusEndpoint> {
 public:
  const nSTDSC100::tSSGUID& getDevice() const override { return device_; }
  std::string_view getText(u32) const override { return {}; }
  nOBMOD100::tObject* clone(i32& status) const override {
    return nOBMOD100::newRegisteredInstance<nOBMOD100::tGUID>(status);
  }

 private:
  nSTDSC100::tSSGUID device_{9};
};

TEST_F(IntentReserver, RefusesAnEndpointWhoseCloneIsNoneAndTheManagerAnIncompleteIntent) {
  tStatus2 wrong;
  const tOddEndpoint odd;
  reserver.setEndpoint(&odd, wrong);
  EXPECT_EQ(wrong.getCode(), -89000);

  setLines({3});
  reserver.reserve(status);  // the endpoint is gone
  EXPECT_EQ(status.getCode(), -54001);
  EXPECT_EQ(reserver.getIntentCount(), 0u);
}

// An endpoint that looks at the manager's lines while it is being copied.
class tCuriousEndpoint final : public nOBMOD100::tClassHead<tCuriousEndpoint, "test::tCuriousEndpoint",
                                                            nICNMG100::iInterconnectBusEndpoint> {
 public:
  const nSTDSC100::tSSGUID& getDevice() const override { return device_; }
  std::string_view getText(u32) const override { return {}; }
  nOBMOD100::tObject* clone(i32& status) const override {
    seen = manager().countIntents(kChassis, 3);
    auto* copy = nOBMOD100::newRegisteredInstance<nICNMG100::tInterconnectBusEndpoint>(status);
    if (copy != nullptr) copy->set(device_, {}, {}, {});
    return copy;
  }
  mutable u32 seen = 99;

 private:
  nSTDSC100::tSSGUID device_{10};
};

TEST(InterconnectManager, CopiesTheCallersEndpointOutsideItsLockAndDropsACopyThatIsNoEndpoint) {
  const nICNMG100::tIntentWriter writer(1, 1);
  const nICNMG_1_4::tLineSet line3{1u << 3};
  const tCuriousEndpoint curious;
  i32 code = 0;
  const u64 handle = manager().createIntent(kChassis, &curious, &writer, code, line3);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(curious.seen, 0u);
  EXPECT_EQ(manager().countIntents(kChassis, 3), 1u);
  manager().removeIntent(&handle, code);

  const tOddEndpoint odd;  // its copy, a GUID, must not be kept or lost
  EXPECT_EQ(manager().createIntent(kChassis, &odd, &writer, code, line3), 0u);
  EXPECT_EQ(code, -50352);
  EXPECT_EQ(manager().countIntents(kChassis, 3), 0u);
}

// Names "T<index>" and records the indexes asked for; refuses index `refused`.
struct tNames final : nACQRT100::iTerminalNameProvider {
  void getTerminalName(u32 index, nKOSVA::tString& name, tStatus2& status) override {
    if (status.isFatal()) return;
    asked += std::to_string(index) + " ";
    if (index == refused) return status.raise(-50005);
    name.set("T" + std::to_string(index));
  }
  std::string asked;
  u32 refused = 99;
};

class TerminalReserver : public ::testing::Test {
 protected:
  TerminalReserver() {
    reserver.setTerminalNameProvider(&names, status);
    reserver.setDevice(device, status);
    reserver.setAttribute(3, status);
    reserver.setWideText(nKOSVA::tWString(u"owner"), status);
  }
  bool routable(const char* terminal) { return pool->isTerminalRoutable(device, terminal); }

  const nOBMOD100::tGUID device{0x55, 5, 5, {5}};
  tNames names;
  tRoutingTerminalReserver reserver;
  tStatus2 status;
  nRTGRF210::tPoolOfRoutingPools* pool = nRTGRF210::tPoolOfRoutingPools::instance(status);
};

TEST_F(TerminalReserver, ReservesTheTerminalsOfTheMaskLowestFirstAndGivesThemBack) {
  reserver.setRequestMask(0x80000001, status);
  reserver.reserve(status);
  EXPECT_EQ(names.asked, "0 31 ");
  EXPECT_TRUE(pool->isTerminalReserved(device, "T0"));
  EXPECT_TRUE(pool->isTerminalReserved(device, "T31"));
  reserver.release(status);
  EXPECT_FALSE(pool->isTerminalReserved(device, "T31"));
  EXPECT_EQ(reserver.getReservedMask(), 0u);

  names.asked.clear();
  reserver.setRequestMask(1, status);
  reserver.reserve(status);
  EXPECT_EQ(names.asked, "0 ");  // no higher bit: the loop ends
  reserver.release(status);
  EXPECT_EQ(status.getCode(), 0);
}

TEST_F(TerminalReserver, AFailedTerminalGivesBackThoseBeforeIt) {
  reserver.setNonRoutable(1, status);
  reserver.setRequestMask(0x7, status);
  names.refused = 2;
  reserver.reserve(status);
  EXPECT_EQ(status.getCode(), -50005);
  EXPECT_EQ(reserver.getReservedMask(), 0u);
  EXPECT_TRUE(routable("T0"));
  EXPECT_TRUE(routable("T1"));
}

TEST_F(TerminalReserver, ANonRoutableTerminalThatCannotBeGivenBackLeavesTheLaterOnesRoutable) {
  reserver.setNonRoutable(1, status);
  reserver.setRequestMask(0x7, status);
  reserver.reserve(status);
  EXPECT_FALSE(routable("T0"));
  EXPECT_FALSE(routable("T2"));
  EXPECT_FALSE(pool->isTerminalReserved(device, "T0"));
  pool->makeTerminalRoutable(device, "T1", 3, u"OWNER", status);  // its mark is taken away elsewhere
  ASSERT_EQ(status.getCode(), 0);

  reserver.release(status);
  EXPECT_EQ(status.getCode(), -50004);
  EXPECT_EQ(reserver.getReservedMask(), 0u);
  EXPECT_TRUE(routable("T0"));
  EXPECT_TRUE(routable("T2"));
}

}  // namespace
