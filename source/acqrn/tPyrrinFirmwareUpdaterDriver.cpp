/*
 * Passes controller program sections from a caller's block to the board's primitive and hands back
 * two small values. attach comes first: it makes the primitive and caches the node attribute,
 * which control later returns without asking the device again. control checks the request code,
 * the block and its least size before it reads or writes. The loading requests then walk the block
 * with one running count of bytes left, which loadNext lowers section by section.
 */
#include "source/acqrn/tPyrrinFirmwareUpdaterDriver.h"

#include <new>

namespace nACQRT100 {

using nERTRC100::kComponentModule;
using nERTRC100::kStatusInvalidRequest;

namespace {
constexpr const char* kFile = "tPyrrinFirmwareUpdaterDriver";
constexpr u8 kRequestExternalMemory = 0xA4;
constexpr u8 kRequestSecondMemory = 0xA5;
constexpr u16 kExternalAddress = 0x4000;
// The skipped u32 and one u16 length per section.
constexpr u32 kSectionsFixedSize = 10;
constexpr u32 kSingleFixedSize = 6;
constexpr u32 kVersionSize = 2;
constexpr u32 kPropertySize = 4;

void raise(tStatus2& status, i32 code) { status.raise(code, kComponentModule, kFile); }
}  // namespace

void tPyrrinFirmwareUpdaterDriver::attach(const nOBMOD100::tGUID&, u32 deviceNumber, tStatus2& status) {
  if (status.isFatal()) return;
  auto* primitive = new (std::nothrow) tPyrrinFirmwareUpdaterPrimitive(deviceNumber, status);
  primitive_.reset(primitive);
  if (status.isFatal()) return;
  nBUSDV100::iDeviceTree* tree = nBUSDV100::iDeviceTree::getDeviceTree();
  tStatus2 scratch;
  nBUSDV100::tDevice* device = tree == nullptr ? nullptr : tree->findDevice(deviceNumber, scratch);
  if (device == nullptr) {
    raise(status, nERTRC100::kStatusContextRemoving);
    return;
  }
  device->node().getNumericAttribute(kDeviceProperty, deviceProperty_);
}

void tPyrrinFirmwareUpdaterDriver::loadNext(nRSLAY100::iControlParameterBlock& in, u32& left, u8 request,
                                            u16 address, bool holdReset, tStatus2& status) {
  // A section that failed makes the calls after it return here, so the caller can chain sections
  // without testing between them.
  if (status.isFatal()) return;
  i32 word = 0;
  const u16 length = in.readU16(word);
  if (length > left) {
    raise(status, kStatusInvalidRequest);
    return;
  }
  // With 100 bytes left, sections of 40 and 50 leave 60 and then 10; a next length of 11 is
  // refused before the primitive is called.
  left -= length;
  // An empty section is skipped, except the one that holds the reset: that call reaches the
  // primitive even with length 0.
  if (length > 0 || holdReset) primitive_->loadSection(in, length, request, address, holdReset, status);
}

void tPyrrinFirmwareUpdaterDriver::control(u32 code, nRSLAY100::iControlParameterBlock* in,
                                           nRSLAY100::iControlParameterBlock* out, tStatus2& status) {
  if (status.isFatal()) return;
  const bool readsIn = code == kLoadFirmwareSections || code == kLoadFirmware;
  const bool writesOut = code == kReadDeviceProperty || code == kReadFirmwareVersion;
  if (!readsIn && !writesOut) {
    raise(status, nERTRC100::kStatusUnsupported);
    return;
  }
  nRSLAY100::iControlParameterBlock* block = readsIn ? in : out;
  if (block == nullptr || primitive_ == nullptr) {
    raise(status, nERTRC100::kStatusMissingObject);
    return;
  }
  const u32 size = block->getSize();
  const u32 needed = code == kLoadFirmwareSections  ? kSectionsFixedSize
                     : code == kLoadFirmware        ? kSingleFixedSize
                     : code == kReadFirmwareVersion ? kVersionSize
                                                    : kPropertySize;
  // This check also keeps the later size - needed from wrapping below zero.
  if (size < needed) {
    raise(status, kStatusInvalidRequest);
    return;
  }
  i32 word = 0;
  switch (code) {
    case kReadDeviceProperty:
      out->writeU32(deviceProperty_, word);
      break;
    case kReadFirmwareVersion: {
      const u16 version = primitive_->readFirmwareVersion(status);
      if (status.isNotFatal()) out->writeU16(version, word);
      break;
    }
    default: {
      u32 left = size - needed;
      // Read only to move past the field; its value is dropped.
      in->readU32(word);
      if (code == kLoadFirmwareSections) {
        loadNext(*in, left, kRequestExternalMemory, kExternalAddress, false, status);
        loadNext(*in, left, kRequestSecondMemory, kExternalAddress, false, status);
      }
      // Both loading forms end here: the last of three sections, or the single one.
      loadNext(*in, left, tPyrrinFirmwareUpdaterPrimitive::kRequestCpuReset, 0, true, status);
    }
  }
}

}  // namespace nACQRT100
