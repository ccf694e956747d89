#include "platform/kosva/executionLevel.h"

namespace nKOSVA {
namespace {

thread_local tExecutionLevel level = tExecutionLevel::passive;

}  // namespace

tExecutionLevel currentExecutionLevel() { return level; }

tExecutionLevelScope::tExecutionLevelScope(tExecutionLevel raised) : previous_(level) { level = raised; }
tExecutionLevelScope::~tExecutionLevelScope() { level = previous_; }

}  // namespace nKOSVA
