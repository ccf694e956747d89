#pragma once
// The scheduler supervisor of a task: its action keeps the events it was told of while started, and a
// waiter (the task's host side) can wait for the next one. It takes part in no control code.
#include <atomic>

#include "platform/kosva/tSync.h"
#include "platform/rslay/tPlainSettings.h"
#include "platform/rslay/tPlainSupervisor.h"
#include "platform/schda/iSchedulerActionSupervisor.h"

namespace nSCHDA100 {

class tSchedulerActionSettings final
    : public nRSLAY100::tPlainSettings<tSchedulerActionSettings, "nSCHDA100::tSchedulerActionSettings"> {
 public:
  template <class Self, class Stream>
  static void items(Self&, Stream&) {}
};

class tSchedulerAction final : public iSchedulerAction {
 public:
  // -50352 when the event cannot be opened.
  explicit tSchedulerAction(tStatus2& status);
  ~tSchedulerAction();
  tSchedulerAction(const tSchedulerAction&) = delete;
  tSchedulerAction& operator=(const tSchedulerAction&) = delete;

  // Counted only while started.
  void notify(u64 count, u32 value) override;
  void stop(tStatus2& status) override;
  // Clears what earlier runs counted.
  void start(tStatus2& status) override;

  bool isStarted() const { return started_.load(); }
  u64 getNotificationCount() const { return notifications_.load(); }
  u64 getLastCount() const { return lastCount_.load(); }
  u32 getLastValue() const { return lastValue_.load(); }
  // Waits at most `timeoutMs` for a notification after the last wait; answers whether one came.
  bool waitForNotification(u32 timeoutMs);

 private:
  nKOSVA::tSync* event_ = nullptr;
  std::atomic<bool> started_{false};
  std::atomic<u64> notifications_{0};
  std::atomic<u64> lastCount_{0};
  std::atomic<u32> lastValue_{0};
};

class tSchedulerActionSupervisor final
    : public nOBMOD100::tClassHead<
          tSchedulerActionSupervisor, "nSCHDA100::tSchedulerActionSupervisor",
          nRSLAY100::tPlainSupervisor<tSchedulerActionSettings, iSchedulerActionSupervisor>> {
 public:
  tSchedulerActionSupervisor() = default;
  ~tSchedulerActionSupervisor() override;
  tSchedulerActionSupervisor(const tSchedulerActionSupervisor&) = delete;
  tSchedulerActionSupervisor& operator=(const tSchedulerActionSupervisor&) = delete;

  // Creates the action; -89000 for settings of another class, -50352 when refused.
  void initialize(const nRSLAY100::tPrimitiveSettings* settings, nRSLAY100::iRuntimeFacade* runtimeFacade,
                  tStatus2& status) override;
  // Null until initialized.
  iSchedulerAction* getSchedulerAction(tStatus2& status) override;
  tSchedulerAction* getAction() { return action_; }

 private:
  tSchedulerAction* action_ = nullptr;
};

}  // namespace nSCHDA100
