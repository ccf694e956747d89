#pragma once
// Accesses as a virtual PCI board logs them, for expected traces: the controller's registers by
// direction and width, the bus-interface chip's words, and a flush of the bus's writes.
#include "simulator/pci/tVirtualPciBoard.h"

namespace nACQTEST {

using nACQSIM::tAccess;
using nACQSIM::tDirection;
using nACQSIM::tSpaceId;

inline tAccess w8(u32 offset, u32 value) {
  return {tSpaceId::controller, tDirection::write, 8, offset, value};
}
inline tAccess w16(u32 offset, u32 value) {
  return {tSpaceId::controller, tDirection::write, 16, offset, value};
}
inline tAccess w32(u32 offset, u32 value) {
  return {tSpaceId::controller, tDirection::write, 32, offset, value};
}
inline tAccess r16(u32 offset, u32 value) {
  return {tSpaceId::controller, tDirection::read, 16, offset, value};
}
inline tAccess r32(u32 offset, u32 value) {
  return {tSpaceId::controller, tDirection::read, 32, offset, value};
}
inline tAccess chipRead(u32 offset, u32 value) {
  return {tSpaceId::chip, tDirection::read, 32, offset, value};
}
inline tAccess chipWrite(u32 offset, u32 value) {
  return {tSpaceId::chip, tDirection::write, 32, offset, value};
}
// flushWrites, as the board logs it.
inline const tAccess kFlush{tSpaceId::chip, tDirection::write, 0, 0, 0};

}  // namespace nACQTEST
