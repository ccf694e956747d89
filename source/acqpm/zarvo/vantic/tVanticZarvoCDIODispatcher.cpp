/*
 * Maps interrupt sources to firmware events through kSourceRows and keeps one observer per row
 * with its handlers, lock and enabled flag. enable() and disable() look the observer up with
 * find() and let request() send the switch, while the attach and detach calls only change
 * handlers. An arriving event clears the flag and then runs the handlers under the observer's
 * lock. A source therefore has to be enabled again after each event.
 */
#include "source/acqpm/zarvo/vantic/tVanticZarvoCDIODispatcher.h"

#include "source/firmware/orvfw/tCDI_FIFO.h"
#include "source/firmware/orvfw/tCDO_FIFO.h"

namespace nACQPM {

namespace {

// Taking the method as a template argument makes each instance a plain function, which fits the
// send pointer of a row.
template <class Class, void (Class::*Method)(const u8&, tStatus2&)>
void sendSwitch(tVanticCallFrame& frame, u8 on, tStatus2& status) {
  frame.call<Class>(status, [&](Class& fifo, tStatus2& s) { (fifo.*Method)(on, s); });
}

}  // namespace

struct tVanticZarvoCDIODispatcher::tSourceRow {
  u32 source;
  u16 classKey;
  u16 eventId;
  void (*send)(tVanticCallFrame& frame, u8 on, tStatus2& status);
};

namespace {

constexpr u16 kIn = tVanticZarvoCDIODispatcher::kInputFIFOKey,
              kOut = tVanticZarvoCDIODispatcher::kOutputFIFOKey;

// Row i belongs to observers_[i], so the row count must match the sizes of observers_ and events_.
// Event ids are unique only within a class key: id 1 is the input error under kIn and the output
// error under kOut.
constexpr tVanticZarvoCDIODispatcher::tSourceRow kSourceRows[5] = {
    {nCDIOSource::kInputError, kIn, 1, &sendSwitch<nORVFW::tCDI_FIFO, &nORVFW::tCDI_FIFO::callMethod18>},
    {nCDIOSource::kOutputError, kOut, 1, &sendSwitch<nORVFW::tCDO_FIFO, &nORVFW::tCDO_FIFO::callMethod19>},
    {nCDIOSource::kOutputFourth, kOut, 2, &sendSwitch<nORVFW::tCDO_FIFO, &nORVFW::tCDO_FIFO::callMethod20>},
    {nCDIOSource::kInputStop, kIn, 2, &sendSwitch<nORVFW::tCDI_FIFO, &nORVFW::tCDI_FIFO::callMethod19>},
    {nCDIOSource::kOutputStop, kOut, 3, &sendSwitch<nORVFW::tCDO_FIFO, &nORVFW::tCDO_FIFO::callMethod21>},
};

}  // namespace

tVanticZarvoCDIODispatcher::tSourceObserver::~tSourceObserver() { nKOSVA::syncClose(lock_, nullptr); }

void tVanticZarvoCDIODispatcher::tSourceObserver::open(const tSourceRow& source, tStatus2& status) {
  // Set before the status check, so find() knows the source even when opening the lock is skipped
  // or fails.
  row = &source;
  if (status.isFatal()) return;
  i32 code = 0;
  lock_ = nKOSVA::syncOpen(nKOSVA::tSyncParam{1, nKOSVA::kSyncKindLock, 0}, &code);
  // A negative code from syncOpen is passed on as it is; a null lock without one is reported as a
  // failed allocation.
  if (lock_ == nullptr) status.raise(code < 0 ? code : nERTRC100::kStatusAllocationFailed);
}

u32 tVanticZarvoCDIODispatcher::tSourceObserver::onEvent(u16, u16, u16, i32, std::span<const u8>,
                                                         tStatus2& status) {
  if (status.isFatal()) return 0;
  // Cleared before the handlers run, so a handler that calls enable() gets a new request sent;
  // with the flag still at 1, request() would return early.
  enabled.set(0);
  if (lock_ == nullptr) return 0;
  i32 code = 0;
  nKOSVA::tSyncLockGuard guard(*lock_, &code);
  if (!guard.isHeld()) return 0;
  // The deferred handler runs only when the primary exists and answers kInterruptHandledDeferred;
  // other answers end the event here.
  if (primary_ != nullptr &&
      primary_->handleInterrupt(nIRQSV100::tInterruptArguments{}) == nIRQSV100::kInterruptHandledDeferred &&
      secondary_ != nullptr)
    secondary_->handleDeferredInterrupt();
  return 1;
}

template <class Change>
void tVanticZarvoCDIODispatcher::tSourceObserver::underLock(const Change& change) {
  // Without a lock onEvent() returns before it reads the handlers, so there is nothing to exclude.
  if (lock_ == nullptr) return change();
  i32 code = 0;
  nKOSVA::tSyncLockGuard guard(*lock_, &code);
  change();
}

void tVanticZarvoCDIODispatcher::tSourceObserver::setPrimary(nIRQSV100::iInterruptHandler* primary) {
  underLock([&] { primary_ = primary; });
}

void tVanticZarvoCDIODispatcher::tSourceObserver::setHandlers(
    nIRQSV100::iInterruptHandler* primary, nIRQSV100::iSecondaryInterruptHandler* secondary) {
  underLock([&] {
    primary_ = primary;
    secondary_ = secondary;
  });
}

void tVanticZarvoCDIODispatcher::tSourceObserver::clearHandlers(bool both) {
  underLock([&] {
    primary_ = nullptr;
    // With `both` false the deferred handler stays and pairs with whatever primary setPrimary()
    // stores next.
    if (both) secondary_ = nullptr;
  });
}

tVanticZarvoCDIODispatcher::tVanticZarvoCDIODispatcher(const tVanticPrimitiveContext& context,
                                                       tStatus2& status)
    : events_(context.events) {
  for (std::size_t i = 0; i < observers_.size(); ++i) {
    // The lock is opened before the observer is registered, because an event can arrive as soon as
    // add() has run.
    observers_[i].open(kSourceRows[i], status);
    events_.add(&observers_[i], kSourceRows[i].classKey, kSourceRows[i].eventId, status);
  }
  frame_.open(context.dispatcher, context.pool, status);
}

// The destructor body runs while the observers and their locks still exist, so events are cut off
// before either goes away.
tVanticZarvoCDIODispatcher::~tVanticZarvoCDIODispatcher() { events_.removeAll(); }

tVanticZarvoCDIODispatcher::tSourceObserver* tVanticZarvoCDIODispatcher::find(u32 source, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  for (tSourceObserver& observer : observers_) {
    if (observer.row != nullptr && observer.row->source == source) return &observer;
  }
  refuseOnUSB("tVanticZarvoCDIODispatcher", &status);
  return nullptr;
}

bool tVanticZarvoCDIODispatcher::isEnabled(u32 source) const {
  for (const tSourceObserver& observer : observers_) {
    if (observer.row != nullptr && observer.row->source == source) return observer.enabled.get() != 0;
  }
  return false;
}

void tVanticZarvoCDIODispatcher::request(tSourceObserver& observer, bool on, tStatus2& status) {
  if ((observer.enabled.get() != 0) == on) return;
  if (frame_.reserver() == nullptr) return status.raise(nERTRC100::kStatusMissingObject);
  // The firmware may send the event before the enable's answer is in, and the event switches the
  // source off again: an enable counts from before it goes out, and only its refusal takes it back.
  if (on) observer.enabled.set(1);
  observer.row->send(frame_, on ? 1 : 0, status);
  // A refused enable leaves the source off, a refused disable leaves it on.
  if (status.isNotFatal() != on) observer.enabled.set(0);
}

void tVanticZarvoCDIODispatcher::enable(u32 source, tStatus2& status) {
  if (tSourceObserver* observer = find(source, status)) request(*observer, true, status);
}

// A fatal status passed in makes find() return null, so no request goes out. Cleanup that must run
// despite an earlier error can pass null, which starts from a fresh status and drops any error.
void tVanticZarvoCDIODispatcher::disable(u32 source, tStatus2* status) {
  tStatus2 scratch;
  tStatus2& into = status != nullptr ? *status : scratch;
  if (tSourceObserver* observer = find(source, into)) request(*observer, false, into);
}

void tVanticZarvoCDIODispatcher::detachPrimary(u32 source, tStatus2& status) {
  if (tSourceObserver* observer = find(source, status)) observer->clearHandlers(false);
}

// Only the handlers go; the firmware event stays enabled until disable() is called or the event
// arrives.
void tVanticZarvoCDIODispatcher::detach(u32 source, tStatus2& status) {
  if (tSourceObserver* observer = find(source, status)) observer->clearHandlers(true);
}

void tVanticZarvoCDIODispatcher::attachPrimary(u32 source, nIRQSV100::iInterruptHandler* primary,
                                               tStatus2& status) {
  if (tSourceObserver* observer = find(source, status)) observer->setPrimary(primary);
}

void tVanticZarvoCDIODispatcher::attach(u32 source, nIRQSV100::iInterruptHandler* primary,
                                        nIRQSV100::iSecondaryInterruptHandler* secondary, tStatus2& status) {
  if (tSourceObserver* observer = find(source, status)) observer->setHandlers(primary, secondary);
}

}  // namespace nACQPM
