/*
 * Checks a caller's accepted version range against the installed one and traces a refusal.
 * compareVersion merges the verdict of rangeOutcome into the caller's status, and only a fatal
 * result makes it format the four versions and write a trace line. Versions are compared as plain
 * numbers, so the text forms serve the trace alone.
 */
#include "source/package/version.h"

#include "platform/ertrc/tStatus2.h"
#include "platform/ertrc/tTrace.h"

namespace nACQRT100 {
namespace {

// The kind under which version-check lines are traced.
constexpr u32 kVersionTraceKind = 105;

// The two ranges only have to overlap. A caller accepting 0x01000000 to 0x02100000 passes, because
// 0x02100000 is not below 0x02004000 and 0x01000000 is not above 0x02C0C000. The inverted range
// has to be tested first: newest 0x02100000 with oldest 0x02200000 would pass both later tests.
i32 rangeOutcome(nKOSVA::tSSVersion newest, nKOSVA::tSSVersion oldest) {
  if (newest < oldest) return nERTRC100::kStatusInvalidVersionRange;
  if (newest < kOldestCompatibleVersion) return nERTRC100::kStatusVersionTooOld;
  if (oldest > kCurrentVersion) return nERTRC100::kStatusVersionTooNew;
  return nERTRC100::kStatusSuccess;
}

struct tVersionTexts {
  explicit tVersionTexts(nKOSVA::tSSVersion newestVersion, nKOSVA::tSSVersion oldestVersion) {
    nKOSVA::versionToString(newestVersion, newest);
    nKOSVA::versionToString(oldestVersion, oldest);
    nKOSVA::versionToString(kOldestCompatibleVersion, oldestCompatible);
    nKOSVA::versionToString(kCurrentVersion, current);
  }
  char newest[nKOSVA::kVersionTextSize]{};
  char oldest[nKOSVA::kVersionTextSize]{};
  char oldestCompatible[nKOSVA::kVersionTextSize]{};
  char current[nKOSVA::kVersionTextSize]{};
};

// Reports the failed check and opens its trace line, which the caller completes.
nERTRC100::tTrace* beginFailedCheck(i32 line, const char* file = __builtin_FILE()) {
  using namespace nERTRC100;
  // Null tells the caller to write no trace line; the failure itself is already in the caller's
  // status by then.
  if (!evalCheck(kCheckLevelWarning, kComponentModule, 0, line, file)) return nullptr;
  notificationAction(kCheckLevelWarning, kComponentModule, 0, line, file,
                     "CHECK(kosvaStatusIsNonfatal(status))");
  continuationAction(kCheckLevelWarning, kComponentModule, 0, line, file);
  tTrace& trace = tTrace::getInstance(nullptr);
  trace.putPrefix(kComponentModule, 0, line, file, kVersionTraceKind, 0);
  return &trace;
}

}  // namespace

nKOSVA::tSSVersion getCurrentVersion(i32&) { return kCurrentVersion; }

nKOSVA::tSSVersion getOldestCompatibleVersion(i32&) { return kOldestCompatibleVersion; }

void compareVersion(const nKOSVA::tSSVersion& newest, const nKOSVA::tSSVersion& oldest, i32& status,
                    const char* component) {
  if (nERTRC100::isFatal(status)) return;
  nERTRC100::mergeCode(status, rangeOutcome(newest, oldest));
  if (!nERTRC100::isFatal(status)) return;

  // The buffers live in this object, so it has to outlast the putf call that reads them.
  const tVersionTexts texts(newest, oldest);
  if (component != nullptr) {
    // Each branch passes its own line number, so the trace shows which of the two forms of the
    // check failed.
    nERTRC100::tTrace* trace = beginFailedCheck(__LINE__);
    if (trace == nullptr) return;
    trace->putf(
        "version check failed with status = %d. Component '%s' desires the range %s - %s however the "
        "installed "
        "range is %s - %s",
        status, component, texts.oldest, texts.newest, texts.oldestCompatible, texts.current);
    trace->endl();
  } else {
    nERTRC100::tTrace* trace = beginFailedCheck(__LINE__);
    if (trace == nullptr) return;
    trace->putf(
        "version check failed with status = %d. The calling component desires the range %s - %s however the "
        "installed range is %s - %s",
        status, texts.oldest, texts.newest, texts.oldestCompatible, texts.current);
    trace->endl();
  }
}

}  // namespace nACQRT100
