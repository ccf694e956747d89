#pragma once
// The level a thread runs at. Code on the interrupt or deferred paths may not sleep; the time
// wasters ask before they wait. Threads start at the passive level.
#include "platform/kosva/kosvaTypes.h"

namespace nKOSVA {

enum class tExecutionLevel : u32 { passive = 0, deferred = 1, interrupt = 2 };

tExecutionLevel currentExecutionLevel();

// Runs the calling thread at `level` for as long as the scope object lives.
class tExecutionLevelScope {
 public:
  explicit tExecutionLevelScope(tExecutionLevel level);
  ~tExecutionLevelScope();
  tExecutionLevelScope(const tExecutionLevelScope&) = delete;
  tExecutionLevelScope& operator=(const tExecutionLevelScope&) = delete;

 private:
  tExecutionLevel previous_;
};

}  // namespace nKOSVA
