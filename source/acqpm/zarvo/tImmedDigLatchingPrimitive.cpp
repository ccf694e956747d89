/*
 * Caches the full line word of a port: readDirect fetches and stores it, and read answers from the
 * stored word without touching the port. Writes and configuration go straight to the port and
 * leave the cache unchanged. A separate zero-filled byte buffer holds line states.
 */
#include "source/acqpm/zarvo/tImmedDigLatchingPrimitive.h"

#include <cstring>

#include "platform/ertrc/statusCodes.h"

namespace nACQPM {

tLineStateImage::tLineStateImage(u32 size, nERTRC100::tStatus2& status) {
  if (status.isFatal()) return;
  bytes_ = static_cast<u8*>(nKOSVA::memNewUsingCRT(size, 0, nullptr));
  if (bytes_ == nullptr) {
    status.raise(nERTRC100::kStatusAllocationFailed);
    return;
  }
  std::memset(bytes_, 0, size);
  size_ = size;
}

tLineStateImage::~tLineStateImage() { nKOSVA::memDelete(bytes_); }

u32 tImmedDigLatchingPrimitive::read(u32 mask, u32& value, tStatus2& status) {
  value = 0;
  if (status.isFatal()) return 0;
  // With 0xF5 latched, a mask of 0x0F gives 0x05.
  value = latched_.load() & mask;
  return 1;
}

void tImmedDigLatchingPrimitive::readDirect(u32 mask, u32& value, tStatus2& status) {
  value = 0;
  // Under an error the port reads nothing, and the word latched at the last change stays.
  if (status.isFatal()) return;
  u32 lines = 0;
  // All 32 lines are fetched whatever the mask, so a later read with another mask finds its bits.
  // Without a port, zero is latched.
  if (port_ != nullptr) port_->readDirect(0xFFFFFFFF, lines, status);
  if (status.isFatal()) return;
  latched_.store(lines);
  value = lines & mask;
}

u32 tImmedDigLatchingPrimitive::write(u32 mask, u32 value, tStatus2& status) {
  if (port_ == nullptr) return 0;
  return port_->write(mask, value, status);
}

void tImmedDigLatchingPrimitive::configure(u32 mask, u32 mode, tStatus2& status) {
  if (port_ != nullptr) port_->configure(mask, mode, status);
}

void tImmedDigLatchingPrimitive::initialize(const nDIGPM100::tLineGroupConfig* config, u32 useConfig,
                                            tStatus2& status) {
  if (port_ != nullptr) port_->initialize(config, useConfig, status);
}

}  // namespace nACQPM
