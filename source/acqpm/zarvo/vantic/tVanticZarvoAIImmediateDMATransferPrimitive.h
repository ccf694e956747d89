#pragma once
// The on-demand analog-input read of a USB board whose firmware has a DMA tap: for each scan wanted
// it asks the signal-streaming service for one scan's bytes, starts the timing engine once and takes
// the scan from the bulk endpoint the tap feeds. A wait that times out stops the tap, empties the
// device FIFO and starts both again, and the read then fails with -200474 naming the device.
#include "platform/obmod/tGUID.h"
#include "source/acqpm/ai/tBaseAIScanningFrontEndPrimitive.h"
#include "source/acqpm/ai/tBaseAITimingControllerPrimitive.h"
#include "source/acqpm/zarvo/vantic/tBaseAI_USBBulkImmediateTransferPrimitive.h"
#include "source/acqpm/zarvo/vantic/tVanticPrimitiveFrame.h"

namespace nACQPM {

class tVanticZarvoAIImmediateDMATransferPrimitive
    : public nOBMOD100::tClassHead<tVanticZarvoAIImmediateDMATransferPrimitive,
                                   "nACQPM::tVanticZarvoAIImmediateDMATransferPrimitive",
                                   tBaseAI_USBBulkImmediateTransferPrimitive> {
 public:
  // The largest scan one transfer can carry.
  static constexpr u32 kLargestScan = kBufferBytes;

  // `endpointAddress` is the bulk IN endpoint the tap feeds (bit 7 set); `guid` names the device in
  // a time-out. -50150 without a message dispatcher. Nothing is sent.
  tVanticZarvoAIImmediateDMATransferPrimitive(const nOBMOD100::tGUID* guid, nBUSDV100::tUSBDevice* device,
                                              const tVanticPrimitiveContext& context,
                                              tBaseAIScanningFrontEndPrimitive& frontEnd,
                                              tBaseAITimingControllerPrimitive& timing, u32 endpointAddress,
                                              u32 deviceByteOrder, u32 sampleWidth, u32 simulated,
                                              tStatus2& status);
  // Stops the tap of an armed primitive and disconnects it, then closes the stream.
  ~tVanticZarvoAIImmediateDMATransferPrimitive() override;

  // Sizes the scan and connects the tap to the endpoint. -50352 or -50175 from the channel list;
  // -50150 for a scan larger than a transfer.
  void attach(tStatus2& status) override;
  void arm(tStatus2& status) override;
  void disarm(tStatus2& status) override;
  // Disconnects the tap.
  void detach(tStatus2& status) override;
  // Reads `scans` scans one by one within (timeout, unit) in all; answers the scans delivered.
  u32 read(void* destination, u32 scans, tStatus2& status, u32& bytes, u32 timeout, u32 unit) override;

 private:
  // Stops the tap, empties the device FIFO and starts both again; the status becomes -200474.
  void recover(tStatus2& status);
  void raiseTimedOut(tStatus2& status) const;
  u16 streamInstance() const { return static_cast<u16>(endpointAddress() & 0x0F); }

  const nOBMOD100::tGUID* guid_;
  tVanticCallFrame frame_;
  tBaseAIScanningFrontEndPrimitive& frontEnd_;
  tBaseAITimingControllerPrimitive& timing_;
};

}  // namespace nACQPM
