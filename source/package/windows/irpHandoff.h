#pragma once
// The wrapper driver passes every IRP it receives here. The module serves its child devices itself
// and hands the IRPs of the platform's devices to the platform, with its own work for create,
// cleanup and plug and play on the way.
#include "platform/kernel/tIrp.h"

// The result of the handler that took the IRP; kNtStatusUnsuccessful, with the IRP untouched and
// left to the wrapper, for a major function that the module does not serve.
extern "C" nKERNEL::tNtStatus pkgWDMWrapperHandleIrp(nKERNEL::tDeviceObject* device, nKERNEL::tIrp* irp);
