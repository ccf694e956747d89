/*
 * Each write of the control register is kept whole, and the getters extract their fields from it,
 * so a written 0x8003 reads as divisor 3, option 0, running.
 */
#include "simulator/pci/tVirtualFrequencyOutput.h"

namespace nACQSIM {

u32 tVirtualFrequencyOutput::divisor() {
  std::lock_guard guard(lock_);
  return control_ & 0xF;
}

u32 tVirtualFrequencyOutput::option() {
  std::lock_guard guard(lock_);
  return (control_ >> 14) & 1;
}

bool tVirtualFrequencyOutput::isRunning() {
  std::lock_guard guard(lock_);
  return (control_ & 0x8000) != 0;
}

void tVirtualFrequencyOutput::writeRegister(tSpaceId space, u32 offset, u32 width, u32 value) {
  if (space != tSpaceId::controller || offset != kControl || width != 16) return;
  std::lock_guard guard(lock_);
  control_ = value;
}

}  // namespace nACQSIM
