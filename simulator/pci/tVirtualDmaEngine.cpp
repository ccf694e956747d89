/*
 * Moves data between bus memory and the connected sources and sinks, block by block, as the
 * descriptors in memory direct. A write to the operation register starts a channel by loading its
 * first descriptor; from then on each pump, called by the board's clock or directly, lets
 * moveLocked carry the channel on until it waits, runs dry or stops. Register accesses, pumps and
 * queries share the channels under lock_. The widths and the descriptor address must be written
 * before the start, which reads them at once.
 */
#include "simulator/pci/tVirtualDmaEngine.h"

#include <cstdio>
#include <cstring>

#include "platform/kosva/tMemBlock.h"

namespace nACQSIM {
namespace {

// The chip's own register numbers within a channel window, in 32-bit words.
constexpr u32 kOperation = 0x00 / 4;
constexpr u32 kControl = 0x04 / 4;
constexpr u32 kMemoryConfig = 0x0C / 4;
constexpr u32 kDeviceConfig = 0x14 / 4;
constexpr u32 kDescriptorConfig = 0x1C / 4;
constexpr u32 kRemaining = 0x10 / 4;
constexpr u32 kTransferCount = 0x18 / 4;
constexpr u32 kDescriptorAddress = 0x20 / 4;
constexpr u32 kCurrentDescriptor = 0x28 / 4;
constexpr u32 kStatus = 0x3C / 4;

constexpr u32 kStart = 1, kStop = 4, kAcknowledge = 32, kLatch = 0x80000000;
constexpr u32 kEnableBits = (1u << 16) | (1u << 19) | (1u << 24) | (1u << 31);
constexpr u32 kDisableBit = 1u << 18, kAbortBit = 1u << 30;
// The complement is 0xC30F0000: bits 16-19, 24, 25, 30 and 31, which the stored control word
// drops.
constexpr u32 kCommandBits = ~0x3CF0FFFFu;
constexpr u32 kBlockDoneBit = 1u << 19;
constexpr u32 kToBoardBit = 1u << 1;
// The width field of a configuration register (bits 8-9), and its code for 4 bytes.
constexpr u32 kWidthShift = 8, kWidthMask = 3, kWidthOf4Bytes = 3;
// The port field of the device side's configuration (bits 16-18), and the first FIFO port.
constexpr u32 kPortShift = 16, kPortMask = 7, kFirstFIFOPort = 4;
constexpr u32 kEndOfChainBit = 1u << 1;
constexpr u32 kBurst = 64;

// Codes 1, 2, 4 and 8 choose channels 0 to 3. Codes 9 to 15 give channels 8 to 14, beyond
// kChannelCount, so a result needs a range check before it indexes a channel of this engine.
constexpr i32 kChannelOfCode[16] = {-1, 0, 1, 4, 2, 5, 6, 7, 3, 8, 9, 10, 11, 12, 13, 14};

}  // namespace

i32 channelOfSelectCode(u32 code) { return kChannelOfCode[code & 0xF]; }

std::string describeDmaFault(const tDmaFault& fault) {
  char text[160];
  if (fault.readable) {
    // A string_view need not end in a zero byte, hence the explicit length for the reason.
    std::snprintf(text, sizeof text,
                  "DMA channel %u, descriptor 0x%08X {0x%08X bytes at 0x%08X, next 0x%08X}: %.*s",
                  fault.channel, fault.descriptor, fault.bytes, fault.block, fault.next,
                  int(fault.reason.size()), fault.reason.data());
  } else {
    std::snprintf(text, sizeof text, "DMA channel %u, descriptor 0x%08X: %.*s", fault.channel,
                  fault.descriptor, int(fault.reason.size()), fault.reason.data());
  }
  return text;
}

tVirtualDmaEngine::tVirtualDmaEngine(tVirtualPciBoard& board)
    : board_(board), membership_(board, this, this) {}

bool tVirtualDmaEngine::decode(tSpaceId space, u32 offset, u32 width, u32& channel, u32& reg) {
  // Testing the lower bound first keeps the subtraction below from wrapping. Offset 0x718 lies
  // 0x218 past the first window: channel 2, byte 0x18, register 6.
  if (space != tSpaceId::chip || width != 32 || offset < kFirstWindow || offset % 4 != 0) return false;
  channel = (offset - kFirstWindow) / kWindowStride;
  const u32 inWindow = (offset - kFirstWindow) % kWindowStride;
  reg = inWindow / 4;
  return channel < kChannelCount && inWindow < 0x40;
}

void tVirtualDmaEngine::connectSource(u32 channel, iDmaSource* source) {
  if (channel >= kChannelCount) return;
  // moveLocked calls the source with lock_ held, so once this returns the old source is no longer
  // in use. For the same reason a source must not call back into a function here that takes lock_.
  std::lock_guard guard(lock_);
  channels_[channel].source.store(source);
}

void tVirtualDmaEngine::connectSink(u32 channel, iDmaSink* sink) {
  if (channel >= kChannelCount) return;
  std::lock_guard guard(lock_);
  channels_[channel].sink.store(sink);
}

bool tVirtualDmaEngine::readRegister(tSpaceId space, u32 offset, u32 width, u32& value) {
  u32 index = 0, reg = 0;
  if (!decode(space, offset, width, index, reg)) return false;
  std::lock_guard guard(lock_);
  const tChannel& channel = channels_[index];
  switch (reg) {
    case kStatus:
      value = channel.blockDone ? kBlockDoneBit : 0;
      break;
    case kTransferCount:
      value = channel.latched;
      break;
    case kCurrentDescriptor:
      value = channel.descriptor;
      break;
    case kRemaining:
      value = channel.remaining;
      break;
    default:
      value = channel.registers[reg];
      break;
  }
  return true;
}

void tVirtualDmaEngine::writeRegister(tSpaceId space, u32 offset, u32 width, u32 value) {
  u32 index = 0, reg = 0;
  if (!decode(space, offset, width, index, reg)) return;
  std::lock_guard guard(lock_);
  tChannel& channel = channels_[index];
  switch (reg) {
    case kOperation:
      if (value == kStart && movesFourBytesLocked(channel))
        channel.running = loadDescriptorLocked(channel, channel.registers[kDescriptorAddress]);
      if (value == kStop) channel.running = false;
      // Clears the flag and moves nothing itself; a channel held back by it goes on at the next
      // pump.
      if (value == kAcknowledge) channel.blockDone = false;
      if (value == kLatch) channel.latched = channel.transferred;
      break;
    case kControl:
      // The four enable bits count only together. Disable is tested second, so a word carrying
      // both leaves the interrupt off.
      if ((value & kEnableBits) == kEnableBits) channel.interruptEnabled = true;
      if ((value & kDisableBit) != 0) channel.interruptEnabled = false;
      if ((value & kAbortBit) != 0) channel.running = false;
      channel.registers[reg] = value & ~kCommandBits;
      break;
    case kTransferCount:
      // Both are set so that a read shows the written value without a latch in between.
      channel.transferred = value;
      channel.latched = value;
      break;
    default:
      channel.registers[reg] = value;
      break;
  }
}

bool tVirtualDmaEngine::refusesWrite(tSpaceId space, u32 offset, u32 width, u32 value) {
  u32 index = 0, reg = 0;
  if (!decode(space, offset, width, index, reg) || reg != kOperation) return false;
  // The operation register decodes each of its four words alone: any other word, a sum of two of them
  // too, is none of its operations.
  if (value == kStop || value == kAcknowledge || value == kLatch) return false;
  // A start is judged by the same test that writeRegister applies, so the two agree on whether it
  // takes effect.
  if (value != kStart) return true;
  std::lock_guard guard(lock_);
  return !movesFourBytesLocked(channels_[index]);
}

bool tVirtualDmaEngine::movesFourBytesLocked(const tChannel& channel) {
  for (const u32 config : {kMemoryConfig, kDeviceConfig, kDescriptorConfig}) {
    if (((channel.registers[config] >> kWidthShift) & kWidthMask) != kWidthOf4Bytes) return false;
  }
  return true;
}

// This is a level: it stays true until no channel has both its flag and its interrupt enable set.
bool tVirtualDmaEngine::isRaised() {
  std::lock_guard guard(lock_);
  for (const tChannel& channel : channels_) {
    if (channel.blockDone && channel.interruptEnabled) return true;
  }
  return false;
}

bool tVirtualDmaEngine::loadDescriptorLocked(tChannel& channel, u32 descriptor) {
  const u8* words = nKOSVA::tMemBlockReferenceBase::busAddressToPointer(descriptor, 12);
  u32 entry[3] = {};
  if (words != nullptr) std::memcpy(entry, words, sizeof(entry));
  const char* reason = nullptr;
  // An unreadable descriptor leaves entry at zeros, so this test must come first or the byte count
  // would be blamed.
  if (words == nullptr) {
    reason = "it lies in no memory";
  } else if (entry[0] == 0 || entry[0] % 4 != 0) {
    reason = "its byte count is no nonzero multiple of 4";
  } else if (nKOSVA::tMemBlockReferenceBase::busAddressToPointer(entry[1], entry[0]) == nullptr) {
    reason = "its block lies in no memory";
  }
  if (reason != nullptr) {
    faultLocked(channel, descriptor, words != nullptr ? entry : nullptr, reason);
    return false;
  }
  // Set only once the checks have passed, so a rejected descriptor leaves the channel's previous
  // position readable.
  channel.descriptor = descriptor;
  channel.remaining = entry[0];
  channel.address = entry[1];
  return true;
}

void tVirtualDmaEngine::faultLocked(tChannel& channel, u32 descriptor, const u32* words, const char* reason) {
  ++channel.faults;
  ++faultCount_;
  // The counters are raised before this limit applies, so they go on after faults_ is full.
  if (faults_.size() >= kFaultsKept) return;
  tDmaFault fault;
  // The index comes from the address, so the argument must be an element of channels_ and not a
  // copy.
  fault.channel = u32(&channel - channels_);
  fault.descriptor = descriptor;
  fault.readable = words != nullptr;
  if (words != nullptr) {
    fault.bytes = words[0];
    fault.block = words[1];
    fault.next = words[2];
  }
  // Stored as a view, so the text must outlive the fault; the callers pass string literals.
  fault.reason = reason;
  faults_.push_back(fault);
}

bool tVirtualDmaEngine::reachesPortLocked(const tChannel& channel, u32 index) {
  // Channel 6 needs port 4 + (6 & 3) = 6, the same port as channel 2.
  return ((channel.registers[kDeviceConfig] >> kPortShift) & kPortMask) == kFirstFIFOPort + (index & 3);
}

bool tVirtualDmaEngine::moveLocked(tChannel& channel, u32 index) {
  bool raised = false;
  const bool toBoard = (channel.registers[kControl] & kToBoardBit) != 0;
  iDmaSource* source = channel.source.load();
  iDmaSink* sink = channel.sink.load();
  const bool connected = (toBoard ? sink != nullptr : source != nullptr) && reachesPortLocked(channel, index);
  // With the interrupt enabled, an unacknowledged block ends the loop. Without it, the loop runs
  // until the other side moves nothing, the chain ends or a fault stops the channel.
  while (channel.running && connected && !(channel.blockDone && channel.interruptEnabled)) {
    u32 elements[kBurst];
    // A block of 300 bytes holds 75 elements and moves as 64, then 11.
    const u32 wanted = channel.remaining / 4 < kBurst ? channel.remaining / 4 : kBurst;
    u8* memory = nKOSVA::tMemBlockReferenceBase::busAddressToPointer(channel.address, wanted * 4);
    // The block was checked when its descriptor was loaded, but it is looked up again for each
    // burst because the memory may have gone since.
    if (memory == nullptr) {
      const u8* words = nKOSVA::tMemBlockReferenceBase::busAddressToPointer(channel.descriptor, 12);
      u32 entry[3] = {};
      if (words != nullptr) std::memcpy(entry, words, sizeof(entry));
      faultLocked(channel, channel.descriptor, words != nullptr ? entry : nullptr,
                  "its block left memory while the channel moved it");
      channel.running = false;
      break;
    }
    u32 got = 0;
    if (toBoard) {
      std::memcpy(elements, memory, std::size_t(wanted) * 4);
      got = sink->push(elements, wanted);
    } else {
      got = source->pull(elements, wanted);
      // A word at a time, as the channel's transfer width is: a reader of the block never sees half a
      // sample.
      for (u32 i = 0; i < got; ++i)
        __atomic_store_n(reinterpret_cast<u32*>(memory) + i, elements[i], __ATOMIC_RELEASE);
    }
    // The channel stays running and resumes at the same address on a later pump.
    if (got == 0) break;
    // Advancing by what was moved, not by what was wanted, means elements that a sink did not take
    // are read again and offered next time.
    channel.address += got * 4;
    channel.remaining -= got * 4;
    channel.transferred += got * 4;
    if (channel.remaining != 0) continue;
    ++channel.blocks;
    channel.blockDone = true;
    raised = raised || channel.interruptEnabled;
    // The link is read at the end of the block, so a next address changed while the block moved
    // still takes effect.
    const u8* words = nKOSVA::tMemBlockReferenceBase::busAddressToPointer(channel.descriptor, 12);
    u32 next = 0;
    if (words != nullptr) std::memcpy(&next, words + 8, 4);
    // The next descriptor is loaded even while the flag awaits its acknowledgement, so the
    // current-descriptor and remaining registers already describe the next block.
    channel.running = (next & kEndOfChainBit) == 0 && loadDescriptorLocked(channel, next);
  }
  return raised;
}

void tVirtualDmaEngine::pump() {
  bool raised = false;
  {
    std::lock_guard guard(lock_);
    for (u32 index = 0; index < kChannelCount; ++index)
      raised = moveLocked(channels_[index], index) || raised;
  }
  // Called without lock_, since isRaised takes it and the board may ask in response.
  if (raised) board_.levelChanged();
}

void tVirtualDmaEngine::advance(tVirtualPciBoard&, u64) { pump(); }

bool tVirtualDmaEngine::advanceMany(tVirtualPciBoard&, u64, u32) {
  // One pump serves any number of ticks, because it already moves all that it can.
  pump();
  return false;
}

bool tVirtualDmaEngine::isRunning(u32 channel) {
  std::lock_guard guard(lock_);
  return channel < kChannelCount && channels_[channel].running;
}

bool tVirtualDmaEngine::isInterruptEnabled(u32 channel) {
  std::lock_guard guard(lock_);
  return channel < kChannelCount && channels_[channel].interruptEnabled;
}

u64 tVirtualDmaEngine::getBlocksDone(u32 channel) {
  std::lock_guard guard(lock_);
  return channel < kChannelCount ? channels_[channel].blocks : 0;
}

u64 tVirtualDmaEngine::getFaults(u32 channel) {
  std::lock_guard guard(lock_);
  return channel < kChannelCount ? channels_[channel].faults : 0;
}

std::vector<tDmaFault> tVirtualDmaEngine::faults() {
  std::lock_guard guard(lock_);
  return faults_;
}

u64 tVirtualDmaEngine::faultCount() {
  std::lock_guard guard(lock_);
  return faultCount_;
}

}  // namespace nACQSIM
