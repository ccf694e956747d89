/*
 * Checks the parts a counter is built from, then keeps the endpoint it holds and the shared
 * outstanding count in step. The constructors settle the valid flag, which reserveTransfer
 * consults through usable before it touches the tap. A successful reservation sets holding_ and
 * raises the count, and a release undoes both, so one resource adds at most one to the count.
 * Destruction goes through the same release, so the tap and the counter must still exist then.
 */
#include "platform/ctrrn/tVanticQuentCtrResource.h"

#include "platform/ertrc/statusCodes.h"

namespace nCTRRN100 {

tVanticQuentCtrResource::tVanticQuentCtrResource(nKOSVA::tSyncAtomicU32& outstanding, u32 counter,
                                                 nVNTLB100::iMessageDispatcher* dispatcher,
                                                 nVNTLB100::iEventDispatcher* events,
                                                 iQuentBulkTransferTap& tap, const nOBMOD100::tGUID& device,
                                                 nVNTLB100::iVTIDPool* vtidPool, u16 maxRequestSize,
                                                 tStatus2& status)
    : outstanding_(outstanding),
      counter_(counter),
      dispatcher_(dispatcher),
      events_(events),
      tap_(tap),
      device_(device),
      vtidPool_(vtidPool),
      maxRequestSize_(maxRequestSize) {
  // An incoming fatal status leaves valid_ false, so the object exists but refuses reservations.
  if (status.isFatal()) return;
  if (counter > 1) {
    status.raise(nERTRC100::kStatusValueOutOfRange, "ctrrn");
  } else if (dispatcher == nullptr || events == nullptr || vtidPool == nullptr) {
    status.raise(nERTRC100::kStatusMissingObject, "ctrrn");
  } else {
    valid_ = true;
  }
}

tVanticQuentCtrResource::~tVanticQuentCtrResource() {
  tStatus2 scratch;
  // A destructor has no caller to report to, so errors of the detach end in the scratch status.
  releaseTransfer(nullptr, scratch);
}

bool tVanticQuentCtrResource::usable(tStatus2& status) const {
  if (status.isFatal()) return false;
  if (!valid_) status.raise(nERTRC100::kStatusMissingObject, "ctrrn");
  return valid_;
}

void tVanticQuentCtrResource::reserveTransfer(const nRSLAY100::tGeneralIdentifier& identifier,
                                              nRSLAY100::iRuntimeFacade* facade, tStatus2& status) {
  if (!usable(status)) return;
  if (holding_) return status.raise(nERTRC100::kStatusAlreadyReserved, "ctrrn");
  // The flag and the count change only once the tap has succeeded; a failed reservation leaves
  // nothing to give back.
  tap_.reserve(identifier, facade, status);
  if (status.isFatal()) return;
  holding_ = true;
  outstanding_.increment();
}

void tVanticQuentCtrResource::releaseTransfer(nDMACO100::iCompletionSink* sink, tStatus2& status) {
  if (!holding_) return;
  // The detach gets its own status, so an error the caller already carries does not reach it. The
  // hold ends and the count drops even when the detach fails.
  tStatus2 scratch;
  tap_.detach(sink, scratch);
  holding_ = false;
  outstanding_.decrement();
  status.merge(scratch);
}

tPyrrinQuentCtrResource::tPyrrinQuentCtrResource(nKOSVA::tSyncAtomicU32& outstanding, u32 counter,
                                                 nVNTLB100::iMessageDispatcher* dispatcher,
                                                 nVNTLB100::iEventDispatcher* events,
                                                 iQuentBulkTransferTap& tap, const nOBMOD100::tGUID& device,
                                                 nVNTLB100::iVTIDPool* vtidPool, u16 maxRequestSize,
                                                 u16 instance, nBUSDV100::tDevice* platformDevice,
                                                 tStatus2& status)
    : tClassHead(outstanding, counter, dispatcher, events, tap, device, vtidPool, maxRequestSize, status),
      instance_(instance),
      platformDevice_(platformDevice) {
  if (status.isFatal()) return;
  if (platformDevice == nullptr) {
    // The base constructor has already set valid_ by now; without this, reserveTransfer would
    // still accept the resource.
    invalidate();
    status.raise(nERTRC100::kStatusMissingObject, "ctrrn");
  }
}

}  // namespace nCTRRN100
