#pragma once
// The lab station's path to the digitizer's samples: up to `count` samples ending `offset` samples
// before the record's end. The samples arrive as 16-bit big-endian values behind a length that
// counts itself, the form of a byte array.
#include "source/firmware/firmwareNames.h"

namespace nSALFW {

using namespace nACQRT100::nFirmwareNames;

struct tDrennicDataFetch : nACQRT100::tRemoteObject<tDrennicDataFetch> {
  static constexpr u8 kApiId = 11;
  static constexpr u8 kClassId = 3;
  static constexpr const char* kSourceFile = "tDrennicDataFetch";
  using tRemoteObject::tRemoteObject;

  // `samples` receives the sample bytes as they travel, high byte first.
  void callMethod08(u16 count, u16 offset, u16& samplesReturned, nKOSVA::tVector<u8>& samples,
                    tStatus2& status) {
    call<8>(status, in(count, offset), out(samplesReturned, samples));
  }
};

}  // namespace nSALFW
