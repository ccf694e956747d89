#include <gtest/gtest.h>

#include "platform/kosva/memory.h"
#include "source/acqrn/saldor/tLabStationReservationStrategies.h"

namespace {

using namespace nACQRT100;  // NOLINT(google-build-using-namespace)
using nERTRC100::tStatus2;
using tMiscIdentifier = tPrimDataIdentifier<nACQPM::tModrakCartridgeMiscPrimData>;
using tProcessorIdentifier = tPrimDataIdentifier<nACQPM::tModrakCartridgeProcessorPrimData>;

TEST(IdenticalSettingsStrategy, SharesOneMiscConfigurationAndRefusesAnother) {
  tIdenticalSettingsRefCountReservationStrategy<nACQPM::tModrakCartridgeMiscPrimData> strategy;
  tMiscIdentifier same;
  same.record.argument3 = 7;
  tStatus2 status;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(strategy.reserve(&same, status), 1u);
  tMiscIdentifier other;
  other.record = same.record;
  other.record.argument6 = 1;
  EXPECT_EQ(strategy.reserve(&other, status), 0u);
  EXPECT_EQ(status.getCode(), -201105);
  EXPECT_EQ(strategy.holders(), 3u);

  tStatus2 fresh;
  for (int i = 0; i < 3; ++i) strategy.release(&other, fresh);
  EXPECT_EQ(strategy.isReserved(), 0u);
  strategy.release(&same, fresh);
  EXPECT_EQ(fresh.getCode(), -50150);

  tStatus2 again;
  EXPECT_EQ(strategy.reserve(&other, again), 1u);  // free: the new data become the copy
  EXPECT_EQ(strategy.heldData().argument6, 1);
  EXPECT_EQ(strategy.isReserved(), 1u);
}

TEST(IdenticalSettingsStrategy, ComparesTheWholeProgramAndRefusesOtherIdentifiers) {
  tIdenticalSettingsRefCountReservationStrategy<nACQPM::tModrakCartridgeProcessorPrimData> strategy;
  tProcessorIdentifier first;
  first.record.program.pushBack(1);
  tProcessorIdentifier longer;
  longer.record = first.record;
  longer.record.program.pushBack(2);
  tStatus2 status;
  EXPECT_EQ(strategy.reserve(&first, status), 1u);
  EXPECT_EQ(strategy.reserve(&longer, status), 0u);
  EXPECT_EQ(status.getCode(), -201105);

  tStatus2 wrong;
  const tMiscIdentifier misc;
  EXPECT_EQ(strategy.reserve(&misc, wrong), 0u);
  EXPECT_EQ(wrong.getCode(), -89000);
  tStatus2 none;
  EXPECT_EQ(strategy.reserve(nullptr, none), 0u);
  EXPECT_EQ(none.getCode(), -50004);

  tStatus2 failed;
  tProcessorIdentifier broken;
  broken.record = first.record;
  broken.record.program.setAllocationFailed();
  EXPECT_EQ(strategy.reserve(&broken, failed), 1u);  // compared all the same
  EXPECT_EQ(failed.getCode(), -50352);
  EXPECT_EQ(strategy.holders(), 2u);
}

TEST(IdenticalSettingsStrategy, AFirstHolderWhoseProgramCannotBeCopiedIsNotGranted) {
  tIdenticalSettingsRefCountReservationStrategy<nACQPM::tModrakCartridgeProcessorPrimData> strategy;
  tProcessorIdentifier first, second;
  first.record.program.pushBack(1);
  second.record.program.pushBack(2);
  second.record.program.pushBack(3);
  tStatus2 status;
  strategy.reserve(&first, status);
  strategy.release(&first, status);

  tStatus2 failed;
  nKOSVA::tAllocationControl::failNth(1);
  EXPECT_EQ(strategy.reserve(&second, failed), 0u);
  nKOSVA::tAllocationControl::failNth(0);
  EXPECT_EQ(failed.getCode(), -50352);
  EXPECT_EQ(strategy.isReserved(), 0u);

  EXPECT_EQ(strategy.reserve(&first, status), 1u);
  EXPECT_EQ(strategy.reserve(&second, status), 0u);
  EXPECT_EQ(status.getCode(), -201105);
  EXPECT_EQ(strategy.holders(), 1u);
  EXPECT_FALSE(strategy.heldData().program.allocationFailed());
}

TEST(InstrumentStrategy, SharesNumberZeroAndHoldsOneOtherNumberAlone) {
  tSaldor2ReservationStrategy2 strategy;
  const nRSLAY100::tNumberIdentifier shared(0), task1(1), task2(2);
  tStatus2 status;
  EXPECT_EQ(strategy.reserve(&shared, status), 1u);
  EXPECT_EQ(strategy.reserve(&shared, status), 1u);
  EXPECT_EQ(strategy.reserve(&task1, status), 1u);
  EXPECT_EQ(strategy.reserve(&task2, status), 0u);
  EXPECT_EQ(status.getCode(), -200022);

  tStatus2 fresh;
  strategy.release(&task1, fresh);
  strategy.release(&shared, fresh);
  EXPECT_EQ(strategy.isReserved(), 1u);
  strategy.release(&shared, fresh);
  EXPECT_EQ(strategy.isReserved(), 0u);
  EXPECT_EQ(fresh.getCode(), 0);

  tStatus2 wrong;
  const tMiscIdentifier misc;
  EXPECT_EQ(strategy.reserve(&misc, wrong), 0u);
  EXPECT_EQ(wrong.getCode(), -89000);
  tStatus2 none;
  strategy.release(nullptr, none);
  EXPECT_EQ(none.getCode(), -89000);
}

}  // namespace
