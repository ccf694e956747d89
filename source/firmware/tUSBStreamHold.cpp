#include "source/firmware/tUSBStreamHold.h"

namespace nACQRT100 {

nBUSDV100::tUSBDevice* findUSBDevice(u32 deviceId, tStatus2& status, const char* file) {
  if (status.isFatal()) return nullptr;
  nBUSDV100::iDeviceTree* tree = nBUSDV100::iDeviceTree::getDeviceTree();
  if (tree == nullptr) {
    status.raise(nERTRC100::kStatusAllocationFailed, nERTRC100::kComponentModule, file);
    return nullptr;
  }
  tStatus2 scratch;
  nBUSDV100::tDevice* device = tree->findDevice(deviceId, scratch);
  return device == nullptr ? nullptr : device->usbDevice();
}

tUSBStreamHold::~tUSBStreamHold() {
  if (stream_ == nullptr) return;
  tStatus2 freeing;
  stream_->freeTransferBuffer(buffer_, freeing);
  status_.merge(freeing);
  tStatus2 closing;
  device_->closeStream(stream_, closing);
  status_.merge(closing);
}

u8* tUSBStreamHold::lend(u32 length, tStatus2& status) {
  if (status.isFatal() || stream_ == nullptr || length == 0) return nullptr;
  buffer_ = stream_->getTransferBuffer(length, status);
  return buffer_;
}

void tUSBStreamHold::control(u8 requestType, u8 request, u16 value, u16 index, u32 length, tStatus2& status) {
  if (status.isFatal() || stream_ == nullptr) return;
  stream_->transfer(
      nBUSDV100::tTransferParameterUSBControl{buffer_, length, requestType, request, value, index}, status);
}

void tUSBStreamHold::bulk(u32 length, tStatus2& status) {
  if (status.isFatal() || stream_ == nullptr) return;
  stream_->transfer(nBUSDV100::tTransferParameterUSBBulk{buffer_, length}, status);
}

}  // namespace nACQRT100
