#pragma once
// The route maps of the boards whose firmware does the routing: each turns a field descriptor of the
// controller map, the selector of a route, into the route code the firmware's routing object takes.
// A lookup is an exact match of the whole descriptor; it allocates nothing and takes no lock.
#include "platform/ertrc/tStatus2.h"

// The routes of the second family's USB boards.
namespace tZarvo_RoutingMap {
// The code, or 0 and -50020 (raised only on a status without error) for a descriptor not in the map.
u32 getRouteCode(u32 descriptor, nERTRC100::tStatus2& status);
}  // namespace tZarvo_RoutingMap

// The counter routes of the same boards.
namespace tZarvo_Counter_RoutingMap {
u32 getRouteCode(u32 descriptor, nERTRC100::tStatus2& status);
}  // namespace tZarvo_Counter_RoutingMap

// The routes of the lab station.
namespace tSaldor2_RoutingMap {
u32 getRouteCode(u32 descriptor, nERTRC100::tStatus2& status);
}  // namespace tSaldor2_RoutingMap
