#include "platform/kosva/moduleServices.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>

#include "platform/ertrc/statusCodes.h"

namespace nKOSVA {
namespace {

struct tPlatformState {
  std::mutex lock;
  bool initialized = false;
  tSSVersion version = tPlatformControl::kDefaultVersion;
  i32 nextRegistrationFailure = 0;
  std::vector<tLibModuleInfo*> modules;
  std::vector<tEventLogEntry> eventLog;
  bool capturing = false;
  std::string debugOutput;
};

tPlatformState& state() {
  static tPlatformState platform;
  return platform;
}

std::string formatText(const char* format, va_list arguments) {
  va_list counting;
  va_copy(counting, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, counting);
  va_end(counting);
  if (length <= 0) return {};
  std::string text(static_cast<std::size_t>(length), '\0');
  std::vsnprintf(text.data(), text.size() + 1, format, arguments);
  return text;
}

std::string orEmpty(const char* text) { return text != nullptr ? text : ""; }

u32 majorOf(tSSVersion version) { return version >> 24; }

}  // namespace

void versionToString(tSSVersion version, char (&text)[kVersionTextSize]) {
  const u32 phase = (version >> 12) & 0xF;
  const char letter = phase == 4 ? 'd' : phase == 8 ? 'a' : phase == 10 ? 'b' : phase == 12 ? 'f' : 'x';
  std::snprintf(text, sizeof text, "%u.%u.%u%c%u", majorOf(version), (version >> 20) & 0xF,
                (version >> 16) & 0xF, letter, version & 0xFFF);
}

u32 pkgIsKosvakInitialized() {
  std::scoped_lock guard(state().lock);
  return state().initialized ? 1 : 0;
}

i32 kosvaCompareVersion(tSSVersion builtAgainst, tSSVersion oldestAccepted) {
  std::scoped_lock guard(state().lock);
  const tSSVersion running = state().version;
  if (oldestAccepted > builtAgainst) return nERTRC100::kStatusInvalidVersionRange;
  if (running < oldestAccepted) return nERTRC100::kStatusVersionTooOld;
  if (majorOf(running) > majorOf(builtAgainst)) return nERTRC100::kStatusVersionTooNew;
  return nERTRC100::kStatusSuccess;
}

void libRegisterModuleWithKOSVA(tLibModuleInfo* module, i32* status) {
  if (*status < 0) return;
  std::scoped_lock guard(state().lock);
  tPlatformState& platform = state();
  if (platform.nextRegistrationFailure < 0) {
    *status = std::exchange(platform.nextRegistrationFailure, 0);
    return;
  }
  if (module == nullptr || module->moduleName == nullptr || module->moduleMain == nullptr) {
    *status = nERTRC100::kStatusMissingObject;
    return;
  }
  for (const tLibModuleInfo* each : platform.modules) {
    if (each == module || std::strcmp(each->moduleName, module->moduleName) == 0) {
      *status = nERTRC100::kStatusAlreadyReserved;
      return;
    }
  }
  platform.modules.push_back(module);
}

void libUnregisterModuleWithKOSVA(tLibModuleInfo* module, i32* status) {
  std::scoped_lock guard(state().lock);
  std::vector<tLibModuleInfo*>& modules = state().modules;
  const auto found = std::find(modules.begin(), modules.end(), module);
  if (found == modules.end()) {
    if (status != nullptr && *status >= 0) *status = nERTRC100::kStatusMissingObject;
    return;
  }
  modules.erase(found);
}

tLibModuleInfo* kosvaFindModule(const char* moduleName) {
  std::scoped_lock guard(state().lock);
  for (tLibModuleInfo* each : state().modules) {
    if (std::strcmp(each->moduleName, moduleName) == 0) return each;
  }
  return nullptr;
}

i32 kosvaCallModuleMain(const char* moduleName, u32 message) {
  const tLibModuleInfo* module = kosvaFindModule(moduleName);
  // The main runs outside the platform's lock: it may log, print or look modules up.
  return module != nullptr ? module->moduleMain(message) : nERTRC100::kStatusMissingObject;
}

void pkgModulePackageEventLog(u32 event, const char* fileName, const char* versionText, const char* mainName,
                              tModuleMain main) {
  tModuleEvent entry{event, orEmpty(fileName), orEmpty(versionText), orEmpty(mainName), main};
  std::scoped_lock guard(state().lock);
  state().eventLog.emplace_back(std::move(entry));
}

void kosvaLogEvent(const char* source, const char* location, u32 level, const char* text, const char* format,
                   ...) {
  va_list arguments;
  va_start(arguments, format);
  tEventLine entry{orEmpty(source), orEmpty(location), level, orEmpty(text), formatText(format, arguments)};
  va_end(arguments);
  std::scoped_lock guard(state().lock);
  state().eventLog.emplace_back(std::move(entry));
}

void ssprintf(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const std::string text = formatText(format, arguments);
  va_end(arguments);
  std::scoped_lock guard(state().lock);
  if (state().capturing) {
    state().debugOutput += text;
  } else {
    std::fputs(text.c_str(), stderr);
  }
}

void tPlatformControl::initialize(tSSVersion version) {
  std::scoped_lock guard(state().lock);
  state().initialized = true;
  state().version = version;
}

void tPlatformControl::reset() {
  std::scoped_lock guard(state().lock);
  tPlatformState& platform = state();
  platform.initialized = false;
  platform.version = kDefaultVersion;
  platform.nextRegistrationFailure = 0;
  platform.modules.clear();
  platform.eventLog.clear();
  platform.capturing = false;
  platform.debugOutput.clear();
}

void tPlatformControl::setInitialized(bool initialized) {
  std::scoped_lock guard(state().lock);
  state().initialized = initialized;
}

void tPlatformControl::setVersion(tSSVersion version) {
  std::scoped_lock guard(state().lock);
  state().version = version;
}

void tPlatformControl::failNextRegistration(i32 status) {
  std::scoped_lock guard(state().lock);
  state().nextRegistrationFailure = status;
}

std::vector<tEventLogEntry> tPlatformControl::eventLog() {
  std::scoped_lock guard(state().lock);
  return state().eventLog;
}

void tPlatformControl::captureDebugOutput(bool capture) {
  std::scoped_lock guard(state().lock);
  state().capturing = capture;
}

std::string tPlatformControl::debugOutput() {
  std::scoped_lock guard(state().lock);
  return state().debugOutput;
}

void tPlatformControl::clearLogs() {
  std::scoped_lock guard(state().lock);
  state().eventLog.clear();
  state().debugOutput.clear();
}

}  // namespace nKOSVA
