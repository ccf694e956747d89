#pragma once
// The routable through which the routing library writes the route fields of a PCI or PXI board's
// register map, each under its register's group lock. Until the device object enables writes, those
// to eight registers are dropped, so that routes found before the board is ready leave them alone.
// The filtered variant also drops zero writes to four fields of register 44.
#include "platform/rtgrf/iRoutableResource.h"
#include "source/acqrl/tZarvo.h"

namespace nACQRT100 {

class tZarvoRoutable : public nKOSVA::tAllocated, public nRTGRF210::iRoutableResource {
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
  void enableWrites(tStatus2& status);

  virtual void writeField(u32 fieldId, u32 value, tStatus2& status);
  virtual void writeFields(std::span<const nRTGRF210::tRouteValue> routes, tStatus2& status);
  bool areWritesSuppressed() const { return writesSuppressed_ != 0; }

 protected:
  // The field's register, or null with -50003.
  iFieldRegister* registerOf(u32 fieldId, tStatus2& status) const;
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

}  // namespace nACQRT100
