#pragma once
// The analog-output sample FIFO of a USB board of the second family: data go into the firmware FIFO
// object as one request per block, and the FIFO's device event, which says that the output stopped,
// reaches the owner that a transfer attached. The board raises no data requests: those operations
// are refused. Its observer is added and removed by the timing controller when that arms and disarms.
#include <atomic>

#include "source/acqpm/aoRefactor/iAO_FIFOPrimitive.h"
#include "source/acqpm/zarvo/vantic/tVanticPrimitiveFrame.h"

namespace nACQPM {

class tVanticZarvoAO_FIFOPrimitive
    : public nOBMOD100::tClassHead<tVanticZarvoAO_FIFOPrimitive, "nACQPM::tVanticZarvoAO_FIFOPrimitive",
                                   iAO_FIFOPrimitive, nVNTLB100::iEventObserver> {
 public:
  static constexpr u16 kClassKey = 0x0322;
  static constexpr u16 kStopEvent = 1;

  // Sends nothing. `firstGeneration` is set on the boards of the first USB generation, whose events
  // are polled.
  tVanticZarvoAO_FIFOPrimitive(const tVanticPrimitiveContext& context, u32 firstGeneration, tStatus2& status);

  // The block goes in reverse byte order: the samples last first, each most significant byte first.
  // -50352 when the buffer cannot grow.
  bool write(const u8* data, i32 count, tStatus2& status) override;
  // The second byte of the last stop event.
  u32 outputStateFlag() override { return lastEventValue_.load(); }
  u32 needsData(tStatus2& status) override;
  u32 queryFlagA(tStatus2& status) override;
  u32 queryFlagB(tStatus2& status) override;
  void setHold(u8 hold, tStatus2& status) override;
  void setChannelIndex(u32 index, tStatus2& status) override;
  void clearChannelIndex(tStatus2& status) override;
  void setDataRequestListener(iDataRequestListener* listener, tStatus2& status) override;
  void enableDataRequests(tStatus2& status) override;
  void disableDataRequests(tStatus2& status) override;
  void clearDataRequestListener(tStatus2& status) override;
  void setOwner(iOutputStopListener* owner, tStatus2& status) override;
  void clearOwner(tStatus2& status) override;

  // With an owner attached: the payload's bytes (aborted, output state; 0xFF for a missing one) are
  // kept and told to the owner. 0 under an error, else 1.
  u32 onEvent(u16 classKey, u16 instance, u16 eventId, i32 eventStatus, std::span<const u8> payload,
              tStatus2& status) override;

  // 0xFFFFFFFF while no transfer set one.
  u32 channelIndex() const { return channelIndex_; }
  bool hasOwner() const { return owner_.load() != nullptr; }
  u32 isFirstGeneration() const { return firstGeneration_; }
  // Driven by the timing controller at its arm and disarm.
  tVanticArmedObserver& observer() { return observer_; }

 private:
  tVanticCallFrame frame_;
  tVanticArmedObserver observer_;
  u32 channelIndex_ = 0xFFFFFFFF;
  // Written on the supervisors' threads, read on the event thread.
  std::atomic<iOutputStopListener*> owner_{nullptr};
  std::atomic<u32> lastEventValue_{0};
  nKOSVA::tVector<u8> data_;
  u32 firstGeneration_;
};

}  // namespace nACQPM
