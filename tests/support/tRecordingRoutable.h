#pragma once
// A routable that records what the routing library asks of it, for tests of the library and of
// whoever builds routes.
#include <vector>

#include "platform/rtgrf/iRoutableResource.h"

namespace nACQTEST {

class tRecordingRoutable : public nRTGRF210::iRoutableResource {
 public:
  void route(u32 selector, u32 value, nERTRC100::tStatus2& status) override {
    if (status.isFatal()) return;
    if (failAt != 0 && selector == failAt) return status.raise(nERTRC100::kStatusInvalidRequest);
    routes.push_back({selector, value});
  }
  void commitRoutes(nERTRC100::tStatus2& status) override {
    if (status.isFatal()) return;
    committed.push_back(routes.size());
  }

  std::vector<nRTGRF210::tRouteValue> routes;
  // The count of routes taken at each commit.
  std::vector<std::size_t> committed;
  // A selector whose route fails with -50150; 0 for none.
  u32 failAt = 0;
};

}  // namespace nACQTEST
