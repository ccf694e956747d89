#pragma once
// USB device access: a board's USB device object opens control and bulk streams, each lending
// transfer buffers and moving one transfer at a time, answers its device and string descriptors and
// keeps numbered attributes. The device object reaches the board through iUSBDeviceHardware.
// Every operation that takes a status does nothing when it already holds an error.
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <thread>

#include <vector>

#include "platform/busdv/iUSBBulkStream.h"
#include "platform/ertrc/tStatus2.h"
#include "platform/obmod/tObject.h"

namespace nBUSDV100 {

using nERTRC100::tStatus2;

inline constexpr u32 kStreamKindControl = 3;
inline constexpr u32 kDirectionHostToDevice = 1;
inline constexpr u32 kDirectionDeviceToHost = 2;
// Bit 7 of a request type: the data stage goes from the device to the host.
inline constexpr u8 kRequestTypeDeviceToHost = 0x80;

struct tControlStreamParameterUSB {
  u32 kind = kStreamKindControl;
  u32 endpoint = 0;
};
struct tBulkStreamParameterUSB {
  u32 direction = kDirectionHostToDevice;
  u32 endpoint = 0;
};
// An interrupt endpoint is read as a bulk endpoint in the device-to-host direction.
struct tInterruptStreamParameterUSB {
  u32 direction = kDirectionDeviceToHost;
  u32 endpoint = 0;
};
// What one transfer of a bulk stream moves: a buffer of the stream and its length. The stream's bulk
// operations take this class or any class made from it.
class tTransferParameter : public nOBMOD100::tClassHead<tTransferParameter, "nBUSDV100::tTransferParameter"> {
 public:
  tTransferParameter() = default;
  tTransferParameter(u8* transferBuffer, u32 transferLength)
      : buffer(transferBuffer), length(transferLength) {}

  u8* buffer = nullptr;
  u32 length = 0;
};
class tTransferParameterUSBBulk final
    : public nOBMOD100::tClassHead<tTransferParameterUSBBulk, "nBUSDV100::tTransferParameterUSBBulk",
                                   tTransferParameter> {
 public:
  using tClassHead::tClassHead;
};
struct tTransferParameterUSBControl {
  u8* buffer = nullptr;
  u32 length = 0;  // the setup packet's length field
  u8 requestType = 0;
  u8 request = 0;
  u16 value = 0;
  u16 index = 0;
};

struct tUSBSetupPacket {
  u8 requestType = 0;
  u8 request = 0;
  u16 value = 0;
  u16 index = 0;
  u16 length = 0;
};

// Device-descriptor fields by attribute number, as the descriptor orders them.
enum tUSBDeviceAttribute : u32 {
  kUSBDescriptorLength = 0,
  kUSBDescriptorType = 1,
  kUSBVersion = 2,
  kUSBDeviceClass = 3,
  kUSBDeviceSubClass = 4,
  kUSBDeviceProtocol = 5,
  kUSBMaxPacketSize0 = 6,
  kUSBVendorId = 7,
  kUSBProductId = 8,
  kUSBManufacturerIndex = 9,
  kUSBSerialNumberIndex = 10,
  kUSBProductIndex = 11,
  kUSBDeviceRelease = 12,
  kUSBConfigurationCount = 13,
};
inline constexpr u32 kUSBAttributeCount = 14;

// What a board behind a device object does with transfers.
class iUSBDeviceHardware {
 public:
  // Runs one control transfer on endpoint `endpoint`. An out transfer's data are `data`; an in
  // transfer fills at most `data` and answers how many bytes the device sent. A refused request
  // raises its error.
  virtual u32 control(u32 endpoint, const tUSBSetupPacket& setup, std::span<u8> data, tStatus2& status) = 0;
  // One bulk transfer on `endpoint` in `direction`; answers the bytes moved.
  virtual u32 bulk(u32 endpoint, u32 direction, std::span<u8> data, tStatus2& status) = 0;
  // The device descriptor's fields, indexed by tUSBDeviceAttribute.
  virtual u32 descriptorField(u32 attribute) const = 0;
  // A string descriptor's text (16-bit characters, low byte first); false when there is none.
  virtual bool stringDescriptor(u32 index, u16 language, std::vector<u8>& text) const = 0;
  // The endpoint as a stream of whole transfers that a reader can wait on and cancel, as a packet
  // dispatcher's receiver does; null when the hardware moves only single transfers there.
  virtual iUSBBulkStream* pipe(u32 /*endpoint*/, u32 /*direction*/) { return nullptr; }

