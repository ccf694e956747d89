#pragma once
// Admits a task to the board's line filters when the filter it asks for on each line agrees with the
// one in force on a line other tasks use; names the first conflict otherwise. A filter in force stays
// recorded after its last user is gone and is overwritten by the next task that sets the line.
#include <array>

#include "platform/rslay/iResourceIdentifier.h"
#include "source/acqrn/zarvo/tZarvoLineFilterIdentifier.h"

namespace nACQRT100 {

using nERTRC100::tStatus2;

// Report items of a filter conflict.
inline constexpr u32 kTerminalItem = 2;
inline constexpr u32 kRequestedFilterItem = 36;
inline constexpr u32 kFilterInForceItem = 227;

// "No filter", "Small Filter", "Medium Filter", "Large Filter"; "Illegal" for any other value.
const char* filterName(u32 filter);

class tZarvoLineFilterReservationStrategy final : public nRSLAY100::iReservationStrategy {
 public:
  // 1 when admitted. A conflict: -200645 with the device, the terminal ("PFI3", "Lintra0"), the
  // requested and the in-force filter, and nothing changes. The bare identifier of the device, which
  // reserves it whole, asks for no filter and is admitted; an identifier of another class: -89000.
  u32 reserve(const nRSLAY100::iResourceIdentifier* identifier, tStatus2& status) override;
  // Gives back the use of every line the identifier sets; a line not in use stays at 0.
  void release(const nRSLAY100::iResourceIdentifier* identifier, tStatus2& status) override;

  // 1 while any line is in use.
  u32 isReserved() const;
  u32 pfiUseCount(u32 line) const { return pfiUseCount_[line]; }
  u32 lintraUseCount(u32 line) const { return lintraUseCount_[line]; }

 private:
  template <std::size_t N>
  struct tLines {
    std::array<u32, N>& useCount;
    std::array<u32, N>& inForce;
    const std::array<u32, N>& requested;
  };
  static bool isWholeDevice(const nRSLAY100::iResourceIdentifier* identifier);
  const tZarvoLineFilterIdentifier* filtersOf(const nRSLAY100::iResourceIdentifier* identifier,
                                              tStatus2& status);
  template <std::size_t N>
  bool agrees(const char* terminal, const tLines<N>& lines, tStatus2& status) const;
  void reportConflict(const char* terminal, u32 line, u32 requested, u32 inForce, tStatus2& status) const;

  std::array<u32, kPFIFilterLines> pfiUseCount_{};
  std::array<u32, kLintraFilterLines> lintraUseCount_{};
  std::array<u32, kPFIFilterLines> pfiFilterInForce_{};
  std::array<u32, kLintraFilterLines> lintraFilterInForce_{};
  nOBMOD100::tGUID guid_;
};

}  // namespace nACQRT100
