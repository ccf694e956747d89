#pragma once
// What the platform offers a module that registers with it: the version check, module registration,
// the module event log and debug print. The control classes at the end let a host or a test set the
// platform up and read what the module logged and printed.
#include <cstddef>
#include <string>
#include <variant>
#include <vector>

#include "platform/kosva/kosvaTypes.h"

namespace nKOSVA {

// The platform's packed version word: major (8 bits), minor (4), update (4), phase (4), build (12).
// Versions compare as unsigned numbers; a later version is larger.
using tSSVersion = u32;

// The text form of a version word, "2.12.0f0" for 0x02C0C000; the phase is a letter (d, a, b, f for
// 4, 8, 10, 12; x for any other). Room for the longest form and its NUL.
inline constexpr std::size_t kVersionTextSize = 16;
void versionToString(tSSVersion version, char (&text)[kVersionTextSize]);

// Nonzero once the platform is initialised.
u32 pkgIsKosvakInitialized();
// Negative when the running platform does not satisfy a module built against `builtAgainst` that
// accepts no platform older than `oldestAccepted`: -50000 for an empty range, -50253 when the running
// platform is older than `oldestAccepted`, -50252 when it is of a later major version than
// `builtAgainst` and so no longer serves such a module.
i32 kosvaCompareVersion(tSSVersion builtAgainst, tSSVersion oldestAccepted);

// A module's main: 0 load, 1 unload, 2 open, 3 cleanup.
using tModuleMain = i32 (*)(u32 message);

// A module's identity: a leading word whose meaning is the platform's, the module's tag and its GUID.
struct tModuleGUID {
  u32 data1;
  u16 data2;
  u16 data3;
  u8 data4[8];
};
struct tModuleIdentity {
  u64 word;
  const char* tag;
  tModuleGUID guid;
};

// The record with which a module registers. Its layout is shared with the platform and fixed.
struct tLibModuleInfo {
  struct tPackage {
    u64 recordWord;
    const tModuleIdentity* identity;
    u64 reserved;
    tUnicodeString registryPath;
    char16_t registryPathBuffer[260];
    u32 reservedWord;
    u32 wdmWrapperLoadState;
    u32 legacyWrapperLoadState;
    u32 legacyWordA;
    u32 legacyWordB;
  };

  tPackage* package;
  const char* moduleName;
  tModuleMain moduleMain;
  tPackage packageRecord;
};
static_assert(offsetof(tLibModuleInfo, moduleMain) == 16 && offsetof(tLibModuleInfo, packageRecord) == 24);
static_assert(offsetof(tLibModuleInfo::tPackage, registryPath) == 24 &&
              offsetof(tLibModuleInfo::tPackage, registryPathBuffer) == 40 &&
              offsetof(tLibModuleInfo::tPackage, wdmWrapperLoadState) == 564 &&
              offsetof(tLibModuleInfo::tPackage, legacyWrapperLoadState) == 568 &&
              offsetof(tLibModuleInfo::tPackage, legacyWordB) == 576);
static_assert(offsetof(tUnicodeString, buffer) == 8 && sizeof(tUnicodeString) == 16);

// Registers the module: from then on the platform may call its main. A negative `*status` on return
// means failure: -50004 for a record without name or main, -50103 when it is registered already.
// Nothing happens when `*status` holds an error on entry.
void libRegisterModuleWithKOSVA(tLibModuleInfo* module, i32* status);
// Unregisters it; -50004 when it was not registered.
void libUnregisterModuleWithKOSVA(tLibModuleInfo* module, i32* status);
// The registered module of that name, or null. The platform may write the words of the record that
// are its own.
tLibModuleInfo* kosvaFindModule(const char* moduleName);
// The platform calls the main of a registered module: its result, or -50004 when no module of that
// name is registered.
i32 kosvaCallModuleMain(const char* moduleName, u32 message);

// Records a load-state event of a module in the platform's event log.
void pkgModulePackageEventLog(u32 event, const char* fileName, const char* versionText, const char* mainName,
                              tModuleMain main);
// Writes one line to the platform's event log.
void kosvaLogEvent(const char* source, const char* location, u32 level, const char* text, const char* format,
                   ...) __attribute__((format(printf, 5, 6)));
// Prints to the platform's debug output.
void ssprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// One entry of the event log: a module's load-state event, or a line.
struct tModuleEvent {
  u32 event;
  std::string fileName;
  std::string versionText;
  std::string mainName;
  tModuleMain main;
};
struct tEventLine {
  std::string source;
  std::string location;
  u32 level;
  std::string text;
  std::string message;
};
using tEventLogEntry = std::variant<tModuleEvent, tEventLine>;

class tPlatformControl {
 public:
  // Brings the platform up, at `version`; a host does this before it loads a module.
  static void initialize(tSSVersion version = kDefaultVersion);
  // Back to the state before initialize: not initialised, no module registered, log and output empty.
  static void reset();
  static void setInitialized(bool initialized);
  static void setVersion(tSSVersion version);
  // The next registration fails with `status`.
  static void failNextRegistration(i32 status);

  // The event log, oldest first.
  static std::vector<tEventLogEntry> eventLog();
  // Debug output printed since the capture began; while nothing captures, it goes to stderr.
  static void captureDebugOutput(bool capture);
  static std::string debugOutput();
  static void clearLogs();

  static constexpr tSSVersion kDefaultVersion = 0x0291C000;
};

}  // namespace nKOSVA
