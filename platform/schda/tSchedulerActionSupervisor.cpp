#include "platform/schda/tSchedulerActionSupervisor.h"

namespace nSCHDA100 {

tSchedulerAction::tSchedulerAction(tStatus2& status) {
  i32 word = 0;
  event_ = nKOSVA::syncOpen({1, nKOSVA::kSyncKindSynchronizationEvent, 0}, &word);
  if (event_ == nullptr) status.raise(nERTRC100::kStatusAllocationFailed);
}

tSchedulerAction::~tSchedulerAction() { nKOSVA::syncClose(event_, nullptr); }

void tSchedulerAction::notify(u64 count, u32 value) {
  if (!started_.load()) return;
  lastCount_.store(count);
  lastValue_.store(value);
  notifications_.fetch_add(1);
  if (event_ != nullptr) event_->set(nullptr);
}

void tSchedulerAction::stop(tStatus2& status) {
  if (status.isNotFatal()) started_.store(false);
}

void tSchedulerAction::start(tStatus2& status) {
  if (status.isFatal()) return;
  notifications_.store(0);
  lastCount_.store(0);
  lastValue_.store(0);
  if (event_ != nullptr) event_->reset(nullptr);
  started_.store(true);
}

bool tSchedulerAction::waitForNotification(u32 timeoutMs) {
  if (event_ == nullptr) return false;
  i32 word = 0;
  const bool came = event_->wait(timeoutMs, &word) == 1;
  event_->reset(nullptr);
  return came;
}

tSchedulerActionSupervisor::~tSchedulerActionSupervisor() { delete action_; }

void tSchedulerActionSupervisor::initialize(const nRSLAY100::tPrimitiveSettings* settings,
                                            nRSLAY100::iRuntimeFacade* runtimeFacade, tStatus2& status) {
  tPlainSupervisor::initialize(settings, runtimeFacade, status);
  if (status.isFatal() || action_ != nullptr) return;
  auto* action = new (std::nothrow) tSchedulerAction(status);
  if (action == nullptr) status.raise(nERTRC100::kStatusAllocationFailed);
  if (status.isFatal()) {
    delete action;
    return;
  }
  action_ = action;
}

iSchedulerAction* tSchedulerActionSupervisor::getSchedulerAction(tStatus2& status) {
  return status.isFatal() ? nullptr : action_;
}

}  // namespace nSCHDA100
