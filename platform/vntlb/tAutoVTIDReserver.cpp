/*
 * Holds a transaction id for a scope and ends a call from another thread, keeping the first error
 * while the id is still given back.
 */
#include "platform/vntlb/tAutoVTIDReserver.h"

namespace nVNTLB100 {

using nERTRC100::kStatusMissingObject;

tAutoVTIDReserver::tAutoVTIDReserver(iVTIDReserver* reserver, tStatus2& status, u8 abortable,
                                     const char* source)
    : status_(status), reserver_(reserver) {
  if (reserver == nullptr) {
    status.raise(kStatusMissingObject, nERTRC100::kComponentModule, source, 0);
    return;
  }
  reserved_ = reserver->reserve(abortable, status);
}

tAutoVTIDReserver::~tAutoVTIDReserver() {
  // Zero also covers a null reserver, which the constructor leaves unreserved.
  if (reserved_ == 0) return;
  tStatus2 scratch;
  reserver_->release(scratch);
  status_.merge(scratch);
}

void tAutoVTIDAborter::abort(tStatus2& status) {
  if (status.isFatal()) return;
  if (reserver_ == nullptr) {
    status.raise(kStatusMissingObject, nERTRC100::kComponentModule, "tAutoVTIDAborter", 0);
    return;
  }
  if (reserver_->isOutstanding(status) == 0) return;
  const u8 id = reserver_->id(status);
  if (dispatcher_ == nullptr) {
    status.raise(kStatusMissingObject);
  } else {
    dispatcher_->abort(id, status, 0);
  }
  // Runs even when the dispatcher is missing or its abort failed; the fresh status hides that
  // error from the release.
  tStatus2 scratch;
  reserver_->releaseAfterAbort(scratch);
  status.merge(scratch);
}

}  // namespace nVNTLB100
