#pragma once
// A bulk or interrupt stream of a USB device: whole transfers go out and come in. A transfer travels
// in packets of the endpoint's packet size and ends with a short packet, or with an empty one when its
// length is a multiple of the packet size.
#include <span>

#include "platform/ertrc/tStatus2.h"

namespace nBUSDV100 {

class iUSBBulkStream {
 public:
  virtual ~iUSBBulkStream() = default;
  virtual u32 maxPacketSize() const = 0;
  // Sends one transfer. Does nothing when the status is an error.
  virtual void write(std::span<const u8> transfer, nERTRC100::tStatus2& status) = 0;
  // Blocks until a transfer has arrived or the stream is cancelled, then copies at most buffer.size()
  // bytes of it and answers the transfer's whole length. A cancelled stream answers 0 with -50150.
  virtual u32 read(std::span<u8> buffer, nERTRC100::tStatus2& status) = 0;
  // Ends every read in progress and every later one, so that a reader thread can stop.
  virtual void cancel() = 0;
  // Lets reads wait again after a cancel, for the next reader of a device that is still there.
  virtual void resume() = 0;
};

}  // namespace nBUSDV100
