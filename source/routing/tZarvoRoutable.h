#pragma once
// The routable through which the routing library writes the route fields of a PCI or PXI board's
// register map, each under its register's group lock. Until the device object enables writes, those
// to eight registers are dropped, so that routes found before the board is ready leave them alone.
// The filtered variant also drops zero writes to four fields of register 44.
#include <array>

#include "platform/ctrrn/iRoutableCtrPair.h"
#include "source/acqrl/tCtrPair.h"
#include "source/acqrl/tZarvo.h"
#include "source/routing/iWriteGatedRoutable.h"

namespace nACQRT100 {

// Window offsets of the controller registers whose routes wait for enableWrites.
inline constexpr std::array<u32, 8> kWriteGatedOffsets{40, 370, 464, 466, 468, 470, 472, 474};

// The register of a route's field in a map, or null with -50003 when the map has no fields there.
template <class Map>
iFieldRegister* routeRegister(const Map& map, u32 selector, tStatus2& status) {
  iFieldRegister* target = map.fieldRegister(selector & kRegisterIndexMask);
  if (target == nullptr) status.raise(nERTRC100::kStatusOutOfRange);
  return target;
}

// Sets and flushes the route's field under the group lock of its register.
template <class Map>
void writeRouteField(Map& map, iFieldRegister& target, u32 selector, u32 value, tStatus2& status) {
  const u32 held = map.acquireGroups(1u << Map::kRows[selector & kRegisterIndexMask].group, &status);
  target.setFieldAndFlush(fieldIdOf(selector), value, &status, 0);
  map.releaseGroups(held);
}

class tZarvoRoutable : public nKOSVA::tAllocated, public iWriteGatedRoutable {
 public:
  // The map is the board's and outlives the routable.
  explicit tZarvoRoutable(tZarvo* map) : map_(map) {}

  // The selector is a packed field id (register index and field number); the field is set and
  // flushed. A register the map lacks, or has no fields of, is -50003.
  void route(u32 selector, u32 value, tStatus2& status) override { writeField(selector, value, status); }
  // Every route under the group locks of all their registers at once; nothing is written when one
  // names a register the map lacks.
  void routeList(std::span<const nRTGRF210::tRouteValue> routes, tStatus2& status) override {
    writeFields(routes, status);
  }
  // Routes are written as they come.
  void commitRoutes(tStatus2& /*status*/) override {}
  // Ends the start-up mode; nothing sets it again.
  void enableWrites(tStatus2& status) override;

  virtual void writeField(u32 fieldId, u32 value, tStatus2& status);
  virtual void writeFields(std::span<const nRTGRF210::tRouteValue> routes, tStatus2& status);
  bool areWritesSuppressed() const { return writesSuppressed_ != 0; }

 protected:
  bool isSuppressed(u32 fieldId) const;
  void setField(iFieldRegister& target, u32 fieldId, u32 value, tStatus2& status) const;

  tZarvo* map_;

 private:
  u32 writesSuppressed_ = 1;
};

class tZarvoFilteredRoutable final : public tZarvoRoutable {
 public:
  using tZarvoRoutable::tZarvoRoutable;

  void writeField(u32 fieldId, u32 value, tStatus2& status) override;
  // Each route through writeField, one group lock at a time.
  void writeFields(std::span<const nRTGRF210::tRouteValue> routes, tStatus2& status) override;
};

// The routable of a PCI or PXI board's counter pair: each route sets and flushes a field of the
// pair's register map, under its register's group lock. A register without fields is -50003.
class tRoutableCtrPair final : public nKOSVA::tAllocated, public nCTRRN100::iRoutableCtrPair {
 public:
  // The pair is the board's and outlives the routable.
  explicit tRoutableCtrPair(nCTRCP100::tCtrPair* pair) : pair_(pair) {}

  void route(u32 selector, u32 value, tStatus2& status) override;
  // Routes are written as they come.
  void commitRoutes(tStatus2& /*status*/) override {}

 private:
  nCTRCP100::tCtrPair* pair_;
};

}  // namespace nACQRT100
