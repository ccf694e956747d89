#pragma once
// Device-tree events: the observers a device tree calls when a device starts or stops, and when the
// platform asks whether a device may be suspended. A subscription names an event, a query (devices
// of one class) or a node, and the observer, which must outlive the subscription.
#include <map>

#include "platform/ertrc/tStatus2.h"

namespace nBUSDV100 {

class tDevice;

inline constexpr u32 kDeviceEventStarted = 32;
inline constexpr u32 kDeviceEventStopped = 34;
inline constexpr u32 kDeviceEventConfirmPowerSuspend = 36;
// The query or node id that matches nothing.
inline constexpr u32 kNoDeviceQuery = 0xFFFFFFFF;

class iDeviceObserver {
 public:
  virtual ~iDeviceObserver() = default;
};

class iObserverDeviceStarted : public iDeviceObserver {
 public:
  // Answers 1 when the status is good at its end.
  virtual u32 deviceStarted(tDevice* device, nERTRC100::tStatus2& status) = 0;
};

class iObserverDeviceStopped : public iDeviceObserver {
 public:
  virtual void deviceStopped(tDevice* device, nERTRC100::tStatus2& status) = 0;
};

class iObserverConfirmPowerSuspend : public iDeviceObserver {
 public:
  // 1 when the device may be suspended. The two context words are the platform's.
  virtual u32 confirmPowerSuspend(void* context, void* reserved, i32* statusCode) = 0;
};

// `observer` is the base of the event's own observer interface. `target` is a query's id for the
// start and stop events, a node's number for the power-suspend question.
struct tDeviceEventSubscription {
  u32 event = 0;
  u32 flags = 1;
  u64 reserved = 0;
  u32 target = kNoDeviceQuery;
  iDeviceObserver* observer = nullptr;

  bool operator==(const tDeviceEventSubscription&) const = default;
};

// Devices of one class: property 0 is the device-class tag a device must carry.
class tDeviceQuery {
 public:
  static constexpr u32 kPropertyDeviceClass = 0;

  explicit tDeviceQuery(u32 id) : id_(id) {}
  u32 id() const { return id_; }
  void setProperty(u32 property, u32 value) { properties_[property] = value; }
  // False when the property was never set.
  bool getProperty(u32 property, u32& value) const {
    const auto found = properties_.find(property);
    if (found == properties_.end()) return false;
    value = found->second;
    return true;
  }

 private:
  u32 id_;
  std::map<u32, u32> properties_;
};

}  // namespace nBUSDV100
