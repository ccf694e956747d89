/*
 * Creates a supervisor by name from serialized settings, runs it in a task runner and feeds
 * notifications to the action it hands out. The action is fetched after the runner has started,
 * and it counts only between its own start and stop.
 */
#include <gtest/gtest.h>

#include "platform/kosva/tClock.h"
#include "platform/obmod/tByteStream.h"
#include "platform/rslay/supervisorCodes.h"
#include "platform/rslay/tTaskRunner.h"
#include "platform/schda/tSchedulerActionSupervisor.h"

namespace {

using nERTRC100::tStatus2;

TEST(SchedulerAction, CountsTheEventsBetweenStartAndStopAndWakesAWaiter) {
  nKOSVA::tManualClock clock;
  nKOSVA::tClockOverride use(clock);
  tStatus2 status;
  nRSLAY100::tTaskRunner runner(status);
  nSCHDA100::tSchedulerActionSettings settings;
  nOBMOD100::tByteStreamWriter writer;
  i32 code = 0;
  writer.writeObject(&settings, code);
  runner.addSupervisor("nSCHDA100::tSchedulerActionSupervisor", writer.getBytes(), status);
  auto* supervisor = nOBMOD100::cast<nSCHDA100::iSchedulerActionSupervisor>(runner.getMap().find(0));
  ASSERT_NE(supervisor, nullptr);
  runner.start(status);
  ASSERT_EQ(status.getCode(), 0);
  nSCHDA100::iSchedulerAction* action = supervisor->getSchedulerAction(status);
  ASSERT_NE(action, nullptr);
  auto* own = static_cast<nSCHDA100::tSchedulerAction*>(action);

  // Arrives before start, so it is not counted.
  action->notify(1, 5);
  EXPECT_EQ(own->getNotificationCount(), 0u);
  action->start(status);
  action->notify(7, 16);
  action->notify(8, 16);
  EXPECT_TRUE(own->waitForNotification(100));
  // One wait uses up both notifications, so the second runs into its timeout on the manual clock;
  // the total below still says 2.
  EXPECT_FALSE(own->waitForNotification(100));
  EXPECT_EQ(own->getNotificationCount(), 2u);
  EXPECT_EQ(own->getLastCount(), 8u);
  EXPECT_EQ(own->getLastValue(), 16u);
  action->stop(status);
  action->notify(9, 16);
  EXPECT_EQ(own->getNotificationCount(), 2u);

  // A separate status keeps the expected refusal away from the stop below.
  tStatus2 refused;
  supervisor->control(nRSLAY100::kCommit, nullptr, nullptr, refused);
  EXPECT_EQ(refused.getCode(), -50256);
  runner.stop(status);
}

}  // namespace
