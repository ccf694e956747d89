/*
 * Counts the users of each filtered line and refuses a task whose filter clashes with one on a
 * line in use. reserve checks both groups of lines before it counts anything, so a refusal leaves
 * counts and filters untouched. release counts down the lines named by the identifier it gets,
 * which therefore has to set the same lines as the one reserved. A whole-device identifier passes
 * through both without being counted.
 */
#include "source/acqrn/zarvo/tZarvoLineFilterReservationStrategy.h"

#include <cstdio>

#include "platform/ertrc/statusCodes.h"
#include "platform/rslay/tGeneralIdentifier.h"
#include "platform/stdsc/tDeviceGUIDStatusDescription.h"

namespace nACQRT100 {

const char* filterName(u32 filter) {
  switch (filter) {
    case kFilterNone:
      return "No filter";
    case kFilterSmall:
      return "Small Filter";
    case kFilterMedium:
      return "Medium Filter";
    case kFilterLarge:
      return "Large Filter";
    default:
      return "Illegal";
  }
}

// The device reserved as a whole, as when it is taken offline, asks for no filter.
bool tZarvoLineFilterReservationStrategy::isWholeDevice(const nRSLAY100::iResourceIdentifier* identifier) {
  return nOBMOD100::cast<nRSLAY100::tGUIDIdentifier>(identifier) != nullptr;
}

const tZarvoLineFilterIdentifier* tZarvoLineFilterReservationStrategy::filtersOf(
    const nRSLAY100::iResourceIdentifier* identifier, tStatus2& status) {
  // With a failed status the result is null, so reserve refuses and release leaves the counts
  // alone.
  if (status.isFatal()) return nullptr;
  const auto* filters = nOBMOD100::cast<tZarvoLineFilterIdentifier>(identifier);
  if (filters == nullptr) status.raise(nERTRC100::kStatusWrongClass);
  return filters;
}

template <std::size_t N>
bool tZarvoLineFilterReservationStrategy::agrees(const char* terminal, const tLines<N>& lines,
                                                 tStatus2& status) const {
  for (u32 line = 0; line < N; ++line) {
    const u32 requested = lines.requested[line];
    // With filter 1 in force on a line in use, a request for 1 passes and a request for 2
    // conflicts. At use count 0 the request for 2 passes too, because the recorded filter no
    // longer binds anyone.
    if (requested == kFilterUnset || lines.useCount[line] == 0 || requested == lines.inForce[line]) continue;
    reportConflict(terminal, line, requested, lines.inForce[line], status);
    return false;
  }
  return true;
}

void tZarvoLineFilterReservationStrategy::reportConflict(const char* terminal, u32 line, u32 requested,
                                                         u32 inForce, tStatus2& status) const {
  // Room for the longest names, such as "Lintra7", with the terminating zero.
  char name[16];
  std::snprintf(name, sizeof name, "%s%lu", terminal, static_cast<unsigned long>(line));
  nSTDSC100::tDeviceGUIDStatusDescription description;
  // The chain stops at the first item that cannot be added, and the failure is then reported in
  // place of the conflict.
  const bool complete = description.setGUID(guid_) && description.addItem(kTerminalItem, name) &&
                        description.addItem(kRequestedFilterItem, filterName(requested)) &&
                        description.addItem(kFilterInForceItem, filterName(inForce));
  if (!complete) return status.raise(nERTRC100::kStatusAllocationFailed);
  // An error already in the status is kept.
  if (status.isNotFatal()) status.raise(nERTRC100::kStatusLineFilterConflict, description);
}

u32 tZarvoLineFilterReservationStrategy::reserve(const nRSLAY100::iResourceIdentifier* identifier,
                                                 tStatus2& status) {
  if (isWholeDevice(identifier)) return status.isFatal() ? 0 : 1;
  const tZarvoLineFilterIdentifier* filters = filtersOf(identifier, status);
  if (filters == nullptr) return 0;
  // Stored before the check, because reportConflict takes the device from here.
  guid_ = filters->guid;
  // The members are references, so take changes the strategy's own arrays even through a const
  // tLines.
  const tLines<kPFIFilterLines> pfi{pfiUseCount_, pfiFilterInForce_, filters->pfiFilters};
  const tLines<kLintraFilterLines> lintra{lintraUseCount_, lintraFilterInForce_, filters->lintraFilters};
  if (!agrees("PFI", pfi, status) || !agrees("Lintra", lintra, status)) return 0;
  auto take = [](const auto& lines) {
    for (std::size_t line = 0; line < lines.requested.size(); ++line) {
      if (lines.requested[line] == kFilterUnset) continue;
      ++lines.useCount[line];
      // For a line in use this writes the value already there, as agrees has ensured; it only
      // changes lines that had no user.
      lines.inForce[line] = lines.requested[line];
    }
  };
  take(pfi);
  take(lintra);
  return 1;
}

void tZarvoLineFilterReservationStrategy::release(const nRSLAY100::iResourceIdentifier* identifier,
                                                  tStatus2& status) {
  if (isWholeDevice(identifier)) return;
  const tZarvoLineFilterIdentifier* filters = filtersOf(identifier, status);
  if (filters == nullptr) return;
  auto giveBack = [](auto& useCount, const auto& requested) {
    for (std::size_t line = 0; line < requested.size(); ++line) {
      // The test for a count above 0 keeps the unsigned value from wrapping around.
      if (requested[line] != kFilterUnset && useCount[line] > 0) --useCount[line];
    }
  };
  giveBack(pfiUseCount_, filters->pfiFilters);
  giveBack(lintraUseCount_, filters->lintraFilters);
}

// Whole-device reservations leave no count and so do not show here.
u32 tZarvoLineFilterReservationStrategy::isReserved() const {
  for (const u32 count : pfiUseCount_)
    if (count != 0) return 1;
  for (const u32 count : lintraUseCount_)
    if (count != 0) return 1;
  return 0;
}

}  // namespace nACQRT100
