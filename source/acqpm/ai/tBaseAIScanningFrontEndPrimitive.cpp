#include "source/acqpm/ai/tBaseAIScanningFrontEndPrimitive.h"

namespace nACQPM {

void tBaseAIScanningFrontEndPrimitive::initialize(const nACQRT100::tAIFrontEndDescription* descriptor,
                                                  tStatus2& status) {
  descriptor_ = descriptor;
  if (status.isFatal()) return;
  if (listFailed()) {
    status.raise(nERTRC100::kStatusAllocationFailed);
    return;
  }
  state_.setState1();
}

bool tBaseAIScanningFrontEndPrimitive::isValid() const {
  const u32 state = state_.getState();
  return state >= 1 && state <= 4 && descriptor_ != nullptr;
}

void tBaseAIScanningFrontEndPrimitive::setChannelList(const nACQRT100::tAIChannelList& block,
                                                      tStatus2& status) {
  if (status.isFatal()) return;
  if (block.channels.allocationFailed()) status.raise(nERTRC100::kStatusAllocationFailed);
  if (!(block.channels == block_.channels)) listChanged_ = 1;
  // A new list replaces the held one whole, with the failure of an earlier copy, so that a copy
  // refused once refuses neither the next list nor the task that sets it.
  if (&block != &block_) block_ = nACQRT100::tAIChannelList(block);
  if (listFailed() && status.isNotFatal()) status.raise(nERTRC100::kStatusAllocationFailed);
  state_.setState1();
}

nACQRT100::tAIChannelRecord* tBaseAIScanningFrontEndPrimitive::channel(u32 index, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  if (listFailed()) {
    status.raise(nERTRC100::kStatusAllocationFailed);
    return nullptr;
  }
  if (index >= block_.channels.size()) {
    status.raise(nERTRC100::kStatusInvalidRequest);
    return nullptr;
  }
  listChanged_ = 1;
  return &block_.channels[index];
}

void tBaseAIScanningFrontEndPrimitive::setChannelRange(u32 index, const nACQRT100::tEngineeringRange& range,
                                                       tStatus2& status) {
  if (nACQRT100::tAIChannelRecord* record = channel(index, status)) record->range = range;
}

void tBaseAIScanningFrontEndPrimitive::setChannelModes(u32 index, i32 inputCode, i32 terminalCode,
                                                       tStatus2& status) {
  if (nACQRT100::tAIChannelRecord* record = channel(index, status)) {
    record->inputCode = inputCode;
    record->terminalCode = terminalCode;
  }
}

}  // namespace nACQPM
