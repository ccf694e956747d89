#include "platform/kernel/tDeviceObject.h"

#include <cstring>
#include <new>

#include "platform/kosva/memory.h"

namespace nKERNEL {
namespace {

// The extension follows the device object in the same block, aligned for any object.
constexpr std::size_t kExtensionOffset = (sizeof(tDeviceObject) + 15) / 16 * 16;

}  // namespace

tNtStatus IoCreateDevice(tDriverObject* driver, u32 extensionSize, const tUnicodeString* name, u32 deviceType,
                         u32 characteristics, bool, tDeviceObject** device) {
  *device = nullptr;
  if (name != nullptr) return kNtStatusInvalidParameter;
  void* block = nKOSVA::memNewUsingCRT(kExtensionOffset + extensionSize, 0, nullptr);
  if (block == nullptr) return kNtStatusInsufficientResources;
  auto* created = new (block) tDeviceObject;
  created->driverObject = driver;
  created->deviceType = deviceType;
  created->characteristics = characteristics;
  if (extensionSize != 0) {
    created->deviceExtension = static_cast<char*>(block) + kExtensionOffset;
    std::memset(created->deviceExtension, 0, extensionSize);
  }
  driver->deviceCount.fetch_add(1);
  *device = created;
  return kNtStatusSuccess;
}

void IoDeleteDevice(tDeviceObject* device) {
  device->deletePending.store(true);
  device->driverObject->deviceCount.fetch_sub(1);
  ObfDereferenceObject(device);
}

void ObfReferenceObject(tDeviceObject* device) { device->referenceCount.fetch_add(1); }

void ObfDereferenceObject(tDeviceObject* device) {
  if (device->referenceCount.fetch_sub(1) != 1 || !device->deletePending.load()) return;
  device->~tDeviceObject();
  nKOSVA::memDelete(device);
}

tDeviceObject* IoAttachDeviceToDeviceStack(tDeviceObject* source, tDeviceObject* target) {
  tDeviceObject* top = target;
  while (top->attachedDevice != nullptr) top = top->attachedDevice;
  top->attachedDevice = source;
  source->lowerDevice = top;
  source->stackSize = static_cast<i8>(top->stackSize + 1);
  return top;
}

void IoDetachDevice(tDeviceObject* lower) {
  tDeviceObject* upper = lower->attachedDevice;
  if (upper == nullptr) return;
  upper->lowerDevice = nullptr;
  lower->attachedDevice = nullptr;
}

tDeviceObject* IoGetAttachedDeviceReference(tDeviceObject* device) {
  tDeviceObject* top = device;
  while (top->attachedDevice != nullptr) top = top->attachedDevice;
  ObfReferenceObject(top);
  return top;
}

}  // namespace nKERNEL
