/*
 * Sets up and destroys the reserver from which a call frame draws its transaction ids, and takes
 * one device event observer through add, arm and enable and back again. The registered flag links
 * the observer's methods: an accepted add sets it, a successful removal clears it, and the
 * destructor acts only while it is set.
 */
#include "source/acqpm/zarvo/vantic/tVanticPrimitiveFrame.h"

namespace nACQPM {

void tVanticCallFrame::open(nVNTLB100::iMessageDispatcher* dispatcher, nVNTLB100::iVTIDPool* pool,
                            tStatus2& status) {
  // Stored before the status check, so a frame opened under an error has its dispatcher but no
  // reserver.
  dispatcher_ = dispatcher;
  if (status.isFatal()) return;
  reserver_ = nVNTLB100::tVTIDReserverFactory::create(status);
  if (reserver_ != nullptr && status.isNotFatal()) reserver_->attach(pool, status);
}

tVanticCallFrame::~tVanticCallFrame() { nVNTLB100::tVTIDReserverFactory::destroy(reserver_); }

}  // namespace nACQPM

namespace nACQPM {

tVanticArmedObserver::tVanticArmedObserver(nVNTLB100::iEventDispatcher* events,
                                           nVNTLB100::iEventObserver* observer, u16 classKey, u16 eventId)
    : events_(events) {
  specification_.setObserver(observer);
  specification_.setKind(nVNTLB100::kEventKindDevice);
  specification_.setClassKey(classKey);
  specification_.setInstance(0);
  specification_.setEventId(eventId);
}

tVanticArmedObserver::~tVanticArmedObserver() {
  if (registered_ == 0) return;
  tStatus2 scratch;
  events_->removeObserver(specification_, scratch);
}

void tVanticArmedObserver::arm(u32 polled, tStatus2& status) {
  if (status.isFatal()) return;
  if (events_ == nullptr) return status.raise(nERTRC100::kStatusMissingObject);
  // A repeated arm skips the add but still arms and enables again when polled is set.
  if (registered_ == 0) {
    events_->addObserver(specification_, status);
    if (status.isNotFatal()) registered_ = 1;
  }
  if (registered_ == 0 || polled == 0) return;
  events_->armObserver(specification_, status);
  events_->enableEvent(specification_.classKey(), 0, specification_.eventId(), status);
}

// Undoes arm in reverse order. Every step gets a fresh status, so neither an incoming error nor a
// failed disable keeps the removal from being tried.
void tVanticArmedObserver::disarm(u32 polled, tStatus2& status) {
  if (registered_ == 0) return;
  if (polled != 0) {
    tStatus2 disable;
    events_->disableEvent(specification_.classKey(), 0, specification_.eventId(), disable);
    status.merge(disable);
    tStatus2 disarmed;
    events_->disarmObserver(specification_, disarmed);
    status.merge(disarmed);
  }
  tStatus2 removal;
  events_->removeObserver(specification_, removal);
  // After a failed removal the flag stays set, so a later disarm or the destructor tries again.
  if (removal.isNotFatal()) registered_ = 0;
  status.merge(removal);
}

}  // namespace nACQPM
