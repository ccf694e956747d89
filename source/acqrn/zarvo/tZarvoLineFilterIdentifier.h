#pragma once
// Names the filters a task asks for on a board: the device and the filter of every PFI and Lintra
// line, kFilterUnset where the task sets none. External form: the GUID, then the 16 PFI and the 8
// Lintra filters as u32, in line order.
#include <array>

#include "platform/obmod/tGUID.h"
#include "platform/rslay/iResourceIdentifier.h"
#include "source/acqrn/zarvo/tZarvoLineFilterSettings.h"

namespace nACQRT100 {

class tZarvoLineFilterIdentifier
    : public nRSLAY100::tIdentifierHead<tZarvoLineFilterIdentifier, "nACQRT100::tZarvoLineFilterIdentifier"> {
 public:
  tZarvoLineFilterIdentifier() { clearFilters(); }
  tZarvoLineFilterIdentifier(const tZarvoLineFilterIdentifier& other)
      : tObject(other),
        tIdentifierHead(other),
        guid(other.guid),
        pfiFilters(other.pfiFilters),
        lintraFilters(other.lintraFilters) {}
  tZarvoLineFilterIdentifier& operator=(const tZarvoLineFilterIdentifier& other) {
    guid = other.guid;
    pfiFilters = other.pfiFilters;
    lintraFilters = other.lintraFilters;
    return *this;
  }
  ~tZarvoLineFilterIdentifier() override { clearFilters(); }

  void clearFilters() {
    pfiFilters.fill(kFilterUnset);
    lintraFilters.fill(kFilterUnset);
  }

  // The exclusive or of the 24 filters; the GUID does not enter.
  u32 hash() const override;
  bool sameValue(const tZarvoLineFilterIdentifier& other) const {
    return guid == other.guid && pfiFilters == other.pfiFilters && lintraFilters == other.lintraFilters;
  }
  void writeExternal(nOBMOD100::iObjectWriter& writer, i32& status) const override;
  void readExternal(nOBMOD100::iObjectReader& reader, i32& status) override;

  nOBMOD100::tGUID guid;
  std::array<u32, kPFIFilterLines> pfiFilters{};
  std::array<u32, kLintraFilterLines> lintraFilters{};
};

}  // namespace nACQRT100
