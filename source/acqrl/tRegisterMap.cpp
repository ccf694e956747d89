/*
 * Performs the register accesses that go through a port; without a caller's status, an error ends
 * in a local one and is lost.
 */
#include "source/acqrl/tRegisterMap.h"

namespace nACQRT100 {

void writePort(iRegisterPort& port, u32 space, u32 offset, u32 value, tStatus2* status) {
  tStatus2 scratch;
  port.writeRegister(space, offset, value, status != nullptr ? *status : scratch);
}

u32 readPort(iRegisterPort& port, u32 space, u32 offset, tStatus2* status) {
  tStatus2 scratch;
  return port.readRegister(space, offset, status != nullptr ? *status : scratch);
}

}  // namespace nACQRT100
