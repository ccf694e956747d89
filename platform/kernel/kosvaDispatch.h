#pragma once
// The platform's own devices: the functional device it stacks on a physical device, and the
// dispatch routines that serve their IRPs. Each routine completes the IRP or passes it down the
// stack and answers the result.
#include "platform/kernel/iDeviceExtension.h"
#include "platform/kernel/tIrp.h"

namespace nKOSVA {

class tPlatformDeviceExtension : public nKERNEL::iDeviceExtension {
 public:
  tPlatformDeviceExtension(nKERNEL::tDeviceObject* physical, nKERNEL::tDeviceObject* stack)
      : physical_(physical), stack_(stack) {}
  nKERNEL::tDeviceObject* getStackDeviceObject() override { return stack_; }
  nKERNEL::tDeviceObject* getPhysicalDeviceObject() override { return physical_; }

 private:
  nKERNEL::tDeviceObject* physical_;
  nKERNEL::tDeviceObject* stack_;
};

// Creates a functional device of `driver` and stacks it on `physical`.
nKERNEL::tNtStatus kosvaAddDevice(nKERNEL::tDriverObject* driver, nKERNEL::tDeviceObject* physical,
                                  nKERNEL::tDeviceObject** functional);

// Create, close and cleanup succeed; device control of a platform device is not served here and
// is refused with kNtStatusInvalidDeviceRequest.
nKERNEL::tNtStatus kosvaDispatch(nKERNEL::tDeviceObject* device, nKERNEL::tIrp* irp);
// Passes the request down; a remove also takes the device off its stack and deletes it.
nKERNEL::tNtStatus kosvaDispatchPnp(nKERNEL::tDeviceObject* device, nKERNEL::tIrp* irp);
nKERNEL::tNtStatus kosvaDispatchPower(nKERNEL::tDeviceObject* device, nKERNEL::tIrp* irp);
nKERNEL::tNtStatus kosvaDispatchSystemControl(nKERNEL::tDeviceObject* device, nKERNEL::tIrp* irp);

}  // namespace nKOSVA
