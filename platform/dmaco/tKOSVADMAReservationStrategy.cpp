/*
 * Hands out a device's DMA channels, each with its own mapped register window, and passes the
 * board's interrupt on to the connected handlers. The first reservation borrows the bus that later
 * mappings and interrupt connections go through, so a handler can be connected only while a
 * channel is reserved. Releasing a channel disconnects its handlers, stops it, then deletes it and
 * unmaps its window. Reservations and handler slots change under lock_, while the interrupt path
 * reads just the atomic handler pointers.
 */
#include "platform/dmaco/tKOSVADMAReservationStrategy.h"

#include "platform/busdv/tDeviceTree.h"

namespace nDMACO100 {

// The clamp keeps channel numbers inside the fixed arrays: a count of 12 becomes 8, so the highest
// number is 7.
tKOSVADMAReservationStrategy::tKOSVADMAReservationStrategy(u32 deviceNumber, u32 channelCount)
    : deviceNumber_(deviceNumber), channelCount_(channelCount < kMaxChannels ? channelCount : kMaxChannels) {}

tKOSVADMAReservationStrategy::~tKOSVADMAReservationStrategy() {
  tStatus2 scratch;
  for (tDMAChannel*& channel : channels_) {
    if (channel != nullptr) releaseChannel(channel, scratch);
  }
}

tDMAChannel* tKOSVADMAReservationStrategy::reserveChannel(u32 number, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  if (number != kAnyChannel && number >= channelCount_) {
    status.raise(nERTRC100::kStatusValueOutOfRange);
    return nullptr;
  }
  std::lock_guard guard(lock_);
  // Here kAnyChannel means that no free channel was found, whether one number or any was asked
  // for.
  u32 chosen = kAnyChannel;
  for (u32 i = 0; i < channelCount_; ++i) {
    if (channels_[i] == nullptr && (number == kAnyChannel || number == i)) {
      chosen = i;
      break;
    }
  }
  if (chosen == kAnyChannel) {
    status.raise(nERTRC100::kStatusAlreadyReserved);
    return nullptr;
  }
  if (bus_ == nullptr) {
    nBUSDV100::iDeviceTree* tree = nBUSDV100::iDeviceTree::getDeviceTree();
    device_ = tree == nullptr ? nullptr : tree->findDevice(deviceNumber_, status);
    bus_ = device_ == nullptr ? nullptr : device_->getBus(status);
    if (bus_ == nullptr) {
      device_ = nullptr;
      if (status.isNotFatal()) status.raise(nERTRC100::kStatusMissingObject);
      return nullptr;
    }
  }
  // Windows lie one stride apart, so channel 3 starts three strides after the first window. A
  // result of 0 counts as a failed mapping.
  const u32 window = bus_->mapAddressSpace(kChipSpaceKind, kChipSpaceIndex,
                                           kFirstChannelWindow + chosen * kChannelWindowStride, &status);
  auto* channel = window == 0 ? nullptr : new (std::nothrow) tDMAChannel(*this, *bus_, chosen, window);
  if (channel == nullptr) {
    if (status.isNotFatal()) status.raise(nERTRC100::kStatusAllocationFailed);
    u32 unused = window;
    bus_->unmapAddressSpace(unused);
    // Gives the bus back only if no other channel is reserved, since the failed one was never
    // entered in channels_.
    releaseBusLocked();
    return nullptr;
  }
  channels_[chosen] = channel;
  windows_[chosen] = window;
  return channel;
}

void tKOSVADMAReservationStrategy::releaseChannel(tDMAChannel*& channel, tStatus2& status) {
  if (channel == nullptr) return;
  // Runs before lock_ is taken because disconnectHandler locks it itself and std::mutex is not
  // recursive.
  for (u32 i = 0; i < kMaxHandlers; ++i) {
    u64 connection = i + 1;
    if (handlers_[i].channel == channel) disconnectHandler(connection, status);
  }
  tStatus2 scratch;
  if (channel->isRunning()) channel->stop(scratch);
  std::lock_guard guard(lock_);
  // The number must be read before the delete; the destructor passes the array slot itself as
  // channel, so both names can mean the same pointer.
  const u32 number = channel->getNumber();
  delete channels_[number];
  channels_[number] = nullptr;
  bus_->unmapAddressSpace(windows_[number]);
  channel = nullptr;
  releaseBusLocked();
}

void tKOSVADMAReservationStrategy::releaseBusLocked() {
  for (const tDMAChannel* channel : channels_) {
    if (channel != nullptr) return;
  }
  if (bus_ != nullptr) device_->releaseBus(bus_, 0);
  device_ = nullptr;
}

u64 tKOSVADMAReservationStrategy::connectHandler(tDMAChannel& channel, iDMAChannelInterruptHandler& handler,
                                                 tStatus2& status) {
  if (status.isFatal()) return 0;
  std::lock_guard guard(lock_);
  for (u32 i = 0; i < kMaxHandlers; ++i) {
    if (handlers_[i].channel != nullptr) continue;
    // The line is connected before the slot is filled, so a failure leaves the slot free. An
    // interrupt arriving in between finds a null code pointer and skips it.
    if (line_ == 0) line_ = bus_->connectInterrupt(0, 0, this, this, status);
    if (line_ == 0) return 0;
    handlers_[i].channel = &channel;
    handlers_[i].code.store(&handler);
    // Slot 0 yields connection 1, which keeps 0 free to mean no connection.
    return i + 1;
  }
  status.raise(nERTRC100::kStatusAllocationFailed);
  return 0;
}

void tKOSVADMAReservationStrategy::disconnectHandler(u64& connection, tStatus2& status) {
  if (connection == 0 || connection > kMaxHandlers) return;
  u32 line = 0;
  {
    std::lock_guard guard(lock_);
    tHandler& handler = handlers_[connection - 1];
    connection = 0;
    if (handler.channel == nullptr) return;
    handler.code.store(nullptr);
    handler.channel = nullptr;
    bool others = false;
    for (const tHandler& other : handlers_) others = others || other.channel != nullptr;
    // Taking the line out leaves line_ at 0, so the next connectHandler connects a new one.
    if (!others) std::swap(line, line_);
  }
  // Either way no interrupt pass that saw the handler is still running on return.
  if (line != 0) {
    bus_->disconnectInterrupt(&line, &status);
  } else {
    bus_->synchronizeWithInterrupt([] {}, status);
  }
}

u32 tKOSVADMAReservationStrategy::reservedCount() {
  std::lock_guard guard(lock_);
  u32 count = 0;
  for (const tDMAChannel* channel : channels_) count += channel != nullptr ? 1 : 0;
  return count;
}

u32 tKOSVADMAReservationStrategy::handleInterrupt(const nIRQSV100::tInterruptArguments&) {
  bool claimed = false;
  for (tHandler& handler : handlers_) {
    // The call stands left of the ||, so every connected handler is asked even after one has
    // claimed the interrupt.
    if (iDMAChannelInterruptHandler* code = handler.code.load())
      claimed = code->handleChannelInterrupt() != 0 || claimed;
  }
  return claimed ? nIRQSV100::kInterruptHandled : nIRQSV100::kInterruptNotMine;
}

}  // namespace nDMACO100
