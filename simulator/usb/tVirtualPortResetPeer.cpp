#include "simulator/usb/tVirtualPortResetPeer.h"

namespace nSim {

using namespace nKERNEL;

tVirtualPortResetPeer::tVirtualPortResetPeer() {
  driver_.majorFunction[kIrpMjInternalDeviceControl] = &dispatch;
  tDeviceObject* device = nullptr;
  // The extension holds the one pointer back to this peer.
  constexpr u32 kExtensionSize = sizeof(void*);
  if (IoCreateDevice(&driver_, kExtensionSize, nullptr, kFileDeviceUnknown, 0, false, &device) ==
      kNtStatusSuccess) {
    *static_cast<tVirtualPortResetPeer**>(device->deviceExtension) = this;
    interface_.deviceObject = device;
  }
}

tVirtualPortResetPeer::~tVirtualPortResetPeer() {
  if (node_ != nullptr) node_->offerInterface(kInterfaceTag, nullptr);
  joinCompleter();
  if (interface_.deviceObject != nullptr) IoDeleteDevice(interface_.deviceObject);
}

void tVirtualPortResetPeer::joinCompleter() {
  std::thread completer;
  {
    std::lock_guard guard(lock_);
    completer = std::move(completer_);
  }
  if (completer.joinable()) completer.join();
}

void tVirtualPortResetPeer::offerOn(nBUSDV100::tDeviceTreeNode& node) {
  node_ = &node;
  node.offerInterface(kInterfaceTag, &interface_);
}

void tVirtualPortResetPeer::answer(tNtStatus status, bool pend) {
  std::lock_guard guard(lock_);
  status_ = status;
  pend_ = pend;
}

std::vector<tPeerRequest> tVirtualPortResetPeer::requests() {
  std::lock_guard guard(lock_);
  return requests_;
}

tNtStatus tVirtualPortResetPeer::dispatch(tDeviceObject* device, tIrp* irp) {
  return (*static_cast<tVirtualPortResetPeer**>(device->deviceExtension))->handle(irp);
}

tNtStatus tVirtualPortResetPeer::handle(tIrp* irp) {
  joinCompleter();
  const tIoStackLocation* location = IoGetCurrentIrpStackLocation(irp);
  std::lock_guard guard(lock_);
  requests_.push_back({location->majorFunction, location->deviceIoControl.ioControlCode,
                       location->deviceIoControl.inputBufferLength,
                       location->deviceIoControl.outputBufferLength,
                       location->deviceIoControl.type3InputBuffer});
  const tNtStatus status =
      location->deviceIoControl.ioControlCode == kResetPort ? status_ : kNtStatusInvalidDeviceRequest;
  if (status == kNtStatusSuccess) resets_.fetch_add(1);
  if (!pend_) return completeIrp(irp, status);
  completer_ = std::thread([irp, status] { completeIrp(irp, status); });
  return kNtStatusPending;
}

}  // namespace nSim
