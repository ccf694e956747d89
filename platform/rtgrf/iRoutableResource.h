#pragma once
// What the routing library programs a board's routes through. A route is a selector, which names a
// register field, a firmware route or a setting of a primitive, and the value that the route needs
// there; which selectors a resource understands is its own. A resource may apply each route at
// once or collect them until commitRoutes; the library commits every resource that took a route.
#include <span>

#include "platform/ertrc/tStatus2.h"

namespace nRTGRF210 {

using nERTRC100::tStatus2;

struct tRouteValue {
  u32 selector = 0;
  u32 value = 0;

  friend bool operator==(const tRouteValue&, const tRouteValue&) = default;
};

class iRoutableResource {
 public:
  // Deletes the resource only; nothing it points to.
  virtual ~iRoutableResource() = default;

  virtual void route(u32 selector, u32 value, tStatus2& status) = 0;
  // Each route in order through route; a later route of one selector replaces an earlier one.
  virtual void routeList(std::span<const tRouteValue> routes, tStatus2& status) {
    for (const tRouteValue& each : routes) route(each.selector, each.value, status);
  }
  // Applies what route and routeList collected; a resource that writes at once does nothing.
  virtual void commitRoutes(tStatus2& status) = 0;

 protected:
  iRoutableResource() = default;
  iRoutableResource(const iRoutableResource&) = default;
  iRoutableResource& operator=(const iRoutableResource&) = default;
};

}  // namespace nRTGRF210
