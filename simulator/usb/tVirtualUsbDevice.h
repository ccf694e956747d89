#pragma once
// A whole virtual USB board as a machine's USB stack sees it: the controller answers the control
// endpoint and the descriptors, the packet board the two packet endpoints, the interrupt endpoint and
// the data endpoints that the firmware's taps feed and its output FIFO reads, and the board's own firmware
// answers who it is (its identity, with a version a test can set), the controller's packet size, its
// resets and update requests, its hardware verification, the endpoint managers of its data endpoints,
// each of which takes a transfer direction and starts only once configured and not yet started, and the
// requests whose effect it does not model: its routes, its calibration PWM and its line filters, of which
// it checks the arguments. On the six-id board, whose controller manages its data endpoints, an IN data
// endpoint hands the host transfers only while its manager has it started for transfers to the host: a read
// waits until then; an OUT data endpoint takes them only while started for transfers from the host, and
// before then stalls a write. The board's request fault counts the control requests beside the message
// packets, and stalls the one it fails.

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "simulator/usb/tVirtualUsbBoard.h"
#include "simulator/usb/tVirtualUsbController.h"
#include "simulator/usb/tVirtualUsbFlashEEPROM.h"

namespace nSim {

class tVirtualUsbDevice final : public nBUSDV100::iUSBDeviceHardware {
 public:
  static constexpr u32 kPacketInEndpoint = 0x81;
  static constexpr u32 kInterruptEndpoint = 0x83;
  // The firmware's taps send their samples here, apart from the packet replies.
  static constexpr u32 kSampleInEndpoint = 0x80 | tVirtualUsbBoard::kSampleEndpoint;
  // The OUT endpoints above the packet ones carry samples to the firmware's output FIFO; the IN
  // endpoints above the interrupt endpoint carry the firmware's samples, as the sample endpoint does.
  static constexpr u32 kFirstDataOutEndpoint = tVirtualUsbBoard::kFirstDataOut,
                       kLastDataOutEndpoint = tVirtualUsbBoard::kLastDataOut;
  static constexpr u32 kFirstDataInEndpoint = 0x80 | tVirtualUsbBoard::kFirstDataIn,
                       kLastDataInEndpoint = 0x80 | tVirtualUsbBoard::kLastDataIn;
  static constexpr u16 kIdentityKey = 0x0000;
  static constexpr u16 kControlKey = 0x02FE;
  static constexpr u16 kSoftResetKey = 0x0401;
  static constexpr u16 kDigitalPotKey = 0x0400;
  static constexpr u16 kVerificationKey = 0x0300;
  static constexpr u16 kEndpointManagerKey = 0x02FC;
  static constexpr u16 kRoutableKey = 0x0302, kCalPWMKey = 0x0304, kLineFilterKey = 0x032B;
  // The item of a stalled write's status that names the endpoint: "OUT endpoint 4 is not started for
  // transfers from the host".
  static constexpr u32 kStalledEndpointItem = 5;
  // The controller answers its reply-size question at this instance alone.
  static constexpr u16 kReplySizeInstance = 1;

  // `packetOutEndpoint` is the row's second bulk endpoint; `replySize` what the controller says the
  // replies of its packet IN endpoint hold; asked for another IN endpoint it has, it answers that
  // endpoint's packet size, and it refuses an endpoint it lacks.
  tVirtualUsbDevice(tVirtualUsbBoard::tKind kind, u32 packetOutEndpoint, u32 firmwareVersion, u16 replySize);

  u32 control(u32 endpoint, const nBUSDV100::tUSBSetupPacket& setup, std::span<u8> data,
              nERTRC100::tStatus2& status) override;
  u32 bulk(u32 endpoint, u32 direction, std::span<u8> data, nERTRC100::tStatus2& status) override;
  u32 descriptorField(u32 attribute) const override;
  bool stringDescriptor(u32 index, u16 language, std::vector<u8>& text) const override;
  nBUSDV100::iUSBBulkStream* pipe(u32 endpoint, u32 direction) override;

  tVirtualUsbBoard& board() { return board_; }
  tVirtualUsbController& controller() { return controller_; }
  // 2048 bytes on the one-id board, 1024 on the other.
  tVirtualUsbFlashEEPROM& flash() { return flash_; }
  void setFirmwareVersion(u32 version);
  // The endpoint managers' states by endpoint: configured, started.
  enum class tEndpointState { stopped, configured, started };
  tEndpointState endpointState(u16 endpoint);
  // The IN data endpoints of the six-id board at which a read waited for its manager's start since the
  // endpoint last started, as "a read waited at IN endpoint 4, which is not started for transfers to the
  // host", joined by "; "; empty when there is none.
  std::string unstartedReads();

 private:
  tVirtualUsbBoard board_;
  tVirtualUsbController controller_;
  tVirtualUsbFlashEEPROM flash_;
  u32 packetOutEndpoint_;
  void endpointManager(const tUsbRequest& request, tUsbReply& reply);

  // A data endpoint of the six-id board, which moves transfers only while its manager has it started for
  // transfers in its own direction: an IN endpoint's reads wait until then, or until the stream is cancelled;
  // an OUT endpoint answers a write before then as a stalled endpoint does.
  class tManagedEndpoint final : public nBUSDV100::iUSBBulkStream {
   public:
    tManagedEndpoint(tVirtualUsbDevice& device, u16 endpoint, u8 direction, nBUSDV100::iUSBBulkStream& stream)
        : device_(device), endpoint_(endpoint), direction_(direction), stream_(stream) {}
    u32 maxPacketSize() const override { return stream_.maxPacketSize(); }
    void write(std::span<const u8> transfer, nERTRC100::tStatus2& status) override;
    u32 read(std::span<u8> buffer, nERTRC100::tStatus2& status) override;
    void cancel() override;
    void resume() override;

   private:
    // Under the device's lock_: whether the manager has the endpoint started for transfers its way.
    bool startedLocked() const;
    // False when the stream was cancelled first.
    bool awaitStart(nERTRC100::tStatus2& status);

    tVirtualUsbDevice& device_;
    u16 endpoint_;
    u8 direction_;  // as the manager's configure names it: 1 to the host, 0 from it
    nBUSDV100::iUSBBulkStream& stream_;
    bool cancelled_ = false;  // under the device's lock_
  };
  // The stream of data endpoint `address` (IN or OUT) on the six-id board, made on first use.
  nBUSDV100::iUSBBulkStream& managed(u32 address, nBUSDV100::iUSBBulkStream& stream);

  std::mutex lock_;  // guards firmwareVersion_, endpoints_, directions_, managed_ and unstartedReads_
  // Told whenever an endpoint's state changes or a managed stream is cancelled.
  std::condition_variable endpointsChanged_;
  u32 firmwareVersion_;
  std::map<u16, tEndpointState> endpoints_;
  std::map<u16, u8> directions_;  // the transfer direction each endpoint was last configured with
  std::map<u32, std::unique_ptr<tManagedEndpoint>> managed_;
  std::set<u16> unstartedReads_;  // the endpoints a read waited at since they last started
};

}  // namespace nSim
