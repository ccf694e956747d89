#include "platform/rtgrf/tPoolOfRoutingPools.h"

#include "platform/ertrc/statusCodes.h"

namespace nRTGRF210 {

tPoolOfRoutingPools* tPoolOfRoutingPools::instance(tStatus2& status) {
  if (status.isFatal()) return nullptr;
  static tPoolOfRoutingPools pool;
  return &pool;
}

std::size_t tPoolOfRoutingPools::find(const nOBMOD100::tGUID& device, std::string_view terminal) const {
  std::size_t index = 0;
  for (; index < reservations_.size(); ++index) {
    const tReservation& each = reservations_[index];
    if (each.device == device && each.terminal == terminal) break;
  }
  return index;
}

void tPoolOfRoutingPools::reserveTerminal(const nOBMOD100::tGUID& device, std::string_view terminal,
                                          tStatus2& status) {
  if (status.isFatal()) return;
  std::scoped_lock guard(lock_);
  if (find(device, terminal) != reservations_.size()) return status.raise(nERTRC100::kStatusAlreadyReserved);
  tReservation reservation{device, {}};
  if (!reservation.terminal.set(terminal) || !reservations_.pushBack(std::move(reservation)))
    status.raise(nERTRC100::kStatusAllocationFailed);
}

void tPoolOfRoutingPools::releaseTerminal(const nOBMOD100::tGUID& device, std::string_view terminal,
                                          tStatus2& status) {
  if (status.isFatal()) return;
  std::scoped_lock guard(lock_);
  const std::size_t index = find(device, terminal);
  if (index == reservations_.size()) return status.raise(nERTRC100::kStatusMissingObject);
  reservations_.erase(index);
}

bool tPoolOfRoutingPools::isTerminalReserved(const nOBMOD100::tGUID& device, std::string_view terminal) {
  std::scoped_lock guard(lock_);
  return find(device, terminal) != reservations_.size();
}

}  // namespace nRTGRF210
