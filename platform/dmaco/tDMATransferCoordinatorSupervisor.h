#pragma once
// The transfer coordinator of a task: it runs its DMA channel over a ring of blocks in its own memory,
// in the direction of the stream buffer it is linked to. Toward an input buffer it moves each filled
// block into the buffer from the channel's interrupt; when the transfer primitive reports the end, it
// stops the channel, moves what the ring still holds and what the sample source has left, and
// finishes the stream with the reported outcome, or with -200222 when the stream could not take
// everything. From an output buffer it fills the ring at arm and refills each block the channel has
// sent from the channel's interrupt, ending the chain after the block that holds the buffer's last
// bytes (padded with zeros to a multiple of 4); once the channel has sent that block, the data-movement
// observer is told, outside the coordinator's lock; the reported end stops the channel and tells the
// buffer the outcome. When the channel has a first-transfer target, the first pass starts with a head
// over block 0's first element, chained to a tail over the rest of it: the head's block-done, whose
// acknowledge tells the target, comes as soon as the board takes one element, however little of a
// block its held FIFO has room for; it refills nothing. Commit sets the channel up, arm starts it, disarm
// stops it and uncommit lets its interrupt go; no other control code is supported.
//
// A coordinator whose channel key is left at 0xFFFFFFFF has no channel: it moves the data over the
// pipe that a bulk endpoint's user gives its sink, on a worker of its own from arm on. Toward an input
// buffer the worker keeps as many transfers of a block granted as the ring has blocks (through the
// pipe's count strategy, one count a transfer) and writes each transfer that arrives into the buffer;
// a transfer longer than a block loses its tail (-200222 at the end). The device's data have ended
// with the first transfer shorter than a block; after it no count is granted. A good end waits until
// every granted transfer has arrived, full, short or empty, and reads them all, granting no more. A
// good end at the device's data end reads on, granting counts as before, until the data have ended
// and every granted transfer has arrived: the device may report its end before the host has its last
// transfers, and an end left over from an earlier run may come before this run's data. A good end
// after which no transfer comes for 2 s ends the stream with -50400 when the data had not ended. An
// end with an error, a disarm and a pipe without counts stop at once. From an output buffer the worker sends
// the buffer over the pipe a block a transfer, and once the last has gone tells the data-movement observer;
// the reported end stops it and tells the buffer the outcome. A pipe that fails by itself ends the stream
// with its error at once.
#include <atomic>
#include <condition_variable>
#include <thread>

#include "platform/dmaco/iDMATransferCoordinatorSupervisor.h"
#include "platform/rslay/tPlainSettings.h"
#include "platform/rslay/tPlainSupervisor.h"
#include "platform/strma/iBufferReadable.h"

namespace nDMACO100 {

class tDMATransferCoordinatorSettings final
    : public nRSLAY100::tPlainSettings<tDMATransferCoordinatorSettings,
                                       "nDMACO100::tDMATransferCoordinatorSettings"> {
 public:
  // Indexes, in the supervisor map given to link, of the channel and the stream buffer supervisors.
  u32 channelSupervisorKey = 0xFFFFFFFF;
  u32 bufferSupervisorKey = 0xFFFFFFFF;
  u32 blockBytes = 0x1000;  // a multiple of 4
  u32 blockCount = 4;

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.channelSupervisorKey, self.bufferSupervisorKey, self.blockBytes, self.blockCount);
  }
};

