#pragma once
// The timing controller's listener lists and interrupt, as the transfer and wait primitives see
// them: the test plays the start trigger and the end of the acquisition.
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/dmaco/iDMATransferCoordinatorSupervisor.h"
#include "source/acqpm/ai/iAITimingControllerEvents.h"

namespace nACQTEST {

class tTimingEvents final : public nACQPM::iAITimingControllerEvents {
 public:
  void addStartListener(nACQPM::iPrimitiveListener* listener, nERTRC100::tStatus2& status,
                        u32 qualifier) override {
    if (failAdd != 0 && status.isNotFatal()) status.raise(failAdd);
    startList.add(listener, status, qualifier);
  }
  void removeStartListener(nACQPM::iPrimitiveListener* listener, nERTRC100::tStatus2& status) override {
    startList.remove(listener, status);
  }
  void addDataListener(nACQPM::iPrimitiveListener* listener, nERTRC100::tStatus2& status) override {
    if (failAdd != 0 && status.isNotFatal()) status.raise(failAdd);
    dataList.add(listener, status);
  }
  void removeDataListener(nACQPM::iPrimitiveListener* listener, nERTRC100::tStatus2& status) override {
    dataList.remove(listener, status);
  }
  void enableStartTriggerInterrupt(nERTRC100::tStatus2& /*status*/) override { enables.fetch_add(1); }
  void haltAcquisition(nERTRC100::tStatus2& /*status*/) override { halts.fetch_add(1); }

  // A start trigger: the controller's primary walk over its start list.
  void trigger() { startList.notifyPrimary(nullptr); }
  // The end of the acquisition: both walks over the data list.
  void endAcquisition() {
    if (dataList.notifyPrimary(nullptr) == 2) dataList.notifyDeferred(nullptr);
  }

  nACQPM::tQualifiedListenerList startList;
  nACQPM::tListenerList dataList;
  i32 failAdd = 0;
  std::atomic<u32> enables{0};
  std::atomic<u32> halts{0};
};

// The final statuses a transfer reported, from whichever thread reported them.
class tOutcomes {
 public:
  void add(const nERTRC100::tStatus2& outcome) {
    const std::scoped_lock guard(lock_);
    outcomes_.push_back(outcome.getCode());
  }
  std::vector<i32> outcomes() {
    const std::scoped_lock guard(lock_);
    return outcomes_;
  }
  // Waits, at most ten seconds, for `n` reports: workers and the interrupt thread send them.
  bool reaches(std::size_t n) {
    for (int i = 0; i < 10000 && outcomes().size() < n; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return outcomes().size() >= n;
  }

 private:
  std::mutex lock_;
  std::vector<i32> outcomes_;
};

// The coordinator's completion sink: the final statuses it heard.
class tCompletionSink final : public nDMACO100::iCompletionSink, public tOutcomes {
 public:
  void complete(const nERTRC100::tStatus2& outcome, nERTRC100::tStatus2& /*status*/) override {
    add(outcome);
  }
  void setSampleSource(nDMACO100::iSampleSource* /*source*/, nERTRC100::tStatus2& /*status*/) override {}
  void setDataMovementObserver(nDMACO100::iCoordinatorDataMovementCompleteObserver* /*observer*/,
                               nERTRC100::tStatus2& /*status*/) override {}
  void setPipe(nDMACO100::iTransferPipe* /*pipe*/, nERTRC100::tStatus2& /*status*/) override {}
  void setEndpointIndex(u32 /*index*/, nERTRC100::tStatus2& /*status*/) override {}
};

}  // namespace nACQTEST
