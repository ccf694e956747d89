#include "source/routing/tPyrrinRoutableCtrPair.h"

#include "platform/vntlb/tAutoVTIDReserver.h"
#include "source/firmware/orvfw/tRoutable.h"
#include "source/firmware/tVanticDataWriter.h"
#include "source/toolbox/tDeadlineTimer.h"

namespace nACQRT100 {

namespace {
// Counter selectors (their low 16 bits) that wait for enableWrites.
bool isWriteGated(u32 selector) {
  return selector == 62 || (selector >= 149 && selector <= 154) || selector == 166 ||
         (selector >= 291 && selector <= 306) || (selector >= 483 && selector <= 498);
}
// Counter selectors whose route to 0 the one-id board's firmware does not take.
bool isRefusedAtZero(u32 selector) {
  return (selector >= 291 && selector <= 294) || (selector >= 299 && selector <= 302);
}
constexpr u32 kRecordOrder[tPyrrinPrimitiveRoutable::kSelectorCount] = {6, 7, 4, 5, 2, 3, 0, 1};

// A reservation refused without an error is tried again a millisecond later, for this long at most.
constexpr u64 kRefusedReservationRetryMs = 10'000;

// Starts `retrying` at the first refusal; false, with a time-out in `status`, once it has run out.
bool retryReservation(tDeadlineTimer& retrying, tStatus2& status) {
  i32 code = 0;
  if (!retrying.isRunning()) {
    retrying.reset();
    retrying.setTimeout(kRefusedReservationRetryMs, nKOSVA::kTimeUnitMilliseconds, &code);
    retrying.start(&code);
  }
  if (retrying.getElapsedTime(retrying.getTimeoutUnit(), &code) >= retrying.getTimeout()) {
    status.raise(nERTRC100::kStatusTimeout);
    return false;
  }
  tDeadlineTimer::waitFor(1, nKOSVA::kTimeUnitMilliseconds);
  return true;
}
}  // namespace

tPyrrinRoutableCtrPair::tPyrrinRoutableCtrPair(nVNTLB100::iMessageDispatcher* dispatcher,
                                               nVNTLB100::iVTIDPool* pool, u32 pyrrinBoard, tStatus2& status)
    : dispatcher_(dispatcher), pyrrinBoard_(pyrrinBoard) {
  if (status.isNotFatal()) reserver_ = nVNTLB100::tVTIDReserverFactory::create(status);
  if (status.isNotFatal() && reserver_ != nullptr) reserver_->attach(pool, status);
}

tPyrrinRoutableCtrPair::~tPyrrinRoutableCtrPair() {
  if (reserver_ != nullptr) nVNTLB100::tVTIDReserverFactory::destroy(reserver_);
}

bool tPyrrinRoutableCtrPair::isDropped(u32 selector, u32 value) const {
  const u32 low = selector & 0xFFFF;
  if (writesSuppressed_ != 0 && isWriteGated(low)) return true;
  return pyrrinBoard_ != 0 && value == 0 && isRefusedAtZero(low);
}

void tPyrrinRoutableCtrPair::route(u32 selector, u32 value, tStatus2& status) {
  if (status.isFatal() || isDropped(selector, value)) return;
  nVNTLB100::tAutoVTIDReserver vtid(reserver_, status);
  if (vtid.reserved() == 0) return;
  nORVFW::tRoutable routing(reserver_->id(status), 0, dispatcher_, status);
  if (status.isNotFatal()) routing.callMethod10(static_cast<u16>(selector), static_cast<u8>(value), status);
}

void tPyrrinRoutableCtrPair::routeList(std::span<const nRTGRF210::tRouteValue> routes, tStatus2& status) {
  if (status.isFatal()) return;
  if (dispatcher_ == nullptr) {
    status.raise(nERTRC100::kStatusMissingObject);
    return;
  }
  std::size_t next = 0;
  tDeadlineTimer retrying;
  while (next < routes.size() && status.isNotFatal()) {
    nVNTLB100::tAutoVTIDReserver vtid(reserver_, status);
    if (reserver_ == nullptr) return;
    if (vtid.reserved() == 0) {
      if (status.isNotFatal() && !retryReservation(retrying, status)) return;
      continue;
    }
    retrying.reset();
    tStatus2 ending;
    nVNTLB100::tRequestContext context(reserver_->id(status), status, nVNTLB100::kWaitForever,
                                       kRequestsPerTransfer);
    nVNTLB100::tRequestTransfer transfer(context, status);
    u32 written = 0;
    while (written < kRequestsPerTransfer && next < routes.size() && status.isNotFatal()) {
      const nRTGRF210::tRouteValue& each = routes[next++];
      if (isDropped(each.selector, each.value)) continue;
      nORVFW::tRoutable::writeRequest<10>(0, transfer, status, static_cast<u16>(each.selector),
                                          static_cast<u8>(each.value));
      if (status.isNotFatal()) ++written;
    }
    if (written == 0) continue;
    dispatcher_->submit(transfer, status);
    dispatcher_->send(transfer, status);
    nVNTLB100::tReplyObject* reply = context.replyObject();
    if (reply != nullptr && status.isNotFatal()) reply->wait(nVNTLB100::kWaitForever, status);
    for (u32 i = 0; i < written && status.isNotFatal(); ++i) {
      if (reply != nullptr) reply->selectReply(i);
      nVNTLB100::tVanticDataReader::afterStatus(context, status);
    }
    dispatcher_->end(transfer, ending);
    status.merge(ending);
  }
}

void tPyrrinRoutableCtrPair::enableWrites(tStatus2& status) {
  if (status.isNotFatal()) writesSuppressed_ = 0;
}

void tPyrrinPrimitiveRoutable::route(u32 selector, u32 value, tStatus2& status) {
  if (status.isFatal() || selector >= kSelectorCount) return;
  values_[selector] = value;
}

void tPyrrinPrimitiveRoutable::commitRoutes(tStatus2& status) {
  if (status.isFatal()) return;
  nACQPM::iOutputTimingControllerPrimitive::tSignals record{};
  for (u32 i = 0; i < kSelectorCount; ++i) record[i] = values_[kRecordOrder[i]];
  target_->setSignals(record, status);
}

}  // namespace nACQRT100
