#pragma once
// The DMA channels of a board's bus-interface chip and the provider that hands them out. A channel
// copies, block by block, what the board offers it into host memory, or host memory into the board,
// through a ring of chained descriptors {byte count, bus address of the block, bus address of the next
// descriptor}; after each block it sets its block-done flag and, with its interrupt enabled, raises
// the board's interrupt. A next address that carries the end-of-chain bit stops the channel after its
// block.
#include <atomic>
#include <mutex>

#include "platform/busdv/tBus.h"
#include "platform/ertrc/tStatus2.h"
#include "platform/kosva/tMemBlock.h"

namespace nDMACO100 {

using nERTRC100::tStatus2;

// The chip's channel windows and the registers of one window.
inline constexpr u32 kChipSpaceKind = 1;
inline constexpr u32 kChipSpaceIndex = 2;
inline constexpr u32 kFirstChannelWindow = 0x500;
inline constexpr u32 kChannelWindowStride = 0x100;
inline constexpr u32 kChannelWindowSize = 0x40;

inline constexpr u32 kChannelOperation = 0x00;
inline constexpr u32 kChannelControl = 0x04;
inline constexpr u32 kChannelMemoryConfig = 0x0C;
inline constexpr u32 kChannelDeviceConfig = 0x14;
inline constexpr u32 kChannelTransferCount = 0x18;
inline constexpr u32 kChannelDescriptorConfig = 0x1C;
inline constexpr u32 kChannelDescriptorAddress = 0x20;
inline constexpr u32 kChannelStatus = 0x3C;

inline constexpr u32 kOperationStart = 1;
inline constexpr u32 kOperationStop = 4;
inline constexpr u32 kOperationAcknowledge = 32;
inline constexpr u32 kOperationLatch = 0x80000000;
// Command bits of the control register: they act when written and do not stay.
inline constexpr u32 kControlEnableInterrupt = (1u << 16) | (1u << 19) | (1u << 24) | (1u << 31);
inline constexpr u32 kControlDisableInterrupt = 1u << 18;
inline constexpr u32 kControlAbort = 1u << 30;
inline constexpr u32 kControlKeptBits = 0x3CF0FFFF;
// Kept bit of the control register: the channel reads host memory and writes the board.
inline constexpr u32 kControlToBoard = 1u << 1;
inline constexpr u32 kStatusBlockDone = 1u << 19;
inline constexpr u32 kDescriptorBytes = 12;
inline constexpr u32 kDescriptorEndOfChain = 1u << 1;

// Which way a channel's data go.
enum class tDMADirection : u8 { toHost, toBoard };

// The configuration registers of a ring: 4-byte width on the memory side, the descriptor fetch, and
// the device side reading the board's FIFO port of the channel (0 to 7).
inline constexpr u32 kWidthCode4 = 3;
inline constexpr u32 kMemoryConfig = (kWidthCode4 << 8) | (1u << 10) | (7u << 21);
inline constexpr u32 kDescriptorConfig = (3u << 8) | (1u << 10) | (7u << 21);
constexpr u32 deviceConfig(u32 channel) {
  return (1u << 6) | (kWidthCode4 << 8) | (1u << 10) | ((4 + (channel & 3)) << 16) | (7u << 21);
}
// The bits of each configuration register that a ring's values set or clear.
inline constexpr u32 kMemoryConfigMask =
    (7u << 16) | (3u << 8) | (1u << 6) | (3u << 11) | (1u << 10) | (1u << 13) | (7u << 21);
inline constexpr u32 kDeviceConfigMask = kMemoryConfigMask;
inline constexpr u32 kDescriptorConfigMask =
    (1u << 16) | (3u << 8) | (1u << 6) | (1u << 11) | (1u << 10) | (7u << 21);

class iDMAChannelProvider;

// Told by its channel at the acknowledge of the first block done after a start: the first data moved.
// A ring toward the board that has a target makes that block a head of one element, so that a block
// larger than a held FIFO still tells it once the FIFO has its first bytes.
class iDMACompletionTarget {
 public:
  virtual void signalFirstTransfer() = 0;

 protected:
  ~iDMACompletionTarget() = default;
};

// What a transfer primitive registers with its channel; kind 4 names a first-transfer target.
struct tDMACompletionRecord {
  u32 kind = 0;
  iDMACompletionTarget* target = nullptr;
  bool operator==(const tDMACompletionRecord&) const = default;
};
inline constexpr u32 kCompletionFirstTransfer = 4;

class tDMAChannel : public nKOSVA::tAllocated {
 public:
  tDMAChannel(iDMAChannelProvider& provider, nBUSDV100::tBus& bus, u32 number, u32 window)
      : provider_(provider), bus_(bus), number_(number), window_(window) {}
  tDMAChannel(const tDMAChannel&) = delete;
  tDMAChannel& operator=(const tDMAChannel&) = delete;

