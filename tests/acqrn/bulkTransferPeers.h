#pragma once
// The peers of a bulk transfer supervisor that the tests supply over the coordination library's
// interfaces: a channel supervisor of a board without DMA channels, and a coordinator whose
// completion sink keeps what it was last told of the bulk endpoint, the sample source and the
// data-movement observer (a call under an error tells it nothing), and every outcome reported to it.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/dmaco/iDMATransferCoordinatorSupervisor.h"
#include "platform/rslay/tPlainSettings.h"
#include "platform/rslay/tPlainSupervisor.h"

namespace nACQTEST {

class tRecordingSink final : public nDMACO100::iCompletionSink {
 public:
  void complete(const nERTRC100::tStatus2& outcome, nERTRC100::tStatus2& /*status*/) override {
    std::lock_guard guard(lock_);
    outcomes.push_back(outcome.getCode());
    changed_.notify_all();
  }
  // The outcomes once `count` have come; the wait ends when they come, a test that sees fewer fails.
  std::vector<i32> outcomesAfter(std::size_t count) {
    std::unique_lock guard(lock_);
    changed_.wait_for(guard, std::chrono::seconds(20), [&] { return outcomes.size() >= count; });
    return outcomes;
  }
  void setSampleSource(nDMACO100::iSampleSource* given, nERTRC100::tStatus2& status) override {
    if (status.isNotFatal()) source = given;
  }
  void setDataMovementObserver(nDMACO100::iCoordinatorDataMovementCompleteObserver* given,
                               nERTRC100::tStatus2& status) override {
    if (status.isNotFatal()) observer = given;
  }
  void setPipe(nDMACO100::iTransferPipe* given, nERTRC100::tStatus2& status) override {
    if (status.isNotFatal()) pipe = given;
  }
  void setEndpointIndex(u32 index, nERTRC100::tStatus2& status) override {
    if (status.isNotFatal()) endpoint = index;
  }

  nDMACO100::iSampleSource* source = nullptr;
  nDMACO100::iTransferPipe* pipe = nullptr;
  u32 endpoint = 0;
  nDMACO100::iCoordinatorDataMovementCompleteObserver* observer = nullptr;
  std::vector<i32> outcomes;

 private:
  std::mutex lock_;
  std::condition_variable changed_;
};

// The settings of the peers below; they carry nothing of their own.
class tBulkPeerSettings final
    : public nRSLAY100::tPlainSettings<tBulkPeerSettings, "nACQTEST::tBulkPeerSettings"> {
 public:
  u32 unused = 0;
  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.unused);
  }
};

// A channel supervisor of a board without DMA channels.
class tBulkChannelSupervisor final
    : public nOBMOD100::tClassHead<
          tBulkChannelSupervisor, "nACQTEST::tBulkChannelSupervisor",
          nRSLAY100::tPlainSupervisor<tBulkPeerSettings, nDMACO100::iDMAChannelSupervisor>> {
 public:
  nDMACO100::tDMAChannel* getChannel(nERTRC100::tStatus2& /*status*/) override { return nullptr; }
  u32 getChannelNumber(nERTRC100::tStatus2& /*status*/) override { return 0; }
};

class tBulkCoordinatorSupervisor final
    : public nOBMOD100::tClassHead<
          tBulkCoordinatorSupervisor, "nACQTEST::tBulkCoordinatorSupervisor",
          nRSLAY100::tPlainSupervisor<tBulkPeerSettings, nDMACO100::iDMATransferCoordinatorSupervisor>> {
 public:
  nDMACO100::iCompletionSink* getCompletionSink(nERTRC100::tStatus2& /*status*/) override { return &sink; }
  tRecordingSink sink;
};

}  // namespace nACQTEST
