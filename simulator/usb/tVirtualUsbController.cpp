#include "simulator/usb/tVirtualUsbController.h"

#include <algorithm>

namespace nSim {

using nBUSDV100::kRequestTypeDeviceToHost;
using nERTRC100::tStatus2;

namespace {
constexpr std::size_t kMemorySize = 0x10000;
constexpr u16 kLanguageEnglishUS = 0x0409;
}  // namespace

tVirtualUsbController::tVirtualUsbController()
    : program_(kMemorySize), external_(kMemorySize), second_(kMemorySize) {
  descriptor_[nBUSDV100::kUSBDescriptorLength] = 18;
  descriptor_[nBUSDV100::kUSBDescriptorType] = 1;
  descriptor_[nBUSDV100::kUSBVersion] = 0x0200;
  descriptor_[nBUSDV100::kUSBMaxPacketSize0] = 64;
  descriptor_[nBUSDV100::kUSBConfigurationCount] = 1;
}

std::vector<u8>* tVirtualUsbController::memoryFor(u8 request) {
  switch (request) {
    case kRequestProgramMemory:
      return &program_;
    case kRequestExternalMemory:
      return &external_;
    case kRequestSecondMemory:
      return &second_;
    default:
      return nullptr;
  }
}

u32 tVirtualUsbController::control(u32 endpoint, const nBUSDV100::tUSBSetupPacket& setup, std::span<u8> data,
                                   tStatus2& status) {
  if (status.isFatal()) return 0;
  std::lock_guard guard(lock_);
  const bool in = (setup.requestType & kRequestTypeDeviceToHost) != 0;
  std::size_t length = std::min<std::size_t>(setup.length, data.size());
  std::vector<u8>* memory = memoryFor(setup.request);
  if (const auto found = shortened_.find(setup.request);
      in && memory != nullptr && found != shortened_.end()) {
    length = std::min<std::size_t>(length, found->second);
    shortened_.erase(found);
  }
  if (in) {
    std::fill_n(data.begin(), length, u8{0});
    if (setup.request == kRequestVersion) {
      const u8 version[2] = {static_cast<u8>(version_), static_cast<u8>(version_ >> 8)};
      std::copy_n(version, std::min<std::size_t>(length, 2), data.begin());
    } else if (memory != nullptr) {
      for (std::size_t i = 0; i < length; ++i) {
        const auto address = static_cast<u16>(setup.value + i);
        data[i] = (*memory)[address];
        auto& corrupt = corrupt_[setup.request];
        const auto found = std::find(corrupt.begin(), corrupt.end(), address);
        if (found != corrupt.end()) {
          data[i] ^= 1;
          corrupt.erase(found);
        }
      }
    } else if (const auto answer = answers_.find(setup.request); answer != answers_.end()) {
      std::copy_n(answer->second.begin(), std::min(length, answer->second.size()), data.begin());
    }
  } else if (memory != nullptr) {
    for (std::size_t i = 0; i < length; ++i) {
      const auto address = static_cast<u16>(setup.value + i);
      (*memory)[address] = data[i];
      if (setup.request == kRequestProgramMemory && address == kCpuResetAddress) {
        cpuReset_ = (data[i] & 1) != 0;
        cpuResetWrites_.push_back(data[i]);
      }
    }
  }
  controlLog_.push_back(
      {endpoint, setup, {data.begin(), data.begin() + static_cast<std::ptrdiff_t>(length)}});
  return static_cast<u32>(length);
}

u32 tVirtualUsbController::bulk(u32 endpoint, u32 direction, std::span<u8> data, tStatus2& status) {
  if (status.isFatal()) return 0;
  tBulkSink sink;
  {
    std::lock_guard guard(lock_);
    if (direction == nBUSDV100::kDirectionDeviceToHost) std::fill(data.begin(), data.end(), u8{0});
    sink = sink_;
  }
  // Outside the lock: a programmer that takes the data may answer through the board.
  if (sink && direction == nBUSDV100::kDirectionHostToDevice) sink(endpoint, data);
  return static_cast<u32>(data.size());
}

nBUSDV100::iUSBBulkStream* tVirtualUsbController::pipe(u32 endpoint, u32 direction) {
  std::lock_guard guard(lock_);
  const auto found = pipes_.find((u64{endpoint} << 32) | direction);
  return found == pipes_.end() ? nullptr : found->second;
}

void tVirtualUsbController::connectPipe(u32 endpoint, u32 direction, nBUSDV100::iUSBBulkStream& stream) {
  std::lock_guard guard(lock_);
  pipes_[(u64{endpoint} << 32) | direction] = &stream;
}

u32 tVirtualUsbController::descriptorField(u32 attribute) const {
  return attribute < descriptor_.size() ? descriptor_[attribute] : 0;
}

bool tVirtualUsbController::stringDescriptor(u32 index, u16 language, std::vector<u8>& text) const {
  if (language != kLanguageEnglishUS) return false;
  const auto found = strings_.find(index);
  if (found == strings_.end()) return false;
  text = found->second;
  return true;
}

void tVirtualUsbController::setDescriptorField(u32 attribute, u32 value) {
  std::lock_guard guard(lock_);
  if (attribute < descriptor_.size()) descriptor_[attribute] = value;
}

void tVirtualUsbController::setString(u32 index, std::u16string_view text) {
  std::lock_guard guard(lock_);
  std::vector<u8> bytes;
  for (const char16_t c : text) {
    bytes.push_back(static_cast<u8>(c));
    bytes.push_back(static_cast<u8>(c >> 8));
  }
  strings_[index] = std::move(bytes);
}

void tVirtualUsbController::corruptNextRead(u8 request, u16 address) {
  std::lock_guard guard(lock_);
  corrupt_[request].push_back(address);
}

void tVirtualUsbController::shortenNextRead(u8 request, u32 length) {
  std::lock_guard guard(lock_);
  shortened_[request] = length;
}

void tVirtualUsbController::answerRequest(u8 request, std::vector<u8> bytes) {
  std::lock_guard guard(lock_);
  answers_[request] = std::move(bytes);
}

void tVirtualUsbController::setBulkSink(tBulkSink sink) {
  std::lock_guard guard(lock_);
  sink_ = std::move(sink);
}

std::vector<u8> tVirtualUsbController::memory(u8 request, u16 address, u32 length) {
  std::lock_guard guard(lock_);
  std::vector<u8> bytes;
  const std::vector<u8>* memory = memoryFor(request);
  for (u32 i = 0; memory != nullptr && i < length; ++i)
    bytes.push_back((*memory)[static_cast<u16>(address + i)]);
  return bytes;
}

bool tVirtualUsbController::cpuHeldInReset() {
  std::lock_guard guard(lock_);
  return cpuReset_;
}

std::vector<u8> tVirtualUsbController::cpuResetWrites() {
  std::lock_guard guard(lock_);
  return cpuResetWrites_;
}

std::vector<tUsbControlTransfer> tVirtualUsbController::controlLog() {
  std::lock_guard guard(lock_);
  return controlLog_;
}

}  // namespace nSim
