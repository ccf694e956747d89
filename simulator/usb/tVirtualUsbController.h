#pragma once
// The USB controller of a virtual USB board as its control and bulk endpoints show it: the
// controller's program memory behind vendor request 0xA0 with the CPU reset register at 0xE600, the
// two memories the loaded program serves with 0xA4 and 0xA5, the program's version (0xB0), the
// descriptors, and the bulk data endpoints, whose transfers a test or a programmer can take. Every
// control transfer is logged.
#include <array>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "platform/busdv/tUSBDevice.h"

namespace nSim {

struct tUsbControlTransfer {
  u32 endpoint = 0;
  nBUSDV100::tUSBSetupPacket setup;
  std::vector<u8> data;  // sent, or received by the host
};

class tVirtualUsbController final : public nBUSDV100::iUSBDeviceHardware {
 public:
  static constexpr u8 kRequestProgramMemory = 0xA0;
  static constexpr u8 kRequestExternalMemory = 0xA4;
  static constexpr u8 kRequestSecondMemory = 0xA5;
  static constexpr u8 kRequestVersion = 0xB0;
  static constexpr u16 kCpuResetAddress = 0xE600;
  using tBulkSink = std::function<void(u32 endpoint, std::span<const u8> data)>;

  tVirtualUsbController();

  u32 control(u32 endpoint, const nBUSDV100::tUSBSetupPacket& setup, std::span<u8> data,
              nERTRC100::tStatus2& status) override;
  u32 bulk(u32 endpoint, u32 direction, std::span<u8> data, nERTRC100::tStatus2& status) override;
  u32 descriptorField(u32 attribute) const override;
  bool stringDescriptor(u32 index, u16 language, std::vector<u8>& text) const override;
  // A connected endpoint's stream; null for any other.
  nBUSDV100::iUSBBulkStream* pipe(u32 endpoint, u32 direction) override;

  // Test side.
  void setDescriptorField(u32 attribute, u32 value);
  // A string (16-bit characters) under an index for language 0x0409.
  void setString(u32 index, std::u16string_view text);
  void setVersion(u16 version) { version_ = version; }
  // The next read-back of the byte at `address` of a memory (0xA0, 0xA4 or 0xA5) comes with bit 0 flipped.
  void corruptNextRead(u8 request, u16 address);
  // The next read of a memory (0xA0, 0xA4 or 0xA5) sends only its first `length` bytes; the rest of
  // the host's buffer is left as it was.
  void shortenNextRead(u8 request, u32 length);
  // Bytes a non-memory read request answers with; the rest of the data stage reads 0.
  void answerRequest(u8 request, std::vector<u8> bytes);
  // Takes every bulk transfer out (direction 1).
  void setBulkSink(tBulkSink sink);
  // Makes the endpoint a stream of whole transfers, a board's packet or sample endpoint.
  void connectPipe(u32 endpoint, u32 direction, nBUSDV100::iUSBBulkStream& stream);

  std::vector<u8> memory(u8 request, u16 address, u32 length);
  bool cpuHeldInReset();
  // The values written to the CPU reset register, in order.
  std::vector<u8> cpuResetWrites();
  std::vector<tUsbControlTransfer> controlLog();

 private:
  std::vector<u8>* memoryFor(u8 request);

  std::mutex lock_;  // guards everything below
  std::array<u32, nBUSDV100::kUSBAttributeCount> descriptor_{};
  std::map<u32, std::vector<u8>> strings_;
  std::vector<u8> program_;
  std::vector<u8> external_;
  std::vector<u8> second_;
  bool cpuReset_ = false;
  std::vector<u8> cpuResetWrites_;
  u16 version_ = 0;
  std::map<u8, std::vector<u8>> answers_;
  std::map<u8, std::vector<u16>> corrupt_;
  std::map<u8, u32> shortened_;
  tBulkSink sink_;
  std::map<u64, nBUSDV100::iUSBBulkStream*> pipes_;
  std::vector<tUsbControlTransfer> controlLog_;
};

}  // namespace nSim
