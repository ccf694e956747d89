#pragma once
// The firmware of a lab station on a virtual USB board: its cartridge slots with the multimeter they
// carry, the function generator, the variable power supply with one instance per channel, the check of
// its supply rails, the hardware verification and, on a station that has one, the digitizer. Every
// object answers on the board's message path, as the station's firmware does.
#include <array>
#include <memory>
#include <mutex>

#include "simulator/usb/tVirtualCartridge.h"
#include "simulator/usb/tVirtualDigitizer.h"
#include "simulator/usb/tVirtualFunctionGenerator.h"
#include "simulator/usb/tVirtualMultimeter.h"
#include "simulator/usb/tVirtualPowerSupply.h"

namespace nSim {

class tVirtualLabStation {
 public:
  static constexpr u16 kVerificationKey = 0x0B00;
  static constexpr u8 kRailCheckMethod = 8, kVerificationMethod = 9;
  // The rails the check reports, in the order of its reply.
  enum tRail : u32 { kPlus5V, kMinus15V, kPlus15V };

  // Installs the station's objects on `board`, which must outlive this object.
  tVirtualLabStation(tVirtualUsbBoard& board, u16 supplyChannels, bool hasDigitizer);

  tVirtualCartridge& cartridge() { return cartridge_; }
  tVirtualMultimeter& multimeter() { return multimeter_; }
  tVirtualFunctionGenerator& functionGenerator() { return generator_; }
  tVirtualPowerSupply& powerSupply() { return supply_; }
  // Null on a station without the digitizer.
  tVirtualDigitizer* digitizer() { return digitizer_.get(); }

  // A faulty rail answers flag 1 in the rail check.
  void setRailFault(tRail rail, bool faulty);
  // The word the hardware verification answers.
  void setVerificationResult(u32 result);
  u32 verifications();

 private:
  void onVerification(const tUsbRequest& request, tUsbReply& reply);

  tVirtualCartridge cartridge_;
  tVirtualMultimeter multimeter_;
  tVirtualFunctionGenerator generator_;
  tVirtualPowerSupply supply_;
  std::unique_ptr<tVirtualDigitizer> digitizer_;
  std::mutex lock_;  // guards the members below
  std::array<u8, 3> railFaults_{};
  u32 result_ = 0;
  u32 verifications_ = 0;
};

}  // namespace nSim
