#include "source/acqpm/aoRefactor/tAOImmedTransferPrimitive.h"

namespace nACQPM {

namespace {

void missing(const char* source, tStatus2& status) {
  status.raise(nERTRC100::kStatusMissingObject, nERTRC100::kComponentModule, source, 0);
}

}  // namespace

u32 iAOImmedTransferPrimitive::rejectUnsupported(tStatus2& status) {
  if (status.isNotFatal()) status.raise(nERTRC100::kStatusStreamOperationRefused);
  return 0;
}

void tAOImmedTransferPrimitive::refuse(tStatus2& status) {
  if (status.isNotFatal())
    status.raise(nERTRC100::kStatusUnsupported, nERTRC100::kComponentModule, "tAOImmedTransferPrimitive", 0);
}

u32 tAOImmedTransferPrimitive::write(u32 count, u32 /*timeout*/, const void* data, const u16* /*enableMask*/,
                                     tStatus2& status) {
  if (status.isFatal() || count == 0) return 0;
  if (channelTable_ == nullptr || (strobeMode() && timingController_ == nullptr)) {
    missing("tAOImmedTransferPrimitive", status);
    return 0;
  }
  const u8* value = static_cast<const u8*>(data);
  for (u32 sample = 0; sample < count; ++sample) {
    for (u32 channel = 0; channel < channelTable_->count; ++channel) {
      channelTable_->dacs[channel]->writeValue(value, status);
      value += config_.sampleStride;
    }
    if (strobeMode()) timingController_->softwareUpdate(status);
    if (status.isFatal()) return sample;
  }
  return count;
}

u32 tAOImmedUsingFIFOTransferPrimitive::write(u32 count, u32 /*timeout*/, const void* data,
                                              const u16* /*enableMask*/, tStatus2& status) {
  if (status.isFatal() || count == 0) return 0;
  iAO_FIFOPrimitive* fifo = timingController_ != nullptr ? timingController_->getFIFO() : nullptr;
  if (channelTable_ == nullptr || fifo == nullptr) {
    missing("tAOImmedUsingFIFOTransferPrimitive", status);
    return 0;
  }
  const u8* block = static_cast<const u8*>(data);
  const u32 blockBytes = channelTable_->count * config_.sampleStride;
  for (u32 sample = 0; sample < count; ++sample) {
    fifo->write(block, static_cast<i32>(blockBytes), status);
    block += blockBytes;
    timingController_->softwareUpdate(status);
    if (status.isFatal()) return sample;
  }
  return count;
}

}  // namespace nACQPM
