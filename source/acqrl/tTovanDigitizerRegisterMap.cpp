/*
 * Splits a packed word into a register index (low 25 bits) and a field id (the rest), and writes
 * that field through the bus port, so the map needs no window base.
 */
#include "source/acqrl/tTovanDigitizerRegisterMap.h"

namespace nACQRT100 {

namespace {
constexpr u32 kAddressSpace = 0;
constexpr u32 kSelectorTerminalMask = 0x1FFFFFF;

// Bits 27 to 31 become id bits 0 to 4, bit 26 becomes bit 5 and bit 25 bit 6: 0x0A000003 gives 65.
u32 fieldIdOf(u32 packedId) {
  return (packedId >> 27) | (((packedId >> 26) & 1) << 5) | (((packedId >> 25) & 1) << 6);
}
}  // namespace

tTovanDigitizerRegisterMap::tTovanDigitizerRegisterMap(iDigitizerBus& bus, tStatus2& status) : bus_(&bus) {
  attachPort(&bus, kAddressSpace);
  initializeRecords(nullptr);
  reset(status);
}

void tTovanDigitizerRegisterMap::writeField(u32 packedId, u32 value, tStatus2& status) {
  if (status.isFatal()) return;
  iFieldRegister* target = getRegister(packedId & kSelectorTerminalMask);
  if (target == nullptr) return raise(nERTRC100::kStatusOutOfRange, &status);
  target->setFieldAndFlush(fieldIdOf(packedId), value, &status, 0);
}

// False means the selector is no line route and nothing was written; true can still come with a
// failed write, which only the status shows.
bool tTovanDigitizerRegisterMap::writeTriggerLineRoute(u32 selector, u32 value, tStatus2& status) {
  const u32 terminal = selector & kSelectorTerminalMask;
  const u32 group = selector >> 27;
  const bool lineTerminal = terminal == 7 || terminal == 9;
  const bool takenGroup = group == 0 || group == 1 || group == 3 || group == 4 || group == 6;
  if (!lineTerminal || !takenGroup || (selector & 0x06000000) != 0) return false;
  const u32 line = terminal == 7 ? kTriggerLine3 : kTriggerLine2;
  writeField((selector & ~kSelectorTerminalMask) | line, value, status);
  return true;
}

}  // namespace nACQRT100
