// What the correlated digital supervisors decide before any primitive is reached: the 64.64 product
// of the time stamps, settings of another class, and control without a reserved primitive; then the
// FIFO supervisors over a populated board.
#include <gtest/gtest.h>

#include "platform/rslay/supervisorCodes.h"
#include "platform/rslay/tSoftwareActionStream.h"
#include "platform/rslay/tSupervisorMap.h"
#include "source/acqrn/cdio/tCorrelatedDMATransferSupervisor.h"
#include "source/acqrn/cdio/tCorrelatedFIFOSupervisor.h"
#include "source/acqrn/cdio/tCorrelatedImmediateTransferSupervisor.h"
#include "source/acqrn/cdio/tCorrelatedInterruptTransferSupervisor.h"
#include "source/acqrn/zarvo/orvik/tOrvikLeafPools.h"
#include "tests/acqrn/populatedPciBoard.h"

namespace {

using nERTRC100::tStatus2;
using nSTRMA100::tTime128;

constexpr u64 kHalf = 1ull << 63;
// As a high word this is -1; as a low word it is 1 - 2^-64, the largest fraction.
constexpr u64 kAllOnes = ~0ull;

TEST(CDIOSupervisors, TheFixedPointProductRoundsItsLastPlaceAwayFromZero) {
  struct tCase {
    // Each value lists its low word, the fraction in units of 2^-64, before its high word, the
    // signed whole part: {kHalf, 1} is 1.5 and {0, kAllOnes - 1} is -2. A negative fraction
    // borrows from the whole part, so -2^-64 is all ones in both words.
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
    // multiplyInt128 leaves the product in its first operand, so it works on a copy, and the
    // untouched operand names the case when it fails.
    tTime128 a = c.a;
    nACQRT100::multiplyInt128(a, c.b);
    EXPECT_EQ(a, c.product) << c.a.high << ":" << c.a.low;
  }
}

template <class Supervisor>
void refusesForeignSettingsAndControlWithoutPrimitive() {
  // Neither initialized nor reserved, so there is no primitive when the commit arrives.
  Supervisor supervisor;
  nACQRT100::tCDI_FIFOSettings foreign;
  nACQRT100::tCDO_DMATransferSettings alsoForeign;
  tStatus2 status;
  // `foreign` is the input FIFO supervisor's own settings class, so that supervisor gets the
  // output DMA settings instead. The cast to the shared base gives both arms of the conditional
  // one type.
  supervisor.deploy(std::is_same_v<Supervisor, nACQRT100::tBaseCDI_FIFOSupervisor>
                        ? static_cast<const nRSLAY100::tPrimitiveSettings*>(&alsoForeign)
                        : &foreign,
                    status);
  EXPECT_EQ(status.getCode(), -89000);
  // Without this the -89000 of the deploy would still be in the status, and -50004 could not be
  // seen as the commit's own result.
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

namespace {

// The FIFO supervisors over the FIFOs of a populated board: codes 2 and 3 are the transfer's, and a
// cancel under an error unwinds the output FIFO but leaves the input FIFO alone.
class CDIOFIFOSupervisorTest : public tPopulatedPciBoardTest {
 protected:
  CDIOFIFOSupervisorTest() { start(); }

  // Takes one supervisor from reservation to release over the FIFO found under `poolName`.
  // `cancelsUnderError` says whether a cancel given a failed status still unwinds.
  template <class Supervisor, class Settings>
  void runsTheFIFOAndCancels(const char* poolName, bool cancelsUnderError) {
    SCOPED_TRACE(poolName);
    Supervisor supervisor;
    Settings settings;
    settings.identifier = nRSLAY100::tGeneralIdentifier(guid_, poolName, 0, status_);
    supervisor.initialize(&settings, nullptr, status_);
    supervisor.reserveResource(status_);
    ASSERT_TRUE(status_.isSuccess()) << status_.getCode();
    ASSERT_EQ(supervisor.getState(), 3u);
    const auto* fifo = supervisor.getPrimitive();
    ASSERT_NE(fifo, nullptr);
    // Each code gets a status of its own, so the second refusal is not hidden by the first. The
    // FIFO still being in state 1 afterwards shows that neither code moved it.
    for (const u32 code : {nRSLAY100::kStart, nRSLAY100::kStop}) {
      tStatus2 refused;
      supervisor.control(code, nullptr, nullptr, refused);
      EXPECT_EQ(refused.getCode(), -50256) << code;
    }
    EXPECT_EQ(fifo->getState(), 1u);
    supervisor.control(nRSLAY100::kCommit, nullptr, nullptr, status_);
    // Arming is enough to bring the supervisor to 6 and its FIFO to 3; no start code is involved,
    // since these supervisors refuse it.
    supervisor.control(nRSLAY100::kArm, nullptr, nullptr, status_);
    ASSERT_TRUE(status_.isSuccess()) << status_.getCode();
    EXPECT_EQ(supervisor.getState(), 6u);
    EXPECT_EQ(fifo->getState(), 3u);

    // The cancel has to keep the error it was given. From 6 and 3, the output side drops to 4 and
    // 1 at once, while the input side stays where it is.
    tStatus2 failed;
    failed.raise(-200011);
    supervisor.commitCancel(failed);
    EXPECT_EQ(failed.getCode(), -200011);
    EXPECT_EQ(supervisor.getState(), cancelsUnderError ? 4u : 6u);
    EXPECT_EQ(fifo->getState(), cancelsUnderError ? 1u : 3u);
    // With a successful status the input side is unwound now; for the output side the repeated
    // cancel changes neither state.
    supervisor.commitCancel(status_);
    EXPECT_EQ(supervisor.getState(), 4u);
    EXPECT_EQ(fifo->getState(), 1u);
    supervisor.releaseResource(status_);
    EXPECT_TRUE(status_.isSuccess());
  }
};

TEST_F(CDIOFIFOSupervisorTest, StartAndStopCodesAreRefusedAndOnlyTheOutputFIFOIsUnwoundUnderAnError) {
  runsTheFIFOAndCancels<nACQRT100::tBaseCDI_FIFOSupervisor, nACQRT100::tCDI_FIFOSettings>("CDI_FIFO", false);
  runsTheFIFOAndCancels<nACQRT100::tBaseCDO_FIFOSupervisor, nACQRT100::tCDO_FIFOSettings>("CDO_FIFO", true);
  // Counted once both runs have released, so a grant kept by either would show.
  EXPECT_EQ(driver_->getOutstandingCount(), 0u);
}

}  // namespace

namespace {

// The transfer supervisors' reservations. A leaf that holds no primitive: each fails the steps that
// need one with -50004, and gives the grant back without an error, leaving no event registered. A
// grant of another kind of primitive goes back at once, with -89000.
class CDIOTransferReservationTest : public tPopulatedPciBoardTest {
 protected:
  CDIOTransferReservationTest() {
    start();
    // The supervisors are initialized with this facade, and the event stream added to it lets the
    // tests see whether a done event stayed registered.
    facade_.add(&events_, status_);
    empty_ = nRSLAY100::tGeneralIdentifier(guid_, "EmptyLeaf", 0, status_);
    // This leaf can be reserved but holds a null primitive, so reserving succeeds and the later
    // steps are the ones to fail.
    nRSLAY100::tResourcePool::instance(status_)->addResource(&empty_, &emptyLeaf_, status_);
    // Names a primitive the board already provides; nothing is added to the pool for it.
    otherKind_ = nRSLAY100::tGeneralIdentifier(guid_, "ChangeDetectionPrim", 0, status_);
  }
  ~CDIOTransferReservationTest() override {
    tStatus2 scratch;
    // The leaf is a member of this fixture, so it has to leave the resource pool before it is
    // destroyed.
    nRSLAY100::tResourcePool::instance(scratch)->removeResource(&empty_, scratch, 1);
  }

  template <class Supervisor, class Settings>
  void failsWithoutThePrimitive(const char* name, i32 linkCode) {
    SCOPED_TRACE(name);
    Supervisor supervisor;
    Settings settings;
    settings.identifier = empty_;
    supervisor.initialize(&settings, &facade_, status_);
    supervisor.reserveResource(status_);
    ASSERT_TRUE(status_.isSuccess()) << status_.getCode();
    EXPECT_EQ(reservations_.get(), 1u);
    tStatus2 linked;
    supervisor.linkResource(linked);
    EXPECT_EQ(linked.getCode(), linkCode);
    tStatus2 committed;
    supervisor.control(nRSLAY100::kCommit, nullptr, nullptr, committed);
    EXPECT_EQ(committed.getCode(), -50004);
    // One new status goes through both steps, so 0 means that neither failed, even where linking
    // failed before. The count of reservations drops from 1 back to 0 with the release.
    tStatus2 unlinked;
    supervisor.unlinkResource(unlinked);
    supervisor.releaseResource(unlinked);
    EXPECT_EQ(unlinked.getCode(), 0);
    EXPECT_EQ(supervisor.getState(), 2u);
    EXPECT_EQ(reservations_.get(), 0u);
    EXPECT_FALSE(events_.isRegistered(nRSLAY110::kEventKindDone));
  }
  template <class Supervisor, class Settings>
  void refusesAnotherKind(const char* name) {
    SCOPED_TRACE(name);
    Supervisor supervisor;
    Settings settings;
    settings.identifier = otherKind_;
    supervisor.initialize(&settings, &facade_, status_);
    ASSERT_TRUE(status_.isSuccess()) << status_.getCode();
    tStatus2 refused;
    supervisor.reserveResource(refused);
    EXPECT_EQ(refused.getCode(), -89000);
    // No release was called: the count is 0 because the failed reservation has already given its
    // grant back.
    EXPECT_EQ(driver_->getOutstandingCount(), 0u);
    EXPECT_FALSE(events_.isRegistered(nRSLAY110::kEventKindDone));
  }

  nRSLAY110::tSoftwareActionStream events_;
  nRSLAY100::tRuntimeFacade facade_;
  nRSLAY100::tGeneralIdentifier empty_;
  nRSLAY100::tGeneralIdentifier otherKind_;
  // Declared before emptyLeaf_, which is built over this counter and counts its grants there.
  nKOSVA::tSyncAtomicU32 reservations_;
  nACQRT100::tCountedLeafPool<nOBMOD100::tObject> emptyLeaf_{nullptr, reservations_};
};

TEST_F(CDIOTransferReservationTest, AnEmptyLeafFailsTheStepsThatNeedThePrimitiveAndIsReleasedCleanly) {
  using namespace nACQRT100;
  // Linking needs the primitive for DMA and interrupt transfers and fails with -50004; the
  // immediate ones link with 0 and fail first at the commit.
  failsWithoutThePrimitive<tBaseCDI_DMATransferSupervisor, tCDI_DMATransferSettings>("CDI DMA", -50004);
  failsWithoutThePrimitive<tBaseCDO_DMATransferSupervisor, tCDO_DMATransferSettings>("CDO DMA", -50004);
  failsWithoutThePrimitive<tBaseCDIInterruptTransferSupervisor, tCDIInterruptTransferSettings>(
      "CDI interrupt", -50004);
  failsWithoutThePrimitive<tBaseCDOInterruptTransferSupervisor, tCDOInterruptTransferSettings>(
      "CDO interrupt", -50004);
  failsWithoutThePrimitive<tBaseCDIImmediateTransferSupervisor, tCDIImmediateTransferSettings>(
      "CDI immediate", 0);
  failsWithoutThePrimitive<tBaseCDOImmediateTransferSupervisor, tCDOImmediateTransferSettings>(
      "CDO immediate", 0);
}

TEST_F(CDIOTransferReservationTest, AGrantOfAnotherKindOfPrimitiveGoesBackAtOnce) {
  using namespace nACQRT100;
  refusesAnotherKind<tBaseCDI_DMATransferSupervisor, tCDI_DMATransferSettings>("CDI DMA");
  refusesAnotherKind<tBaseCDO_DMATransferSupervisor, tCDO_DMATransferSettings>("CDO DMA");
  refusesAnotherKind<tBaseCDIInterruptTransferSupervisor, tCDIInterruptTransferSettings>("CDI interrupt");
  refusesAnotherKind<tBaseCDOInterruptTransferSupervisor, tCDOInterruptTransferSettings>("CDO interrupt");
  refusesAnotherKind<tBaseCDIImmediateTransferSupervisor, tCDIImmediateTransferSettings>("CDI immediate");
  refusesAnotherKind<tBaseCDOImmediateTransferSupervisor, tCDOImmediateTransferSettings>("CDO immediate");
}

}  // namespace
