#pragma once
// Reporting of failed checks and the trace through which they are written. A trace line is built by
// one thread from a prefix and formatted pieces and goes to the platform's debug output when it ends.
#include <string>

#include "platform/kosva/moduleServices.h"

namespace nERTRC100 {

enum tCheckLevel : u32 {
  kCheckLevelError = 1,
  kCheckLevelWarning = 2,
  kCheckLevelInformation = 3,
};

// Failed checks are reported up to this level; warnings and errors unless a host or a test says else.
void setCheckReportLevel(tCheckLevel level);

// Whether a failed check of `level` is to be reported.
bool evalCheck(tCheckLevel level, const char* component, nKOSVA::tSSVersion version, i32 line,
               const char* file);
// Reports the failed check: one line with its text and where it failed.
void notificationAction(tCheckLevel level, const char* component, nKOSVA::tSSVersion version, i32 line,
                        const char* file, const char* checkText);
// Decides how the caller goes on after a reported check. A debugger would be entered here; the
// platform has none, so the caller always continues.
void continuationAction(tCheckLevel level, const char* component, nKOSVA::tSSVersion version, i32 line,
                        const char* file);

class tTrace {
 public:
  // The calling thread's trace; the context is the platform's and may be null.
  static tTrace& getInstance(const void* context);

  // Starts a line: "<component> <file>:<line>: ", with " (<version>)" after the component when the
  // version word is not 0. Kind and type classify the line for the platform.
  void putPrefix(const char* component, nKOSVA::tSSVersion version, i32 line, const char* file, u32 kind,
                 u32 type);
  void putf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Ends the line and writes it.
  void endl();

 private:
  std::string line_;
};

}  // namespace nERTRC100
