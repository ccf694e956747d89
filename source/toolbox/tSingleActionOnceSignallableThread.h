#pragma once
// The worker thread that runs its owner's completion action off the caller's thread. The owner arms
// it (signalAction), something signals it (wake) or the owner asks it to stop (requestStop), and the
// worker runs the action at most once per arm; the owner then waits for the action to finish.
//
// Life cycle: construct with the owner; createThread before the first arm; requestExit and
// destroyThread when the owner winds down. An owner whose action reads its own members ends the
// worker in its own destructor, before those members go.
#include <atomic>

#include "platform/ertrc/tStatus2.h"
#include "platform/kosva/tSync.h"
#include "platform/kosva/tThreadControllerFactory.h"

namespace nACQRT100 {

class tSingleActionOnceSignallableThread : public nKOSVA::iThread {
 public:
  // Opens the start event, the done event and the lock; -50150 when one cannot be opened.
  explicit tSingleActionOnceSignallableThread(nERTRC100::tStatus2& status);
  ~tSingleActionOnceSignallableThread() override;
  tSingleActionOnceSignallableThread(const tSingleActionOnceSignallableThread&) = delete;
  tSingleActionOnceSignallableThread& operator=(const tSingleActionOnceSignallableThread&) = delete;

  // Clears the flags and both events and starts the worker. While a worker is made, it is kept as it
  // is: an owner committed again must not leave a thread running that nothing ends.
  void createThread(nERTRC100::tStatus2& status);
  // Arms one run: clears the stop request and the last run's result and resets the done event. A wake
  // that reached the worker before the arm belongs to the last run and is dropped.
  void signalAction(nERTRC100::tStatus2& status);
  // Arms one run as signalAction does, but keeps the wakes that came before it: one still standing,
  // or one the worker set aside because the last run's action had already run, runs this arm's action.
  void armKeepingWake(nERTRC100::tStatus2& status);
  // Signals the worker; it runs the action unless the action has run since the last arm.
  void wake(nERTRC100::tStatus2& status);
  // Sets the stop request; when the action has not run since the last arm, signals the worker so that
  // the action runs once and sees the request; when it has, drops the wakes that came since.
  void requestStop(nERTRC100::tStatus2& status);
  // Waits up to 5000 ms for the action to finish, whatever `timeout` says (every caller passes 5000);
  // -224606 when it does not. Answers 1 when the action returned nonzero, or when the wait succeeded
  // with a good status and neither a stop nor an exit was requested; else 0.
  u32 waitForActionDone(u32 timeout, nERTRC100::tStatus2& status);
  // Makes the worker leave its loop and releases whoever waits for the action. Works under an error
  // status.
  void requestExit(nERTRC100::tStatus2& status);
  // Waits for the worker to end and destroys it; -50004 when there is none. Works under an error
  // status. The worker ends only after requestExit, which the caller sends first.
  void destroyThread(nERTRC100::tStatus2& status);

  // The worker's body.
  void run() override;

  // For the action, which returns early on either.
  bool isStopRequested() const { return stopRequested_.load() != 0; }
  bool isExitRequested() const { return exitRequested_.load() != 0; }
  // Whether the worker left its loop (an exit, or an error of the action or a wait) since it was
  // created; an owner that arms it again must create it anew.
  bool hasEnded() const { return ended_.load() != 0; }
  bool hasThread() const { return worker_ != nullptr; }

 protected:
  // The owner's action; runs on the worker thread. Its result is what waitForActionDone judges. An
  // error that it raises ends the worker.
  virtual u32 action(nERTRC100::tStatus2& status) = 0;

 private:
  bool hasSyncObjects(nERTRC100::tStatus2& status) const;
  // Under the lock: clears the run's words and the done event; drops or replays the kept wake.
  void arm(bool keepWake, nERTRC100::tStatus2& status);
  void clearWords();

  // Written without the lock; read by the worker and the action.
  std::atomic<u32> exitRequested_{0};
  // The next three change only under lock_; they are atomic for the readers outside it.
  std::atomic<u32> stopRequested_{0};
  std::atomic<u32> actionRan_{0};
  std::atomic<u32> actionResult_{0};
  // A wake that came after this arm's action had run, set aside for armKeepingWake.
  std::atomic<u32> wakeKept_{0};
  std::atomic<u32> ended_{0};
  nKOSVA::tSync* lock_ = nullptr;
  nKOSVA::tSync* startEvent_ = nullptr;
  nKOSVA::tSync* doneEvent_ = nullptr;
  nKOSVA::tThreadController* worker_ = nullptr;
};

}  // namespace nACQRT100
