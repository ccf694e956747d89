/*
 * Lets a stream that counts bytes pull from a FIFO that counts samples. A successful link must
 * come before read can deliver anything; unlink drops the FIFO but leaves factor_ at its last
 * value.
 */
#include "source/acqrn/ai/tFIFOSampleSource.h"

#include "platform/ertrc/statusCodes.h"

namespace nACQRT100 {

void tFIFOSampleSource::link(const tBaseAIDeviceFIFOSupervisor* supervisor, tStatus2& status) {
  if (status.isFatal()) return;
  nACQPM::tBaseAIDeviceFIFOPrimitive* fifo = supervisor != nullptr ? supervisor->getPrimitive() : nullptr;
  if (fifo == nullptr) return status.raise(nERTRC100::kStatusMissingObject);
  const u32 factor = fifo->config().readFactor();
  if (factor != fifo->sampleBytes()) return status.raise(nERTRC100::kStatusValueOutOfRange);
  fifo_ = fifo;
  factor_ = factor;
}

u32 tFIFOSampleSource::read(void* destination, u32 count, tStatus2& status) {
  if (status.isFatal()) return 0;
  if (fifo_ == nullptr) {
    status.raise(nERTRC100::kStatusMissingObject);
    return 0;
  }
  // The division rounds down: with a factor of 2, a count of 7 asks for 3 units and answers 6 when
  // all of them are read.
  return fifo_->readSamples(destination, count / factor_, status) * factor_;
}

u32 tFIFOSampleSource::availableGranule(tStatus2& status) {
  if (status.isFatal() || fifo_ == nullptr || fifo_->isEmpty(status) != 0) return 0;
  // isEmpty may itself have raised an error, hence the second test. The factor stands for one
  // waiting sample, however many there are.
  return status.isFatal() ? 0 : factor_;
}

tBaseAIDeviceFIFOSupervisor* findDeviceFIFOSupervisor(nRSLAY100::iPrimitiveSupervisorMap& map, u32 key,
                                                      tStatus2& status) {
  if (status.isFatal()) return nullptr;
  auto* supervisor = nOBMOD100::cast<tBaseAIDeviceFIFOSupervisor>(map.find(key));
  if (supervisor == nullptr) status.raise(nERTRC100::kStatusWrongClass);
  return supervisor;
}

}  // namespace nACQRT100
