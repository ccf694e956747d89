#include "source/firmware/tPyrrinFirmwareUpdaterPrimitive.h"

#include <algorithm>
#include <array>

namespace nACQRT100 {

using nERTRC100::kComponentModule;
using nERTRC100::kStatusInvalidRequest;

namespace {
constexpr const char* kFile = "tPyrrinFirmwareUpdaterPrimitive";
constexpr nBUSDV100::tControlStreamParameterUSB kEndpointZero{nBUSDV100::kStreamKindControl, 0};
}  // namespace

tPyrrinFirmwareUpdaterPrimitive::tPyrrinFirmwareUpdaterPrimitive(u32 deviceId, tStatus2& status)
    : device_(findUSBDevice(deviceId, status, kFile)) {}

void tPyrrinFirmwareUpdaterPrimitive::loadSection(nRSLAY100::iControlParameterBlock& in, u32 length,
                                                  u8 request, u16 address, bool holdReset, tStatus2& status) {
  if (status.isFatal()) return;
  tUSBStreamHold data(device_, kEndpointZero, status, kFile);
  tUSBStreamHold reset(device_, kEndpointZero, status, kFile);
  u8* piece = data.lend(kChunk, status);
  u8* resetByte = reset.lend(1, status);
  const auto setReset = [&](u8 held) {
    if (status.isFatal()) return;
    *resetByte = held;
    reset.control(kRequestTypeVendorOut, kRequestCpuReset, kCpuResetAddress, 0, 1, status);
  };
  if (holdReset) setReset(1);
  std::array<u8, kChunk> written{};
  u16 at = address;
  for (u32 left = length; left > 0 && status.isNotFatal();) {
    const u32 n = std::min(left, kChunk);
    for (u32 i = 0; i < n; ++i) {
      i32 word = 0;
      written[i] = in.readU8(word);
      if (word != 0) {
        status.raise(kStatusInvalidRequest, kComponentModule, kFile);
        return;
      }
    }
    std::copy_n(written.begin(), n, piece);
    data.control(kRequestTypeVendorOut, request, at, 0, n, status);
    if (status.isFatal()) break;
    // The read-back lands in the buffer that held the piece: filled with the complement first, a byte
    // the controller does not send back cannot pass for the byte written.
    for (u32 i = 0; i < n; ++i) piece[i] = static_cast<u8>(~written[i]);
    data.control(kRequestTypeVendorIn, request, at, 0, n, status);
    if (status.isNotFatal() && !std::equal(written.begin(), written.begin() + n, piece))
      status.raise(kStatusInvalidRequest, kComponentModule, kFile);
    at = static_cast<u16>(at + n);
    left -= n;
  }
  if (holdReset) setReset(0);
}

u16 tPyrrinFirmwareUpdaterPrimitive::readFirmwareVersion(tStatus2& status) {
  if (status.isFatal()) return 0;
  tUSBStreamHold stream(device_, kEndpointZero, status, kFile);
  const u8* bytes = stream.lend(2, status);
  stream.control(kRequestTypeVendorIn, kRequestVersion, 0, 0, 2, status);
  if (status.isFatal()) return 0;
  return static_cast<u16>(bytes[0] | (bytes[1] << 8));
}

}  // namespace nACQRT100
