#pragma once
// The library's framing around the request format: bytes 0-1 of a request, the 6-byte reply header,
// the event record, and the library's own requests to the device's event source. Every transfer on
// the bulk streams is one message; a reply names the request it answers by transaction id, sequence
// tag, class key and method, since a transaction id alone does not tell two requests apart.
#include "platform/kosva/kosvaTypes.h"

namespace nVNTLB100::nWire {

inline constexpr u32 kRequestVtid = 0;
inline constexpr u32 kRequestSequence = 1;
inline constexpr u32 kRequestMethod = 3;
inline constexpr u32 kRequestClassKey = 4;
inline constexpr u32 kRequestHeaderSize = 8;

inline constexpr u32 kReplyVtid = 0;
inline constexpr u32 kReplySequence = 1;
inline constexpr u32 kReplyClassKey = 2;
inline constexpr u32 kReplyMethod = 4;
inline constexpr u32 kReplyHeaderSize = 6;

// Event record: u16 class key, u16 instance, u16 event id, i32 event status, u16 payload length, then
// the payload; big-endian.
inline constexpr u32 kEventRecordHeaderSize = 12;

// The device's event source, reached with transaction id 0, outside every pool.
inline constexpr u16 kEventSourceClassKey = 0x0001;
inline constexpr u8 kEventSourcePoll = 8;      // reply: status record, u16 count, the event records
inline constexpr u8 kEventSourceEnable = 9;    // u16 class key, u16 instance, u16 event id
inline constexpr u8 kEventSourceDisable = 10;  // the same
inline constexpr u8 kLibraryVtid = 0;
// The most an event transfer carries, and so the largest reply to a poll.
inline constexpr u32 kLargestEventTransfer = 4096;
inline constexpr u32 kLargestPollReply = kReplyHeaderSize + kLargestEventTransfer;

inline u16 readU16(const u8* at) { return static_cast<u16>((at[0] << 8) | at[1]); }
inline u32 readU32(const u8* at) {
  return (u32(at[0]) << 24) | (u32(at[1]) << 16) | (u32(at[2]) << 8) | u32(at[3]);
}
inline void putU16(u8* at, u16 value) {
  at[0] = static_cast<u8>(value >> 8);
  at[1] = static_cast<u8>(value);
}

}  // namespace nVNTLB100::nWire
