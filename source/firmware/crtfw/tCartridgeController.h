#pragma once
// A cartridge's SPI controller; its requests travel in batches, but for the one call of method 8.
#include "source/firmware/firmwareNames.h"
#include "source/firmware/tRequestPacker.h"

namespace nCRTFW {

using namespace nACQRT100::nFirmwareNames;

struct tCartridgeController : nACQRT100::tRemoteObject<tCartridgeController> {
  static constexpr u8 kApiId = 8;
  static constexpr u8 kClassId = 96;
  static constexpr const char* kSourceFile = "tCartridgeController";
  using tRemoteObject::tRemoteObject;

  void callMethod08(tStatus2& status) { call<8>(status, in(tHeaderFlag{1})); }
};

// The batched requests, one packer each.
using tCartridgeControllerMethod09Packer =
    nACQRT100::tRequestPacker<tCartridgeController, 9, u32, u8, u8, u8, u8>;
using tCartridgeControllerMethod12Packer =
    nACQRT100::tRequestPacker<tCartridgeController, 12, u32, u32, u32, u8>;
using tCartridgeControllerMethod13Packer = nACQRT100::tRequestPacker<tCartridgeController, 13, u32>;

}  // namespace nCRTFW
