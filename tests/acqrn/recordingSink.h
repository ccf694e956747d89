#pragma once
// A coordinator's completion sink that keeps what it was last told of the bulk endpoint and the
// sample source; a call under an error tells it nothing.
#include "platform/dmaco/iDMATransferCoordinatorSupervisor.h"

namespace nACQTEST {

class tRecordingSink final : public nDMACO100::iCompletionSink {
 public:
  void complete(const nERTRC100::tStatus2& /*outcome*/, nERTRC100::tStatus2& /*status*/) override {}
  void setSampleSource(nDMACO100::iSampleSource* given, nERTRC100::tStatus2& status) override {
    if (status.isNotFatal()) source = given;
  }
  void setDataMovementObserver(nDMACO100::iCoordinatorDataMovementCompleteObserver* /*observer*/,
                               nERTRC100::tStatus2& /*status*/) override {}
  void setPipe(nDMACO100::iTransferPipe* given, nERTRC100::tStatus2& status) override {
    if (status.isNotFatal()) pipe = given;
  }
  void setEndpointIndex(u32 index, nERTRC100::tStatus2& status) override {
    if (status.isNotFatal()) endpoint = index;
  }

  nDMACO100::iSampleSource* source = nullptr;
  nDMACO100::iTransferPipe* pipe = nullptr;
  u32 endpoint = 0;
};

}  // namespace nACQTEST
