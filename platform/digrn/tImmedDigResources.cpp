/*
 * Keeps the held lines as one bit mask, which reserve tests and extends and release clears.
 */
#include "platform/digrn/tImmedDigResources.h"

#include "platform/ertrc/statusCodes.h"

namespace nDIGRN110 {

u32 tDigMaskedReservationStrategy::linesOf(const nRSLAY100::iResourceIdentifier* identifier) {
  const auto* masked = nOBMOD100::cast<nRSLAY100::tMaskedIdentifier>(identifier);
  return masked != nullptr ? masked->getMask() : 0xFFFFFFFF;
}

u32 tDigMaskedReservationStrategy::reserve(const nRSLAY100::iResourceIdentifier* identifier,
                                           tStatus2& status) {
  if (status.isFatal()) return 0;
  const u32 lines = linesOf(identifier);
  if ((reserved_ & lines) != 0) {
    status.raise(nERTRC100::kStatusAlreadyReserved);
    return 0;
  }
  reserved_ |= lines;
  return 1;
}

void tDigMaskedReservationStrategy::release(const nRSLAY100::iResourceIdentifier* identifier, tStatus2&) {
  reserved_ &= ~linesOf(identifier);
}

}  // namespace nDIGRN110
