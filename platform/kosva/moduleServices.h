#pragma once
// What the platform offers a module that registers with it: the version check, module registration,
// the module event log and debug print.
#include "platform/kosva/kosvaTypes.h"

namespace nKOSVA {

// The platform's packed version word: major (8 bits), minor (4), update (4), phase (4), build (12).
using tSSVersion = u32;

// Nonzero once the platform is initialised.
u32 pkgIsKosvakInitialized();
// Negative when the running platform does not satisfy a module built against `builtAgainst` that
// accepts no platform older than `oldestAccepted`.
i32 kosvaCompareVersion(tSSVersion builtAgainst, tSSVersion oldestAccepted);

// A module's main: 0 load, 1 unload, 2 open, 3 cleanup.
using tModuleMain = i32 (*)(u32 message);

// Records a load-state event of a module in the platform's event log.
void pkgModulePackageEventLog(u32 event, const char* fileName, const char* versionText, const char* mainName,
                              tModuleMain main);
// Writes one line to the platform's event log.
void kosvaLogEvent(const char* source, const char* location, u32 level, const char* text, const char* format,
                   ...) __attribute__((format(printf, 5, 6)));
// Prints to the platform's debug output.
void ssprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace nKOSVA
