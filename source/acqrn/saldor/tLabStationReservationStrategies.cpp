#include "source/acqrn/saldor/tLabStationReservationStrategies.h"

namespace nACQRT100 {

const nRSLAY100::tNumberIdentifier* tSaldor2ReservationStrategy2::numberOf(
    const nRSLAY100::iResourceIdentifier* identifier, tStatus2& status) {
  const auto* number = nOBMOD100::cast<nRSLAY100::tNumberIdentifier>(identifier);
  if (number == nullptr) status.raise(nERTRC100::kStatusWrongClass);
  return number;
}

u32 tSaldor2ReservationStrategy2::reserve(const nRSLAY100::iResourceIdentifier* identifier,
                                          tStatus2& status) {
  if (status.isFatal()) return 0;
  const nRSLAY100::tNumberIdentifier* number = numberOf(identifier, status);
  if (number == nullptr) return 0;
  if (number->getNumber() == 0) {
    ++shared_;
    return 1;
  }
  if (exclusive_ != 0) {
    status.raise(nERTRC100::kStatusResourceReserved);
    return 0;
  }
  exclusive_ = 1;
  return 1;
}

void tSaldor2ReservationStrategy2::release(const nRSLAY100::iResourceIdentifier* identifier,
                                           tStatus2& status) {
  if (status.isFatal()) return;
  const nRSLAY100::tNumberIdentifier* number = numberOf(identifier, status);
  if (number == nullptr) return;
  if (number->getNumber() != 0) {
    exclusive_ = 0;
  } else if (shared_ != 0) {
    --shared_;
  }
}

}  // namespace nACQRT100
