#include "source/toolbox/tSingleActionOnceSignallableThread.h"

#include "platform/ertrc/tPlainCode.h"

namespace nACQRT100 {

using nERTRC100::tPlainCode;
using nERTRC100::tStatus2;
using nKOSVA::tSyncLockGuard;

namespace {

constexpr nKOSVA::tSyncParam kStartEventParam{1, nKOSVA::kSyncKindNotificationEvent, 108};
constexpr nKOSVA::tSyncParam kDoneEventParam{1, nKOSVA::kSyncKindSynchronizationEvent, 76};
constexpr nKOSVA::tSyncParam kLockParam{1, nKOSVA::kSyncKindMutex, 0};
constexpr u32 kActionDoneTimeoutMs = 5000;

// Teardown steps work on a scratch code so that they run under an error status too.
void mergeScratch(tStatus2& status, i32 scratch, const char* file = __builtin_FILE(),
                  i32 line = __builtin_LINE()) {
  if (scratch != nERTRC100::kStatusSuccess) status.raise(scratch, nERTRC100::kComponentModule, file, line);
}

}  // namespace

tSingleActionOnceSignallableThread::tSingleActionOnceSignallableThread(tStatus2& status) {
  struct tOpening {
    nKOSVA::tSync** sync;
    const nKOSVA::tSyncParam& param;
  };
  for (const tOpening& each : {tOpening{&startEvent_, kStartEventParam},
                               tOpening{&doneEvent_, kDoneEventParam}, tOpening{&lock_, kLockParam}}) {
    i32 code = status.getCode();
    *each.sync = nKOSVA::syncOpen(each.param, &code);
    if (*each.sync == nullptr) {
      if (status.isNotFatal()) status.raise(nERTRC100::kStatusInvalidRequest);
      return;
    }
  }
}

tSingleActionOnceSignallableThread::~tSingleActionOnceSignallableThread() {
  if (worker_ != nullptr) {
    tStatus2 scratch;
    requestExit(scratch);
    destroyThread(scratch);
  }
  nKOSVA::syncClose(startEvent_, nullptr);
  nKOSVA::syncClose(lock_, nullptr);
  nKOSVA::syncClose(doneEvent_, nullptr);
}

// A constructor that failed leaves the owner holding an object without its sync objects; its later
// calls report the missing object instead of touching it.
bool tSingleActionOnceSignallableThread::hasSyncObjects(tStatus2& status) const {
  if (lock_ != nullptr && startEvent_ != nullptr && doneEvent_ != nullptr) return true;
  if (status.isNotFatal()) status.raise(nERTRC100::kStatusMissingObject);
  return false;
}

void tSingleActionOnceSignallableThread::clearWords() {
  exitRequested_ = 0;
  stopRequested_ = 0;
  actionRan_ = 0;
  actionResult_ = 0;
  wakeKept_ = 0;
}

void tSingleActionOnceSignallableThread::createThread(tStatus2& status) {
  if (status.isFatal() || !hasSyncObjects(status) || worker_ != nullptr) return;
  clearWords();
  ended_ = 0;
  startEvent_->reset(tPlainCode(status).get());
  doneEvent_->reset(tPlainCode(status).get());
  worker_ = nKOSVA::tThreadControllerFactory::create({1, this, 0, 0, 0}, tPlainCode(status).get());
}

void tSingleActionOnceSignallableThread::signalAction(tStatus2& status) { arm(false, status); }

void tSingleActionOnceSignallableThread::armKeepingWake(tStatus2& status) { arm(true, status); }

void tSingleActionOnceSignallableThread::arm(bool keepWake, tStatus2& status) {
  if (status.isFatal() || !hasSyncObjects(status)) return;
  tSyncLockGuard guard(*lock_, tPlainCode(status).get());
  if (!guard.isHeld()) return;
  stopRequested_ = 0;
  actionRan_ = 0;
  actionResult_ = 0;
  doneEvent_->reset(tPlainCode(status).get());
  if (keepWake) {
    if (wakeKept_.exchange(0) != 0) startEvent_->set(tPlainCode(status).get());
    return;
  }
  wakeKept_ = 0;
  // A wake left over from the last run must not fire this one; an exit keeps its wake.
  if (exitRequested_ == 0) startEvent_->reset(tPlainCode(status).get());
}

void tSingleActionOnceSignallableThread::wake(tStatus2& status) {
  if (status.isFatal() || !hasSyncObjects(status)) return;
  tSyncLockGuard guard(*lock_, tPlainCode(status).get());
  if (guard.isHeld()) startEvent_->set(tPlainCode(status).get());
}

void tSingleActionOnceSignallableThread::requestStop(tStatus2& status) {
  if (status.isFatal() || !hasSyncObjects(status)) return;
  tSyncLockGuard guard(*lock_, tPlainCode(status).get());
  if (!guard.isHeld()) return;
  stopRequested_ = 1;
  if (actionRan_ == 0) {
    startEvent_->set(tPlainCode(status).get());
    return;
  }
  // The run ends here: a wake since its action ran, set aside or still standing, is this run's and must
  // not start the next run's action at that run's arm.
  wakeKept_ = 0;
  if (exitRequested_ == 0) startEvent_->reset(tPlainCode(status).get());
}

u32 tSingleActionOnceSignallableThread::waitForActionDone(u32, tStatus2& status) {
  if (!hasSyncObjects(status)) return 0;
  i32 scratch = nERTRC100::kStatusSuccess;
  const u32 answer = doneEvent_->wait(kActionDoneTimeoutMs, &scratch);
  if (scratch == nKOSVA::kStatusSyncTimeout) {
    if (status.isNotFatal()) status.raise(nERTRC100::kStatusActionNotDone);
  } else {
    mergeScratch(status, scratch);
  }
  if (actionResult_ != 0) return 1;
  return answer == 1 && status.isNotFatal() && stopRequested_ == 0 && exitRequested_ == 0 ? 1 : 0;
}

void tSingleActionOnceSignallableThread::requestExit(tStatus2& status) {
  if (!hasSyncObjects(status)) return;
  exitRequested_ = 1;
  i32 scratch = nERTRC100::kStatusSuccess;
  doneEvent_->set(&scratch);
  mergeScratch(status, scratch);
  scratch = nERTRC100::kStatusSuccess;
  {
    tSyncLockGuard guard(*lock_, &scratch);
    if (guard.isHeld()) startEvent_->set(&scratch);
  }
  mergeScratch(status, scratch);
}

void tSingleActionOnceSignallableThread::destroyThread(tStatus2& status) {
  if (!hasSyncObjects(status)) return;
  i32 scratch = nERTRC100::kStatusSuccess;
  doneEvent_->set(&scratch);
  mergeScratch(status, scratch);
  if (worker_ == nullptr) {
    if (status.isNotFatal()) status.raise(nERTRC100::kStatusMissingObject);
    return;
  }
  scratch = nERTRC100::kStatusSuccess;
  worker_->waitForExit(&scratch);
  nKOSVA::tThreadControllerFactory::destroy(worker_, &scratch);
  worker_ = nullptr;
  mergeScratch(status, scratch);
}

void tSingleActionOnceSignallableThread::run() {
  struct tEnded {
    std::atomic<u32>& ended;
    ~tEnded() { ended.store(1); }
  } ended{ended_};
  if (exitRequested_ != 0) return;
  // The worker's own status: an error from the action, a wait or the lock ends the loop, and nobody
  // else sees it.
  tStatus2 status;
  while (status.isNotFatal()) {
    // Ends: requestExit sets the start event, and nothing resets it once exit is requested.
    const u32 answer = startEvent_->wait(nKOSVA::kSyncForever, tPlainCode(status).get());
    if (exitRequested_ != 0 || answer != 1) break;
    bool due = false;
    {
      tSyncLockGuard guard(*lock_, tPlainCode(status).get());
      if (!guard.isHeld()) break;
      // Only a wake that still stands under the lock counts: signalAction may have dropped the one
      // that woke us. A wake after this arm's run is set aside here, so that the worker blocks until
      // the next arm, which drops it or, through armKeepingWake, runs it.
      i32 probe = nERTRC100::kStatusSuccess;
      const bool standing = startEvent_->wait(0, &probe) == 1;
      due = standing && actionRan_ == 0;
      if (standing && !due && exitRequested_ == 0) {
        wakeKept_ = 1;
        startEvent_->reset(tPlainCode(status).get());
      }
    }
    if (due) {
      const u32 result = action(status);
      // The run is recorded and announced even after the action failed, so that a waiting owner hears
      // of it at once.
      i32 scratch = nERTRC100::kStatusSuccess;
      {
        tSyncLockGuard guard(*lock_, &scratch);
        if (guard.isHeld()) {
          actionRan_ = 1;
          actionResult_ = result;
          if (exitRequested_ == 0) startEvent_->reset(&scratch);
          doneEvent_->set(&scratch);
        }
      }
      mergeScratch(status, scratch);
    }
    if (exitRequested_ != 0) break;
  }
}

}  // namespace nACQRT100
