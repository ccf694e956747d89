#pragma once
// The correlated digital output FIFO.
#include "source/firmware/firmwareNames.h"

namespace nORVFW {

using namespace nACQRT100::nFirmwareNames;

struct tCDO_FIFO : nACQRT100::tRemoteObject<tCDO_FIFO> {
  static constexpr u8 kApiId = 3;
  static constexpr u8 kClassId = 41;
  static constexpr const char* kSourceFile = "tCDO_FIFO";
  using tRemoteObject::tRemoteObject;

  void callMethod08(tStatus2& status) { call<8>(status); }
  void callMethod09(tStatus2& status) { call<9>(status); }
  void callMethod10(tStatus2& status) { call<10>(status); }
  void callMethod11(tStatus2& status) { call<11>(status); }
  void callMethod12(const u32& modeFlag, const u32& flagA, const u32& flagB, tStatus2& status) {
    call<12>(status, in(modeFlag, flagA, flagB));
  }
  void callMethod13(const u32& sample, tStatus2& status) { call<13>(status, in(sample)); }
  void callMethod14(std::span<const u32> samples, tStatus2& status) { call<14>(status, in(samples)); }
  void callMethod15(const u8& source, tStatus2& status) { call<15>(status, in(source)); }
  void callMethod16(tStatus2& status) { call<16>(status); }
  void callMethod17(u8& empty, tStatus2& status) { call<17>(status, in(), out(empty)); }
  void callMethod18(u8& room, tStatus2& status) { call<18>(status, in(), out(room)); }
  void callMethod19(const u8& enable, tStatus2& status) { call<19>(status, in(enable)); }
  void callMethod20(const u8& enable, tStatus2& status) { call<20>(status, in(enable)); }
  void callMethod21(const u8& enable, tStatus2& status) { call<21>(status, in(enable)); }
};

}  // namespace nORVFW
