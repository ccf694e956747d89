/*
 * Passes sample blocks to the board's FIFO object and relays that FIFO's stop event to an attached
 * listener. Calls from the transfer side reach the firmware through frame_, which supplies the
 * dispatcher and the transaction-id reserver. The event side enters at onEvent() and shares only
 * the atomics owner_ and lastEventValue_ with them. An owner must be set before the event arrives,
 * because without one its bytes are dropped.
 */
#include "source/acqpm/zarvo/vantic/tVanticZarvoAO_FIFOPrimitive.h"

#include "platform/irqsv/iInterruptHandler.h"
#include "source/firmware/orvfw/tAO_FIFO.h"

namespace nACQPM {

namespace {

using nORVFW::tAO_FIFO;

constexpr const char* kSource = "tVanticZarvoAO_FIFOPrimitive";

// The zero only gives the queries something to return; callers learn of the refusal from the
// status.
u32 refused(tStatus2& status) {
  refuseOnUSB(kSource, &status);
  return 0;
}

}  // namespace

tVanticZarvoAO_FIFOPrimitive::tVanticZarvoAO_FIFOPrimitive(const tVanticPrimitiveContext& context,
                                                           u32 firstGeneration, tStatus2& status)
    : frame_(context.dispatcher, context.pool, status),
      observer_(context.events, this, kClassKey, kStopEvent),
      firstGeneration_(firstGeneration) {}

bool tVanticZarvoAO_FIFOPrimitive::write(const u8* data, i32 count, tStatus2& status) {
  if (status.isFatal()) return false;
  // A negative count becomes zero here, so the cast cannot turn it into a huge size.
  const std::size_t n = count > 0 ? static_cast<std::size_t>(count) : 0;
  if (!data_.resize(n, 0)) {
    status.raise(nERTRC100::kStatusAllocationFailed, nERTRC100::kComponentModule, kSource, 0);
    return false;
  }
  // Reversing the whole block swaps sample order and byte order in one pass: the 16-bit samples
  // 0x1234 and 0x5678, stored as 34 12 78 56, become 56 78 12 34.
  for (std::size_t i = 0; i < n; ++i) data_[i] = data[n - 1 - i];
  bool written = false;
  {
    nVNTLB100::tAutoVTIDReserver vtid(frame_.reserver(), status);
    if (vtid.reserved() != 0) {
      tAO_FIFO fifo(frame_.reserver()->id(status), 0, frame_.dispatcher(), status);
      if (status.isNotFatal()) fifo.callMethod09(data_.span(), status);
    }
    written = status.isNotFatal();
  }
  return written;
}

u32 tVanticZarvoAO_FIFOPrimitive::needsData(tStatus2& status) { return refused(status); }
u32 tVanticZarvoAO_FIFOPrimitive::queryFlagA(tStatus2& status) { return refused(status); }
u32 tVanticZarvoAO_FIFOPrimitive::queryFlagB(tStatus2& status) { return refused(status); }

void tVanticZarvoAO_FIFOPrimitive::setHold(u8 hold, tStatus2& status) {
  frame_.call<tAO_FIFO>(status, [hold](tAO_FIFO& fifo, tStatus2& s) { fifo.callMethod08(hold, s); });
}

void tVanticZarvoAO_FIFOPrimitive::setChannelIndex(u32 index, tStatus2& status) {
  if (status.isNotFatal()) channelIndex_ = index;
}

void tVanticZarvoAO_FIFOPrimitive::clearChannelIndex(tStatus2& status) {
  if (status.isNotFatal()) channelIndex_ = 0xFFFFFFFF;
}

void tVanticZarvoAO_FIFOPrimitive::setDataRequestListener(iDataRequestListener*, tStatus2& status) {
  refused(status);
}
void tVanticZarvoAO_FIFOPrimitive::enableDataRequests(tStatus2& status) { refused(status); }
void tVanticZarvoAO_FIFOPrimitive::disableDataRequests(tStatus2& status) { refused(status); }
void tVanticZarvoAO_FIFOPrimitive::clearDataRequestListener(tStatus2& status) { refused(status); }

void tVanticZarvoAO_FIFOPrimitive::setOwner(iOutputStopListener* owner, tStatus2& status) {
  if (status.isNotFatal()) owner_.store(owner);
}

void tVanticZarvoAO_FIFOPrimitive::clearOwner(tStatus2& status) {
  if (status.isNotFatal()) owner_.store(nullptr);
}

u32 tVanticZarvoAO_FIFOPrimitive::onEvent(u16 /*classKey*/, u16 /*instance*/, u16 /*eventId*/,
                                          i32 /*eventStatus*/, std::span<const u8> payload,
                                          tStatus2& status) {
  if (status.isFatal()) return 0;
  // One load serves the null check and both calls below, so a clearOwner() in between cannot turn
  // the pointer null midway.
  iOutputStopListener* owner = owner_.load();
  if (owner == nullptr) return 1;
  // A payload of 1, 0 gives aborted 1 and state 0; an empty payload gives 0xFF for both.
  const u32 aborted = payload.size() > 0 ? payload[0] : 0xFF;
  // Stored before the owner is called, so outputStateFlag() already returns the new value inside
  // outputStopped().
  lastEventValue_.store(payload.size() > 1 ? payload[1] : 0xFF);
  if (owner->outputStopped(aborted) == nIRQSV100::kInterruptHandledDeferred) owner->reportFinalStatus();
  return 1;
}

}  // namespace nACQPM
