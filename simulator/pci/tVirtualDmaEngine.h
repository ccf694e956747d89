#pragma once
// The DMA channels of the virtual board's bus-interface chip. A started channel follows its ring of
// descriptors {byte count, bus address of the block, bus address of the next descriptor} in host
// memory, four bytes at a time: into each block from the source connected to its device side, or,
// with the to-board bit of its control register, from each block into the sink connected there.
// After a block it sets its block-done flag; a next address with the end-of-chain bit stops it there.
// With its interrupt enabled the flag raises the board's interrupt, and the channel does not begin the
// next block until the flag is acknowledged, so a consumer that keeps up loses nothing; without it the
// channel runs round its ring unchecked. A channel moves 4-byte elements only and fetches its
// descriptors as 4-byte words: a start while its memory side, its device side or its descriptor fetch
// is set for another width is refused and starts nothing. The device side reaches the
// controller's FIFO port of the channel, 4 + (channel & 3), only when bits 16-18 of its configuration
// name that port; set for another, the started channel finds nothing there and moves nothing. Its
// transfer count reads the bytes moved as the last latch operation (0x80000000) took them. A
// descriptor it cannot follow (one in no memory, of a byte count of 0 or no multiple of 4, or over a
// block in no memory) stops it there, and the engine keeps it as a fault.
#include <atomic>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "simulator/pci/tVirtualPciBoard.h"

namespace nACQSIM {

// What feeds a channel: a function of the board, or a test.
class iDmaSource {
 public:
  // Gives at most `count` 32-bit elements; answers how many.
  virtual u32 pull(u32* elements, u32 count) = 0;

 protected:
  ~iDmaSource() = default;
};

// What a channel that writes the board feeds: a function of the board, or a test.
class iDmaSink {
 public:
  // Takes at most `count` 32-bit elements; answers how many.
  virtual u32 push(const u32* elements, u32 count) = 0;

 protected:
  ~iDmaSink() = default;
};

// The channel that a DMA select code of the controller chooses (the AI and AO fields share the
// codes); -1 for code 0, which chooses none.
i32 channelOfSelectCode(u32 code);

// A descriptor that a channel could not follow, as the channel met it.
struct tDmaFault {
  u32 channel = 0;
  u32 descriptor = 0;     // its bus address
  bool readable = false;  // whether it lies in memory; its words read 0 when not
  u32 bytes = 0;
  u32 block = 0;
  u32 next = 0;
  std::string_view reason;
  bool operator==(const tDmaFault&) const = default;
};
// "DMA channel 2, descriptor 0x00001000 {0x00000010 bytes at 0x00002000, next 0x0000100C}: its block
// lies in no memory".
std::string describeDmaFault(const tDmaFault& fault);

class tVirtualDmaEngine final : public iRegisterModel, public iBoardFunction {
 public:
  static constexpr u32 kChannelCount = 8;
  static constexpr u32 kFirstWindow = 0x500;
  static constexpr u32 kWindowStride = 0x100;
  // The faults kept for faults(); those after are counted only.
  static constexpr std::size_t kFaultsKept = 64;

  // Joins the board as a register model and a function of its clock.
  explicit tVirtualDmaEngine(tVirtualPciBoard& board);

  // Any thread; null disconnects, and waits out a pump that may be using the old one.
  void connectSource(u32 channel, iDmaSource* source);
  void connectSink(u32 channel, iDmaSink* sink);
  // Moves what the sources offer, as a tick of the board's clock does.
  void pump();

  bool isRunning(u32 channel);
  // Whether the channel's interrupt is enabled: from the enable bits of its control register to its
  // disable bit, whether the channel runs or not.
  bool isInterruptEnabled(u32 channel);
  u64 getBlocksDone(u32 channel);
  // Descriptors that the channel could not follow (one in no memory, of a byte count of 0 or no
  // multiple of 4, or over a block in no memory); the channel stopped at each.
  u64 getFaults(u32 channel);
  // The faults of every channel, in the order met: the first kFaultsKept of them, and their number.
  std::vector<tDmaFault> faults();
  u64 faultCount();

  bool readRegister(tSpaceId space, u32 offset, u32 width, u32& value) override;
  void writeRegister(tSpaceId space, u32 offset, u32 width, u32 value) override;
  bool refusesWrite(tSpaceId space, u32 offset, u32 width, u32 value) override;
  bool isRaised() override;
  void advance(tVirtualPciBoard& board, u64 tick) override;
  bool advanceMany(tVirtualPciBoard& board, u64 tick, u32 ticks) override;

 private:
  struct tChannel {
    u32 registers[16] = {};
    std::atomic<iDmaSource*> source{nullptr};
    std::atomic<iDmaSink*> sink{nullptr};
    bool running = false;
    bool interruptEnabled = false;
    bool blockDone = false;
    u32 descriptor = 0;  // bus address of the current descriptor
    u32 address = 0;     // where the next element goes
    u32 remaining = 0;   // bytes left in the current block
    u32 transferred = 0;
    u32 latched = 0;  // what the transfer count reads: `transferred` as the last latch took it
    u64 blocks = 0;
    u64 faults = 0;
  };
  // Called with lock_ held.
  bool loadDescriptorLocked(tChannel& channel, u32 descriptor);
  void faultLocked(tChannel& channel, u32 descriptor, const u32* words, const char* reason);
  bool moveLocked(tChannel& channel, u32 index);
  static bool movesFourBytesLocked(const tChannel& channel);
  // Whether the device side names the FIFO port of channel `index`.
  static bool reachesPortLocked(const tChannel& channel, u32 index);
  static bool decode(tSpaceId space, u32 offset, u32 width, u32& channel, u32& reg);

  tVirtualPciBoard& board_;
  std::mutex lock_;  // guards the channels; a source or sink changes with it held
  tChannel channels_[kChannelCount];
  std::vector<tDmaFault> faults_;
  u64 faultCount_ = 0;
  tBoardMembership membership_;
};

}  // namespace nACQSIM