 protected:
  ~iUSBDeviceHardware() = default;
};

class tUSBDevice;
class tUSBTransfer;

// Told, on the transfer's own thread, that a submitted transfer has ended. `statusWord` holds the
// transfer's outcome (0, or the error that ended it; -50150 after an abort) and keeps what the
// observer merges into it.
class iTransferCompleteObserver {
 public:
  virtual void transferComplete(tUSBTransfer& transfer, u32 bytes, i32& statusWord) = 0;

 protected:
  ~iTransferCompleteObserver() = default;
};

// One open stream of a device. Buffers it lends must be given back before it closes.
class tUSBStream {
 public:
  // A buffer of n bytes, or null: -50352 when it cannot be had, -50150 for 0 bytes.
  u8* getTransferBuffer(u32 length, tStatus2& status);
  // Gives back a buffer of this stream and clears the pointer; null is ignored. Runs under an error.
  void freeTransferBuffer(u8*& buffer, tStatus2& status);
  // -50150 on a stream of the other kind, or with a buffer that is not this stream's or too short.
  void transfer(const tTransferParameter& parameter, tStatus2& status);
  void transfer(const tTransferParameterUSBControl& parameter, tStatus2& status);

  // A reusable transfer over a buffer of this stream, run on a thread of its own once submitted:
  // -50150 on a control stream or with a buffer that is not this stream's, -50352 when it cannot be
  // had. destroyTransfer aborts what is pending and clears the pointer; null is ignored.
  tUSBTransfer* createTransfer(const tTransferParameter& parameter, tStatus2& status);
  void destroyTransfer(tUSBTransfer*& transfer, tStatus2& status);
  // Points an idle transfer at another buffer of this stream: -50150 while it is pending or for a
  // buffer that is not this stream's. This and submitTransfer, called while the thread is still
  // telling the observer of the last end, wait for that to finish.
  void rearmTransfer(tUSBTransfer& transfer, const tTransferParameter& parameter, tStatus2& status);
  // Starts the transfer; `observer` hears its end. -50150 while it is still pending.
  void submitTransfer(tUSBTransfer& transfer, iTransferCompleteObserver& observer, tStatus2& status);
  // Ends a pending transfer, which then completes with -50150, and returns once its observer has been
  // told; nothing when none is pending.
  void abortTransfer(tUSBTransfer& transfer, tStatus2& status);

  bool isControl() const { return control_; }
  u32 endpoint() const { return endpoint_; }
  // The bulk or interrupt endpoint as the hardware's stream of whole transfers; null for a control
  // stream and for hardware without one.
  iUSBBulkStream* pipe();
  u32 buffersLent();

 private:
  friend class tUSBDevice;
  tUSBStream(tUSBDevice& device, bool control, u32 endpoint, u32 direction)
      : device_(device), control_(control), endpoint_(endpoint), direction_(direction) {}
  bool owns(const u8* buffer, u32 length);
  // Runs one submitted transfer to its end; answers the bytes moved.
  u32 run(const tTransferParameter& parameter, tStatus2& status);
  friend class tUSBTransfer;

  tUSBDevice& device_;
  bool control_;
  u32 endpoint_;
  u32 direction_;
  std::mutex lock_;                   // guards buffers_ and transfers_
  std::map<const u8*, u32> buffers_;  // lent buffers and their sizes
  std::map<const tUSBTransfer*, std::unique_ptr<tUSBTransfer>> transfers_;
};

// A bulk transfer of a stream, reused for one submission after another. Its thread waits in the
// hardware for the transfer's end and then tells the observer; it is never destroyed from there.
class tUSBTransfer {
 public:
  // Aborts what is pending and ends the thread.
  ~tUSBTransfer();
  tUSBTransfer(const tUSBTransfer&) = delete;
  tUSBTransfer& operator=(const tUSBTransfer&) = delete;

