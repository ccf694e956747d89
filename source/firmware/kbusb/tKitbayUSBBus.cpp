#include "source/firmware/kbusb/tKitbayUSBBus.h"

#include <algorithm>

namespace kbusb {

using nERTRC100::kStatusAllocationFailed;

namespace {

void putLittleEndian(u8* at, u32 count, u32 value) {
  for (u32 i = 0; i < count; ++i) at[i] = static_cast<u8>(value >> (8 * i));
}

}  // namespace

void appendLittleEndian(nKOSVA::tVector<u8>& bytes, u32 count, u32 value, tStatus2& status) {
  const std::size_t at = bytes.size();
  if (!bytes.resize(at + count)) {
    if (status.isNotFatal()) status.raise(kStatusAllocationFailed);
    return;
  }
  putLittleEndian(bytes.data() + at, count, value);
}

tUSBBusCompletion::tUSBBusCompletion(tStatus2& status) : context_(0, status, nVNTLB100::kWaitForever) {}

tUSBBusCompletion::~tUSBBusCompletion() { transfer_.reset(); }

void tUSBBusCompletion::setup(nVNTLB100::iMessageDispatcher* dispatcher, tStatus2& status) {
  if (status.isFatal()) return;
  dispatcher_ = dispatcher;
  transfer_.reset();
  transfer_.emplace(context_, status);
}

// The library lends the context a reply object only while an exchange on it is submitted; without one
// nothing is outstanding on this context, so there is nothing to wait for or to ready for reuse.
void tUSBBusCompletion::complete(tStatus2& status) {
  if (transfer_.has_value() && dispatcher_ != nullptr) {
    tStatus2 ended;
    dispatcher_->end(*transfer_, ended);
    status.merge(ended);
  }
  nVNTLB100::tReplyObject* reply = context_.replyObject();
  if (status.isNotFatal() && reply != nullptr) reply->wait(nVNTLB100::kWaitForever, status);
  if (transfer_.has_value()) {
    tStatus2 dropped;
    if (dispatcher_ != nullptr) dispatcher_->end(*transfer_, dropped);
    transfer_.reset();
  }
  if (reply != nullptr) {
    tStatus2 reset;
    reply->readyForReuse(reset);
    status.merge(reset);
  }
  tStatus2 made;
  transfer_.emplace(context_, made);
  status.merge(made);
}

tKitbayUSBBus::~tKitbayUSBBus() {
  access_ = nullptr;
  completion_ = nullptr;
  if (node_ != nullptr) node_->releaseSimulation(simulation_, 0);
}

void tKitbayUSBBus::initialize(tUSBRegAccess* access, tUSBBusCompletion* completion,
                               nBUSDV100::tDeviceTreeNode* node, tStatus2& status) {
  if (status.isFatal()) return;
  if (queue_.allocationFailed()) {
    status.raise(kStatusAllocationFailed);
    return;
  }
  queue_.clear();
  access_ = access;
  completion_ = completion;
  addressWidth_ = 2;
  dataWidth_ = 4;
  deferred_ = 0;
  if (node_ != nullptr) node_->releaseSimulation(simulation_, 0);
  simulation_ = nullptr;
  chunkLimit_ = kChunkLimit;
  node_ = node;
  simulated_ = 0;
  u32 tag = 0;
  if (node_ != nullptr && node_->getTagAttribute(kTagProperty, tag) && tag == kSimulatedTag) {
    simulated_ = 1;
    simulation_ = node_->acquireSimulation(status);
  }
}

u32 tKitbayUSBBus::read32(u32 address, tStatus2& status) {
  std::scoped_lock guard(lock_);
  if (status.isFatal()) return 0;
  if (!queue_.empty()) {
    status.raise(nERTRC100::kStatusWritesQueued);
    return 0;
  }
  if (access_ == nullptr) {
    status.raise(nERTRC100::kStatusMissingObject);
    return 0;
  }
  readAddress_.clear();
  readValue_.clear();
  appendLittleEndian(readAddress_, addressWidth_, address, status);
  if (status.isNotFatal()) access_->callMethod00(readAddress_.span(), readValue_, status);
  if (completion_ != nullptr) completion_->complete(status);
  if (status.isFatal()) return 0;
  const nKOSVA::tVector<u8>& value = readValue_;
  if (value.size() < dataWidth_) {
    status.raise(nERTRC100::kStatusMalformedPacket);
    return 0;
  }
  return u32{value[0]} | (u32{value[1]} << 8) | (u32{value[2]} << 16) | (u32{value[3]} << 24);
}

void tKitbayUSBBus::flushWrites(tStatus2& status) {
  std::scoped_lock guard(lock_);
  if (status.isFatal()) return;
  if (simulated_ != 0) {
    if (simulation_ != nullptr) simulation_->flushWrites(status);
    return;
  }
  std::size_t sent = 0;
  while (sent < queue_.size() && status.isNotFatal()) {
    const std::size_t length = std::min<std::size_t>(chunkLimit_, queue_.size() - sent);
    if (access_ == nullptr) {
      status.raise(nERTRC100::kStatusMissingObject);
      break;
    }
    access_->callMethod01(queue_.span().subspan(sent, length), status);
    if (completion_ != nullptr) completion_->complete(status);
    if (status.isNotFatal()) sent += length;
  }
  std::copy(queue_.begin() + static_cast<std::ptrdiff_t>(sent), queue_.end(), queue_.begin());
  queue_.resize(queue_.size() - sent);
}

// The record grows the queue in one step, so a refused allocation never leaves half a record queued.
void tKitbayUSBBus::write32(u32 address, u32 value, tStatus2& status) {
  std::scoped_lock guard(lock_);
  if (status.isFatal()) return;
  const std::size_t at = queue_.size();
  if (!queue_.resize(at + addressWidth_ + dataWidth_)) {
    status.raise(kStatusAllocationFailed);
    return;
  }
  putLittleEndian(queue_.data() + at, addressWidth_, address);
  putLittleEndian(queue_.data() + at + addressWidth_, dataWidth_, value);
  if (deferred_ == 0) flushWrites(status);
}

void tKitbayUSBBus::writeRegister(u32 space, u32 offset, u32 value, tStatus2& status) {
  if (status.isFatal()) return;
  if (simulated_ == 0) return write32(offset, value, status);
  if (simulation_ == nullptr) return status.raise(nERTRC100::kStatusMissingObject);
  simulation_->writeRegister(space, offset, value, kSimulatedWriteFlags, status);
}

u32 tKitbayUSBBus::readRegister(u32 space, u32 offset, tStatus2& status) {
  if (status.isFatal()) return 0;
  if (simulated_ == 0) return read32(offset, status);
  if (simulation_ == nullptr) {
    status.raise(nERTRC100::kStatusMissingObject);
    return 0;
  }
  return simulation_->readRegister(space, offset, kSimulatedReadFlags, status);
}

}  // namespace kbusb
