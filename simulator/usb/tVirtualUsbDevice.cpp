#include "simulator/usb/tVirtualUsbDevice.h"

namespace nSim {

namespace {

constexpr u8 kIdentity = 0;
constexpr u8 kReplySize = 13;
constexpr u32 kSerialIndex = 3;
// The framework's own version pair; the identity names the firmware's version as its oldest compatible
// one too.
constexpr u16 kFrameworkMajor = 1;
constexpr u16 kFrameworkMinor = 0;

}  // namespace

tVirtualUsbDevice::tVirtualUsbDevice(tVirtualUsbBoard::tKind kind, u32 packetOutEndpoint, u32 firmwareVersion,
                                     u16 replySize)
    : board_(kind),
      flash_(board_, kind == tVirtualUsbBoard::tKind::oneIdPolled ? 2048 : 1024),
      packetOutEndpoint_(packetOutEndpoint),
      firmwareVersion_(firmwareVersion) {
  controller_.setDescriptorField(nBUSDV100::kUSBSerialNumberIndex, kSerialIndex);
  controller_.setString(kSerialIndex, u"01A2B3C4");
  board_.onMethod(kIdentityKey, kIdentity, [this](const tUsbRequest&, tUsbReply& reply) {
    u32 version = 0;
    {
      std::lock_guard guard(lock_);
      version = firmwareVersion_;
    }
    reply.u16Value(kFrameworkMajor).u16Value(kFrameworkMinor).u32Value(version).u32Value(version);
    reply.byteArray({});
  });
  board_.onMethod(kControlKey, kReplySize, [replySize](const tUsbRequest&, tUsbReply& reply) {
    reply.u16Value(replySize).u8Value(0);
  });
}

void tVirtualUsbDevice::setFirmwareVersion(u32 version) {
  std::lock_guard guard(lock_);
  firmwareVersion_ = version;
}

u32 tVirtualUsbDevice::control(u32 endpoint, const nBUSDV100::tUSBSetupPacket& setup, std::span<u8> data,
                               nERTRC100::tStatus2& status) {
  if (status.isFatal()) return 0;
  if (const auto strike = board_.requestFault().count(tUsbRequestFault::tRequest::control)) {
    status.raise(strike->code);
    return 0;
  }
  return controller_.control(endpoint, setup, data, status);
}

u32 tVirtualUsbDevice::bulk(u32 endpoint, u32 direction, std::span<u8> data, nERTRC100::tStatus2& status) {
  return controller_.bulk(endpoint, direction, data, status);
}

u32 tVirtualUsbDevice::descriptorField(u32 attribute) const { return controller_.descriptorField(attribute); }

bool tVirtualUsbDevice::stringDescriptor(u32 index, u16 language, std::vector<u8>& text) const {
  return controller_.stringDescriptor(index, language, text);
}

nBUSDV100::iUSBBulkStream* tVirtualUsbDevice::pipe(u32 endpoint, u32 direction) {
  if (direction == nBUSDV100::kDirectionHostToDevice) {
    if (endpoint == packetOutEndpoint_) return &board_.bulkOut();
    const bool data = endpoint >= kFirstDataOutEndpoint && endpoint <= kLastDataOutEndpoint;
    return data ? &board_.dataOut(endpoint) : nullptr;
  }
  if (endpoint == kPacketInEndpoint) return &board_.bulkIn();
  if (endpoint == kSampleInEndpoint) return &board_.dataIn();
  if (endpoint == kInterruptEndpoint && board_.hasInterruptEndpoint()) return &board_.interrupt();
  const bool data = endpoint >= kFirstDataInEndpoint && endpoint <= kLastDataInEndpoint;
  return data ? &board_.dataIn(endpoint & 0x0F) : nullptr;
}

}  // namespace nSim
