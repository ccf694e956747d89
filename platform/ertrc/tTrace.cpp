#include "platform/ertrc/tTrace.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace nERTRC100 {
namespace {

std::atomic<u32> reportLevel{kCheckLevelWarning};

const char* orEmpty(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

void setCheckReportLevel(tCheckLevel level) { reportLevel = level; }

bool evalCheck(tCheckLevel level, const char*, nKOSVA::tSSVersion, i32, const char*) {
  return level <= reportLevel.load();
}

void notificationAction(tCheckLevel level, const char* component, nKOSVA::tSSVersion, i32 line,
                        const char* file, const char* checkText) {
  nKOSVA::ssprintf("%s: %s failed at %s:%d (level %u)\n", orEmpty(component), orEmpty(checkText),
                   orEmpty(file), line, static_cast<unsigned>(level));
}

void continuationAction(tCheckLevel, const char*, nKOSVA::tSSVersion, i32, const char*) {}

tTrace& tTrace::getInstance(const void*) {
  thread_local tTrace trace;
  return trace;
}

void tTrace::putPrefix(const char* component, nKOSVA::tSSVersion version, i32 line, const char* file, u32,
                       u32) {
  line_ = orEmpty(component);
  if (version != 0) {
    char text[nKOSVA::kVersionTextSize];
    nKOSVA::versionToString(version, text);
    line_ += " (";
    line_ += text;
    line_ += ')';
  }
  line_ += ' ';
  line_ += orEmpty(file);
  line_ += ':';
  line_ += std::to_string(line);
  line_ += ": ";
}

void tTrace::putf(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  va_list counting;
  va_copy(counting, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, counting);
  va_end(counting);
  if (length > 0) {
    const std::size_t start = line_.size();
    line_.resize(start + static_cast<std::size_t>(length) + 1);
    std::vsnprintf(line_.data() + start, static_cast<std::size_t>(length) + 1, format, arguments);
    line_.pop_back();
  }
  va_end(arguments);
}

void tTrace::endl() {
  nKOSVA::ssprintf("%s\n", line_.c_str());
  line_.clear();
}

}  // namespace nERTRC100
