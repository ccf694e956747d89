#pragma once
// The user-mode side of the immediate DMA transfer of analog input: asks the transfer's socket
// listener to map its shared block into this process, then follows the ring of blocks that the
// board's DMA channel runs round, handing the samples over in the order the channel wrote them.
//
// The block starts as a 44-byte header (word 0 the transfer's state, 1 once it ended; word 1 its final
// status; word 9 the block count; word 10 the samples per block) and the ring, filled with the byte
// 0xAA. The reader writes each word it took back to that fill, so a word other than the fill is always
// one it has not read yet. The channel does not wait for the reader: whoever paces the board keeps it
// from writing more than capacity() samples ahead of consumed().
#include <span>
#include <string>

#include "platform/ertrc/tStatus2.h"
#include "platform/obmod/tGUID.h"

namespace nACQHOST {

using nERTRC100::tStatus2;

class tMappedRingReader {
 public:
  static constexpr u32 kFill = 0xAAAAAAAA;

  // The transfer of the board `device`, whose requests carry `tag`.
  tMappedRingReader(const nOBMOD100::tGUID& device, u64 tag);
  // Unmaps what open mapped.
  ~tMappedRingReader();
  tMappedRingReader(const tMappedRingReader&) = delete;
  tMappedRingReader& operator=(const tMappedRingReader&) = delete;

  // Maps the block; -50004 when no transfer listens under the board's name, the listener's code when
  // it refuses, -50150 for a block too small for the ring its header describes.
  void open(tStatus2& status);
  // Gives the mapping back; harmless when none is held.
  void close(tStatus2& status);
  bool isOpen() const { return base_ != nullptr; }
  // Whether the transfer says it ended; samples may still be left to take.
  bool hasEnded() const;

  // The channel begins at the first block again when the transfer is armed: so does the reader, with
  // the whole ring fresh. Only while the channel is stopped.
  void restart();
  // Takes at most `samples.size()` samples, waiting at most `timeoutMs` for the first. Answers how
  // many; 0 with -50400 when none came in time, 0 with the transfer's final status when it ended with
  // an error and no sample is left to read.
  u32 read(std::span<u32> samples, u32 timeoutMs, tStatus2& status);
  // Waits at most `timeoutMs` for the transfer to say it ended: true then, with its final status in
  // `status`; false with -50400.
  bool waitEnded(u32 timeoutMs, tStatus2& status);

  // Samples in the ring, and taken since the last restart.
  u32 capacity() const { return capacity_; }
  u64 consumed() const { return consumed_; }

 private:
  // The word `index` of the block, read whole.
  u32 word(u32 index) const;
  u32 take(std::span<u32> samples);
  bool request(u32 code, u64 argument, u32 size, u64& address, u32& mappedSize, tStatus2& status);

  std::string socket_;
  u64 tag_;
  u32* base_ = nullptr;
  u32 size_ = 0;
  u32 capacity_ = 0;
  u32 position_ = 0;  // the ring's next sample to take
  u64 consumed_ = 0;
};

}  // namespace nACQHOST
