#pragma once
// The reservation strategies of the lab station's leaf pools. A cartridge primitive is shared by any
// number of holders that ask for it with identical prim data; an instrument is shared by holders of
// number 0 and held by one holder of any other number, the two kinds not excluding each other. The
// strategies keep no lock: the resource pool serializes the reservations of one leaf pool.
#include <utility>

#include "platform/rslay/iResourceIdentifier.h"
#include "platform/rslay/tGeneralIdentifier.h"
#include "source/acqrn/modrak/tPrimDataIdentifier.h"

namespace nACQRT100 {

using nERTRC100::tStatus2;

template <class Data>
class tIdenticalSettingsRefCountReservationStrategy final : public virtual nRSLAY100::iReservationStrategy {
 public:
  // 1 when granted: the first holder's prim data become the copy, and later holders must bring equal
  // data (-201105 otherwise, nothing changes). -50004 without an identifier, -89000 for another class;
  // a program vector that failed to grow is -50352 and is compared all the same; a copy that cannot be
  // taken is -50352 and not granted.
  u32 reserve(const nRSLAY100::iResourceIdentifier* identifier, tStatus2& status) override {
    if (status.isFatal()) return 0;
    if (identifier == nullptr) {
      status.raise(nERTRC100::kStatusMissingObject);
      return 0;
    }
    const auto* held = nOBMOD100::cast<tPrimDataIdentifier<Data>>(identifier);
    if (held == nullptr) {
      status.raise(nERTRC100::kStatusWrongClass);
      return 0;
    }
    if (held->allocationFailed()) status.raise(nERTRC100::kStatusAllocationFailed);
    if (count_ == 0) {
      // Copied aside first: a copy that fails is no grant, and the copy of the last holder stays whole.
      Data copy = held->record;
      if (anyAllocationFailed(copy) && !held->allocationFailed()) {
        status.raise(nERTRC100::kStatusAllocationFailed);
        return 0;
      }
      count_ = 1;
      copy_ = std::move(copy);
      return 1;
    }
    if (!(held->record == copy_)) {
      status.raise(nERTRC100::kStatusSettingsDiffer);
      return 0;
    }
    ++count_;
    return 1;
  }

  // -50150 when nothing is held. The copy stays until the next first holder replaces it.
  void release(const nRSLAY100::iResourceIdentifier* /*identifier*/, tStatus2& status) override {
    if (status.isFatal()) return;
    if (count_ == 0) {
      status.raise(nERTRC100::kStatusInvalidRequest);
      return;
    }
    --count_;
  }

  virtual u32 isReserved() const { return count_ >= 1 ? 1 : 0; }
  u32 holders() const { return count_; }
  const Data& heldData() const { return copy_; }

 private:
  Data copy_;
  u32 count_ = 0;
};

class tSaldor2ReservationStrategy2 final : public virtual nRSLAY100::iReservationStrategy {
 public:
  // Number 0 always shares; another number holds alone, -200022 while another holds. -89000 for a
  // missing identifier or one that is not a number identifier.
  u32 reserve(const nRSLAY100::iResourceIdentifier* identifier, tStatus2& status) override;
  void release(const nRSLAY100::iResourceIdentifier* identifier, tStatus2& status) override;

  virtual u32 isReserved() const { return exclusive_ != 0 || shared_ != 0 ? 1 : 0; }
  u32 sharedHolders() const { return shared_; }
  u32 isExclusive() const { return exclusive_; }

 private:
  static const nRSLAY100::tNumberIdentifier* numberOf(const nRSLAY100::iResourceIdentifier* identifier,
                                                      tStatus2& status);

  u32 shared_ = 0;
  u32 exclusive_ = 0;
};

}  // namespace nACQRT100
