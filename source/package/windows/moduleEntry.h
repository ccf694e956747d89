#pragma once
// The module's outer edge: what the kernel's loader calls for a library module, and the hooks through
// which the wrapper driver sets the module's load states and calls its main. All are exported under
// their plain names.
#include "platform/kosva/moduleServices.h"

// Checks the platform, builds the static objects and registers the module with the platform. 0, or
// 0xC000026C when the platform is not initialised, too old, or refuses the registration.
extern "C" i32 DllInitialize(const tUnicodeString* registryPath);
// Unregisters the module and destroys the static objects at the last unload. Always 0.
extern "C" i32 DllUnload();
// Stores the wrapper's load state and answers the module's GUID. A nonzero state also empties the
// list of bus contexts, so it must not come while one exists.
extern "C" const nKOSVA::tModuleGUID* pkgSetWDMWrapperLoadStateAndGetGUID(u32 loadState);
// Calls the module main with `message` and answers its result; a failure is written to the event log.
extern "C" i32 pkgWDMWrapperCallSSMain(u32 message);
// Stores the legacy wrapper's load state; 0 also clears the two legacy words.
extern "C" void pkgSetLegacyWrapperLoadState(u32 loadState);
// The image's own entry point: the module is never started as a driver by itself. 0xC000026C.
extern "C" i32 DriverEntry();

namespace nACQRT100 {

// Records load-state event `event` of this module in the platform's event log.
void logModuleEvent(u32 event);

}  // namespace nACQRT100
