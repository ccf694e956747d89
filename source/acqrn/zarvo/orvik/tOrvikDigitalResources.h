#pragma once
// The reservation side of a board's static digital lines, built by population: per port a masked
// strategy (shared by every pool over that port) with its counting, and the two reservers that the
// chassis link's routing takes its lines through. The pools themselves are the driver's.
#include <array>
#include <memory>

#include "platform/digrn/tImmedDigResources.h"
#include "source/acqrn/zarvo/orvik/tOrvikLeafPools.h"
#include "source/acqrn/zarvo/tZarvoPFIDigSupervisor.h"

namespace nACQRT100 {

class tOrvikDigitalResources final : public nKOSVA::tAllocated {
 public:
  static constexpr u32 kPortCount = 2;
  // The lines of a signal-conditioning extension's own immediate-digital primitive, after the ports.
  static constexpr u32 kExtensionLines = kPortCount;

  tOrvikDigitalResources(const nOBMOD100::tGUID& device, nKOSVA::tSyncAtomicU32& counter)
      : counting_{tCountingStrategy(&lines_[0], &counter), tCountingStrategy(&lines_[1], &counter),
                  tCountingStrategy(&lines_[2], &counter)},
        fixedDirection_(device),
        pfi_(device, nullptr, kPFILineCount) {}

  nDIGRN110::tDigMaskedReservationStrategy& lines(u32 port) { return lines_[port]; }
  tCountingStrategy& counting(u32 port) { return counting_[port]; }
  tZarvoFixedDirectionDigReserver& fixedDirectionReserver() { return fixedDirection_; }
  tZarvoPFIDigReserver& pfiReserver() { return pfi_; }

 private:
  std::array<nDIGRN110::tDigMaskedReservationStrategy, kPortCount + 1> lines_;
  std::array<tCountingStrategy, kPortCount + 1> counting_;
  tZarvoFixedDirectionDigReserver fixedDirection_;
  tZarvoPFIDigReserver pfi_;
};

}  // namespace nACQRT100
