/*
 * Brings the module up and down for the kernel's loader and the wrapper driver. DllInitialize
 * checks the platform, builds the static objects and then registers moduleRecord; DllUnload
 * unregisters it before those objects go. The wrapper hooks work on the same record, storing load
 * states in it and calling the module main through it.
 */
#include "source/package/windows/moduleEntry.h"

#include "platform/kernel/ntStatus.h"
#include "platform/kernel/unicodeString.h"
#include "source/package/staticConstruction.h"
#include "source/package/windows/busContextList.h"
#include "source/package/windows/moduleMain.h"

namespace nACQRT100 {

nKERNEL::tListEntry busContextList;
nKERNEL::tFastMutex busContextListLock;

}  // namespace nACQRT100

namespace {

using nKERNEL::kNtStatusDriverUnableToLoad;

// The platform this module is built against, and the oldest it accepts.
constexpr nKOSVA::tSSVersion kPlatformBuiltAgainst = 0x0291C000;
// The refusal message in DllInitialize spells this bound out as 2.9, so the two have to change
// together.
constexpr nKOSVA::tSSVersion kPlatformOldestAccepted = 0x02900000;

constexpr const char* kModuleFileName = "acqrtk.dll";
#ifdef NDEBUG
#define ACQ_BUILD_CONFIGURATION "release"
#else
#define ACQ_BUILD_CONFIGURATION "debug"
#endif
// The date and time are those of compiling this source file, so they stay the same when only other
// sources are rebuilt.
constexpr const char* kVersionText = "2.12.0f0 " __DATE__ " " __TIME__ " acqrtk " ACQ_BUILD_CONFIGURATION;
constexpr const char* kModuleMainName = "ssMain";

const nKOSVA::tModuleIdentity kIdentity{
    7, "acqrtk", {0x2599561A, 0xEF61, 0x44A2, {0x9E, 0x7C, 0x82, 0x04, 0x69, 0x45, 0xFC, 0xC2}}};

// The record is shared with the platform from registration to unregistration; only the entry points
// write it, and their callers never overlap them.
nKOSVA::tLibModuleInfo moduleRecord{
    &moduleRecord.packageRecord, nullptr, &ssMain, {1, &kIdentity, 0, {0, 0, nullptr}, {}, 0, 0, 0, 0, 0}};

}  // namespace

// Event numbers are the tModuleMessage values, which lets pkgWDMWrapperCallSSMain log its message
// unchanged.
void nACQRT100::logModuleEvent(u32 event) {
  nKOSVA::pkgModulePackageEventLog(event, kModuleFileName, kVersionText, kModuleMainName, &ssMain);
}

extern "C" i32 DllInitialize(const tUnicodeString* registryPath) {
  i32 status = 0;
  // Both platform checks return before anything is logged or constructed, so they have nothing to
  // undo.
  if (nKOSVA::pkgIsKosvakInitialized() == 0) return kNtStatusDriverUnableToLoad;
  if (nKOSVA::kosvaCompareVersion(kPlatformBuiltAgainst, kPlatformOldestAccepted) < 0) {
    nKOSVA::ssprintf("KOSVA Version %u.%u or later required\n", 2u, 9u);
    return kNtStatusDriverUnableToLoad;
  }
  nACQRT100::logModuleEvent(kModuleLoad);
  // The static objects must exist before registration hands ssMain to the platform. A kModuleLoad
  // message arriving later only raises the count, from 1 to 2.
  nACQRT100::callStaticConstructors();
  if (status >= 0) {
    nKOSVA::tLibModuleInfo::tPackage& package = moduleRecord.packageRecord;
    package.registryPath.buffer = package.registryPathBuffer;
    package.registryPath.maximumLength = sizeof package.registryPathBuffer;
    // The copy is bounded by maximumLength, so buffer and maximumLength must be set first; a
    // longer path is cut off without an error.
    nKERNEL::RtlCopyUnicodeString(&package.registryPath, registryPath);
    moduleRecord.moduleName = kIdentity.tag;
    nKOSVA::libRegisterModuleWithKOSVA(&moduleRecord, &status);
  }
  if (status < 0) {
    // Takes back the load counted above; at a count of 1 this runs the whole exit list.
    nACQRT100::callStaticDestructors();
    return kNtStatusDriverUnableToLoad;
  }
  return 0;
}

extern "C" i32 DllUnload() {
  i32 status = 0;
  // The status is not examined: the kernel is unloading the module, so the teardown goes on
  // regardless.
  nKOSVA::libUnregisterModuleWithKOSVA(&moduleRecord, &status);
  nACQRT100::callStaticDestructors();
  nACQRT100::logModuleEvent(kModuleUnload);
  return 0;
}

extern "C" const nKOSVA::tModuleGUID* pkgSetWDMWrapperLoadStateAndGetGUID(u32 loadState) {
  // State 0 leaves the list and its mutex as they are, so contexts still linked can be taken out
  // afterwards.
  if (loadState != 0) {
    nKERNEL::InitializeListHead(&nACQRT100::busContextList);
    nKERNEL::ExInitializeFastMutex(&nACQRT100::busContextListLock);
  }
  moduleRecord.packageRecord.wdmWrapperLoadState = loadState;
  return &kIdentity.guid;
}

extern "C" i32 pkgWDMWrapperCallSSMain(u32 message) {
  nACQRT100::logModuleEvent(message);
  // The main is called through the record. The failure text also reads moduleName from it, which
  // is null until DllInitialize has set it.
  const i32 result = moduleRecord.moduleMain(message);
  if (result < 0) {
    nKOSVA::kosvaLogEvent("sspkgExportDriver2k", ".\\source\\package\\windows\\clientPkgExportDriver:124 - ",
                          10, "", "ssMain(%d) of %s failed with status %d\n", static_cast<int>(message),
                          moduleRecord.moduleName, result);
  }
  return result;
}

extern "C" void pkgSetLegacyWrapperLoadState(u32 loadState) {
  nKOSVA::tLibModuleInfo::tPackage& package = moduleRecord.packageRecord;
  package.legacyWrapperLoadState = loadState;
  // A nonzero state leaves both legacy words as they were.
  if (loadState == 0) {
    package.legacyWordA = 0;
    package.legacyWordB = 0;
  }
}

extern "C" i32 DriverEntry() { return kNtStatusDriverUnableToLoad; }
