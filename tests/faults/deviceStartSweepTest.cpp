// Device start on each kind of board with each allocation failing in turn.
#include <gtest/gtest.h>

#include <vector>

#include "tests/faults/faultSweep.h"

namespace {

class DeviceStartSweep : public ::testing::TestWithParam<const nACQHOST::tBoardKind*> {};

TEST_P(DeviceStartSweep, EachAllocationFailingEndsInAnErrorOrAStartedDeviceAndLeavesNothingBehind) {
  // The sweep builds benches on the module, so the test stops here if it is not loaded.
  ASSERT_TRUE(nACQTEST::moduleIsLoaded());
  nACQTEST::tAllocationFault allocations;
  nACQTEST::sweepDeviceStart(allocations, *GetParam());
}

std::vector<const nACQHOST::tBoardKind*> everyBoard() {
  std::vector<const nACQHOST::tBoardKind*> boards;
  // The loop variable has to be a reference: with a copy, the stored address would dangle after
  // each pass.
  for (const nACQHOST::tBoardKind& board : nACQHOST::boardKinds()) boards.push_back(&board);
  return boards;
}

// Board names pass through parameterName because GoogleTest does not accept dashes or spaces in
// test names.
INSTANTIATE_TEST_SUITE_P(Boards, DeviceStartSweep, ::testing::ValuesIn(everyBoard()),
                         [](const auto& param) { return nACQTEST::parameterName(param.param->name); });

}  // namespace
