#pragma once
// What the digital runtime needs of a board to talk to an attached signal-conditioning chassis over
// a few digital lines: the routing of those lines to the link, the board's hardware serial engine and
// the switch to software timing.
#include "platform/ertrc/tStatus2.h"
#include "platform/obmod/tObject.h"

namespace nDIGRN100 {
class iDigitalLineReserver;
}

namespace nDIGPM100 {

using nERTRC100::tStatus2;

// Link paths of route and unroute.
inline constexpr u32 kRouteNone = 0;
inline constexpr u32 kRoutePath1 = 1;
inline constexpr u32 kRoutePath2 = 2;
inline constexpr u32 kRouteBoth = 3;

class iPlovexCommRoutingPrim
    : public nOBMOD100::tClassHead<iPlovexCommRoutingPrim, "nDIGPM100::iPlovexCommRoutingPrim"> {
 public:
  virtual void route(u32 mode, tStatus2& status) = 0;
  virtual void unroute(u32 mode, tStatus2& status) = 0;
  virtual void unrouteAll(tStatus2& status) = 0;
  // The runtime's reservers of port lines and of programmable-function lines; not owned.
  virtual void setLineReserver(nDIGRN100::iDigitalLineReserver* reserver, tStatus2& status) = 0;
  virtual void setPFIReserver(nDIGRN100::iDigitalLineReserver* reserver, tStatus2& status) = 0;
};

// One byte out and one byte in per transfer: writeData, startTransfer, isBusy until 0, readData.
class iPlovex_HWTimingController
    : public nOBMOD100::tClassHead<iPlovex_HWTimingController, "nDIGPM100::iPlovex_HWTimingController"> {
 public:
  virtual void enable(tStatus2& status) = 0;
  virtual void disable(tStatus2& status) = 0;
  virtual void setLinkOption(u32 value, tStatus2& status) = 0;
  virtual void startTransfer(tStatus2& status) = 0;
  virtual u8 readData(tStatus2& status) = 0;
  virtual void writeData(u8 value, tStatus2& status) = 0;
  virtual u32 isBusy(tStatus2& status) = 0;
};

class iPlovex_SWTimingController
    : public nOBMOD100::tClassHead<iPlovex_SWTimingController, "nDIGPM100::iPlovex_SWTimingController"> {
 public:
  virtual void setSoftwareTiming(u32 value, tStatus2& status) = 0;
};

}  // namespace nDIGPM100
