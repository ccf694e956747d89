/*
 * Takes the FIFO's sizes from the board description, builds the channel order, opens the
 * first-transfer event, and runs the common start and stop. With DMA and fifoMode set, start
 * sleeps on the event until signalFirstTransfer sets it, and only then releases the hold.
 */
#include "source/acqpm/ao/tBaseAO_FIFOPrimitive.h"

#include <limits>

#include "platform/ertrc/statusCodes.h"

namespace nACQPM {

namespace {
// The platform's event kind, with the parameter words of the first-transfer event.
constexpr nKOSVA::tSyncParam kFirstTransferEvent{1, nKOSVA::kSyncKindNotificationEvent, 12};
constexpr u32 kFirstTransferTimeout = 10000;  // ms
}  // namespace

void tBaseAO_FIFOPrimitive::attachBase(const nACQRT100::tAODescription* description,
                                       nOBMOD100::tObject* device, tStatus2& status) {
  device_ = device;
  state_.setState5();
  if (status.isFatal()) return;
  const nACQRT100::tAOFIFODescription* fifo = description != nullptr ? description->fifo : nullptr;
  if (fifo != nullptr) {
    descriptionWord1_ = fifo->word1;
    channelCapacity_ = fifo->channelCapacity;
    fifoDepth_ = fifo->depth;
    refillChunk_ = fifo->refillChunk;
  }
  // A depth of 0 gives 1, so the half is not 0 on a board without a FIFO.
  halfDepth_ = fifoDepth_ == 0 ? 1 : fifoDepth_ / 2;
  // Sizes come from the board's row; a size the allocator cannot count fails as a refusal does.
  const std::size_t capacity = std::min<std::size_t>(channelCapacity_, std::numeric_limits<u32>::max());
  if (!channelOrder_.resize(capacity)) {
    status.raise(nERTRC100::kStatusAllocationFailed);
    return;
  }
  // The order starts as 0, 1, 2 and so on; callers can rewrite it through getChannelOrder.
  for (u32 i = 0; i < channelOrder_.size(); ++i) channelOrder_[i] = i;
  i32 code = 0;
  firstTransferEvent_ = nKOSVA::syncOpen(kFirstTransferEvent, &code);
  if (firstTransferEvent_ == nullptr) status.raise(code != 0 ? code : nERTRC100::kStatusAllocationFailed);
}

tBaseAO_FIFOPrimitive::~tBaseAO_FIFOPrimitive() {
  // Unregistering comes before the close, as a later completion would signal an event that is
  // gone.
  if (registeredWithChannel_ != 0 && dmaChannel != nullptr) {
    tStatus2 scratch;
    dmaChannel->unregisterCompletion({nDMACO100::kCompletionFirstTransfer, this}, scratch);
  }
  nKOSVA::syncClose(firstTransferEvent_, nullptr);
}

void tBaseAO_FIFOPrimitive::signalFirstTransfer() {
  if (firstTransferEvent_ != nullptr) firstTransferEvent_->set(nullptr);
}

void tBaseAO_FIFOPrimitive::start(tStatus2& status) {
  if (status.isFatal()) return;
  bool transferred = true;
  if (fifoMode != 0 && dataSourceKind == kSourceDMA) {
    i32 code = 0;
    transferred =
        firstTransferEvent_ != nullptr && firstTransferEvent_->wait(kFirstTransferTimeout, &code) == 1;
    if (!transferred) status.raise(nERTRC100::kStatusTimeout);
  }
  if (transferred) setHold(0, status);
  // The state is set even after a failure; the stop below then takes it back to 3.
  state_.setState4();
  if (status.isFatal()) {
    // stop returns at once on a fatal status, so it gets a fresh one, and the caller keeps the
    // original error.
    tStatus2 scratch;
    stop(scratch);
  }
}

void tBaseAO_FIFOPrimitive::stop(tStatus2& status) {
  if (status.isFatal()) return;
  state_.setState3();
}

}  // namespace nACQPM
