#include <gtest/gtest.h>

#include <thread>

#include "platform/rslay/tSoftwareActionStream.h"
#include "source/toolbox/tDoneAndStatusObserver.h"

namespace {

using namespace nACQRT100;
using nRSLAY110::kEventKindDone;
using nRSLAY110::kEventKindError;
using nRSLAY110::tRecordedAction;
using nRSLAY110::tSoftwareActionStream;
using tActions = std::vector<tRecordedAction>;

tActions recorded(const tSoftwareActionStream& stream) {
  const auto actions = stream.getActions();
  return {actions.begin(), actions.end()};
}

TEST(DoneAndStatusObserverTest, AnErrorGoesOutBeforeDoneAndAWarningNot) {
  struct tCase {
    i32 reported;
    tActions expected;
  } cases[] = {
      {-200010, {{kEventKindError, -200010}, {kEventKindDone, 0}}},
      {200010, {{kEventKindDone, 0}}},
      {0, {{kEventKindDone, 0}}},
  };
  for (const tCase& each : cases) {
    tSoftwareActionStream withStatus, plain, bothSlots;
    tDoneAndStatusObserver observer(&withStatus);
    tStatus2 status;
    observer.notifyDoneWithStatus(tStatus2(each.reported), status);
    EXPECT_TRUE(status.isSuccess());
    EXPECT_EQ(recorded(withStatus), each.expected) << each.reported;

    tDoneAndStatusObserver slotTwo(&bothSlots);
    slotTwo.notifyDone(tStatus2(each.reported));
    EXPECT_EQ(recorded(bothSlots), each.expected) << each.reported;

    tDoneObserver doneOnly(&plain);
    doneOnly.notifyDoneWithStatus(tStatus2(each.reported), status);
    EXPECT_EQ(recorded(plain), each.expected) << each.reported;
  }
}

TEST(DoneAndStatusObserverTest, DoneObserverPlainNotificationReportsDoneAlone) {
  tSoftwareActionStream stream;
  tDoneObserver observer(&stream);
  observer.notifyDone();
  EXPECT_EQ(recorded(stream), (tActions{{kEventKindDone, 0}}));
}

TEST(DoneAndStatusObserverTest, OnlyTheStatusNotificationReportsARefusedWrite) {
  tSoftwareActionStream stream;
  stream.refuse(kEventKindDone, -50352);
  tDoneAndStatusObserver observer(&stream);
  tStatus2 status(5);
  observer.notifyDoneWithStatus(tStatus2(0), status);
  EXPECT_EQ(status.getCode(), -50352);

  observer.notifyDone(tStatus2(-1));
  EXPECT_EQ(recorded(stream), (tActions{{kEventKindError, -1}}));

  tDoneObserver missing(nullptr);
  tStatus2 none;
  missing.notifyDoneWithStatus(tStatus2(0), none);
  EXPECT_EQ(none.getCode(), -50004);
  missing.notifyDone();
}

TEST(DoneAndStatusObserverTest, OperationsEndingOnSeveralThreadsAreAllRecorded) {
  tSoftwareActionStream stream;
  tDoneAndStatusObserver observer(&stream);
  std::thread workers[4];
  for (std::thread& worker : workers) {
    worker = std::thread([&] {
      for (int i = 0; i < 50; ++i) observer.notifyDone(tStatus2(-1));
    });
  }
  for (std::thread& worker : workers) worker.join();
  const tActions actions = recorded(stream);
  ASSERT_EQ(actions.size(), 400u);
  EXPECT_EQ(std::count(actions.begin(), actions.end(), tRecordedAction{kEventKindError, -1}), 200);
}

}  // namespace
