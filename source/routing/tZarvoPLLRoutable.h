#pragma once
// Routables that collect what the routing library chooses for a route and pass it to one primitive
// of a PCI or PXI board when the library commits: the one over the board's phase-locked loop, and
// the empty one that stands where a board has no such primitive.
#include "platform/rtgrf/iRoutableResource.h"
#include "source/acqpm/zarvo/tZarvoPLLPrimitive.h"

namespace nACQRT100 {

// Selector 0 is the loop's reference (0 switches it off), 1 its divider A, 2 its divider B. The
// values wait, marked pending, for the commit; only a pending reference programs the loop.
class tZarvoPLLRoutable final : public nKOSVA::tAllocated, public nRTGRF210::iRoutableResource {
 public:
  static constexpr u32 kReference = 0, kDividerA = 1, kDividerB = 2;

  // The primitive is the board's and outlives the routable.
  explicit tZarvoPLLRoutable(nACQPM::tZarvoPLLPrimitive* pll) : pll_(pll) {}

  // Takes the value whatever the status holds; other selectors are ignored.
  void route(u32 selector, u32 value, tStatus2& status) override;
  // Nothing under an error, and every mark stays. Dividers first, then the reference with `apply`.
  void commitRoutes(tStatus2& status) override;

 private:
  struct tPending {
    u32 value = 0;
    u32 pending = 0;
  };

  nACQPM::tZarvoPLLPrimitive* pll_;
  tPending values_[3];
};

// Takes every route and does nothing with it.
class tEmptyRoutable final : public nKOSVA::tAllocated, public nRTGRF210::iRoutableResource {
 public:
  void route(u32 /*selector*/, u32 /*value*/, tStatus2& /*status*/) override {}
  void routeList(std::span<const nRTGRF210::tRouteValue> /*routes*/, tStatus2& /*status*/) override {}
  void commitRoutes(tStatus2& /*status*/) override {}
};

}  // namespace nACQRT100
