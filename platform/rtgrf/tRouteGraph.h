#pragma once
// The decompressed forms that the routing library finds routes in. A topography is a directed
// graph of a board kind's terminals and internal lines; each edge is carried out by one component
// configuration: one route, a selector and a value, for the routable of one component group.
#include <string_view>

#include "platform/kosva/tVector.h"

namespace nRTGRF210 {

inline constexpr u32 kNoTerminalSet = 0xFFFFFFFF;

struct tComponentConfigurationNode {
  u32 selector = 0;
  u32 value = 0;
  u32 reserved[7]{};
};
static_assert(sizeof(tComponentConfigurationNode) == 36);

struct tVertex {
  nKOSVA::tString name;
  // The position of its terminal set in the topography's name table; the vertex exists on a
  // device only when the device's terminal-set mask has that bit. kNoTerminalSet: on every device.
  u32 terminalSet = kNoTerminalSet;
};

struct tRouteEdge {
  u32 from = 0;
  u32 to = 0;
  // The component configuration that drives `to` from `from`: its group and its place in the group.
  u32 group = 0;
  u32 record = 0;
};

struct tTopographyInformation : nKOSVA::tAllocated {
  nKOSVA::tVector<tVertex> vertices;
  nKOSVA::tVector<tRouteEdge> edges;

  // The vertex of that name, or the vertex count.
  u32 find(std::string_view name) const {
    u32 index = 0;
    while (index < vertices.size() && vertices[index].name.view() != name) ++index;
    return index;
  }
};

}  // namespace nRTGRF210
