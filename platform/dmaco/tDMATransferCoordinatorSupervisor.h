#pragma once
// The transfer coordinator of a task: it runs its DMA channel over a ring of blocks in its own memory
// and moves each filled block into the task's stream buffer from the channel's interrupt. When the
// transfer primitive reports the end, the coordinator stops the channel, moves what the ring still
// holds and what the sample source has left, and finishes the stream with the reported outcome, or
// with -200222 when the stream could not take everything. Commit sets the channel up, arm starts it,
// disarm stops it and uncommit lets its interrupt go; no other control code is supported.
#include "platform/dmaco/iDMATransferCoordinatorSupervisor.h"
#include "platform/rslay/tPlainSettings.h"
#include "platform/rslay/tPlainSupervisor.h"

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

  // -89000 when either key names no supervisor of the right class.
  void link(nRSLAY100::iPrimitiveSupervisorMap& map, tStatus2& status) override;
  // Allocates the ring; -50352 when refused.
  void reserveResource(tStatus2& status) override;
  // Takes the channel and the buffer (-50004 when a peer holds none) and builds the ring.
  void linkResource(tStatus2& status) override;
  void unlinkResource(tStatus2& status) override;
  void releaseResource(tStatus2& status) override;
  void unlink(tStatus2& status) override;
  void control(u32 code, nRSLAY100::iControlParameterBlock* inBlock,
               nRSLAY100::iControlParameterBlock* outBlock, tStatus2& status) override;

  iCompletionSink* getCompletionSink(tStatus2& status) override;

  // What the transfer moved into the stream since the last arm.
  u64 getMovedBytes();

 private:
  // -50005 for a block size that is 0 or no multiple of 4 or a block count of 0.
  void checkSettings(const tDMATransferCoordinatorSettings& settings, tStatus2& status) override;
  void complete(const tStatus2& outcome, tStatus2& status) override;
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
  void finishLocked(const tStatus2& outcome, tStatus2& status);

  iDMAChannelSupervisor* channelSupervisor_ = nullptr;
  nSTRMA100::iBufferWriteablePrimitiveSupervisor<u8>* bufferSupervisor_ = nullptr;
  tDMAChannel* channel_ = nullptr;
  nSTRMA100::iBufferWriteable<u8>* buffer_ = nullptr;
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
  bool lost_ = false;
  bool armed_ = false;
  bool reported_ = true;
};

}  // namespace nDMACO100
