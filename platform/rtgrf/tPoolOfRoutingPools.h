#pragma once
// The routing library's pool of routing pools: it holds, per device, the terminals that a task has
// taken for itself, so that no route and no other task drives them meanwhile. Reservations of one
// terminal are exclusive; calls come from any thread and are serialized on the pool's lock.
#include <mutex>
#include <string_view>

#include "platform/ertrc/tStatus2.h"
#include "platform/kosva/tVector.h"
#include "platform/obmod/tGUID.h"

namespace nRTGRF210 {

using nERTRC100::tStatus2;

class tPoolOfRoutingPools {
 public:
  // The pool, or null with an error status.
  static tPoolOfRoutingPools* instance(tStatus2& status);

  // A terminal already reserved: -50103; no room to record it: -50352.
  void reserveTerminal(const nOBMOD100::tGUID& device, std::string_view terminal, tStatus2& status);
  // A terminal that is not reserved: -50004.
  void releaseTerminal(const nOBMOD100::tGUID& device, std::string_view terminal, tStatus2& status);
  bool isTerminalReserved(const nOBMOD100::tGUID& device, std::string_view terminal);

  tPoolOfRoutingPools(const tPoolOfRoutingPools&) = delete;
  tPoolOfRoutingPools& operator=(const tPoolOfRoutingPools&) = delete;

 private:
  tPoolOfRoutingPools() = default;

  struct tReservation {
    nOBMOD100::tGUID device;
    nKOSVA::tString terminal;
  };
  // The index of the reservation, or the count when there is none. Called with the lock held.
  std::size_t find(const nOBMOD100::tGUID& device, std::string_view terminal) const;

  std::mutex lock_;  // guards reservations_
  nKOSVA::tVector<tReservation> reservations_;
};

}  // namespace nRTGRF210
