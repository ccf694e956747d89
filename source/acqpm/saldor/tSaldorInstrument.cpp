/*
 * Provides what the instruments share: event subscription, the abort of a call, the mode check and
 * a done report limited to one per run. arm opens a run by clearing reported_; stop and
 * reportFault then compete through reportOnce, and the one that takes the lock first reaches the
 * observer. abort and the mode work without that lock.
 */
#include "source/acqpm/saldor/tSaldorInstrument.h"

#include "platform/vntlb/tAutoVTIDReserver.h"

namespace nACQRT100 {

tSaldorInstrument::tSaldorInstrument(const nOBMOD100::tGUID* guid, nVNTLB100::iMessageDispatcher* dispatcher,
                                     nVNTLB100::iEventDispatcher* events, nVNTLB100::iVTIDPool* pool,
                                     const tDriverDeviceContext* context, tStatus2& status)
    : guid_(guid),
      context_(context),
      dispatcher_(dispatcher),
      frame_(dispatcher, pool, status),
      lock_(status, nKOSVA::kSyncKindMutex),
      events_(events) {}

tSaldorInstrument::~tSaldorInstrument() { unsubscribe(); }

void tSaldorInstrument::subscribe(u16 classKey, u16 instance, std::initializer_list<u16> eventIds,
                                  tStatus2& status) {
  if (status.isFatal()) return;
  for (const u16 eventId : eventIds) events_.add(this, classKey, eventId, status, instance);
  if (status.isNotFatal()) {
    subscribed_ = 1;
    return;
  }
  events_.removeAll();
}

// Runs twice at destruction, from the derived class and from this one; the second run finds the
// subscriptions already removed.
void tSaldorInstrument::unsubscribe() {
  events_.removeAll();
  subscribed_ = 0;
}

template <class Report>
void tSaldorInstrument::reportOnce(tStatus2& status, Report report) {
  tStatus2 locking;
  nACQPM::tCartridgeLock::tHeld held(lock_, locking);
  status.merge(locking);
  // An end or fault without an observer does not use up the run's report: reported_ stays 0, and
  // an observer set later can still be told.
  if (!held.held() || reported_ != 0 || observer_ == nullptr) return;
  // The observer runs with lock_ held, so it holds up arm, setDoneObserver and other reports until
  // it returns.
  report(*observer_);
  reported_ = 1;
}

void tSaldorInstrument::arm(tStatus2& status) {
  if (status.isFatal()) return;
  tStatus2 locking;
  nACQPM::tCartridgeLock::tHeld held(lock_, locking);
  status.merge(locking);
  if (held.held()) reported_ = 0;
}

void tSaldorInstrument::stop(tStatus2& status) {
  if (status.isFatal()) return;
  reportOnce(status, [&](tDoneAndStatusObserver& observer) { observer.notifyDone(status); });
}

void tSaldorInstrument::reportFault(i32 code, tStatus2& status) {
  reportOnce(status, [&](tDoneAndStatusObserver& observer) {
    tStatus2 fault;
    fault.raise(code);
    observer.notifyDoneWithStatus(fault, status);
  });
}

void tSaldorInstrument::abort(tStatus2& status) {
  nVNTLB100::tAutoVTIDAborter(dispatcher_, frame_.reserver(), status).abort();
}

// Waits for a report in progress, since reports run under the same lock; after a successful call
// the previous observer is no longer used. If the lock cannot be taken, the previous observer
// stays.
void tSaldorInstrument::setDoneObserver(tDoneAndStatusObserver* observer, tStatus2& status) {
  if (status.isFatal()) return;
  tStatus2 locking;
  nACQPM::tCartridgeLock::tHeld held(lock_, locking);
  status.merge(locking);
  if (held.held()) observer_ = observer;
}

bool tSaldorInstrument::requireMode(tStatus2& status) const {
  if (status.isFatal()) return false;
  if (mode_.get() != 0) return true;
  status.raise(nERTRC100::kStatusInstrumentModeNotSet);
  return false;
}

}  // namespace nACQRT100
