#include "platform/kernel/kosvaDispatch.h"

namespace nKOSVA {

using namespace nKERNEL;

namespace {

// Hands the IRP, in this device's location, to the device below; without one it ends here with
// the status it carries.
tNtStatus passDown(tDeviceObject* device, tIrp* irp) {
  tDeviceObject* lower = getDeviceExtension(device)->getStackDeviceObject();
  if (lower == nullptr) return completeIrp(irp, irp->ioStatus.status);
  IoSkipCurrentIrpStackLocation(irp);
  return IofCallDriver(lower, irp);
}

}  // namespace

tNtStatus kosvaAddDevice(tDriverObject* driver, tDeviceObject* physical, tDeviceObject** functional) {
  tDeviceObject* device = nullptr;
  const tNtStatus status = IoCreateDevice(driver, sizeof(tPlatformDeviceExtension), nullptr,
                                          kFileDeviceUnknown, kFileDeviceSecureOpen, false, &device);
  *functional = nullptr;
  if (!ntSuccess(status)) return status;
  constructDeviceExtension<tPlatformDeviceExtension>(device, physical,
                                                     IoAttachDeviceToDeviceStack(device, physical));
  device->flags = (device->flags | kDoPowerPagable) & ~kDoDeviceInitializing;
  *functional = device;
  return kNtStatusSuccess;
}

tNtStatus kosvaDispatch(tDeviceObject*, tIrp* irp) {
  switch (IoGetCurrentIrpStackLocation(irp)->majorFunction) {
    case kIrpMjCreate:
    case kIrpMjClose:
    case kIrpMjCleanup:
      irp->ioStatus.information = 0;
      return completeIrp(irp, kNtStatusSuccess);
    default:
      return completeIrp(irp, kNtStatusInvalidDeviceRequest);
  }
}

tNtStatus kosvaDispatchPnp(tDeviceObject* device, tIrp* irp) {
  if (IoGetCurrentIrpStackLocation(irp)->minorFunction != kIrpMnRemoveDevice) return passDown(device, irp);
  tDeviceObject* lower = getDeviceExtension(device)->getStackDeviceObject();
  irp->ioStatus.status = kNtStatusSuccess;
  const tNtStatus status = passDown(device, irp);
  if (lower != nullptr) IoDetachDevice(lower);
  IoDeleteDevice(device);
  return status;
}

tNtStatus kosvaDispatchPower(tDeviceObject* device, tIrp* irp) {
  PoStartNextPowerIrp(irp);
  return passDown(device, irp);
}

tNtStatus kosvaDispatchSystemControl(tDeviceObject* device, tIrp* irp) { return passDown(device, irp); }

}  // namespace nKOSVA
