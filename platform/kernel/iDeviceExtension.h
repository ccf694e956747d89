#pragma once
// The object at the start of every device extension that reaches the module: it names the devices
// around its device and says whether the device is one of the module's children.
#include <new>
#include <type_traits>
#include <utility>

#include "platform/kernel/tDeviceObject.h"

namespace nKERNEL {

class iDeviceExtension {
 public:
  iDeviceExtension() = default;
  iDeviceExtension(const iDeviceExtension&) = delete;
  iDeviceExtension& operator=(const iDeviceExtension&) = delete;
  virtual ~iDeviceExtension() = default;

  // The device this one is stacked on; null when there is none.
  virtual tDeviceObject* getStackDeviceObject() = 0;
  // The physical device at the bottom of this device's stack.
  virtual tDeviceObject* getPhysicalDeviceObject() = 0;
  // 1 for a child device that the module created on a bus, else 0.
  virtual u32 isChildDevice() { return 0; }
};

// Builds the extension object in `device`'s extension, which must have room for a T.
template <class T, class... A>
T* constructDeviceExtension(tDeviceObject* device, A&&... arguments) {
  static_assert(std::is_base_of_v<iDeviceExtension, T>);
  return new (device->deviceExtension) T(std::forward<A>(arguments)...);
}

// The extension object of a device whose extension was built by constructDeviceExtension.
inline iDeviceExtension* getDeviceExtension(tDeviceObject* device) {
  return std::launder(static_cast<iDeviceExtension*>(device->deviceExtension));
}

}  // namespace nKERNEL
