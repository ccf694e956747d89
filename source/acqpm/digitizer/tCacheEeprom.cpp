#include "source/acqpm/digitizer/tCacheEeprom.h"

#include <algorithm>

namespace nDGZRT4ACQRT100 {

using nERTRC100::kStatusEEPROMCacheArgument;

u32 tCacheEeprom::readEEPROMValue(u32, tStatus2&, u32) { return 0; }
void tCacheEeprom::writeEEPROMValue(u32, u32, tStatus2&, u32) {}
void tCacheEeprom::prepareWrite(tStatus2&) {}
void tCacheEeprom::finishWrite(tStatus2&) {}

bool tCacheEeprom::checkArguments(u32 address, u32 count, const void* buffer, tStatus2& status) const {
  if (status.isFatal()) return false;
  if (address >= size_ || count == 0 || count > size_ - address || buffer == nullptr) {
    status.raise(kStatusEEPROMCacheArgument);
    return false;
  }
  return true;
}

void tCacheEeprom::load(tStatus2& status) {
  if (status.isFatal()) return;
  if (image_.size() != size_ && !image_.resize(size_)) {
    loaded_ = 0;
    return status.raise(kStatusEEPROMCacheArgument);
  }
  owner_.readEEPROMBlock(0, size_, image_.data(), status);
  loaded_ = status.isNotFatal() ? 1 : 0;
}

void tCacheEeprom::readEEPROMBlock(u32 address, u32 count, u8* buffer, tStatus2& status) {
  if (!checkArguments(address, count, buffer, status)) return;
  if (loaded_ == 0) load(status);
  if (status.isFatal()) return;
  std::copy_n(image_.begin() + address, count, buffer);
}

void tCacheEeprom::writeEEPROMBlock(u32 address, u32 count, const u8* data, tStatus2& status) {
  if (!checkArguments(address, count, data, status)) return;
  if (loaded_ == 0) load(status);
  owner_.prepareWrite(status);
  owner_.writeEEPROMBlock(address, count, data, status);
  if (verifyWrites_ == 1 && status.isNotFatal()) {
    nKOSVA::tVector<u8> readBack;
    if (!readBack.resize(count)) {
      status.raise(kStatusEEPROMCacheArgument);
    } else {
      owner_.readEEPROMBlock(address, count, readBack.data(), status);
      if (status.isNotFatal() && !std::equal(readBack.begin(), readBack.end(), data)) {
        status.raise(nERTRC100::kStatusEEPROMVerifyMismatch);
      }
    }
  }
  if (status.isNotFatal()) std::copy_n(data, count, image_.begin() + address);
  owner_.finishWrite(status);
  if (status.isFatal()) loaded_ = 0;
}

}  // namespace nDGZRT4ACQRT100
