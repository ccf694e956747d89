#pragma once
// Device events. An observer is registered under (class key, instance, event id) and receives each
// matching event while it is armed; its onEvent answers whether it stays armed. Three dispatchers
// bring events in: from the device's interrupt stream, by polling the device's event source through
// the message dispatcher, and from the simulation of a simulated device. Each delivers on a thread of
// its own, never on the one that receives replies, so a handler may make remote calls.
#include <span>

#include "platform/busdv/iUSBBulkStream.h"
#include "platform/obmod/tObject.h"
#include "platform/vntlb/iMessageDispatcher.h"

namespace nVNTLB100 {

inline constexpr u16 kEventKindDevice = 4096;

class iEventObserver : public nOBMOD100::tClassHead<iEventObserver, "nVNTLB100::iEventObserver"> {
 public:
  // Answers non-zero to stay armed; the answer is stored when the handler returns, so it holds over
  // an arm or disarm the handler made of its own entry. Called with the dispatcher's observer lock held.
  virtual u32 onEvent(u16 classKey, u16 instance, u16 eventId, i32 eventStatus, std::span<const u8> payload,
                      tStatus2& status) = 0;
};

// The key an observer is registered under; made whole by its constructor or filled field by field.
class tEventObserverSpecification {
 public:
  tEventObserverSpecification() = default;
  tEventObserverSpecification(iEventObserver* observer, u16 kind, u16 classKey, u16 instance, u16 eventId,
                              tStatus2& status, u32 option = 1)
      : observer_(observer),
        kind_(kind),
        classKey_(classKey),
        instance_(instance),
        eventId_(eventId),
        option_(option) {
    (void)status;
  }

  void setObserver(iEventObserver* observer) { observer_ = observer; }
  void setKind(u16 kind) { kind_ = kind; }
  void setClassKey(u16 classKey) { classKey_ = classKey; }
  void setInstance(u16 instance) { instance_ = instance; }
  void setEventId(u16 eventId) { eventId_ = eventId; }
  void setOption(u32 option) { option_ = option; }

  iEventObserver* observer() const { return observer_; }
  u16 kind() const { return kind_; }
  u16 classKey() const { return classKey_; }
  u16 instance() const { return instance_; }
  u16 eventId() const { return eventId_; }
  u32 option() const { return option_; }
  u64 key() const { return (u64(classKey_) << 32) | (u64(instance_) << 16) | eventId_; }

 private:
  iEventObserver* observer_ = nullptr;
  u16 kind_ = kEventKindDevice;
  u16 classKey_ = 0;
  u16 instance_ = 0;
  u16 eventId_ = 0;
  u32 option_ = 1;
};

class iEventDispatcher : public nOBMOD100::tClassHead<iEventDispatcher, "nVNTLB100::iEventDispatcher"> {
 public:
  // Registers and arms the observer; -50004 without one.
  virtual void addObserver(const tEventObserverSpecification& specification, tStatus2& status) = 0;
  // Waits for a delivery in progress; an observer that is not registered is no error.
  virtual void removeObserver(const tEventObserverSpecification& specification, tStatus2& status) = 0;
  virtual void armObserver(const tEventObserverSpecification& specification, tStatus2& status) = 0;
  virtual void disarmObserver(const tEventObserverSpecification& specification, tStatus2& status) = 0;
  // Asks the device to raise, or to stop raising, the event. Takes no transaction id from any pool.
  virtual void enableEvent(u16 classKey, u16 instance, u16 eventId, tStatus2& status) = 0;
  virtual void disableEvent(u16 classKey, u16 instance, u16 eventId, tStatus2& status) = 0;
  // Returns once every event that had reached the host when it was called has been delivered, or after
  // `timeoutMs`: what the host had taken off the interrupt stream, or, on a polled device, what the
  // device held, asked for at once by a poll. An event still on the device's interrupt endpoint is not
  // waited for. At once on the dispatcher's own thread, and on one that delivers as the device raises,
  // as a simulated one does.
  virtual void awaitDelivery(u32 timeoutMs) { (void)timeoutMs; }
};

struct tEventDispatcherParameterUSBInterrupt {
  nBUSDV100::iUSBBulkStream* interrupt = nullptr;
};

struct tEventDispatcherParameterPolled {
  u32 pollPeriodMs = 50;
};

// What a simulated device's simulation raises its events into.
class iEventSink {
 public:
  virtual void deliver(u16 classKey, u16 instance, u16 eventId, i32 eventStatus,
                       std::span<const u8> payload) = 0;

 protected:
  ~iEventSink() = default;
};
class iSimulatedEventSource {
 public:
  // Null disconnects.
  virtual void connect(iEventSink* sink) = 0;

 protected:
  ~iSimulatedEventSource() = default;
};
struct tEventDispatcherParameterSimulated {
  iSimulatedEventSource* source = nullptr;
};

class tEventDispatcherFactory {
 public:
  // Null with an error status at entry; -50004 without a message dispatcher (the USB kinds) or an
  // interrupt stream; -50352 when storage or the thread is refused.
  static iEventDispatcher* createEventDispatcher(iMessageDispatcher* messages,
                                                 const tEventDispatcherParameterUSBInterrupt& parameter,
                                                 tStatus2& status);
  static iEventDispatcher* createEventDispatcher(iMessageDispatcher* messages,
                                                 const tEventDispatcherParameterPolled& parameter,
                                                 tStatus2& status);
  static iEventDispatcher* createEventDispatcher(iMessageDispatcher* messages,
                                                 const tEventDispatcherParameterSimulated& parameter,
                                                 tStatus2& status);
  // Stops the dispatcher's thread, then frees it. Accepts null.
  static void destroyEventDispatcher(iEventDispatcher* dispatcher, tStatus2& status);
};

}  // namespace nVNTLB100
