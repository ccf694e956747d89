#pragma once
// The digital runtime's reservation of lines: a primitive that takes lines from their ordinary use
// reserves them here first, so that no task uses them meanwhile.
#include "platform/ertrc/tStatus2.h"

namespace nDIGRN100 {

// The names under which a board offers its link primitives to the runtime's pools.
inline constexpr const char* kPlovexCommRoutingPrimName = "PlovexCommRoutingPrim";
inline constexpr const char* kHWTimingControllerName = "Plovex_HWTimingController";
inline constexpr const char* kSWTimingControllerName = "Plovex_SWTimingController";

}  // namespace nDIGRN100

namespace nDIGRN120 {

// The names under which a USB board offers its packet path to the digital runtime's pools: its
// message dispatcher and its transaction-id pool, which any number of tasks share.
inline constexpr const char* kMessageDispatcherName = "MessageDispatcher";
inline constexpr const char* kVTIDPoolName = "VTIDPool";

}  // namespace nDIGRN120

namespace nDIGRN100 {

class iDigitalLineReserver {
 public:
  virtual ~iDigitalLineReserver() = default;
  // Reserves every line of the mask, or none; a line already held fails.
  virtual void reserve(u32 mask, nERTRC100::tStatus2& status) = 0;
  virtual void release(u32 mask, nERTRC100::tStatus2& status) = 0;
};

}  // namespace nDIGRN100
