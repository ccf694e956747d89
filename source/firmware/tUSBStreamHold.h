#pragma once
// One open stream of a USB device object with at most one transfer buffer, both given back when the
// hold ends, each with a scratch status merged into the caller's, whatever failed before.
#include "platform/busdv/tDeviceTree.h"

namespace nACQRT100 {

using nERTRC100::tStatus2;

// The USB device object of a device id: null with -50352 when there is no device tree; null without
// an error when the tree holds no USB device under the id.
nBUSDV100::tUSBDevice* findUSBDevice(u32 deviceId, tStatus2& status, const char* file);

class tUSBStreamHold {
 public:
  // Opens the stream; without a device object raises -50300 for `file`.
  template <class Parameter>
  tUSBStreamHold(nBUSDV100::tUSBDevice* device, const Parameter& parameter, tStatus2& status,
                 const char* file)
      : device_(device), status_(status) {
    if (status.isFatal()) return;
    if (device == nullptr) {
      status.raise(nERTRC100::kStatusContextRemoving, nERTRC100::kComponentModule, file);
      return;
    }
    stream_ = device->openStream(parameter, status);
  }
  ~tUSBStreamHold();
  tUSBStreamHold(const tUSBStreamHold&) = delete;
  tUSBStreamHold& operator=(const tUSBStreamHold&) = delete;

  // Lends the hold's buffer of `length` bytes (null for 0 or under an error).
  u8* lend(u32 length, tStatus2& status);
  u8* buffer() const { return buffer_; }
  // A control transfer of the buffer's first `length` bytes.
  void control(u8 requestType, u8 request, u16 value, u16 index, u32 length, tStatus2& status);
  void bulk(u32 length, tStatus2& status);

 private:
  nBUSDV100::tUSBDevice* device_;
  tStatus2& status_;
  nBUSDV100::tUSBStream* stream_ = nullptr;
  u8* buffer_ = nullptr;
};

}  // namespace nACQRT100
