#pragma once
// What a USB board offers the digital runtime for a signal-conditioning chassis: the routing of the
// link, which only takes its lines from their ordinary use, and inert stand-ins for the serial engine,
// the software timing and the extension's immediate-digital lines, which a USB board does not have.
#include "platform/digpm/iImmedDigPrim.h"
#include "platform/digpm/iPlovexPrimitives.h"
#include "platform/digrn/iDigitalLineReserver.h"

namespace nACQPM {

using nERTRC100::tStatus2;

// Routing reserves the link's port lines from the line reserver and its PFI line from the PFI
// reserver, and gives back what it holds on unrouting; the paths of the mode make no difference.
class tVanticPlovexZarvoCommRoutingPrimitive final
    : public nOBMOD100::tClassHead<tVanticPlovexZarvoCommRoutingPrimitive,
                                   "nACQPM::tVanticPlovexZarvoCommRoutingPrimitive",
                                   nDIGPM100::iPlovexCommRoutingPrim> {
 public:
  static constexpr u32 kLinkLines = 0x17;
  static constexpr u32 kLinkPFI = 0x400;

  // Takes what is not yet held; -50004 without both reservers. A failure gives back what this call
  // took, and keeps what was held before.
  void route(u32 mode, tStatus2& status) override;
  // Gives back what is held, whatever the status holds; its failures are merged.
  void unroute(u32 mode, tStatus2& status) override;
  void unrouteAll(tStatus2& status) override;
  // Both are kept only under a good status; neither is owned.
  void setLineReserver(nDIGRN100::iDigitalLineReserver* reserver, tStatus2& status) override;
  void setPFIReserver(nDIGRN100::iDigitalLineReserver* reserver, tStatus2& status) override;
  // The link cannot be configured on USB: -50256.
  void configure(u32 setting, tStatus2& status);

  u32 heldLines() const { return heldLines_; }
  u32 heldPFI() const { return heldPFI_; }

 private:
  nDIGRN100::iDigitalLineReserver* pfiReserver_ = nullptr;
  nDIGRN100::iDigitalLineReserver* lineReserver_ = nullptr;
  u32 heldPFI_ = 0;
  u32 heldLines_ = 0;
};

class tVanticPlovexImmedDigStub final
    : public nOBMOD100::tClassHead<tVanticPlovexImmedDigStub, "nACQPM::tVanticPlovexImmedDigStub",
                                   nDIGPM100::iImmedDigPrim> {
 public:
  u32 read(u32, u32&, tStatus2&) override { return 0; }
  u32 write(u32, u32, tStatus2&) override { return 0; }
  void configure(u32, u32, tStatus2&) override {}
  void readDirect(u32, u32&, tStatus2&) override {}
  void initialize(const nDIGPM100::tLineGroupConfig*, u32, tStatus2&) override {}
};

class tVanticPlovexHWTimingControllerStub final
    : public nOBMOD100::tClassHead<tVanticPlovexHWTimingControllerStub,
                                   "nACQPM::tVanticPlovexHWTimingControllerStub",
                                   nDIGPM100::iPlovex_HWTimingController> {
 public:
  void enable(tStatus2&) override {}
  void disable(tStatus2&) override {}
  void setLinkOption(u32, tStatus2&) override {}
  void startTransfer(tStatus2&) override {}
  u8 readData(tStatus2&) override { return 0; }
  void writeData(u8, tStatus2&) override {}
  u32 isBusy(tStatus2&) override { return 0; }
};

class tVanticPlovexSWTimingControllerStub final
    : public nOBMOD100::tClassHead<tVanticPlovexSWTimingControllerStub,
                                   "nACQPM::tVanticPlovexSWTimingControllerStub",
                                   nDIGPM100::iPlovex_SWTimingController> {
 public:
  void setSoftwareTiming(u32, tStatus2&) override {}
};

}  // namespace nACQPM
