#pragma once
// A cartridge's miscellaneous control.
#include "source/firmware/firmwareNames.h"
#include "source/firmware/tRequestPacker.h"

namespace nCRTFW {

using namespace nACQRT100::nFirmwareNames;

struct tCartridgeMisc : nACQRT100::tRemoteObject<tCartridgeMisc> {
  static constexpr u8 kApiId = 8;
  static constexpr u8 kClassId = 103;
  static constexpr const char* kSourceFile = "tCartridgeMisc";
  using tRemoteObject::tRemoteObject;
};

// The batched requests, one packer each.
using tCartridgeMiscMethod08Packer =
    nACQRT100::tRequestPacker<tCartridgeMisc, 8, u32, u32, u32, u32, u32, u32>;
using tCartridgeMiscMethod09Packer = nACQRT100::tRequestPacker<tCartridgeMisc, 9>;

}  // namespace nCRTFW
