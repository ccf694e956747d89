/*
 * Drives one DMA channel through its register window and lays out the descriptor chains it runs. A
 * run goes configureRing, buildRing, where needed buildHead and then endChain, and start; each
 * finished block is then acknowledged until stop. The chain functions touch only host memory,
 * while the others work on the registers and on the softcopy of the control register. The running
 * flag keeps a live channel from being configured again.
 */
#include "platform/dmaco/tDMAChannel.h"

namespace nDMACO100 {
u32 tDMAChannel::read(u32 offset) { return bus_.read32(window_, offset, nBUSDV100::kAccessRead); }

void tDMAChannel::write(u32 offset, u32 value) {
  bus_.write32(window_, offset, value, nBUSDV100::kAccessWrite);
}

// Command bits go out once and are masked from the softcopy, so a later write does not repeat
// them: an abort (bit 30) falls outside 0x3CF0FFFF.
void tDMAChannel::writeControl(u32 bits) {
  write(kChannelControl, control_ | bits);
  control_ = (control_ | bits) & kControlKeptBits;
}

void tDMAChannel::configureRing(tDMADirection direction, tStatus2& status) {
  if (status.isFatal()) return;
  if (running_.load()) {
    status.raise(nERTRC100::kStatusMissingObject);
    return;
  }
  write(kChannelMemoryConfig, kMemoryConfig);
  write(kChannelDeviceConfig, deviceConfig(number_));
  // The direction bit is cleared first, so a channel last used toward the board can turn back to
  // the host.
  control_ = (control_ & ~((1u << 0) | kControlToBoard | (1u << 14))) | (1u << 2) | (1u << 3) | (1u << 15);
  if (direction == tDMADirection::toBoard) control_ |= kControlToBoard;
  writeControl(0);
  write(kChannelDescriptorConfig, kDescriptorConfig);
  write(kChannelTransferCount, 0);
}

void tDMAChannel::buildRing(nKOSVA::tMemBlockReferenceBase& descriptors,
                            const nKOSVA::tMemBlockReferenceBase& data, u32 blockBytes, u32 count,
                            tStatus2& status, u32 offset) {
  if (status.isFatal()) return;
  if (blockBytes == 0 || count == 0) {
    status.raise(nERTRC100::kStatusValueOutOfRange);
    return;
  }
  // Widened to 64 bits because 0x10000 blocks of 0x10000 bytes would wrap to 0 and pass.
  if (u64(offset) + u64(blockBytes) * count > data.getSize() ||
      u64(count) * kDescriptorBytes > descriptors.getSize()) {
    status.raise(nERTRC100::kStatusCountTooLarge);
    return;
  }
  auto* words = reinterpret_cast<u32*>(descriptors.getPointer());
  const u64 first = descriptors.getPhysicalAddress();
  for (u32 i = 0; i < count; ++i) {
    const u64 block = data.getPhysicalAddress() + offset + u64(i) * blockBytes;
    // The modulo closes the ring: with 3 blocks the next offsets are 12, 24 and 0.
    const u64 next = first + u64((i + 1) % count) * kDescriptorBytes;
    if ((block + blockBytes - 1) > 0xFFFFFFFFULL || next > 0xFFFFFFFFULL)
      status.raise(nERTRC100::kStatusCountTooLarge);
    u32* entry = words + std::size_t(3) * i;
    entry[0] = blockBytes;
    entry[1] = u32(block);
    entry[2] = u32(next);
  }
}

void tDMAChannel::endChain(nKOSVA::tMemBlockReferenceBase& descriptors, u32 index, u32 blockBytes,
                           tStatus2& status) {
  if (status.isFatal()) return;
  auto* words = reinterpret_cast<u32*>(descriptors.getPointer());
  if (words == nullptr || (u64(index) + 1) * kDescriptorBytes > descriptors.getSize()) {
    status.raise(nERTRC100::kStatusValueOutOfRange);
    return;
  }
  u32* entry = words + std::size_t(3) * index;
  // Compared with the descriptor's current length, so a block can only be shortened; buildRing
  // restores full length and removes the end bit.
  if (blockBytes == 0 || blockBytes % 4 != 0 || blockBytes > entry[0]) {
    status.raise(nERTRC100::kStatusValueOutOfRange);
    return;
  }
  entry[0] = blockBytes;
  entry[2] |= kDescriptorEndOfChain;
}

// Descriptor 0 stays whole for later passes. With 4 blocks of 4096 bytes and a head of 4,
// descriptor 4 covers 4 bytes, descriptor 5 the other 4092, and the chain goes on at descriptor 1.
void tDMAChannel::buildHead(nKOSVA::tMemBlockReferenceBase& descriptors, u32 count, u32 headBytes,
                            tStatus2& status) {
  if (status.isFatal()) return;
  auto* words = reinterpret_cast<u32*>(descriptors.getPointer());
  if (words == nullptr || (u64(count) + 2) * kDescriptorBytes > descriptors.getSize()) {
    status.raise(nERTRC100::kStatusCountTooLarge);
    return;
  }
  const u32* first = words;
  if (count < 2 || headBytes == 0 || headBytes % 4 != 0 || headBytes >= first[0]) {
    status.raise(nERTRC100::kStatusValueOutOfRange);
    return;
  }
  u32* head = words + std::size_t(3) * count;
  u32* tail = head + 3;
  const u64 tailAddress = descriptors.getPhysicalAddress() + (u64(count) + 1) * kDescriptorBytes;
  if (tailAddress > 0xFFFFFFFFULL) {
    status.raise(nERTRC100::kStatusCountTooLarge);
    return;
  }
  head[0] = headBytes;
  head[1] = first[1];
  head[2] = u32(tailAddress);
  tail[0] = first[0] - headBytes;
  tail[1] = first[1] + headBytes;
  tail[2] = first[2];
}

void tDMAChannel::start(u64 descriptorAddress, bool interrupt, tStatus2& status) {
  if (status.isFatal()) return;
  if (descriptorAddress > 0xFFFFFFFFULL) {
    status.raise(nERTRC100::kStatusCountTooLarge);
    return;
  }
  write(kChannelDescriptorAddress, u32(descriptorAddress));
  // A block-done flag left from the last run would pass for the first block of this one.
  write(kChannelOperation, kOperationAcknowledge);
  if (interrupt) writeControl(kControlEnableInterrupt);
  // Reset before the start command, since the first block may be acknowledged as soon as the
  // channel runs.
  firstTransferSignalled_.store(false);
  write(kChannelOperation, kOperationStart);
  running_.store(true);
}

void tDMAChannel::stop(tStatus2& status) {
  if (status.isFatal()) return;
  write(kChannelOperation, kOperationStop);
  // Neither command stays in the softcopy, so the next start can enable the interrupt again.
  writeControl(kControlAbort);
  writeControl(kControlDisableInterrupt);
  running_.store(false);
}

bool tDMAChannel::isBlockDone() { return (read(kChannelStatus) & kStatusBlockDone) != 0; }

void tDMAChannel::acknowledgeBlock() {
  write(kChannelOperation, kOperationAcknowledge);
  iDMACompletionTarget* target = firstTransferTarget_.load();
  // The exchange lets one acknowledge per start signal the target. Without a target the flag stays
  // clear, so one registered during a run is told at the next acknowledge.
  if (target != nullptr && !firstTransferSignalled_.exchange(true)) target->signalFirstTransfer();
}

void tDMAChannel::registerCompletion(const tDMACompletionRecord& record, tStatus2& status) {
  if (status.isFatal()) return;
  if (record.kind != kCompletionFirstTransfer || record.target == nullptr) {
    status.raise(nERTRC100::kStatusValueOutOfRange);
    return;
  }
  iDMACompletionTarget* expected = nullptr;
  // Succeeds only from null, so registering the same target twice is refused too.
  if (!firstTransferTarget_.compare_exchange_strong(expected, record.target))
    status.raise(nERTRC100::kStatusAlreadyReserved);
}

void tDMAChannel::unregisterCompletion(const tDMACompletionRecord& record, tStatus2& status) {
  if (status.isFatal()) return;
  iDMACompletionTarget* expected = record.target;
  // Swaps in null only if this record's target is still the registered one; the kind is not looked
  // at.
  firstTransferTarget_.compare_exchange_strong(expected, nullptr);
}

u32 tDMAChannel::getTransferCount() {
  // The latch command must precede the read, which takes the count it captured.
  write(kChannelOperation, kOperationLatch);
  return read(kChannelTransferCount);
}

}  // namespace nDMACO100
