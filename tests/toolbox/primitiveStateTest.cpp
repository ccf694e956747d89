/*
 * Checks that a state object starts at 0 and that after each setter getState gives that number and
 * just the matching test answers 1.
 */
#include <gtest/gtest.h>

#include "source/toolbox/tPrimitiveState.h"

namespace {

using nACQRT100::tPrimitiveState;

TEST(PrimitiveStateTest, EachSetterMakesOnlyItsOwnTestAnswer) {
  tPrimitiveState state;
  EXPECT_EQ(state.getState(), 0u);
  EXPECT_EQ(state.isState0(), 1u);
  using tSetter = void (tPrimitiveState::*)();
  using tTest = u32 (tPrimitiveState::*)() const;
  // Both tables are indexed by state number, so entry n of one must belong to entry n of the
  // other.
  const tSetter setters[] = {&tPrimitiveState::setState0, &tPrimitiveState::setState1,
                             &tPrimitiveState::setState2, &tPrimitiveState::setState3,
                             &tPrimitiveState::setState4, &tPrimitiveState::setState5};
  const tTest tests[] = {&tPrimitiveState::isState0, &tPrimitiveState::isState1, &tPrimitiveState::isState2,
                         &tPrimitiveState::isState3, &tPrimitiveState::isState4, &tPrimitiveState::isState5};
  // Starts at 5 and ends at 0, so setState0 is called on an object in state 4; on a fresh object,
  // already at 0, it would prove nothing.
  const u32 order[] = {5, 1, 2, 3, 4, 0};
  for (u32 value : order) {
    const tSetter set = setters[value];
    (state.*set)();
    EXPECT_EQ(state.getState(), value);
    for (u32 other = 0; other < 6; ++other) {
      const tTest test = tests[other];
      EXPECT_EQ((state.*test)(), other == value ? 1u : 0u) << value;
    }
  }
}

}  // namespace
