/*
 * Routes each IRP first by its major function and then by the kind of device it was sent to. A
 * major function that isServed rejects goes back before the device extension is looked at.
 * dispatchChild handles the module's own child devices, while dispatchPlatform passes the rest on,
 * after module work for create, cleanup and plug and play. A new major function needs an entry in
 * isServed as well as in the dispatchers.
 */
#include "source/package/windows/irpHandoff.h"

#include "platform/kernel/kosvaDispatch.h"
#include "source/package/windows/moduleEntry.h"
#include "source/package/windows/moduleMain.h"
#include "source/package/windows/tChildDevice.h"

using namespace nKERNEL;

namespace {

bool isServed(u8 majorFunction) {
  switch (majorFunction) {
    case kIrpMjCreate:
    case kIrpMjClose:
    case kIrpMjDeviceControl:
    case kIrpMjInternalDeviceControl:
    case kIrpMjCleanup:
    case kIrpMjPower:
    case kIrpMjSystemControl:
    case kIrpMjPnp:
      return true;
    default:
      return false;
  }
}

tNtStatus dispatchChild(nACQRT100::tChildDevice& child, tDeviceObject* device, tIrp* irp, u8 majorFunction) {
  switch (majorFunction) {
    case kIrpMjDeviceControl:
    case kIrpMjInternalDeviceControl:
      // The child returns only a status here and the IRP is completed with it on the spot. The
      // power and plug-and-play handlers are given the IRP itself, and their result is returned
      // with no completion here.
      return completeIrp(irp, child.dispatchDeviceControl(irp));
    case kIrpMjPower:
      return child.dispatchPower(device, irp);
    case kIrpMjSystemControl:
      // The status already in the IRP is kept, so the child neither claims nor fails the request.
      return completeIrp(irp, irp->ioStatus.status);
    case kIrpMjPnp:
      return child.dispatchPnp(device, irp);
    default:
      // Create, close and cleanup end here too, because isServed lets them through but a child has
      // no handler for them.
      return completeIrp(irp, kNtStatusInvalidDeviceRequest);
  }
}

// Opening a platform device opens the module; a refused open never reaches the platform.
tNtStatus dispatchPlatformFile(tDeviceObject* device, tIrp* irp, u8 majorFunction) {
  irp->ioStatus.information = 0;
  if (majorFunction == kIrpMjCreate) {
    nACQRT100::logModuleEvent(kModuleOpen);
    if (ssMain(kModuleOpen) < 0) return completeIrp(irp, kNtStatusDriverInternalError);
  } else if (majorFunction == kIrpMjCleanup) {
    nACQRT100::logModuleEvent(kModuleCleanup);
    // The result is ignored: the platform gets the cleanup whatever the module main answers.
    ssMain(kModuleCleanup);
  }
  return nKOSVA::kosvaDispatch(device, irp);
}

tNtStatus dispatchPlatform(tDeviceObject* device, tIrp* irp, u8 majorFunction) {
  switch (majorFunction) {
    case kIrpMjCreate:
    case kIrpMjClose:
    case kIrpMjCleanup:
      return dispatchPlatformFile(device, irp, majorFunction);
    case kIrpMjPower:
      return nKOSVA::kosvaDispatchPower(device, irp);
    case kIrpMjSystemControl:
      return nKOSVA::kosvaDispatchSystemControl(device, irp);
    case kIrpMjPnp:
      return nACQRT100::dispatchBusPnp(device, irp);
    default:
      return nKOSVA::kosvaDispatch(device, irp);
  }
}

}  // namespace

extern "C" tNtStatus pkgWDMWrapperHandleIrp(tDeviceObject* device, tIrp* irp) {
  const u8 majorFunction = IoGetCurrentIrpStackLocation(irp)->majorFunction;
  if (!isServed(majorFunction)) return kNtStatusUnsuccessful;
  iDeviceExtension* extension = getDeviceExtension(device);
  if (extension->isChildDevice() != 0) {
    // The cast relies on isChildDevice answering nonzero for tChildDevice extensions only.
    return dispatchChild(*static_cast<nACQRT100::tChildDevice*>(extension), device, irp, majorFunction);
  }
  return dispatchPlatform(device, irp, majorFunction);
}
