#pragma once
// The routing library's pool of routing pools: the routing device node of each device, the terminals
// that tasks and routes have taken, and the finding and committing of routes between two terminals.
// Reservations of one terminal are exclusive; calls come from any thread and are serialized on the
// pool's lock, which is held while a route is programmed.
#include <mutex>
#include <string_view>

#include "platform/ertrc/tStatus2.h"
#include "platform/kosva/tVector.h"
#include "platform/obmod/tGUID.h"
#include "platform/rtgrf/tRoutingDeviceNode.h"

namespace nRTGRF210 {

using nERTRC100::tStatus2;

// One route programmed for a connection: the component group whose routable took it, and the route.
struct tProgrammedRoute {
  u32 group = 0;
  u32 selector = 0;
  u32 value = 0;

  friend bool operator==(const tProgrammedRoute&, const tProgrammedRoute&) = default;
};

class tPoolOfRoutingPools {
 public:
  // The pool, or null with an error status.
  static tPoolOfRoutingPools* instance(tStatus2& status);

  // Takes the node and a reference on its topography, created by class name: a device that has a
  // node already -50150; the topography's class or decompression errors as they come. On failure
  // the node stays the caller's.
  void addDevice(const nOBMOD100::tGUID& device, tRoutingDeviceNode* node, tStatus2& status);
  // The device's node, now the caller's, or null when it has none. Its routes' terminals are free.
  tRoutingDeviceNode* removeDevice(const nOBMOD100::tGUID& device, tStatus2& status);

  // While a device is wholly reserved, no terminal of it can be reserved or routed. A device without
  // node: -50004; reserving twice: -50103.
  void reserveAll(const nOBMOD100::tGUID& device, tStatus2& status);
  void releaseAll(const nOBMOD100::tGUID& device, tStatus2& status);

  // A terminal already reserved or a device wholly reserved: -50103; no room to record it: -50352.
  void reserveTerminal(const nOBMOD100::tGUID& device, std::string_view terminal, tStatus2& status);
  // A terminal that is not reserved: -50004.
  void releaseTerminal(const nOBMOD100::tGUID& device, std::string_view terminal, tStatus2& status);
  bool isTerminalReserved(const nOBMOD100::tGUID& device, std::string_view terminal);
  // A reservation named by a caller's terms, an attribute and a text; it is exclusive whatever they
  // are, so they only name its holder.
  void reserveTerminal(const nOBMOD100::tGUID& device, std::string_view terminal, u32 attribute,
                       std::u16string_view text, tStatus2& status);

  // A terminal marked non-routable is left out of every route, as source, on the way and as
  // destination. Marks made under equal terms (the text compared without regard to case) stack, so
  // each holder takes back its own; a mark under other terms than the terminal's: -50103; no room to
  // record it: -50352.
  void makeTerminalNonRoutable(const nOBMOD100::tGUID& device, std::string_view terminal, u32 attribute,
                               std::u16string_view text, tStatus2& status);
  // Takes back one mark; none under these terms: -50004.
  void makeTerminalRoutable(const nOBMOD100::tGUID& device, std::string_view terminal, u32 attribute,
                            std::u16string_view text, tStatus2& status);
  bool isTerminalRoutable(const nOBMOD100::tGUID& device, std::string_view terminal);

  // Finds the shortest path from `source` to `destination` over the vertices the device has and no
  // one else reserved, programs it through the groups' routables (each routable's routes in one
  // list, then a commit of each) and reserves every vertex after the source until disconnect.
  // `programmed` receives the routes in path order. A device without node, or a terminal it does not
  // have: -50004; a device wholly reserved or a destination taken: -50103; no path: -50256; a routable's
  // error as it reports it, in which case nothing stays reserved.
  void connect(const nOBMOD100::tGUID& device, std::string_view source, std::string_view destination,
               nKOSVA::tVector<tProgrammedRoute>& programmed, tStatus2& status);
  // Frees the terminals of the route that ends at `destination`; none: -50004. The hardware keeps
  // its routes until they are programmed again.
  void disconnect(const nOBMOD100::tGUID& device, std::string_view destination, tStatus2& status);

  tPoolOfRoutingPools(const tPoolOfRoutingPools&) = delete;
  tPoolOfRoutingPools& operator=(const tPoolOfRoutingPools&) = delete;

 private:
  tPoolOfRoutingPools() = default;

  struct tReservation {
    nOBMOD100::tGUID device;
    nKOSVA::tString terminal;
    // The destination of the route that reserved it; empty for a task's own reservation.
    nKOSVA::tString route;
  };
  struct tMark {
    nOBMOD100::tGUID device;
    nKOSVA::tString terminal;
    u32 attribute = 0;
    nKOSVA::tWString text;
    u32 count = 0;
  };
  struct tDevice {
    nOBMOD100::tGUID device;
    tRoutingDeviceNode* node = nullptr;
  };
  // These are called with the lock held. find: the index, or the count when there is none.
  std::size_t find(const nOBMOD100::tGUID& device, std::string_view terminal) const;
  tRoutingDeviceNode* nodeOf(const nOBMOD100::tGUID& device) const;
  std::size_t findMark(const nOBMOD100::tGUID& device, std::string_view terminal) const;
  void reserve(const nOBMOD100::tGUID& device, std::string_view terminal, std::string_view route,
               tStatus2& status);
  void releaseRoute(const nOBMOD100::tGUID& device, std::string_view route);
  // The path as edge indexes from source to destination, or empty.
  bool findPath(const nOBMOD100::tGUID& device, const tRoutingDeviceNode& node, u32 source, u32 destination,
                nKOSVA::tVector<u32>& path, tStatus2& status) const;
  void program(const tRoutingDeviceNode& node, std::span<const u32> path,
               nKOSVA::tVector<tProgrammedRoute>& programmed, tStatus2& status) const;

  std::mutex lock_;  // guards reservations_, devices_ and marks_
  nKOSVA::tVector<tReservation> reservations_;
  nKOSVA::tVector<tDevice> devices_;
  nKOSVA::tVector<tMark> marks_;
};

}  // namespace nRTGRF210
