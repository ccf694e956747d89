// What the correlated digital supervisors decide before any primitive is reached: the 64.64 product
// of the time stamps, settings of another class, and control without a reserved primitive.
#include <gtest/gtest.h>

#include "platform/rslay/supervisorCodes.h"
#include "source/acqrn/cdio/tCorrelatedDMATransferSupervisor.h"
#include "source/acqrn/cdio/tCorrelatedFIFOSupervisor.h"
#include "source/acqrn/cdio/tCorrelatedImmediateTransferSupervisor.h"
#include "source/acqrn/cdio/tCorrelatedInterruptTransferSupervisor.h"

namespace {

using nERTRC100::tStatus2;
using nSTRMA100::tTime128;

constexpr u64 kHalf = 1ull << 63;
constexpr u64 kAllOnes = ~0ull;

TEST(CDIOSupervisors, TheFixedPointProductRoundsItsLastPlaceAwayFromZero) {
  struct tCase {
    tTime128 a, b, product;
  };
  const tCase cases[] = {
      {{kHalf, 1}, {0, kAllOnes - 1}, {0, kAllOnes - 2}},        // 1.5 x -2 = -3
      {{1, 0}, {kHalf, 0}, {1, 0}},                              // 2^-64 x 0.5: 2^-65 rounds to 2^-64
      {{0, 3}, {1ull << 62, 0}, {kHalf + (1ull << 62), 0}},      // 3 x 0.25 = 0.75
      {{0, kAllOnes}, {0, 7}, {0, kAllOnes - 6}},                // -1 x 7 = -7
      {{kAllOnes, kAllOnes}, {kHalf, 0}, {kAllOnes, kAllOnes}},  // -2^-64 x 0.5 rounds to -2^-64
  };
  for (const tCase& c : cases) {
    tTime128 a = c.a;
    nACQRT100::multiplyInt128(a, c.b);
    EXPECT_EQ(a, c.product) << c.a.high << ":" << c.a.low;
  }
}

template <class Supervisor>
void refusesForeignSettingsAndControlWithoutPrimitive() {
  Supervisor supervisor;
  nACQRT100::tCDI_FIFOSettings foreign;
  nACQRT100::tCDO_DMATransferSettings alsoForeign;
  tStatus2 status;
  supervisor.deploy(std::is_same_v<Supervisor, nACQRT100::tBaseCDI_FIFOSupervisor>
                        ? static_cast<const nRSLAY100::tPrimitiveSettings*>(&alsoForeign)
                        : &foreign,
                    status);
  EXPECT_EQ(status.getCode(), -89000);
  status.clear();
  supervisor.control(nRSLAY100::kCommit, nullptr, nullptr, status);
  EXPECT_EQ(status.getCode(), -50004);
}

TEST(CDIOSupervisors, SettingsOfAnotherClassAndControlWithoutAPrimitiveAreRefused) {
  refusesForeignSettingsAndControlWithoutPrimitive<nACQRT100::tBaseCDI_FIFOSupervisor>();
  refusesForeignSettingsAndControlWithoutPrimitive<nACQRT100::tBaseCDO_FIFOSupervisor>();
  refusesForeignSettingsAndControlWithoutPrimitive<nACQRT100::tBaseCDI_DMATransferSupervisor>();
  refusesForeignSettingsAndControlWithoutPrimitive<nACQRT100::tBaseCDO_DMATransferSupervisor>();
  refusesForeignSettingsAndControlWithoutPrimitive<nACQRT100::tBaseCDIInterruptTransferSupervisor>();
  refusesForeignSettingsAndControlWithoutPrimitive<nACQRT100::tBaseCDOInterruptTransferSupervisor>();
  refusesForeignSettingsAndControlWithoutPrimitive<nACQRT100::tBaseCDIImmediateTransferSupervisor>();
  refusesForeignSettingsAndControlWithoutPrimitive<nACQRT100::tBaseCDOImmediateTransferSupervisor>();
  nACQRT100::tBaseCDI_DMATransferSupervisor dma;
  EXPECT_EQ(dma.getTransferPrimitive(), nullptr);
}

}  // namespace
