#pragma once
// Requests to a peer kernel driver that offers an interface on the board's device node: one internal
// I/O control request without buffers, sent synchronously, whose outcome lands in a fixed-layout
// status record that names the component, source path and line that set it.
#include <cstddef>

#include "platform/busdv/tDeviceTree.h"
#include "platform/kernel/tDeviceObject.h"

namespace nPingPong {

// Native byte order; the texts, the line and the extension exist only in a record of 208 bytes or more.
struct tStatusRecord {
  static constexpr u32 kFullSize = 208;
  static constexpr std::size_t kTagSize = 10;
  static constexpr std::size_t kPathSize = 101;
  static constexpr std::size_t kExtensionCount = 10;

  u32 size = kFullSize;
  i32 code = 0;
  char component[kTagSize] = {};
  char path[kPathSize] = {};
  u8 alignment0 = 0;
  u32 line = 0;
  u8 alignment1[4] = {};
  u64 extension[kExtensionCount] = {};
};
static_assert(sizeof(tStatusRecord) == tStatusRecord::kFullSize);
static_assert(offsetof(tStatusRecord, component) == 8 && offsetof(tStatusRecord, path) == 18 &&
              offsetof(tStatusRecord, line) == 120 && offsetof(tStatusRecord, extension) == 128);

// The tag of the peer's interface on the device node (the bytes l, s, s, o), and what it offers.
inline constexpr u32 kPeerInterfaceTag = 0x6F73736C;
struct tPeerInterface {
  nKERNEL::tDeviceObject* deviceObject = nullptr;
};
// Device type 0x22, function 1, neither buffered nor direct, any access.
inline constexpr u32 kIoctlResetPort = 0x220007;

// Records `code` when the record holds 0 and the code is not, or a warning and the code is an error;
// false when the record stays as it was.
bool setStatusRecord(tStatusRecord& record, i32 code, const char* tag, const char* path, u32 line);
// Records the translation of an NT status (-50150 for one the table lacks); 0 and 0x103 change nothing.
void setStatusFromNtStatus(u32 ntStatus, tStatusRecord& record, const char* tag, const char* path, u32 line);
// Sends the request to the peer and records its outcome. Blocks until the peer completes it.
void sendIoctl(nKERNEL::tDeviceObject* peer, tStatusRecord& record);
// Finds the peer's interface on `node` and sends it the request; -50004 without one.
void sendToPeer(const nBUSDV100::tDeviceTreeNode& node, tStatusRecord& record);

}  // namespace nPingPong

// Merges `source` into `destination` by the rule of setStatusRecord; false when nothing changed.
bool copyPingPongRecord(nPingPong::tStatusRecord& destination, const nPingPong::tStatusRecord& source);
