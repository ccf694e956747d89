#include "source/firmware/pingPong.h"

#include <algorithm>
#include <cstring>

#include "platform/kernel/tIrp.h"

namespace nPingPong {

using namespace nERTRC100;

namespace {

constexpr const char* kTag = kComponentModule;
constexpr const char* kPath = __FILE__;
// What the path field holds of a longer path: its first and last 49 characters around "..".
constexpr std::size_t kPathKept = 49;

struct tTranslation {
  u32 ntStatus;
  i32 code;
};
constexpr tTranslation kTranslations[] = {
    {0xC0000001, kStatusInvalidRequest},
    {0xC000000D, kStatusInvalidVersionRange},
    {0xC0000017, kStatusAllocationFailed},
    {0xC000000E, kStatusNoSuchDevice},
    {0xC00000A3, kStatusChildExists},
    {0xC0000016, kStatusDriverInternalError},
    {0x102, kStatusTimeout},
    {0xC00000B5, kStatusTimeout},
    {0xC0000185, kStatusDeviceIoError},
    {0xC00000E5, kStatusDriverInternalError},
    {0xC0000183, kStatusInvalidRequest},
    {0xC0000120, kStatusRequestCancelled},
    {0xC000009C, kStatusDeviceIoError},
    {0xC000009D, kStatusDeviceIoError},
    {0xC00002B6, kStatusContextRemoving},
    {0xC0000141, kStatusContextRemoving},
    {0xC000023C, kStatusContextRemoving},
    {0xC000023D, kStatusContextRemoving},
    {0xC0128090, kStatusPowerStateInvalid},
    {0xC0120090, kStatusPowerStateInvalid},
    {0xC000009A, kStatusInsufficientResources},
    {0xC0000206, kStatusValueOutOfRange},
    {0xC0000236, kStatusConnectionRefused},
    {0xC0000241, kStatusConnectionAborted},
    {0xC000020D, kStatusConnectionReset},
    {0xC0000184, kStatusInvalidDeviceState},
    {0xC0000043, kStatusSharingViolation},
    {0xC0000207, kStatusInvalidAddress},
    {0x80, kStatusWaitAbandoned},
    {0xC0, kStatusWaitInterrupted},
    {0x101, kStatusWaitInterrupted},
    {0x0, kStatusSuccess},
    {0x103, kStatusSuccess},
};

i32 translate(u32 ntStatus) {
  for (const tTranslation& entry : kTranslations)
    if (entry.ntStatus == ntStatus) return entry.code;
  return kStatusInvalidRequest;
}

// Copies at most `size` bytes of `text`, stopping at its NUL, zero-fills the rest and ends the field
// with 0; answers the text's length.
std::size_t copyText(char* field, std::size_t size, const char* text) {
  std::size_t length = 0;
  if (text != nullptr) length = std::strlen(text);
  std::memset(field, 0, size);
  std::memcpy(field, text == nullptr ? "" : text, std::min(length, size));
  field[size - 1] = 0;
  return length;
}

}  // namespace

bool setStatusRecord(tStatusRecord& record, i32 code, const char* tag, const char* path, u32 line) {
  const bool replaces = (record.code == 0 && code != 0) || (record.code > 0 && code < 0);
  if (!replaces) return false;
  record.code = code;
  if (record.size < tStatusRecord::kFullSize) return true;
  copyText(record.component, tStatusRecord::kTagSize, tag);
  const std::size_t length = copyText(record.path, tStatusRecord::kPathSize, path);
  if (length > tStatusRecord::kPathSize - 1) {
    std::memcpy(record.path + kPathKept, "..", 2);
    std::memcpy(record.path + kPathKept + 2, path + length - kPathKept, kPathKept);
    record.path[kPathKept * 2 + 2] = 0;
  }
  record.line = line;
  record.extension[0] = 0;
  return true;
}

void setStatusFromNtStatus(u32 ntStatus, tStatusRecord& record, const char* tag, const char* path, u32 line) {
  const i32 code = translate(ntStatus);
  if (code != kStatusSuccess) setStatusRecord(record, code, tag, path, line);
}

void sendIoctl(nKERNEL::tDeviceObject* peer, tStatusRecord& record) {
  if (record.code < 0) return;
  nKERNEL::tKEvent event;
  nKERNEL::KeInitializeEvent(&event, nKERNEL::kNotificationEvent, false);
  nKERNEL::tIoStatusBlock iosb;
  nKERNEL::tIrp* irp = nKERNEL::IoBuildDeviceIoControlRequest(kIoctlResetPort, peer, nullptr, 0, nullptr, 0,
                                                              true, &event, &iosb);
  if (irp == nullptr) {
    setStatusRecord(record, kStatusAllocationFailed, kTag, kPath, __LINE__);
    return;
  }
  nKERNEL::IoGetNextIrpStackLocation(irp)->deviceIoControl.type3InputBuffer = nullptr;
  const nKERNEL::tNtStatus answer = nKERNEL::IofCallDriver(peer, irp);
  if (static_cast<u32>(answer) != static_cast<u32>(nKERNEL::kNtStatusPending)) {
    setStatusFromNtStatus(static_cast<u32>(answer), record, kTag, kPath, __LINE__);
    return;
  }
  // The peer owns the request until it completes it, which signals the event: the wait ends then.
  const nKERNEL::tNtStatus waited = nKERNEL::KeWaitForSingleObject(&event);
  // A failed wait is what the caller hears; otherwise the request's own outcome, also over a
  // warning the caller's record already held.
  if (translate(static_cast<u32>(waited)) < 0) {
    tStatusRecord local;
    copyPingPongRecord(local, record);
    setStatusFromNtStatus(static_cast<u32>(waited), local, kTag, kPath, __LINE__);
    copyPingPongRecord(record, local);
    return;
  }
  setStatusFromNtStatus(static_cast<u32>(iosb.status), record, kTag, kPath, __LINE__);
}

void sendToPeer(const nBUSDV100::tDeviceTreeNode& node, tStatusRecord& record) {
  if (record.code < 0) return;
  const auto* peer = static_cast<const tPeerInterface*>(node.queryInterface(kPeerInterfaceTag, 0));
  if (peer == nullptr) {
    setStatusRecord(record, kStatusMissingObject, kTag, kPath, __LINE__);
    return;
  }
  sendIoctl(peer->deviceObject, record);
}

}  // namespace nPingPong

bool copyPingPongRecord(nPingPong::tStatusRecord& destination, const nPingPong::tStatusRecord& source) {
  using nPingPong::tStatusRecord;
  const bool full = source.size >= tStatusRecord::kFullSize;
  if (!nPingPong::setStatusRecord(destination, source.code, full ? source.component : "",
                                  full ? source.path : "", full ? source.line : 0))
    return false;
  if (full && destination.size >= tStatusRecord::kFullSize) {
    for (std::size_t i = 0; i < tStatusRecord::kExtensionCount; ++i) {
      destination.extension[i] = source.extension[i];
      if (source.extension[i] == 0) break;
    }
  }
  return true;
}
