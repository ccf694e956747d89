/*
 * Applies a settings record to the registers, runs an acquisition by the run bit and moves EEPROM
 * bytes in chunks. After open has built the channels and the cache, configure fills the registers,
 * start waits out the timers handed to the channels and sets the run bit, stop clears that bit,
 * and clearRunFlags resets the flags. EEPROM requests pass through accessEEPROM, which picks the
 * cache or transfer; the cache is given this object, whose own EEPROM overrides call transfer
 * directly. The bus behind the shared map can hold writes back, so configure and accessRegister
 * flush it.
 */
#include "source/acqpm/digitizer/tHarloMacroPrimitive.h"

#include <algorithm>

#include "platform/ertrc/newObject.h"
#include "source/toolbox/tParameterBlockValidateHelper.h"

namespace nDGZRT4ACQRT100 {

using nACQRT100::tParameterBlockValidateHelper;

namespace {
// Offsets in a region run from 0 to 0xFFFF, because transfer hands the device a 16-bit address.
constexpr u32 kRegionSpan = 0x10000;
constexpr u32 kMostValueBytes = 4;
}  // namespace

tHarloMacroPrimitive::tHarloMacroPrimitive(const tHarloDigitizerLink& link,
                                           tHarloDaughtercardRegMap& daughtercard,
                                           kbusb::tUSBEEAccess& eeprom)
    : link_(link), map_(*link.map), daughtercard_(daughtercard), eeprom_(eeprom) {}

// Members are destroyed in reverse order of declaration, so the cache and the fetcher go while the
// settings, timers and channels still exist.
tHarloMacroPrimitive::~tHarloMacroPrimitive() = default;

// A status that is already an error gives false with nothing raised, so the caller keeps the first
// error.
bool tHarloMacroPrimitive::checkOpen(tStatus2& status) const {
  if (status.isFatal()) return false;
  if (isOpen_ == 0) status.raise(nERTRC100::kStatusDigitizerNotOpen);
  return isOpen_ != 0;
}

// The limit applies to the offset within the region: 0x11FFF becomes 0xFFFF, where a count of 1
// passes and 2 is refused. The 64-bit sum keeps a huge count from wrapping round to a small end
// address.
bool tHarloMacroPrimitive::checkRange(u32 address, u32 count, tStatus2& status) {
  const u32 regionAddress = address >= kSecondRegion ? address - kSecondRegion : address;
  if (u64{regionAddress} + count <= kRegionSpan) return true;
  status.raise(nERTRC100::kStatusEEPROMRangeExceeded);
  return false;
}

// The third value of the reply, `state`, is dropped; callers get only busy and error.
bool tHarloMacroPrimitive::pollDigitizer(u8& busy, u8& error, tStatus2& status) {
  if (status.isFatal()) return false;
  if (link_.digitizer == nullptr) {
    status.raise(nERTRC100::kStatusMissingObject);
    return false;
  }
  u32 state = 0;
  link_.digitizer->callMethod15(busy, error, state, status);
  return status.isNotFatal();
}

// Expects an address already relative to its region. A count of 100 goes as 40, 40 and 20 bytes at
// address, address + 40 and address + 80. The first error ends the loop, and chunks already moved
// stay moved.
void tHarloMacroPrimitive::transfer(bool write, bool secondRegion, u32 address, u32 count, u8* buffer,
                                    tStatus2& status) {
  if (status.isFatal()) return;
  for (u32 done = 0; done < count && status.isNotFatal();) {
    const u32 chunk = std::min(kEEPROMChunk, count - done);
    const auto at = static_cast<u16>(address + done);
    if (write) {
      const std::span<const u8> bytes(buffer + done, chunk);
      if (secondRegion) {
        eeprom_.callMethod01(at, bytes, status);
      } else {
        eeprom_.callMethod03(at, bytes, status);
      }
    } else {
      nKOSVA::tVector<u8> bytes;
      if (secondRegion) {
        eeprom_.callMethod00(at, static_cast<u16>(chunk), bytes, status);
      } else {
        eeprom_.callMethod02(at, static_cast<u16>(chunk), bytes, status);
      }
      if (status.isFatal()) return;
      // A reply that carries less than its chunk leaves no byte of the buffer unaccounted for.
      if (bytes.size() < chunk) return status.raise(nERTRC100::kStatusInvalidRequest);
      std::copy_n(bytes.begin(), chunk, buffer + done);
    }
    done += chunk;
  }
}

// The lowest address holds the lowest byte: 0x34 then 0x12 reads as 0x1234. A count above 4 is cut
// to 4, and a count of 0 or a failed read gives 0.
u32 tHarloMacroPrimitive::readEEPROMValue(u32 address, tStatus2& status, u32 count) {
  u8 bytes[kMostValueBytes] = {};
  count = std::min(count, kMostValueBytes);
  if (count == 0) return 0;
  readEEPROMBlock(address, count, bytes, status);
  u32 value = 0;
  for (u32 i = 0; i < count && status.isNotFatal(); ++i) value |= u32{bytes[i]} << (8 * i);
  return value;
}

void tHarloMacroPrimitive::readEEPROMBlock(u32 address, u32 count, u8* buffer, tStatus2& status) {
  if (status.isFatal()) return;
  if (buffer == nullptr) return status.raise(nERTRC100::kStatusEEPROMBufferMissing);
  if (checkRange(address, count, status)) transfer(false, false, address, count, buffer, status);
}

// Splits the value in the byte order readEEPROMValue joins: 0x1234 with a count of 2 is stored as
// 0x34, 0x12.
void tHarloMacroPrimitive::writeEEPROMValue(u32 address, u32 value, tStatus2& status, u32 count) {
  u8 bytes[kMostValueBytes] = {};
  count = std::min(count, kMostValueBytes);
  if (count == 0) return;
  for (u32 i = 0; i < count; ++i) bytes[i] = static_cast<u8>(value >> (8 * i));
  writeEEPROMBlock(address, count, bytes, status);
}

void tHarloMacroPrimitive::writeEEPROMBlock(u32 address, u32 count, const u8* data, tStatus2& status) {
  if (status.isFatal()) return;
  if (u64{address} + count > kEEPROMSize) return status.raise(nERTRC100::kStatusEEPROMRangeExceeded);
  if (data == nullptr) return status.raise(nERTRC100::kStatusEEPROMBufferMissing);
  // transfer takes one writable buffer for both directions, so the const data is copied first.
  nKOSVA::tVector<u8> copy;
  if (!copy.assign(std::span<const u8>(data, count))) return status.raise(nERTRC100::kStatusAllocationFailed);
  transfer(true, false, address, count, copy.data(), status);
}

// This device needs no step of its own around a write.
void tHarloMacroPrimitive::prepareWrite(tStatus2&) {}
void tHarloMacroPrimitive::finishWrite(tStatus2&) {}

void tHarloMacroPrimitive::open(tStatus2& status) {
  if (status.isFatal()) return;
  eepromCache_ = nERTRC100::makeOwned<tCacheEeprom>(status, 1, kEEPROMSize, *this);
  channels_.clear();
  // Room for both channels is secured here, so the pushBack calls below have no allocation left to
  // fail. Each channel keeps a pointer to sleepingTimers_, which is why this object must stay
  // where it is.
  if (!channels_.reserve(kChannelCount)) return status.raise(nERTRC100::kStatusAllocationFailed);
  for (u32 index = 0; index < kChannelCount && status.isNotFatal(); ++index) {
    channels_.pushBack(tHarloChannel(map_, daughtercard_, &sleepingTimers_, index));
    channels_[index].setDefaults(status);
  }
  clockDivider_.attach(map_, status);
  routing_.attach(map_, status);
  triggerA_.attach(map_, status);
  triggerB_.attach(map_, status);
  state_.timing = {};
  state_.running = 0;
  state_.stoppedEarly = 0;
  // Set last, so a first open that fails part way leaves checkOpen refusing.
  if (status.isNotFatal()) isOpen_ = 1;
}

// Has no checkOpen: before open, the clock divider is unattached and raises the error itself.
void tHarloMacroPrimitive::configure(const tDigitizerConfig& settings, tStatus2& status) {
  if (status.isFatal()) return;
  clockDivider_.configure(settings, status);
  triggerA_.configure(settings, status);
  triggerB_.configure(settings, status);
  for (tHarloChannel& channel : channels_) channel.configure(settings, status);
  tHarloTiming::configure(state_.timing, map_, settings, status);
  map_.bus().flushWrites(status);
  if (status.isFatal()) return;
  // Kept only once the registers have been written without error; after a failure the previous
  // settings remain. Copying the groups reports a lack of memory only through their flag, hence
  // the check below.
  settings_ = settings;
  if (settings_.groups.allocationFailed()) status.raise(nERTRC100::kStatusAllocationFailed);
}

// The analog path must have settled before the run bit is set. If a wait fails, the lists are not
// cleared, so the next start waits on them again.
void tHarloMacroPrimitive::start(tStatus2& status) {
  if (!checkOpen(status)) return;
  sleepingTimers_.waitAll(status);
  spinningTimers_.waitAll(status);
  if (status.isFatal()) return;
  sleepingTimers_.clear();
  spinningTimers_.clear();
  map_.setAndFlush(tTovanDigitizerRegisterMap::kRun, 1, 0, &status);
  if (status.isFatal()) return;
  state_.running = 1;
  state_.stoppedEarly = 0;
}

void tHarloMacroPrimitive::createFetcher(tStatus2& status) {
  if (status.isNotFatal()) status.raise(nERTRC100::kStatusDigitizerSetupRefused);
}

// The fetcher is detached before it is destroyed; with an error in the status it stays in place.
void tHarloMacroPrimitive::releaseFetcher(tStatus2& status) {
  if (status.isFatal() || fetcher_ == nullptr) return;
  fetcher_->detach();
  fetcher_.reset();
}

void tHarloMacroPrimitive::pulseRoutingLine(u32 line, tStatus2& status) {
  if (checkOpen(status)) routing_.pulseLine(line, status);
}

// Busy is read before the run bit is cleared, since afterwards it would no longer tell whether the
// acquisition was cut short. When the poll fails, the run bit is left alone. `running` stays 1
// until clearRunFlags, so a failed stop can be repeated.
void tHarloMacroPrimitive::stop(tStatus2& status) {
  if (status.isFatal() || state_.running != 1) return;
  u8 busy = 0;
  u8 error = 0;
  if (!pollDigitizer(busy, error, status)) return;
  map_.setAndFlush(tTovanDigitizerRegisterMap::kRun, 0, 0, &status);
  if (busy != 0) state_.stoppedEarly = 1;
}

void tHarloMacroPrimitive::clearRunFlags(tStatus2& status) {
  if (!checkOpen(status)) return;
  state_.running = 0;
  state_.stoppedEarly = 0;
}

// Only first-region requests can use the cache. Address 8200 goes straight to offset 8 of the
// second region whatever useCache says. A count of 0 in range succeeds without touching the
// device.
void tHarloMacroPrimitive::accessEEPROM(bool write, u32 address, u32 count, u8* buffer, u32 useCache,
                                        tStatus2& status) {
  if (!checkOpen(status)) return;
  if (buffer == nullptr && count != 0) return status.raise(nERTRC100::kStatusEEPROMBufferMissing);
  if (!checkRange(address, count, status) || count == 0) return;
  const bool secondRegion = address >= kSecondRegion;
  if (!secondRegion && useCache != 0 && eepromCache_ != nullptr) {
    if (write) return eepromCache_->writeEEPROMBlock(address, count, buffer, status);
    return eepromCache_->readEEPROMBlock(address, count, buffer, status);
  }
  // A failed write also invalidates the cache below, because earlier chunks may have reached the
  // device.
  transfer(write, secondRegion, secondRegion ? address - kSecondRegion : address, count, buffer, status);
  // The cache's copy may no longer be what the device holds.
  if (write && !secondRegion && eepromCache_ != nullptr) eepromCache_->invalidate();
}

// A write is flushed at once so that it does not stay held on the bus; it answers 0, as does a
// refused call.
u32 tHarloMacroPrimitive::accessRegister(bool write, u32 value, u32 address, tStatus2& status) {
  if (!checkOpen(status)) return 0;
  nACQRT100::iDigitizerBus& bus = map_.bus();
  if (!write) return bus.readRegister(0, address, status);
  bus.writeRegister(0, address, value, status);
  bus.flushWrites(status);
  return 0;
}

void tHarloMacroPrimitive::readEEPROM(nOBMOD100::iObjectReader* reader, nOBMOD100::iObjectWriter* writer,
                                      tStatus2& status) {
  if (status.isFatal()) return;
  if (reader == nullptr || writer == nullptr) return status.raise(nERTRC100::kStatusMissingObject);
  i32 code = 0;
  const u32 address = reader->readU32(code);
  const u32 count = reader->readU32(code);
  tParameterBlockValidateHelper::mergeBlockStatus(tStatus2(code), status);
  // The range is checked before the buffer is sized, so a request cannot ask for more than 65536
  // bytes of memory.
  if (status.isFatal() || !checkOpen(status) || !checkRange(address, count, status)) return;
  nKOSVA::tVector<u8> bytes;
  if (!bytes.resize(count)) return status.raise(nERTRC100::kStatusAllocationFailed);
  accessEEPROM(false, address, count, bytes.data(), 1, status);
  if (status.isFatal()) return;
  // Reset so that the second merge reports the writer's result alone.
  code = 0;
  for (u8 value : bytes) writer->writeU8(value, code);
  tParameterBlockValidateHelper::mergeBlockStatus(tStatus2(code), status);
}

void tHarloMacroPrimitive::writeEEPROM(nOBMOD100::iObjectReader* reader, tStatus2& status) {
  if (status.isFatal()) return;
  if (reader == nullptr) return status.raise(nERTRC100::kStatusMissingObject);
  i32 code = 0;
  const u32 address = reader->readU32(code);
  const u32 count = reader->readU32(code);
  // With a count of 10 and 8 bytes left the request fails here, before any allocation. An error
  // from reading the header fields is kept instead.
  if (code == 0 && count > reader->getRemaining()) code = nERTRC100::kStatusBlockTooShort;
  tParameterBlockValidateHelper::mergeBlockStatus(tStatus2(code), status);
  if (status.isFatal() || !checkOpen(status) || !checkRange(address, count, status)) return;
  nKOSVA::tVector<u8> bytes;
  if (!bytes.resize(count)) return status.raise(nERTRC100::kStatusAllocationFailed);
  for (u8& value : bytes) value = reader->readU8(code);
  tParameterBlockValidateHelper::mergeBlockStatus(tStatus2(code), status);
  // Does nothing if reading the bytes failed, as checkOpen turns away a status in error.
  accessEEPROM(true, address, count, bytes.data(), 1, status);
}

}  // namespace nDGZRT4ACQRT100
