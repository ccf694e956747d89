#pragma once
// The names of a cartridge's ten routing terminals, "Slot<n>/<terminal>" once the supervisor has given
// the map its 1-based slot, or bare for the slot value kBareNames.
#include "source/toolbox/tRoutingTerminalReserver.h"

namespace nACQRT100 {

class tModrakTerminalMap final : public iTerminalNameProvider {
 public:
  static constexpr u32 kNoSlot = 0xFFFFFFFE;
  static constexpr u32 kBareNames = 0xFFFFFFFF;
  static constexpr u32 kTerminalCount = 10;

  void setSlot(u32 slot) { slot_ = slot; }
  u32 getSlot() const { return slot_; }

  // -50150 before a slot is set; -50005 for an index above 9; -50352 when the name cannot be stored.
  void getTerminalName(u32 index, nKOSVA::tString& name, tStatus2& status) override;

 private:
  u32 slot_ = kNoSlot;
};

}  // namespace nACQRT100