  u32 getNumber() const { return number_; }
  iDMAChannelProvider& getProvider() const { return provider_; }
  // The bus of the channel's board, whose interrupt lock its interrupt code runs under.
  nBUSDV100::tBus& getBus() const { return bus_; }
  u32 read(u32 offset);
  void write(u32 offset, u32 value);

  // Sets the channel up for descriptors in memory, in `direction`, and clears its transfer count.
  // -50004 while a transfer runs.
  void configureRing(tDMADirection direction, tStatus2& status);
  // Builds `count` descriptors of `blockBytes` each in `descriptors`, over consecutive blocks of `data`
  // from `offset` on, the last pointing back at the first. -50175 for an address above 32 bits or a
  // block that does not fit, -50005 for a count or block size of 0.
  static void buildRing(nKOSVA::tMemBlockReferenceBase& descriptors,
                        const nKOSVA::tMemBlockReferenceBase& data, u32 blockBytes, u32 count,
                        tStatus2& status, u32 offset = 0);
  // Makes descriptor `index` of a ring built by buildRing the last of the chain, over `blockBytes`
  // bytes (a nonzero multiple of 4 no larger than its block). -50005 otherwise.
  static void endChain(nKOSVA::tMemBlockReferenceBase& descriptors, u32 index, u32 blockBytes,
                       tStatus2& status);
  // Writes, after the `count` descriptors of a ring built by buildRing, descriptor `count` over the
  // first `headBytes` of block 0 and descriptor `count + 1` over the rest of it, which goes on where
  // descriptor 0 does: a chain started at descriptor `count` ends its first `headBytes` with a block
  // of their own. -50005 for a head that is 0, no multiple of 4 or not shorter than block 0, or a
  // ring of fewer than 2; -50175 when the descriptors have no room for the two.
  static void buildHead(nKOSVA::tMemBlockReferenceBase& descriptors, u32 count, u32 headBytes,
                        tStatus2& status);
  // Clears a block-done flag left from an earlier run and runs the descriptors at
  // `descriptorAddress`; with `interrupt` each block raises the interrupt.
  void start(u64 descriptorAddress, bool interrupt, tStatus2& status);
  // Stops and disables the channel's interrupt; harmless on a stopped channel.
  void stop(tStatus2& status);
  bool isRunning() const { return running_.load(); }
  // Whether a block is done, and its acknowledge.
  bool isBlockDone();
  void acknowledgeBlock();
  // The bytes copied since configureRing.
  u32 getTransferCount();

  // One record at a time: -50103 while another is registered, -50005 for a kind other than 4.
  // Unregistering a record that is not the registered one changes nothing. Configuration path only.
  void registerCompletion(const tDMACompletionRecord& record, tStatus2& status);
  void unregisterCompletion(const tDMACompletionRecord& record, tStatus2& status);
  bool hasFirstTransferTarget() const { return firstTransferTarget_.load() != nullptr; }

 private:
  void writeControl(u32 bits);

  iDMAChannelProvider& provider_;
  nBUSDV100::tBus& bus_;
  u32 number_;
  u32 window_;
  u32 control_ = 0;  // softcopy of the control register; changed on the configuration path only
  std::atomic<bool> running_{false};
  std::atomic<iDMACompletionTarget*> firstTransferTarget_{nullptr};
  std::atomic<bool> firstTransferSignalled_{false};
};

// Code of a channel's interrupt: answers 0 when the interrupt is not its channel's, else nonzero.
class iDMAChannelInterruptHandler {
 public:
  virtual u32 handleChannelInterrupt() = 0;

 protected:
  ~iDMAChannelInterruptHandler() = default;
};

inline constexpr u32 kAnyChannel = 0xFFFFFFFF;

// Hands out the DMA channels of one board and connects their interrupt code.
class iDMAChannelProvider {
 public:
  virtual ~iDMAChannelProvider() = default;
  // The channel of that number, or the first free one for kAnyChannel. -50005 for a number the board
  // has not, -50103 when the channel (or every channel) is taken, -50004 when the board is gone.
  virtual tDMAChannel* reserveChannel(u32 number, tStatus2& status) = 0;
  // Gives the channel back and clears the pointer; a connected handler of it is disconnected first.
  virtual void releaseChannel(tDMAChannel*& channel, tStatus2& status) = 0;
  // Answers the nonzero connection; -50352 when no room is left.
  virtual u64 connectHandler(tDMAChannel& channel, iDMAChannelInterruptHandler& handler,
                             tStatus2& status) = 0;
  // On return the handler runs no more; clears the connection.
  virtual void disconnectHandler(u64& connection, tStatus2& status) = 0;
};

}  // namespace nDMACO100
