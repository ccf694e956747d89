#pragma once
// The correlated digital input FIFO.
#include "source/firmware/firmwareNames.h"

namespace nORVFW {

using namespace nACQRT100::nFirmwareNames;

struct tCDI_FIFO : nACQRT100::tRemoteObject<tCDI_FIFO> {
  static constexpr u8 kApiId = 3;
  static constexpr u8 kClassId = 42;
  static constexpr const char* kSourceFile = "tCDI_FIFO";
  using tRemoteObject::tRemoteObject;

  void callMethod08(tStatus2& status) { call<8>(status); }
  void callMethod09(tStatus2& status) { call<9>(status); }
  void callMethod10(tStatus2& status) { call<10>(status); }
  void callMethod11(const u32& mode, tStatus2& status) { call<11>(status, in(mode)); }
  void callMethod12(const u32& byteCount, const u32& bytesPerSample, nKOSVA::tVector<u8>& samples,
                    tStatus2& status) {
    call<12>(status, in(byteCount, bytesPerSample), out(samples));
  }
  void callMethod13(const u8& source, tStatus2& status) { call<13>(status, in(source)); }
  void callMethod14(tStatus2& status) { call<14>(status); }
  void callMethod15(const u32& flag, tStatus2& status) { call<15>(status, in(flag)); }
  void callMethod16(u8& empty, tStatus2& status) { call<16>(status, in(), out(empty)); }
  void callMethod17(u8& available, tStatus2& status) { call<17>(status, in(), out(available)); }
  void callMethod18(const u8& enable, tStatus2& status) { call<18>(status, in(enable)); }
  void callMethod19(const u8& enable, tStatus2& status) { call<19>(status, in(enable)); }
};

}  // namespace nORVFW
