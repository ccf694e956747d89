/*
 * Sends packers' requests to their devices, singly or gathered. An open batch only queues; end
 * closes it, cuts the queue into transfers and passes each to sendAll, which runs the whole
 * exchange from transaction id to replies. Every packer then goes to done, where a derived class
 * decides its fate.
 */
#include "platform/vntlb/tVanticBatch.h"

#include "platform/vntlb/tAutoVTIDReserver.h"

namespace nVNTLB100 {

using nERTRC100::kStatusAllocationFailed;
using nERTRC100::kStatusInvalidRequest;
using nERTRC100::kStatusMissingObject;

tVanticBatch::tVanticBatch(tStatus2&, u32 flag) : flag_(flag) {}

tVanticBatch::~tVanticBatch() = default;

void tVanticBatch::begin(tStatus2& status) {
  if (status.isFatal()) return;
  if (open_) {
    status.raise(kStatusInvalidRequest);
    return;
  }
  open_ = true;
}

void tVanticBatch::sendMessage(tVanticPacker* packer, tStatus2& status) {
  if (packer == nullptr) {
    if (status.isNotFatal()) status.raise(kStatusMissingObject);
    return;
  }
  if (open_ && status.isNotFatal()) {
    if (queued_.pushBack(packer)) return;
    status.raise(kStatusAllocationFailed);
  }
  // Also reached under an error status or after a refused pushBack. sendAll then sends nothing,
  // but done still runs, so a deleting batch does not leak the packer.
  tVanticPacker* const alone[] = {packer};
  sendAll(alone, status);
  done(packer);
}

void tVanticBatch::end(tStatus2& status) {
  const bool wasOpen = open_;
  open_ = false;
  if (!wasOpen && status.isNotFatal()) status.raise(kStatusInvalidRequest);
  // One transfer goes to one device: a packer of another device than the one before starts a
  // transfer of its own.
  for (std::size_t first = 0; first < queued_.size();) {
    std::size_t count = 1;
    while (count < tRequestTransfer::kMaxRequests && first + count < queued_.size() &&
           queued_[first + count]->dispatcher() == queued_[first]->dispatcher()) {
      ++count;
    }
    sendAll({queued_.data() + first, count}, status);
    first += count;
  }
  for (tVanticPacker* packer : queued_) done(packer);
  queued_.clear();
}

void tVanticBatch::done(tVanticPacker*) {}

void tVanticBatch::sendAll(std::span<tVanticPacker* const> packers, tStatus2& status) {
  if (status.isFatal() || packers.empty()) return;
  iMessageDispatcher* dispatcher = packers[0]->dispatcher();
  if (dispatcher == nullptr) {
    status.raise(kStatusMissingObject);
    return;
  }
  tAutoVTIDReserver vtid(packers[0]->reserver(), status);
  // A reservation can be refused without an error, so the status alone would not show it.
  if (vtid.reserved() == 0) return;
  // A status of its own lets the transfer be ended even when the exchange has failed.
  tStatus2 ending;
  tRequestContext context(packers[0]->reserver()->id(status), status, kWaitForever,
                          static_cast<u32>(packers.size()));
  tRequestTransfer transfer(context, status);
  for (tVanticPacker* packer : packers) packer->writeRequest(transfer, flag_, status);
  dispatcher->submit(transfer, status);
  dispatcher->send(transfer, status);
  tReplyObject* reply = context.replyObject();
  if (reply != nullptr) reply->wait(kWaitForever, status);
  for (std::size_t i = 0; i < packers.size(); ++i) {
    if (reply != nullptr) reply->selectReply(static_cast<u32>(i));
    packers[i]->takeReply(context, status);
  }
  dispatcher->end(transfer, ending);
  status.merge(ending);
}

tAutoDeletingVanticBatch::~tAutoDeletingVanticBatch() {
  // Packers still queued because end never ran; end empties the queue, so none is deleted twice.
  for (tVanticPacker* packer : queuedPackers()) delete packer;
}

void tAutoDeletingVanticBatch::done(tVanticPacker* packer) { delete packer; }

}  // namespace nVNTLB100
