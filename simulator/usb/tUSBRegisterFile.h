#pragma once
// The register file of a virtual USB board, reached through the board's register-access object:
// 16-bit register addresses and 32-bit registers, every value least significant byte first. Method 0
// reads one register, method 1 takes a run of write records. It decodes its requests itself, so that a
// wrong width or order in the module shows as a wrong register rather than cancelling out.
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "platform/kosva/kosvaTypes.h"
#include "simulator/usb/tVirtualUsbBoard.h"

namespace nSim {

class tUSBRegisterFile {
 public:
  static constexpr u8 kMethodRead = 0;
  static constexpr u8 kMethodWrite = 1;
  static constexpr u32 kAddressWidth = 2;
  static constexpr u32 kDataWidth = 4;
  static constexpr u16 kClassKey = 0x0A00;

  struct tAccess {
    bool isWrite;
    u32 address;
    u32 value;
    bool operator==(const tAccess&) const = default;
  };

  // Answers one request: `arguments` are the request's bytes after its 8-byte header, `replyValues`
  // receives what follows the reply's status record. Returns the reply's status code: -50150 for a
  // malformed argument, -50256 for an unknown method, or the code of an injected failure.
  i32 answer(u8 method, std::span<const u8> arguments, std::vector<u8>& replyValues);

  // Answers the board's requests to the register-access class from now on.
  void serve(tVirtualUsbBoard& board);

  void set(u32 address, u32 value);
  u32 get(u32 address) const;
  // Registers never written read as 0.
  std::vector<tAccess> log() const;
  // Forgets the accesses logged so far; the values stay.
  void clearLog();
  // The sizes of the write requests taken, in bytes of records, in order.
  std::vector<u32> writeRequestSizes() const;
  // Answers the `ordinal`-th write request from now (0 the next) with `code`, applying none of it.
  void failWriteRequest(u32 ordinal, i32 code);

  // A board whose registers do more than hold a value: `readSide` may answer a read in place of the
  // value last written, and `onWrite` hears each write after it is stored. Both are called under the
  // file's lock and must not call back into it.
  void setReadSide(std::function<std::optional<u32>(u32 address, u32 written)> readSide);
  void setWriteObserver(std::function<void(u32 address, u32 value)> onWrite);

 private:
  static bool arrayOf(std::span<const u8> arguments, std::span<const u8>& content);
  static u32 littleEndian(std::span<const u8> bytes);

  mutable std::mutex lock_;
  std::map<u32, u32> registers_;
  std::vector<tAccess> log_;
  std::vector<u32> writeSizes_;
  u32 writesUntilFailure_ = 0;
  i32 failureCode_ = 0;
  std::function<std::optional<u32>(u32, u32)> readSide_;
  std::function<void(u32, u32)> onWrite_;
};

}  // namespace nSim
