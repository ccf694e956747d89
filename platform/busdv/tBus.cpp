#include "platform/busdv/tBus.h"

namespace nBUSDV100 {

using nERTRC100::tStatus2;

tBus::tBus(iBusHardware& hardware) : hardware_(hardware), line_(hardware) {
  hardware_.attachInterruptLine(&line_);
}

tBus::~tBus() { hardware_.attachInterruptLine(nullptr); }

u32 tBus::openWindow(u32 kind, u32 index, u32 offset, tStatus2* status) {
  if (status != nullptr && status->isFatal()) return 0;
  const tAddressSpace space = hardware_.addressSpace(kind, index);
  if (space.base == nullptr || offset >= space.size) {
    if (status != nullptr) status->raise(nERTRC100::kStatusInvalidRequest);
    return 0;
  }
  std::lock_guard guard(lock_);
  for (u32 i = 0; i < kMaxWindows; ++i) {
    if (windows_[i].inUse) continue;
    windows_[i] = {true, kind, index, offset, space.size - offset, space.base + offset};
    return i + 1;
  }
  if (status != nullptr) status->raise(nERTRC100::kStatusAllocationFailed);
  return 0;
}

u32 tBus::mapAddressSpace(u32 kind, u32 index, u32 offset, tStatus2* status) {
  return openWindow(kind, index, offset, status);
}

void tBus::unmapAddressSpace(u32& handle) {
  std::lock_guard guard(lock_);
  if (handle != 0 && handle <= kMaxWindows) windows_[handle - 1] = {};
  handle = 0;
}

u8* tBus::queryAddressSpace(u32 query, u32 item, u32 handle, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  tWindow window;
  if (query != kQueryMapping || item != kMappingBase || !lookUp(handle, 0, 8, window)) {
    status.raise(nERTRC100::kStatusInvalidRequest);
    return nullptr;
  }
  return window.base;
}

bool tBus::lookUp(u32 handle, u32 offset, u32 width, tWindow& window) {
  std::lock_guard guard(lock_);
  if (handle == 0 || handle > kMaxWindows || !windows_[handle - 1].inUse) return false;
  window = windows_[handle - 1];
  return offset < window.size && window.size - offset >= width / 8;
}

u32 tBus::read(u32 handle, u32 offset, u32 width) {
  tWindow window;
  if (!lookUp(handle, offset, width, window)) return 0xFFFFFFFF;
  return hardware_.read(window.kind, window.index, window.offset + offset, width);
}

void tBus::write(u32 handle, u32 offset, u32 width, u32 value) {
  tWindow window;
  if (!lookUp(handle, offset, width, window)) return;
  hardware_.write(window.kind, window.index, window.offset + offset, width, value);
}

u8 tBus::read8(u32 handle, u32 offset, u32) { return static_cast<u8>(read(handle, offset, 8)); }
u16 tBus::read16(u32 handle, u32 offset, u32) { return static_cast<u16>(read(handle, offset, 16)); }
u32 tBus::read32(u32 handle, u32 offset, u32) { return read(handle, offset, 32); }
void tBus::write8(u32 handle, u32 offset, u8 value, u32) { write(handle, offset, 8, value); }
void tBus::write16(u32 handle, u32 offset, u16 value, u32) { write(handle, offset, 16, value); }
void tBus::write32(u32 handle, u32 offset, u32 value, u32) { write(handle, offset, 32, value); }

void tBus::flushWrites(tStatus2& status) {
  if (status.isFatal()) return;
  hardware_.flushWrites();
}

void tBus::queryResource(u32 tag, u32& size, tResourceRecord& record, tStatus2& status) {
  if (status.isFatal()) return;
  if (size < sizeof(tResourceRecord)) {
    status.raise(nERTRC100::kStatusInvalidRequest);
    return;
  }
  if (!hardware_.findResource(tag, record)) {
    status.raise(nERTRC100::kStatusMissingObject);
    return;
  }
  size = sizeof(tResourceRecord);
}

u32 tBus::mapResource(u32 kind, u32 length, u64 address, tStatus2& status) {
  if (status.isFatal()) return 0;
  if (kind == kResourceMemory) {
    for (u32 spaceKind = 0; spaceKind < 4; ++spaceKind) {
      for (u32 index = 0; index < 8; ++index) {
        const tAddressSpace space = hardware_.addressSpace(spaceKind, index);
        const u64 base = reinterpret_cast<std::uintptr_t>(space.base);
        if (space.base == nullptr || address < base || address + length > base + space.size) continue;
        return openWindow(spaceKind, index, static_cast<u32>(address - base), &status);
      }
    }
  }
  status.raise(nERTRC100::kStatusInvalidRequest);
  return 0;
}

u32 tBus::getProperty(u32 id, tStatus2& status) {
  if (status.isFatal()) return 0;
  u32 value = 0;
  if (!hardware_.getProperty(id, value)) status.raise(nERTRC100::kStatusUnsupported);
  return value;
}

u32 tBus::getLocation(u32 index) {
  u32 value = 0;
  if (index > 2 || !hardware_.getProperty(kPropertyLocation + index, value)) return 0;
  return value;
}

u32 tBus::connectInterrupt(u32, u32, nIRQSV100::iInterruptHandler* primary,
                           nIRQSV100::iSecondaryInterruptHandler* secondary, tStatus2& status) {
  return line_.connect(primary, secondary, status);
}

void tBus::disconnectInterrupt(u32* handle, tStatus2*) {
  if (handle != nullptr) line_.disconnect(*handle);
}

void tBus::synchronizeWithInterrupt(nIRQSV100::iSynchronizedRoutine& routine, tStatus2& status) {
  if (status.isFatal()) return;
  line_.synchronize(routine);
}

u32 tBus::openWindowCount() {
  std::lock_guard guard(lock_);
  u32 count = 0;
  for (const tWindow& window : windows_) count += window.inUse ? 1 : 0;
  return count;
}

}  // namespace nBUSDV100
