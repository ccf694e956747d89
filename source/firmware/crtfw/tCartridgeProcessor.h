#pragma once
// A cartridge's processor and its program memory.
#include "source/firmware/firmwareNames.h"
#include "source/firmware/tRequestPacker.h"

namespace nCRTFW {

using namespace nACQRT100::nFirmwareNames;

struct tCartridgeProcessor : nACQRT100::tRemoteObject<tCartridgeProcessor> {
  static constexpr u8 kApiId = 8;
  static constexpr u8 kClassId = 104;
  static constexpr const char* kSourceFile = "tCartridgeProcessor";
  using tRemoteObject::tRemoteObject;
};

// The batched requests, one packer each.
using tCartridgeProcessorMethod08Packer =
    nACQRT100::tRequestPacker<tCartridgeProcessor, 8, u32, nKOSVA::tVector<u32>>;
using tCartridgeProcessorMethod09Packer = nACQRT100::tRequestPacker<tCartridgeProcessor, 9>;
using tCartridgeProcessorMethod10Packer = nACQRT100::tRequestPacker<tCartridgeProcessor, 10>;
using tCartridgeProcessorMethod11Packer = nACQRT100::tRequestPacker<tCartridgeProcessor, 11>;

}  // namespace nCRTFW
