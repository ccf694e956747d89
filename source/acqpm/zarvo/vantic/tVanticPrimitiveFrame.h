#pragma once
// What every primitive of a USB board shares: the device's dispatchers and transaction-id pool, one
// call frame per firmware call (reserve an id, build the firmware object, call, release), and the
// scoped registration of its event observers.
#include <array>

#include "platform/vntlb/iEventDispatcher.h"
#include "platform/vntlb/tAutoVTIDReserver.h"
#include "source/acqpm/tPrimitive.h"

namespace nACQPM {

// What the device object hands each USB primitive it makes. `initializesBoard` is the device's flag
// word: 0 when the board is not initialized from here, and a primitive then sends no start-up request.
struct tVanticPrimitiveContext {
  nVNTLB100::iMessageDispatcher* dispatcher = nullptr;
  nVNTLB100::iVTIDPool* pool = nullptr;
  nVNTLB100::iEventDispatcher* events = nullptr;
  u32 initializesBoard = 1;
};

// -50256 for an operation the USB primitive `source` does not offer, unless the status holds an
// error; accepts a null status.
inline void refuseOnUSB(const char* source, tStatus2* status) {
  if (status != nullptr && status->isNotFatal())
    status->raise(nERTRC100::kStatusUnsupported, nERTRC100::kComponentModule, source, 0);
}

// Owns the primitive's transaction-id reserver, attached to the device's pool. A reserver that could
// not be made leaves the frame without one, and every call through it then fails with -50004.
class tVanticCallFrame {
 public:
  tVanticCallFrame(nVNTLB100::iMessageDispatcher* dispatcher, nVNTLB100::iVTIDPool* pool, tStatus2& status) {
    open(dispatcher, pool, status);
  }
  // For a class head's default-built member: open follows. Without it, every call fails with -50004.
  tVanticCallFrame() = default;
  ~tVanticCallFrame();
  // Makes the reserver and attaches it to `pool`; nothing under an error. Called once.
  void open(nVNTLB100::iMessageDispatcher* dispatcher, nVNTLB100::iVTIDPool* pool, tStatus2& status);
  tVanticCallFrame(const tVanticCallFrame&) = delete;
  tVanticCallFrame& operator=(const tVanticCallFrame&) = delete;

  // Calls `method(object, status)` on the firmware object `Class` of instance `instance`, under an id
  // held for this call only. Nothing is sent under an error, when no id was reserved or without a
  // dispatcher (-50004 with the class's file); the release's error is merged after the call's.
  template <class Class, class Method>
  void call(tStatus2& status, Method method, u16 instance = 0) {
    if (status.isFatal()) return;
    nVNTLB100::tAutoVTIDReserver vtid(reserver_, status);
    if (vtid.reserved() == 0) return;
    Class object(reserver_->id(status), instance, dispatcher_, status);
    if (status.isNotFatal()) method(object, status);
  }

  // As call, but `after()` runs before the id goes back, also when the call failed or no id could be
  // had; the release's error is dropped. For an operation whose last steps must find its id still out.
  template <class Class, class Method, class After>
  void callHolding(tStatus2& status, Method method, After after, u16 instance = 0) {
    u32 held = 0;
    if (status.isNotFatal()) {
      if (reserver_ == nullptr) {
        status.raise(nERTRC100::kStatusMissingObject, nERTRC100::kComponentModule, "tAutoVTIDReserver", 0);
      } else {
        held = reserver_->reserve(0, status);
      }
    }
    if (held != 0) {
      Class object(reserver_->id(status), instance, dispatcher_, status);
      if (status.isNotFatal()) method(object, status);
    }
    after();
    if (held == 0) return;
    tStatus2 dropped;
    reserver_->release(dropped);
  }

  nVNTLB100::iVTIDReserver* reserver() const { return reserver_; }
  nVNTLB100::iMessageDispatcher* dispatcher() const { return dispatcher_; }

 private:
  nVNTLB100::iMessageDispatcher* dispatcher_ = nullptr;
  nVNTLB100::iVTIDReserver* reserver_ = nullptr;
};

// Up to kCapacity observer registrations with the device's event dispatcher. Each add that the
// dispatcher accepted is tracked, and removeAll (also at destruction) takes back exactly those, so
// the dispatcher never keeps an observer that is gone.
template <u32 kCapacity>
class tVanticEventRegistration {
 public:
  explicit tVanticEventRegistration(nVNTLB100::iEventDispatcher* events) : events_(events) {}
  ~tVanticEventRegistration() { removeAll(); }
  tVanticEventRegistration(const tVanticEventRegistration&) = delete;
  tVanticEventRegistration& operator=(const tVanticEventRegistration&) = delete;

  // Registers `observer` for (kind 4096, classKey, instance, eventId). -50004 without an event
  // dispatcher, -50150 when kCapacity registrations are held.
  void add(nVNTLB100::iEventObserver* observer, u16 classKey, u16 eventId, tStatus2& status,
           u16 instance = 0) {
    if (status.isFatal()) return;
    if (events_ == nullptr) {
      status.raise(nERTRC100::kStatusMissingObject);
      return;
    }
    if (count_ == kCapacity) {
      status.raise(nERTRC100::kStatusInvalidRequest);
      return;
    }
    nVNTLB100::tEventObserverSpecification specification;
    specification.setObserver(observer);
    specification.setKind(nVNTLB100::kEventKindDevice);
    specification.setClassKey(classKey);
    specification.setInstance(instance);
    specification.setEventId(eventId);
    events_->addObserver(specification, status);
    if (status.isNotFatal()) specifications_[count_++] = specification;
  }

  void removeAll() {
    while (count_ > 0) {
      tStatus2 scratch;
      events_->removeObserver(specifications_[--count_], scratch);
    }
  }

  u32 registered() const { return count_ != 0 ? 1 : 0; }
  u32 count() const { return count_; }
  nVNTLB100::iEventDispatcher* dispatcher() const { return events_; }
  // The n-th registration held, for arming and disarming it.
  const nVNTLB100::tEventObserverSpecification& specification(u32 index) const {
    return specifications_[index];
  }

 private:
  nVNTLB100::iEventDispatcher* events_;
  std::array<nVNTLB100::tEventObserverSpecification, kCapacity> specifications_{};
  u32 count_ = 0;
};

// One observer of one device event (instance 0), added and armed while a generation is armed. On a
// board whose events are polled the observer is armed and its event enabled at the dispatcher too.
// Whatever is still registered is removed at destruction.
class tVanticArmedObserver {
 public:
  tVanticArmedObserver(nVNTLB100::iEventDispatcher* events, nVNTLB100::iEventObserver* observer, u16 classKey,
                       u16 eventId);
  ~tVanticArmedObserver();
  tVanticArmedObserver(const tVanticArmedObserver&) = delete;
  tVanticArmedObserver& operator=(const tVanticArmedObserver&) = delete;

  // Adds the observer unless it is registered (-50004 without an event dispatcher); then, when it is
  // and `polled` is set, arms it and enables its event.
  void arm(u32 polled, tStatus2& status);
  // When registered: disables and disarms (when `polled`), then removes, each with a scratch status
  // merged; the observer counts as removed once the removal succeeded.
  void disarm(u32 polled, tStatus2& status);
  u32 registered() const { return registered_; }

 private:
  nVNTLB100::iEventDispatcher* events_;
  nVNTLB100::tEventObserverSpecification specification_;
  u32 registered_ = 0;
};

}  // namespace nACQPM