 private:
  friend class tUSBStream;
  tUSBTransfer(tUSBStream& stream, const tTransferParameter& parameter)
      : stream_(stream), parameter_(parameter) {}
  void body();
  void abort();
  // Called with lock_ held: while the thread is telling the observer of an end, a caller on another
  // thread waits until it has done so.
  void awaitTold(std::unique_lock<std::mutex>& guard);

  tUSBStream& stream_;
  std::mutex lock_;  // guards everything below
  std::condition_variable changed_;
  tTransferParameter parameter_;
  iTransferCompleteObserver* observer_ = nullptr;
  bool pending_ = false;    // submitted, its observer not yet told
  bool started_ = false;    // taken up by the thread
  bool moving_ = false;     // in the hardware
  bool notifying_ = false;  // its observer is being told
  bool aborted_ = false;
  bool exit_ = false;
  std::thread thread_;
};

class tUSBStringDescriptorProxy {
 public:
  u32 getSizeInBytes(tStatus2& status) const { return status.isFatal() ? 0 : static_cast<u32>(text_.size()); }
  // Null when the string is empty or the status holds an error.
  const u8* getText(tStatus2& status) const {
    return status.isFatal() || text_.empty() ? nullptr : text_.data();
  }

 private:
  friend class tUSBDeviceDescriptorProxy;
  std::vector<u8> text_;
};

class tUSBDeviceDescriptorProxy {
 public:
  // A descriptor field; an attribute past the descriptor raises -50150 and answers 0. 0 before the
  // proxy is filled.
  u32 get(u32 attribute, tStatus2& status) const;
  // Fills `string` with the descriptor (index, language); a string the device lacks stays empty.
  void populateStringDescriptor(u32 index, u16 language, tUSBStringDescriptorProxy& string,
                                tStatus2& status) const;

 private:
  friend class tUSBDevice;
  const tUSBDevice* device_ = nullptr;
};

class tUSBDevice {
 public:
  explicit tUSBDevice(iUSBDeviceHardware& hardware) : hardware_(hardware) {}
  // Every stream must have been closed.
  ~tUSBDevice() = default;
  tUSBDevice(const tUSBDevice&) = delete;
  tUSBDevice& operator=(const tUSBDevice&) = delete;

  // A stream, or null: -50150 for a control stream of another kind or a bulk stream without a
  // direction; -50352 when it cannot be stored.
  tUSBStream* openStream(const tControlStreamParameterUSB& parameter, tStatus2& status);
  tUSBStream* openStream(const tBulkStreamParameterUSB& parameter, tStatus2& status);
  tUSBStream* openStream(const tInterruptStreamParameterUSB& parameter, tStatus2& status) {
    return openStream(tBulkStreamParameterUSB{parameter.direction, parameter.endpoint}, status);
  }
  // Closes and clears the pointer; null is ignored. Runs under an error. Buffers still lent are freed
  // with the stream and raise -50150.
  void closeStream(tUSBStream*& stream, tStatus2& status);
  u32 streamsOpen();

  void populateDeviceDescriptor(tUSBDeviceDescriptorProxy& proxy, tStatus2& status) const;

  // Attributes the device's users publish; an unset one reads 0. A null value raises -50004.
  void setAttribute(u32 id, const u32* value, tStatus2& status);
  u32 getAttribute(u32 id);

 private:
  friend class tUSBStream;
  friend class tUSBDeviceDescriptorProxy;
  tUSBStream* open(bool control, u32 endpoint, u32 direction, tStatus2& status);

  iUSBDeviceHardware& hardware_;
  std::mutex lock_;  // guards streams_ and attributes_
  std::map<const tUSBStream*, std::unique_ptr<tUSBStream>> streams_;
  std::map<u32, u32> attributes_;
};

}  // namespace nBUSDV100
