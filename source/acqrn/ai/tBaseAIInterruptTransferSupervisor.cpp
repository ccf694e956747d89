#include "source/acqrn/ai/tBaseAIInterruptTransferSupervisor.h"

#include "platform/ertrc/newObject.h"

namespace nACQRT100 {

tBaseAIInterruptTransferSupervisor::tBaseAIInterruptTransferSupervisor() { setUpAI({}); }

void tBaseAIInterruptTransferSupervisor::prepare(tStatus2& status) {
  tAISupervisor::prepare(status);
  if (writer_ == nullptr) writer_ = nERTRC100::makeOwned<tSampleSourceWriter>(status);
}

void tBaseAIInterruptTransferSupervisor::link(nRSLAY100::iPrimitiveSupervisorMap& map, tStatus2& status) {
  if (status.isFatal()) return;
  tSupervisorEventGuard guard(&getTracker(), nRSLAY100::kEventLink, status);
  streamSupervisor_ = nOBMOD100::cast<nSTRMA100::iBufferWriteablePrimitiveSupervisor<u8>>(
      map.find(getSettings().streamSupervisorKey));
  if (streamSupervisor_ == nullptr) status.raise(nERTRC100::kStatusWrongClass);
  fifoSupervisor_ = findDeviceFIFOSupervisor(map, getSettings().deviceFIFOSupervisorKey, status);
}

void tBaseAIInterruptTransferSupervisor::prepareReserved(tStatus2& status) {
  if (getPrimitive() == nullptr) return status.raise(nERTRC100::kStatusMissingObject);
  getPrimitive()->prepare(status);
}

void tBaseAIInterruptTransferSupervisor::linkResource(tStatus2& status) {
  if (status.isFatal()) return;
  tSupervisorEventGuard guard(&getTracker(), nRSLAY100::kEventLinkResource, status);
  nACQPM::tBaseAIInterruptTransferPrimitive* primitive = getPrimitive();
  if (primitive == nullptr || writer_ == nullptr || streamSupervisor_ == nullptr)
    return status.raise(nERTRC100::kStatusMissingObject);
  nSTRMA100::iBufferWriteable<u8>* buffer = streamSupervisor_->getBuffer(status);
  if (status.isNotFatal() && buffer == nullptr) status.raise(nERTRC100::kStatusMissingObject);
  writer_->getSource().link(fifoSupervisor_, status);
  if (status.isFatal()) return;
  writer_->setBuffer(buffer);
  primitive->setWriter(writer_.get());
}

void tBaseAIInterruptTransferSupervisor::unlinkResource(tStatus2& status) {
  if (status.isFatal()) return;
  tSupervisorEventGuard guard(&getTracker(), nRSLAY100::kEventUnlinkResource, status);
  if (writer_ != nullptr) {
    writer_->getSource().unlink();
    writer_->setBuffer(nullptr);
  }
  if (getPrimitive() != nullptr) getPrimitive()->setWriter(nullptr);
}

void tBaseAIInterruptTransferSupervisor::releaseResource(tStatus2& status) {
  if (status.isFatal()) return;
  tSupervisorEventGuard guard(&getTracker(), nRSLAY100::kEventReleaseResource, status);
  tStatus2 scratch;
  if (getPrimitive() != nullptr) getPrimitive()->cleanup(scratch);
  status.merge(scratch);
  scratch.clear();
  getReserver().release(scratch);
  status.merge(scratch);
}

void tBaseAIInterruptTransferSupervisor::unlink(tStatus2& status) {
  if (status.isFatal()) return;
  tSupervisorEventGuard guard(&getTracker(), nRSLAY100::kEventUnlink, status);
  streamSupervisor_ = nullptr;
  fifoSupervisor_ = nullptr;
}

}  // namespace nACQRT100
