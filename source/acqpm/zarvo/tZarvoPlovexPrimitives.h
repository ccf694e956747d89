#pragma once
// The link of a PCI or PXI board of the second family to an attached signal-conditioning chassis:
// lines 0, 1, 2 (driven) and 4 (read) of port 0 and PFI line 10. The routing primitive takes the lines
// from their ordinary use; the serial engine moves a byte each way per transfer; in software timing
// the runtime toggles the link's lines through the comm-lines port. The four share the link-control
// register and change it only through its softcopy; the runtime serializes the link's use.
#include "platform/digpm/iImmedDigPrim.h"
#include "platform/digpm/iPlovexPrimitives.h"
#include "platform/digrn/iDigitalLineReserver.h"
#include "source/acqpm/tPrimitive.h"
#include "source/acqrl/tZarvo.h"

namespace nACQPM {

class tZarvoCommRoutingPrimitive final
    : public nOBMOD100::tClassHead<tZarvoCommRoutingPrimitive, "nACQPM::tZarvoCommRoutingPrimitive",
                                   nDIGPM100::iPlovexCommRoutingPrim> {
 public:
  // Port lines and PFI line of link path 1.
  static constexpr u32 kLinkLines = 0x17;
  static constexpr u32 kLinkPFI = 0x400;

  // `port0` (not owned) is null on a board without port 0. Leaves the link unrouted.
  tZarvoCommRoutingPrimitive(nACQRT100::tZarvo* map, nDIGPM100::iImmedDigPrim* port0, tStatus2& status);

  // Both reservers are needed whatever the mode (-50004); path 1 needs port 0 (-50004, nothing
  // reserved). A failed reservation gives back what this call reserved.
  void route(u32 mode, tStatus2& status) override;
  // Runs whatever the status holds; its failures are merged.
  void unroute(u32 mode, tStatus2& status) override;
  void unrouteAll(tStatus2& status) override;
  void setLineReserver(nDIGRN100::iDigitalLineReserver* reserver, tStatus2& status) override;
  void setPFIReserver(nDIGRN100::iDigitalLineReserver* reserver, tStatus2& status) override;

  u32 reservedLines() const { return reservedLines_; }
  u32 reservedPFI() const { return reservedPFI_; }

 private:
  nACQRT100::tZarvo* map_;
  nDIGPM100::iImmedDigPrim* port0_;
  nDIGRN100::iDigitalLineReserver* lineReserver_ = nullptr;
  u32 reservedLines_ = 0;
  nDIGRN100::iDigitalLineReserver* pfiReserver_ = nullptr;
  u32 reservedPFI_ = 0;
};

class tZarvoHWTimingControllerPrimitive final
    : public nOBMOD100::tClassHead<tZarvoHWTimingControllerPrimitive,
                                   "nACQPM::tZarvoHWTimingControllerPrimitive",
                                   nDIGPM100::iPlovex_HWTimingController> {
 public:
  // Selects software timing with the engine disabled.
  tZarvoHWTimingControllerPrimitive(nACQRT100::tZarvo* map, tStatus2& status);

  void enable(tStatus2& status) override;
  void disable(tStatus2& status) override;
  // Only 0 and 1 reach the register; any value is kept.
  void setLinkOption(u32 value, tStatus2& status) override;
  // A disabled engine: -223748, nothing changed.
  void startTransfer(tStatus2& status) override;
  // 0xFF under an error.
  u8 readData(tStatus2& status) override;
  void writeData(u8 value, tStatus2& status) override;
  u32 isBusy(tStatus2& status) override;

 private:
  nACQRT100::tZarvo* map_;
  u32 linkOption_ = 1;
  u32 busy_ = 0;
  u32 enabled_ = 0;
};

class tZarvoSWTimingControllerPrimitive final
    : public nOBMOD100::tClassHead<tZarvoSWTimingControllerPrimitive,
                                   "nACQPM::tZarvoSWTimingControllerPrimitive",
                                   nDIGPM100::iPlovex_SWTimingController> {
 public:
  explicit tZarvoSWTimingControllerPrimitive(nACQRT100::tZarvo* map) : map_(map) {}

  // 1 selects software timing; while the serial engine is enabled: -223748.
  void setSoftwareTiming(u32 value, tStatus2& status) override;

 private:
  nACQRT100::tZarvo* map_;
};

// The link's lines as a port: 1 the data-out line, 2 comm line 2, 4 comm line 4, 16 the data-in line.
class tZarvoPlovexCommLinesPrimitive final
    : public nOBMOD100::tClassHead<tZarvoPlovexCommLinesPrimitive, "nACQPM::tZarvoPlovexCommLinesPrimitive",
                                   nDIGPM100::iImmedDigPrim> {
 public:
  // Drives the data-out line high and both comm lines low.
  tZarvoPlovexCommLinesPrimitive(nACQRT100::tZarvo* map, tStatus2& status);

  u32 read(u32 mask, u32& value, tStatus2& status) override;
  u32 write(u32 mask, u32 value, tStatus2& status) override;
  void configure(u32, u32, tStatus2&) override {}
  void readDirect(u32 mask, u32& value, tStatus2& status) override { read(mask, value, status); }
  void initialize(const nDIGPM100::tLineGroupConfig*, u32, tStatus2&) override {}

 private:
  nACQRT100::tZarvo* map_;
};

}  // namespace nACQPM
