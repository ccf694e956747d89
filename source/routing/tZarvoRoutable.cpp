/*
 * Turns the routing library's selectors into field writes on a board's register map. The register
 * index in a selector finds the register, its lock group and its window offset, and the offset
 * decides whether the write is dropped during start-up. A single route locks one group; a list
 * locks all its groups at once, except in the filtered variant, which goes route by route.
 */
#include "source/routing/tZarvoRoutable.h"

#include <algorithm>
#include <array>

namespace nACQRT100 {

namespace {
// Fields 7 to 10 of register 44, whose zero writes the filtered routable drops.
constexpr std::array<u32, 4> kFilteredFields{0x3800002C, 0x4000002C, 0x4800002C, 0x5000002C};
}  // namespace

bool tZarvoRoutable::isSuppressed(u32 fieldId) const {
  if (writesSuppressed_ == 0) return false;
  const u32 offset = tZarvoMap::offsetOf(fieldId & kRegisterIndexMask, nullptr);
  return std::find(kWriteGatedOffsets.begin(), kWriteGatedOffsets.end(), offset) != kWriteGatedOffsets.end();
}

// Takes no lock itself: the caller must hold the group of the register.
void tZarvoRoutable::setField(iFieldRegister& target, u32 fieldId, u32 value, tStatus2& status) const {
  target.setFieldAndFlush(fieldIdOf(fieldId), value, &status, 0);
}

void tZarvoRoutable::writeField(u32 fieldId, u32 value, tStatus2& status) {
  if (status.isFatal()) return;
  iFieldRegister* target = routeRegister(*map_, fieldId, status);
  // The lookup comes first, so that an unknown register is reported even while writes are
  // suppressed. A suppressed write is lost, not queued: enableWrites does not replay it.
  if (target == nullptr || isSuppressed(fieldId)) return;
  writeRouteField(*map_, *target, fieldId, value, status);
}

void tZarvoRoutable::writeFields(std::span<const nRTGRF210::tRouteValue> routes, tStatus2& status) {
  if (status.isFatal()) return;
  // One bit per group, so that routes sharing a group add it once: groups 3, 5 and 3 give 0x28.
  u32 groups = 0;
  for (const nRTGRF210::tRouteValue& each : routes) {
    if (routeRegister(*map_, each.selector, status) == nullptr) return;
    groups |= 1u << tZarvoMap::kRows[each.selector & kRegisterIndexMask].group;
  }
  // Group 0 is no group: acquireGroups takes only 1 to 22.
  const u32 held = map_->acquireGroups(groups, &status);
  for (const nRTGRF210::tRouteValue& each : routes) {
    if (isSuppressed(each.selector)) continue;
    if (iFieldRegister* target = routeRegister(*map_, each.selector, status))
      setField(*target, each.selector, each.value, status);
  }
  map_->releaseGroups(held);
}

void tZarvoRoutable::enableWrites(tStatus2& status) {
  if (status.isNotFatal()) writesSuppressed_ = 0;
}

void tZarvoFilteredRoutable::writeField(u32 fieldId, u32 value, tStatus2& status) {
  if (value == 0 &&
      std::find(kFilteredFields.begin(), kFilteredFields.end(), fieldId) != kFilteredFields.end())
    return;
  tZarvoRoutable::writeField(fieldId, value, status);
}

// Not all-or-nothing like the base: routes ahead of an unknown register stay written, and those
// after it return on the error.
void tZarvoFilteredRoutable::writeFields(std::span<const nRTGRF210::tRouteValue> routes, tStatus2& status) {
  for (const nRTGRF210::tRouteValue& each : routes) writeField(each.selector, each.value, status);
}

void tRoutableCtrPair::route(u32 selector, u32 value, tStatus2& status) {
  if (status.isFatal()) return;
  if (iFieldRegister* target = routeRegister(*pair_, selector, status))
    writeRouteField(*pair_, *target, selector, value, status);
}

}  // namespace nACQRT100
