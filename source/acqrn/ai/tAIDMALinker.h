#pragma once
// Links the DMA transfer of analog input to the coordination library: the channel supervisor whose
// channel serves the transfer and the coordinator whose completion sink hears how it ended. While the
// resources are linked the transfer primitive holds the channel's number and the sink.
#include "platform/dmaco/tDMATransferCoordinatorSupervisor.h"
#include "source/acqpm/ai/tBaseAI_DMATransferPrimitive.h"
#include "source/toolbox/iLinker.h"

namespace nACQRT100 {

class tAIDMALinker final : public iLinker {
 public:
  static constexpr u32 kNoKey = 0xFFFFFFFF;

  // Indexes in the supervisor map.
  void setKeys(u32 channelKey, u32 coordinatorKey) {
    channelKey_ = channelKey;
    coordinatorKey_ = coordinatorKey;
  }
  // Null while the supervisor holds no primitive.
  void setPrimitive(nACQPM::tBaseAI_DMATransferPrimitive* primitive) { primitive_ = primitive; }
  // Null while the resources are not linked.
  nDMACO100::iCompletionSink* getCompletionSink() const { return sink_; }

  // -89000 when a key finds no supervisor of its kind; nothing is kept then. The channel key may
  // name none, for a transfer without a DMA channel: the primitive's channel stays unlinked.
  void link(nRSLAY100::iPrimitiveSupervisorMap& map, tStatus2& status) override;
  // -50004 without a primitive, or when the coordinator offers no completion sink.
  void linkResource(tStatus2& status) override;
  // The primitive, if any, is left unlinked: channel all ones, no sink.
  void unlinkResource(tStatus2& status) override;
  void unlink(tStatus2& status) override;

 private:
  u32 channelKey_ = kNoKey;
  u32 coordinatorKey_ = kNoKey;
  nACQPM::tBaseAI_DMATransferPrimitive* primitive_ = nullptr;
  nDMACO100::iDMAChannelSupervisor* channelSupervisor_ = nullptr;
  nDMACO100::iDMATransferCoordinatorSupervisor* coordinator_ = nullptr;
  // Kept as the channel supervisor answers it; nothing here reads it.
  nDMACO100::tDMAChannel* channel_ = nullptr;
  nDMACO100::iCompletionSink* sink_ = nullptr;
};

}  // namespace nACQRT100
