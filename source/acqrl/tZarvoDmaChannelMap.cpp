/*
 * Gives register access to one DMA channel window through its mapped base address, remembering the
 * last value written or read where a register has a softcopy. Without a mapping or under a fatal
 * status, write does nothing and read returns all ones, and neither touches the softcopies.
 */
#include "source/acqrl/tZarvoDmaChannelMap.h"

#include "platform/busdv/tBus.h"
#include "source/acqrl/mmio.h"

namespace nACQPM {

namespace {
// The registers read back when the map is built.
constexpr u32 kReadBack[] = {0x04, 0x0C, 0x14, 0x1C};
}  // namespace

tZarvoDmaChannelMap::tZarvoDmaChannelMap(nBUSDV100::tBus* bus, u32 windowHandle, tStatus2& status)
    : bus_(bus) {
  if (bus_ != nullptr) {
    base_ = bus_->queryAddressSpace(nBUSDV100::kQueryMapping, nBUSDV100::kMappingBase, windowHandle, status);
  }
  for (const u32 offset : kReadBack) {
    softcopies_[offset / 4] = status.isFatal() || base_ == nullptr ? 0xFFFFFFFF : mmioRead32(base_ + offset);
  }
}

void tZarvoDmaChannelMap::write(u32 offset, u32 value, tStatus2* status) {
  if ((status != nullptr && status->isFatal()) || base_ == nullptr) return;
  // Offsets wrap within the 0x40-byte window, so 0x44 reaches register 0x04.
  offset %= kRegisterCount * 4;
  mmioWrite32(base_ + offset, value);
  if (hasSoftcopy(offset)) softcopies_[offset / 4] = value;
}

u32 tZarvoDmaChannelMap::read(u32 offset, tStatus2* status) {
  if ((status != nullptr && status->isFatal()) || base_ == nullptr) return 0xFFFFFFFF;
  offset %= kRegisterCount * 4;
  const u32 value = mmioRead32(base_ + offset);
  if (hasSoftcopy(offset)) softcopies_[offset / 4] = value;
  return value;
}

}  // namespace nACQPM
