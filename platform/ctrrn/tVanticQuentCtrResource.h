#pragma once
// One counter of a USB board's counter pair as the counter runtime holds it: the board's packet path
// (message dispatcher, event dispatcher and transaction-id pool) that its firmware calls go over, and
// the bulk-transfer tap its buffered transfers move on. It counts in its owner's outstanding counter
// while the tap holds an endpoint for it. The first generation's counter also names the firmware
// instance of its counter and the device.
#include "platform/busdv/tDeviceTree.h"
#include "platform/ctrrn/iQuentBulkTransferTap.h"
#include "platform/kosva/tSync.h"
#include "platform/obmod/tGUID.h"
#include "platform/obmod/tObject.h"
#include "platform/vntlb/iEventDispatcher.h"
#include "platform/vntlb/iMessageDispatcher.h"
#include "platform/vntlb/tVTIDPool.h"

namespace nCTRRN100 {

class tVanticQuentCtrResource
    : public nOBMOD100::tClassHead<tVanticQuentCtrResource, "nCTRRN100::tVanticQuentCtrResource"> {
 public:
  // The board's packet path and the tap belong to the board and outlive the resource. A counter index
  // above 1 is -50005, and a missing dispatcher, event dispatcher or transaction-id pool -50004; either
  // leaves the resource unusable. `maxRequestSize` is the largest request the board takes.
  tVanticQuentCtrResource(nKOSVA::tSyncAtomicU32& outstanding, u32 counter,
                          nVNTLB100::iMessageDispatcher* dispatcher, nVNTLB100::iEventDispatcher* events,
                          iQuentBulkTransferTap& tap, const nOBMOD100::tGUID& device,
                          nVNTLB100::iVTIDPool* vtidPool, u16 maxRequestSize, tStatus2& status);
  // Gives back the endpoint it still holds.
  ~tVanticQuentCtrResource() override;
  tVanticQuentCtrResource(const tVanticQuentCtrResource&) = delete;
  tVanticQuentCtrResource& operator=(const tVanticQuentCtrResource&) = delete;

  u32 counter() const { return counter_; }
  nVNTLB100::iMessageDispatcher* dispatcher() const { return dispatcher_; }
  nVNTLB100::iEventDispatcher* eventDispatcher() const { return events_; }
  nVNTLB100::iVTIDPool* vtidPool() const { return vtidPool_; }
  const nOBMOD100::tGUID& device() const { return device_; }
  u16 maxRequestSize() const { return maxRequestSize_; }
  iQuentBulkTransferTap& tap() const { return tap_; }

  // Takes the bulk endpoint that `identifier` names for the counter's buffered transfer; an endpoint
  // already held is -50103. Counted from then on.
  void reserveTransfer(const nRSLAY100::tGeneralIdentifier& identifier, nRSLAY100::iRuntimeFacade* facade,
                       tStatus2& status);
  // The sink forgets the endpoint's pipe and the endpoint is given back; nothing while none is held.
  void releaseTransfer(nDMACO100::iCompletionSink* sink, tStatus2& status);
  bool holdsTransfer() const { return holding_; }

 protected:
  bool usable(tStatus2& status) const;
  void invalidate() { valid_ = false; }

 private:
  nKOSVA::tSyncAtomicU32& outstanding_;
  u32 counter_;
  nVNTLB100::iMessageDispatcher* dispatcher_;
  nVNTLB100::iEventDispatcher* events_;
  iQuentBulkTransferTap& tap_;
  nOBMOD100::tGUID device_;
  nVNTLB100::iVTIDPool* vtidPool_;
  u16 maxRequestSize_;
  bool valid_ = false;
  bool holding_ = false;
};

class tPyrrinQuentCtrResource final
    : public nOBMOD100::tClassHead<tPyrrinQuentCtrResource, "nCTRRN100::tPyrrinQuentCtrResource",
                                   tVanticQuentCtrResource> {
 public:
  // As the second generation's, with the firmware instance of the counter's own object and the
  // device, which must be given (else -50004).
  tPyrrinQuentCtrResource(nKOSVA::tSyncAtomicU32& outstanding, u32 counter,
                          nVNTLB100::iMessageDispatcher* dispatcher, nVNTLB100::iEventDispatcher* events,
                          iQuentBulkTransferTap& tap, const nOBMOD100::tGUID& device,
                          nVNTLB100::iVTIDPool* vtidPool, u16 maxRequestSize, u16 instance,
                          nBUSDV100::tDevice* platformDevice, tStatus2& status);

  u16 instance() const { return instance_; }
  nBUSDV100::tDevice* platformDevice() const { return platformDevice_; }

 private:
  u16 instance_;
  nBUSDV100::tDevice* platformDevice_;
};

}  // namespace nCTRRN100
