#pragma once
// What the lab station's function generator and power-supply channels share: one firmware call per
// operation under a transaction id of their own, the subscription to their firmware object's device
// events, the mode that their read-backs require, the abort of a waiting call, and the one report per
// run that reaches the supervisor's done observer, whichever of the run's stop and the device's
// error events comes first.
#include <initializer_list>

#include "platform/obmod/tGUID.h"
#include "source/acqpm/morwick/modrak/tCartridgeBasePrimitive.h"
#include "source/acqpm/zarvo/orvik/tDriverDeviceContext.h"
#include "source/acqpm/zarvo/vantic/tVanticPrimitiveFrame.h"
#include "source/toolbox/tDoneAndStatusObserver.h"

namespace nACQRT100 {

class tSaldorInstrument : public nOBMOD100::tClassHead<tSaldorInstrument, "nACQRT100::tSaldorInstrument",
                                                       nVNTLB100::iEventObserver> {
 public:
  // Takes back the subscriptions still held, then gives up the transaction-id reserver and the lock.
  ~tSaldorInstrument() override;
  tSaldorInstrument(const tSaldorInstrument&) = delete;
  tSaldorInstrument& operator=(const tSaldorInstrument&) = delete;

  // Opens a new run: its first stop or error event reports again.
  void arm(tStatus2& status);
  // Reports the run's end to the done observer unless the run has reported already; nothing without
  // an observer. A lock that cannot be taken reports nothing.
  void stop(tStatus2& status);
  void disarm(tStatus2&) {}
  // Ends the call that another thread waits in: the dispatcher drops its reply and the id goes back.
  // The reserver refuses every later call until the next commit. -50004 without a reserver.
  void abort(tStatus2& status);
  // Null takes the observer back. The observer (not owned) outlives its use here.
  void setDoneObserver(tDoneAndStatusObserver* observer, tStatus2& status);
  const tDriverDeviceContext* getDeviceContext() const { return context_; }
  u32 getMode() const { return mode_.get(); }
  // 1 once every event subscription was made.
  u32 isSubscribed() const { return subscribed_; }

 protected:
  // Makes the transaction-id reserver and attaches it to `pool`, then opens the lock; nothing under an
  // error. None of the pointers is owned; each outlives the instrument.
  tSaldorInstrument(const nOBMOD100::tGUID* guid, nVNTLB100::iMessageDispatcher* dispatcher,
                    nVNTLB100::iEventDispatcher* events, nVNTLB100::iVTIDPool* pool,
                    const tDriverDeviceContext* context, tStatus2& status);

  // Subscribes this observer to `eventIds` of (classKey, instance), in order. At the first refusal the
  // subscriptions made are taken back, so no event reaches an instrument that failed to build; the
  // refusal stays the status.
  void subscribe(u16 classKey, u16 instance, std::initializer_list<u16> eventIds, tStatus2& status);
  // Takes back every subscription held; a derived instrument calls it first in its destructor, before
  // the objects its handler uses are gone.
  void unsubscribe();

  // One firmware call of `Class` on `instance`, as tVanticCallFrame::call.
  template <class Class, class Method>
  void call(tStatus2& status, Method method, u16 instance) {
    frame_.call<Class>(status, method, instance);
  }
  nVNTLB100::iVTIDReserver* callReserver() const { return frame_.reserver(); }
  // The commit around `send`: a reserver aborted in an earlier run takes calls again first; the mode is
  // 0 after a commit the firmware took, and `undo` runs under a scratch status after one it did not.
  // Answers whether the commit succeeded.
  template <class Send, class Undo>
  bool commitBy(tStatus2& status, Send send, Undo undo) {
    if (status.isFatal()) return false;
    if (frame_.reserver() != nullptr) frame_.reserver()->resetAfterAbort(status);
    send(status);
    if (status.isNotFatal()) {
      storeMode(0);
      return true;
    }
    tStatus2 scratch;
    undo(scratch);
    return false;
  }
  // The report of a device's error event, `code` as the reported status; writer failures go into
  // `status`.
  void reportFault(i32 code, tStatus2& status);

  void storeMode(u32 mode) { mode_.set(mode); }
  // -201260 while no mode is set.
  bool requireMode(tStatus2& status) const;
  const nOBMOD100::tGUID* guid() const { return guid_; }

 private:
  // Runs `report` under the lock, once per run and only with an observer.
  template <class Report>
  void reportOnce(tStatus2& status, Report report);

  const nOBMOD100::tGUID* guid_;
  const tDriverDeviceContext* context_;
  nVNTLB100::iMessageDispatcher* dispatcher_;
  nACQPM::tVanticCallFrame frame_;
  nACQPM::tCartridgeLock lock_;
  nACQPM::tVanticEventRegistration<6> events_;
  u32 subscribed_ = 0;
  nKOSVA::tSyncAtomicU32 mode_;
  tDoneAndStatusObserver* observer_ = nullptr;  // under lock_
  u32 reported_ = 0;                            // under lock_
};

}  // namespace nACQRT100
