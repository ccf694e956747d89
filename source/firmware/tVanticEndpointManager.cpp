#include "source/firmware/tVanticEndpointManager.h"

#include <new>

#include "platform/vntlb/tAutoVTIDReserver.h"
#include "source/firmware/kerrin/SignalStreaming.h"
#include "source/firmware/ostfw/tEndpointManager.h"
#include "source/firmware/tVanticDataWriter.h"

namespace nACQRT100 {

using nERTRC100::kStatusAllocationFailed;

namespace {
constexpr const char* kFile = "tVanticEndpointManager";
constexpr u32 kCountOffset = 8;
constexpr u32 kFlagOffset = 2;
}  // namespace

tSignalStreamingCountStrategy::~tSignalStreamingCountStrategy() {
  tStatus2 scratch;
  teardown(scratch);
}

void tSignalStreamingCountStrategy::prepare(tStatus2& status) {
  if (status.isFatal()) return;
  tStatus2 scratch;
  teardown(scratch);
  if (dispatcher_ == nullptr) {
    status.raise(nERTRC100::kStatusMissingObject, nERTRC100::kComponentModule, kFile);
    return;
  }
  tLane a, b;
  for (tLane* lane : {&a, &b}) {
    lane->context.reset(new (std::nothrow)
                            nVNTLB100::tRequestContext(kVtid, status, nVNTLB100::kWaitForever));
    if (lane->context == nullptr) break;
    lane->transfer.reset(new (std::nothrow) nVNTLB100::tRequestTransfer(*lane->context, status));
    if (lane->transfer == nullptr) break;
  }
  if (a.transfer == nullptr || b.transfer == nullptr) status.raise(kStatusAllocationFailed);
  if (status.isNotFatal()) {
    Kerrin::SignalStreaming::writeMethod08(instanceId_, *a.transfer, 0, 0, status);
    dispatcher_->submit(*a.transfer, status);
    Kerrin::SignalStreaming::writeMethod09(instanceId_, *b.transfer, 0, status);
    dispatcher_->submit(*b.transfer, status);
  }
  if (status.isFatal()) {
    finish(a, b, scratch);
    return;
  }
  const std::lock_guard guard(lock_);
  a_ = std::move(a);
  b_ = std::move(b);
}

void tSignalStreamingCountStrategy::teardown(tStatus2& status) {
  tLane a, b;
  {
    const std::lock_guard guard(lock_);
    a = std::move(a_);
    b = std::move(b_);
  }
  finish(a, b, status);
}

void tSignalStreamingCountStrategy::finish(tLane& a, tLane& b, tStatus2& status) {
  for (tLane* lane : {&b, &a}) {
    if (lane->context == nullptr || lane->context->replyObject() == nullptr) continue;
    tStatus2 waited;
    lane->context->replyObject()->wait(nVNTLB100::kWaitForever, waited);
    status.merge(waited);
  }
  for (tLane* lane : {&b, &a}) {
    if (lane->transfer == nullptr || dispatcher_ == nullptr) continue;
    tStatus2 ended;
    dispatcher_->end(*lane->transfer, ended);
    status.merge(ended);
  }
  for (tLane* lane : {&b, &a}) {
    lane->transfer.reset();
    lane->context.reset();
  }
}

// The device refuses a count in the status of its answer. Taken as granted, a refused count would
// leave the coordinator waiting for a transfer that never comes.
void tSignalStreamingCountStrategy::takeAnswer(const tLane& lane, tStatus2& status) {
  if (!lane.context->replyObject()->payload().empty())
    nVNTLB100::tVanticDataReader::afterStatus(*lane.context, status);
}

void tSignalStreamingCountStrategy::takeRefusal(tStatus2& status) {
  if (status.isFatal()) return;
  const std::lock_guard guard(lock_);
  nVNTLB100::tReplyObject* reply = a_.context == nullptr ? nullptr : a_.context->replyObject();
  if (reply == nullptr) return;
  // Always ends: the answer comes, or the end of the device fails the wait.
  if (reply->isOutstanding(status) != 0) reply->wait(nVNTLB100::kWaitForever, status);
  takeAnswer(a_, status);
}

u32 tSignalStreamingCountStrategy::send(tLane& lane, u32 count, tStatus2& status) {
  if (status.isFatal()) return 0;
  const std::lock_guard guard(lock_);
  nVNTLB100::tReplyObject* reply = lane.context == nullptr ? nullptr : lane.context->replyObject();
  if (reply == nullptr) {
    status.raise(kStatusAllocationFailed, nERTRC100::kComponentModule, kFile);
    return 0;
  }
  reply->takeTransportStatus(status);
  if (reply->isOutstanding(status) != 0) return 0;
  takeAnswer(lane, status);
  if (status.isFatal()) return 0;
  reply->prepareNextReply(status);
  nVNTLB100::iMessageProvider* provider = lane.transfer->messageProvider();
  nVNTLB100::tRequestMessage* message = provider == nullptr ? nullptr : provider->writtenMessage(0, status);
  if (message == nullptr) {
    status.raise(kStatusAllocationFailed, nERTRC100::kComponentModule, kFile);
    return 0;
  }
  u8* bytes = message->begin();
  bytes[kFlagOffset] = 0;
  for (u32 i = 0; i < 4; ++i) bytes[kCountOffset + i] = static_cast<u8>(count >> (24 - 8 * i));
  dispatcher_->send(*lane.transfer, status);
  return status.isNotFatal() ? 1 : 0;
}

u32 tVanticEndpointPipe::readTransfer(std::span<u8> buffer, tStatus2& status) {
  if (status.isFatal()) return 0;
  if (in_ == nullptr) {
    status.raise(nERTRC100::kStatusInvalidRequest, nERTRC100::kComponentModule, kFile);
    return 0;
  }
  return in_->read(buffer, status);
}

void tVanticEndpointPipe::writeTransfer(std::span<const u8> transfer, tStatus2& status) {
  if (status.isFatal() || dropsTransfers_) return;
  if (out_ == nullptr) {
    status.raise(nERTRC100::kStatusInvalidRequest, nERTRC100::kComponentModule, kFile);
    return;
  }
  out_->write(transfer, status);
}

void tVanticEndpointPipe::cancel() {
  if (in_ != nullptr) in_->cancel();
}

void tVanticEndpointPipe::resume() {
  if (in_ != nullptr) in_->resume();
}

tVanticEndpointManager::tVanticEndpointManager(nVNTLB100::iMessageDispatcher* dispatcher,
                                               nVNTLB100::iVTIDPool* pool, u32 endpoint,
                                               const tOrvikBoardDescription* board, tStatus2& status)
    : dispatcher_(dispatcher),
      endpoint_(endpoint),
      strategy_(dispatcher, static_cast<u8>(endpoint)),
      board_(board) {
  pipe_.setCountStrategy(&strategy_);
  reserver_ = nVNTLB100::tVTIDReserverFactory::create(status);
  if (reserver_ != nullptr) reserver_->attach(pool, status);
}

tVanticEndpointManager::~tVanticEndpointManager() {
  tStatus2 scratch;
  strategy_.teardown(scratch);
  nVNTLB100::tVTIDReserverFactory::destroy(reserver_);
}

template <class Call>
void tVanticEndpointManager::request(tStatus2& status, Call call) {
  if (board_ != nullptr && board_->firstGenerationUSB != nullptr) return;
  if (reserver_ == nullptr) {
    if (status.isNotFatal())
      status.raise(nERTRC100::kStatusMissingObject, nERTRC100::kComponentModule, kFile);
    return;
  }
  nVNTLB100::tAutoVTIDReserver held(reserver_, status);
  if (held.reserved() == 0) return;
  nOSTFW::tEndpointManager manager(reserver_->id(status), static_cast<u16>(endpoint_), dispatcher_, status);
  call(manager);
}

void tVanticEndpointManager::commit(tStatus2& status) {
  if (status.isFatal()) return;
  strategy_.prepare(status);
  if (status.isFatal()) return;
  request(status, [&](nOSTFW::tEndpointManager& manager) {
    manager.callMethod08(static_cast<u8>(transferDirection_), static_cast<u8>(transferSize_), status);
  });
  if (status.isFatal()) {
    tStatus2 scratch;
    strategy_.teardown(scratch);
  }
}

void tVanticEndpointManager::arm(tStatus2& status) {
  if (status.isFatal()) return;
  request(status, [&](nOSTFW::tEndpointManager& manager) { manager.callMethod09(status); });
}

void tVanticEndpointManager::start(tStatus2& status) {
  status.raise(nERTRC100::kStatusUnsupported, nERTRC100::kComponentModule, kFile);
}

void tVanticEndpointManager::stop(tStatus2& status) {
  status.raise(nERTRC100::kStatusUnsupported, nERTRC100::kComponentModule, kFile);
}

void tVanticEndpointManager::disarm(tStatus2& status) {
  request(status, [&](nOSTFW::tEndpointManager& manager) { manager.callMethod10(status); });
}

void tVanticEndpointManager::uncommit(tStatus2& status) {
  if (status.isFatal()) return;
  strategy_.teardown(status);
}

}  // namespace nACQRT100
