#include "source/acqpm/eeprom/tBaseZarvoEEPROM.h"

#include <algorithm>
#include <cstring>

#include "platform/ertrc/statusCodes.h"

namespace nACQPM {

using nERTRC100::kStatusAllocationFailed;
using nERTRC100::kStatusEEPROMReadRange;
using nERTRC100::kStatusEEPROMWriteRange;

tBaseZarvoEEPROM::tBaseZarvoEEPROM(u32 size, u32 simulated, tStatus2& status)
    : size_(size), simulated_(simulated) {
  const bool pendingReady = pending_.reserve(1);
  if (size != 0xFFFFFFFF && !image_.resize(size, 0) && status.isNotFatal())
    status.raise(kStatusAllocationFailed);
  if (!pendingReady && status.isNotFatal()) status.raise(kStatusAllocationFailed);
}

void tBaseZarvoEEPROM::applyByteOrder(u8* buffer, u32 count, u32 byteOrder) {
  if (isReversed(count, byteOrder)) std::reverse(buffer, buffer + count);
}

bool tBaseZarvoEEPROM::isPending(u32 address) const {
  return std::binary_search(pending_.begin(), pending_.end(), address);
}

void tBaseZarvoEEPROM::addPending(u32 address, tStatus2& status) {
  const auto at = std::lower_bound(pending_.begin(), pending_.end(), address);
  if (at != pending_.end() && *at == address) return;
  if (!pending_.insert(static_cast<std::size_t>(at - pending_.begin()), address))
    status.raise(kStatusAllocationFailed);
}

void tBaseZarvoEEPROM::removePending(u32 address) {
  const auto at = std::lower_bound(pending_.begin(), pending_.end(), address);
  if (at != pending_.end() && *at == address) pending_.erase(static_cast<std::size_t>(at - pending_.begin()));
}

void tBaseZarvoEEPROM::readCached(u32 address, u32 count, u8* destination, tStatus2& status, u32 byteOrder) {
  if (status.isFatal() || count == 0) return;
  if (!fits(address, count, static_cast<u32>(image_.size()))) return status.raise(kStatusEEPROMReadRange);
  std::memcpy(destination, image_.data() + address, count);
  applyByteOrder(destination, count, byteOrder);
}

void tBaseZarvoEEPROM::writeCached(u32 address, u32 count, const u8* source, tStatus2& status,
                                   u32 byteOrder) {
  if (status.isFatal() || count == 0) return;
  if (!fits(address, count, static_cast<u32>(image_.size()))) return status.raise(kStatusEEPROMWriteRange);
  for (u32 i = 0; i < count && status.isNotFatal(); ++i) {
    image_[address + i] = source[sourceIndex(i, count, byteOrder)];
    addPending(address + i, status);
  }
}

}  // namespace nACQPM
