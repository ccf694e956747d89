#include "source/firmware/tUSBControlMessage.h"

#include <algorithm>

namespace nACQRT100 {

using nERTRC100::kComponentModule;

namespace {
constexpr const char* kControlFile = "tUSBControlMessage";
constexpr const char* kSerialFile = "tUSBSerialNumberPublisher";
constexpr const char* kStringFile = "tUSBStringDescriptorRetriever";

// -1 for a byte that is no hexadecimal digit.
int hexDigit(u8 c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}
}  // namespace

tUSBControlMessage::tUSBControlMessage(u32 deviceId, tStatus2& status)
    : device_(findUSBDevice(deviceId, status, kControlFile)) {}

void tUSBControlMessage::send(u8 endpoint, u8 requestType, u8 request, u16 value, u16 index, u16 length,
                              const u8* out, u8* in, tStatus2& status) {
  if (status.isFatal()) return;
  tUSBStreamHold stream(device_,
                        nBUSDV100::tControlStreamParameterUSB{nBUSDV100::kStreamKindControl, endpoint},
                        status, kControlFile);
  u8* buffer = stream.lend(length, status);
  if (out != nullptr && buffer != nullptr) std::copy_n(out, length, buffer);
  stream.control(requestType, request, value, index, length, status);
  if (in != nullptr && buffer != nullptr && status.isNotFatal()) std::copy_n(buffer, length, in);
}

void tUSBControlMessage::sendOut(u8 endpoint, u8 request, u16 value, u16 index, u16 length, const u8* bytes,
                                 tStatus2& status) {
  send(endpoint, kRequestTypeOut, request, value, index, length, bytes, nullptr, status);
}

void tUSBControlMessage::sendIn(u8 endpoint, u8 request, u16 value, u16 index, u16 length, u8* buffer,
                                tStatus2& status) {
  send(endpoint, kRequestTypeIn, request, value, index, length, nullptr, buffer, status);
}

tUSBStringDescriptorRetriever::tUSBStringDescriptorRetriever(nBUSDV100::tUSBDevice* device, u32 index,
                                                             tStatus2& status) {
  if (status.isFatal() || index == 0) return;
  if (device == nullptr) {
    status.raise(nERTRC100::kStatusContextRemoving, kComponentModule, kStringFile);
    return;
  }
  nBUSDV100::tUSBDeviceDescriptorProxy descriptor;
  device->populateDeviceDescriptor(descriptor, status);
  nBUSDV100::tUSBStringDescriptorProxy string;
  descriptor.populateStringDescriptor(index, kUSBLanguageEnglishUS, string, status);
  const u32 size = string.getSizeInBytes(status);
  const u8* text = string.getText(status);
  if (size == 0 || text == nullptr) return;
  for (u32 i = 0; i < size; ++i) bytes_.pushBack(text[i]);
  if (bytes_.allocationFailed()) status.raise(nERTRC100::kStatusAllocationFailed);
}

u32 tUSBSerialNumberPublisher::publish(tStatus2& status) {
  if (status.isFatal()) return 0;
  if (device_ == nullptr) {
    status.raise(nERTRC100::kStatusContextRemoving, kComponentModule, kSerialFile);
    return 0;
  }
  nBUSDV100::tUSBDeviceDescriptorProxy descriptor;
  device_->populateDeviceDescriptor(descriptor, status);
  const u32 index = descriptor.get(nBUSDV100::kUSBSerialNumberIndex, status);
  const tUSBStringDescriptorRetriever string(device_, index, status);
  u32 value = 0;
  u32 digits = 0;
  for (const u8 c : string.bytes()) {
    if (digits >= kMaxDigits) break;
    if (c == 0) continue;
    const int digit = hexDigit(c);
    if (digit < 0) {
      status.raise(nERTRC100::kStatusInvalidRequest, kComponentModule, kSerialFile);
      continue;
    }
    value = value * 16 + static_cast<u32>(digit);
    ++digits;
  }
  device_->setAttribute(kSerialNumberAttribute, &value, status);
  return value;
}

}  // namespace nACQRT100