class tDMATransferCoordinatorSupervisor final
    : public nOBMOD100::tClassHead<
          tDMATransferCoordinatorSupervisor, "nDMACO100::tDMATransferCoordinatorSupervisor",
          nRSLAY100::tPlainSupervisor<tDMATransferCoordinatorSettings, iDMATransferCoordinatorSupervisor>>,
      private iCompletionSink,
      private iDMAChannelInterruptHandler {
 public:
  tDMATransferCoordinatorSupervisor() = default;
  ~tDMATransferCoordinatorSupervisor() override;
  tDMATransferCoordinatorSupervisor(const tDMATransferCoordinatorSupervisor&) = delete;
  tDMATransferCoordinatorSupervisor& operator=(const tDMATransferCoordinatorSupervisor&) = delete;

  // -89000 when either key names no supervisor of the right class: a channel supervisor, and an input
  // buffer or an output buffer that is both readable and buffer-readable.
  void link(nRSLAY100::iPrimitiveSupervisorMap& map, tStatus2& status) override;
  // Allocates the ring; -50352 when refused.
  void reserveResource(tStatus2& status) override;
  // Takes the channel and the buffer's sides (-50004 when a peer holds none) and builds the ring;
  // from an output buffer a ring of one block is -50005.
  void linkResource(tStatus2& status) override;
  void unlinkResource(tStatus2& status) override;
  void releaseResource(tStatus2& status) override;
  void unlink(tStatus2& status) override;
  void control(u32 code, nRSLAY100::iControlParameterBlock* inBlock,
               nRSLAY100::iControlParameterBlock* outBlock, tStatus2& status) override;

  iCompletionSink* getCompletionSink(tStatus2& status) override;

  // What the transfer moved between the stream and the ring since the last arm.
  u64 getMovedBytes();
  nDMACO100::tDMADirection getDirection() const { return direction_; }

 private:
  // -50005 for a block size that is 0 or no multiple of 4 or a block count of 0.
  void checkSettings(const tDMATransferCoordinatorSettings& settings, tStatus2& status) override;
  void complete(const tStatus2& outcome, tStatus2& status) override;
  void completeAtDataEnd(const tStatus2& outcome, tStatus2& status) override;
  // Both ends: with `readOn`, a good one reads on until the data have ended.
  void end(const tStatus2& outcome, bool readOn, tStatus2& status);
  void setSampleSource(iSampleSource* source, tStatus2& status) override;
  void setDataMovementObserver(iCoordinatorDataMovementCompleteObserver* observer, tStatus2& status) override;
  void setPipe(iTransferPipe* pipe, tStatus2& status) override;
  void setEndpointIndex(u32 index, tStatus2& status) override;
  u32 handleChannelInterrupt() override;

  void commit(tStatus2& status);
  void arm(tStatus2& status);
  void disarm(tStatus2& status);
  void uncommit(tStatus2& status);
  // Moves what the channel has copied since the last move into the stream. Called with lock_ held.
  void moveLocked();
  // Fills ring block `index` from the output buffer and ends the chain where the buffer's data end.
  // Called with lock_ held.
  void fillLocked(u32 index, tStatus2& status);
  // Ends the chain after `bytes` of block `index`, in the head or the tail while they stand for
  // block 0. Called with lock_ held.
  void endChainLocked(u32 index, u32 bytes, tStatus2& status);
  void finishLocked(const tStatus2& outcome, tStatus2& status);
  bool usesPipe() const { return channelSupervisor_ == nullptr; }
  // The pipe worker's two directions. Called without lock_ held.
  void armPipe(tStatus2& status);
  void readPipe();
  void writePipe();
  // Grants transfers until `blockCount` are outstanding; false when the pipe failed or the worker
  // is told to stop.
  bool grant(iAdditiveTransferCountStrategy& counts);
  // Ends the worker and waits for it: at once, or, with `drain`, once every granted transfer has
  // arrived, and with `readOn` too once the data have ended, the worker granting on until then. Safe
  // from any thread but the worker's; a second caller finds nothing to wait for. A drain that finds a
  // refused count waits for no transfer and leaves the refusal in `failure`. A device that forgot
  // counts it was granted (its endpoint connected again under a running transfer) never answers them:
  // a drain gives up once no transfer has come for kDrainQuietMs, and leaves -50400 in `failure` when
  // the data had not ended.
  void stopPipe(bool drain, tStatus2* failure = nullptr, bool readOn = false);
  // Under lock_: a drain was asked for, every granted transfer has come and, reading on, the data have
  // ended.
  bool drainedLocked() const;
  // Under lock_: waits while the worker runs and its transfers keep coming, with `untilDataEnd` only
  // until the data have ended; false when none came for kDrainQuietMs.
  bool waitDrainedLocked(std::unique_lock<std::mutex>& guard, bool untilDataEnd);

  iDMAChannelSupervisor* channelSupervisor_ = nullptr;
  nSTRMA100::iBufferWriteablePrimitiveSupervisor<u8>* bufferSupervisor_ = nullptr;
  nSTRMA100::iReadablePrimitiveSupervisor<u8>* readableSupervisor_ = nullptr;
  nSTRMA100::iBufferReadablePrimitiveSupervisor<u8>* bufferReadableSupervisor_ = nullptr;
  tDMADirection direction_ = tDMADirection::toHost;
  tDMAChannel* channel_ = nullptr;
  nSTRMA100::iBufferWriteable<u8>* buffer_ = nullptr;
  nSTRMA100::iReadable<u8>* readable_ = nullptr;
  nSTRMA100::iBufferReadable<u8>* bufferReadable_ = nullptr;
  nKOSVA::tMemBlockReferenceBase ring_;
  nKOSVA::tMemBlockReferenceBase descriptors_;
  u64 connection_ = 0;
  iTransferPipe* pipe_ = nullptr;
  u32 endpointIndex_ = 0;
  std::mutex lock_;  // guards everything below; taken by the interrupt code and the reporters
  iSampleSource* source_ = nullptr;
  iCoordinatorDataMovementCompleteObserver* observer_ = nullptr;
  u32 copied_ = 0;  // the channel's transfer count at the last move
  u64 moved_ = 0;
  u64 sent_ = 0;              // output: blocks the channel has sent since the arm
  u32 filled_ = 0;            // output: blocks filled since the arm
  bool ended_ = false;        // output: the chain ends after the last block filled
  bool handedOver_ = false;   // output: the observer was told that the chain's last block has gone
  bool headed_ = false;       // output: the first pass started with a head over block 0's first element
  bool headPending_ = false;  // output: the head has not yet ended
  bool endsAtHead_ = false;   // output: the data end within the head
  bool lost_ = false;
  bool armed_ = false;
  bool reported_ = true;
  // The pipe worker: pipeLock_ guards worker_; lock_ may be taken under it, never the other way round.
  std::mutex pipeLock_;
  std::thread worker_;
  std::atomic<bool> stopping_{false};  // the worker leaves at its next step
  std::atomic<bool> draining_{false};  // the worker leaves once the drain is done
  bool readOn_ = false;                // the drain grants on until the data have ended
  u64 granted_ = 0;                    // worker: transfers granted since the arm
  u64 received_ = 0;                   // worker: transfers that arrived since the arm
  bool dataEnded_ = false;             // worker: a transfer shorter than a block has arrived
  bool workerLeft_ = true;             // the worker has returned; with received_, told by arrived_
  std::condition_variable arrived_;
};

}  // namespace nDMACO100
