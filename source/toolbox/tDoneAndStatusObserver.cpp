/*
 * Turns the end of an operation into writes on the stream, with every notification going through
 * report.
 */
#include "source/toolbox/tDoneAndStatusObserver.h"

namespace nACQRT100 {

void tSoftwareActionObserver::report(const tStatus2* reported, tStatus2& status) {
  if (writable_ == nullptr) {
    status.raise(nERTRC100::kStatusMissingObject);
    return;
  }
  if (reported != nullptr && reported->isFatal()) {
    writable_->write(nRSLAY110::tSoftwareActionForStatusEvent(*reported, status), status);
  }
  writable_->write(nRSLAY110::tSoftwareActionForIsDoneEvent(status), status);
}

void tSoftwareActionObserver::notifyDoneWithStatus(const tStatus2& reported, tStatus2& status) {
  // The writes start from a fresh status, so an error the caller already holds does not reach
  // them; only their outcome is merged back.
  tStatus2 scratch;
  report(&reported, scratch);
  status.merge(scratch);
}

void tDoneAndStatusObserver::notifyDone(const tStatus2& reported) {
  tStatus2 scratch;
  report(&reported, scratch);
}

void tDoneObserver::notifyDone() {
  tStatus2 scratch;
  report(nullptr, scratch);
}

}  // namespace nACQRT100
