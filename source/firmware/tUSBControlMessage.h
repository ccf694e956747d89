#pragma once
// Control transfers and descriptors straight on a board's USB device object, without the packet
// protocol: one control transfer the user-mode side asks for, one string descriptor, and the serial
// number that the device object publishes as its attribute 3.
#include "platform/kosva/tVector.h"
#include "source/firmware/tUSBStreamHold.h"

namespace nACQRT100 {

class tUSBControlMessage {
 public:
  // Vendor request, host to device; and a standard request, device to host, whatever the request.
  static constexpr u8 kRequestTypeOut = 0x40;
  static constexpr u8 kRequestTypeIn = 0x80;

  // -50352 when there is no device tree.
  tUSBControlMessage(u32 deviceId, tStatus2& status);

  // `bytes` must hold `length` bytes; with length 0 the setup packet goes alone.
  void sendOut(u8 endpoint, u8 request, u16 value, u16 index, u16 length, const u8* bytes, tStatus2& status);
  // `buffer` must have room for `length` bytes.
  void sendIn(u8 endpoint, u8 request, u16 value, u16 index, u16 length, u8* buffer, tStatus2& status);

 private:
  void send(u8 endpoint, u8 requestType, u8 request, u16 value, u16 index, u16 length, const u8* out, u8* in,
            tStatus2& status);

  nBUSDV100::tUSBDevice* device_;
};

inline constexpr u16 kUSBLanguageEnglishUS = 0x0409;

// The bytes of string descriptor `index` (language 0x0409); empty for index 0 or under an error.
// -50352 when they cannot be stored.
class tUSBStringDescriptorRetriever {
 public:
  tUSBStringDescriptorRetriever(nBUSDV100::tUSBDevice* device, u32 index, tStatus2& status);
  const nKOSVA::tVector<u8>& bytes() const { return bytes_; }

 private:
  nKOSVA::tVector<u8> bytes_;
};

class tUSBSerialNumberPublisher {
 public:
  static constexpr u32 kSerialNumberAttribute = 3;
  static constexpr u32 kMaxDigits = 8;

  explicit tUSBSerialNumberPublisher(nBUSDV100::tUSBDevice* device) : device_(device) {}

  // The first eight hexadecimal digits of the serial-number string as a number, published as the
  // device's attribute 3. Another character than 0 or a digit raises -50150; the number found is
  // answered but not published. 0 under an error.
  u32 publish(tStatus2& status);

 private:
  nBUSDV100::tUSBDevice* device_;
};

}  // namespace nACQRT100
