#pragma once
// The bulk-transfer tap a counter of a USB board is given: the counter runtime reserves one of the
// board's bulk endpoints through it and drives that endpoint around the counter's buffered
// transfer. The tap always prepares its endpoint to move 32 bytes at a time from the device.
// Every operation does nothing when its status holds an error; one that needs the endpoint raises
// -50004 while none is held.
#include "platform/ctrrn/iQuentBulkTransferTap.h"
#include "source/acqrn/zarvo/vantic/tVanticEndpointReserver.h"

namespace nACQRT100 {

class tVanticZarvoCounterBulkTap final : public nCTRRN100::iQuentBulkTransferTap, public nKOSVA::tAllocated {
 public:
  static constexpr u32 kTransferSize = 32;

  explicit tVanticZarvoCounterBulkTap(tStatus2& /*status*/) {}
  // Gives nothing back: the counter detaches before it goes.
  ~tVanticZarvoCounterBulkTap() override = default;
  tVanticZarvoCounterBulkTap(const tVanticZarvoCounterBulkTap&) = delete;
  tVanticZarvoCounterBulkTap& operator=(const tVanticZarvoCounterBulkTap&) = delete;

  void reserve(const nRSLAY100::tGeneralIdentifier& identifier, nRSLAY100::iRuntimeFacade* runtimeFacade,
               tStatus2& status) override;
  void setPipeParameter(u32 value, tStatus2& status) override;
  // 0 when nothing is held.
  u32 attach(nDMACO100::iCompletionSink* sink, tStatus2& status) override;
  // Direction device to host and 32 bytes, whatever was written before, then the endpoint's commit.
  void commit(tStatus2& status) override;
  void arm(tStatus2& status) override;
  void disarm(tStatus2& status) override;
  void uncommit(tStatus2& status) override;
  // Without an endpoint only the sink forgets the pipe.
  void detach(nDMACO100::iCompletionSink* sink, tStatus2& status) override;

  // Null while nothing is held.
  tVanticEndpointManager* getEndpoint() const { return endpoint_.getEndpoint(); }

 private:
  // The held endpoint, or null with -50004 (or the error the status holds).
  tVanticEndpointManager* held(tStatus2& status);

  tVanticEndpointReserver endpoint_;
};

}  // namespace nACQRT100
