#pragma once
// The routables of one device, which the driver builds at population and its routing node binds: the
// board's own (the register writer on the PCI and PXI boards, a firmware routable on the USB boards),
// those over the analog-input and analog-output timing and the phase-locked loop, and the counter
// pair's. Each is owned here and points into the device, which outlives it.
#include <memory>

#include "platform/vntlb/iMessageDispatcher.h"
#include "source/acqpm/zarvo/orvik/tOrvikDevice.h"
#include "source/acqrn/zarvo/tZarvoCounterChipSet.h"
#include "source/routing/deviceNodeBuilder.h"
#include "source/routing/iWriteGatedRoutable.h"

namespace nACQRT100 {

class tOrvikRoutables {
 public:
  enum class tKind : u8 { board, pll, analogInput, analogOutput, counter };

  // Each builds one routable of what the board has. The routables' own errors (a reserver that cannot
  // be made or attached) as they report them, and -50352 for one that cannot be allocated.
  void buildBoard(const tOrvikBoardDescription& board, const tOrvikDevice& device,
                  nVNTLB100::iMessageDispatcher* dispatcher, tStatus2& status);
  void buildPLL(const tOrvikDevice& device, tStatus2& status);
  void buildAnalogInput(const tOrvikDevice& device, tStatus2& status);
  // A board without analog output gets an empty routable in its place.
  void buildAnalogOutput(const tOrvikDevice& device, tStatus2& status);
  // `counters` is the counter chip set of a register-level board, else null.
  void buildCounter(const tOrvikBoardDescription& board, const tOrvikDevice& device,
                    nVNTLB100::iMessageDispatcher* dispatcher, tZarvoCounterChipSet* counters,
                    tStatus2& status);
  void reset(tKind kind);

  // In the registrar's order: the board's own, the lab station's (none here), analog input's,
  // analog output's, the loop's and the counter pair's.
  tDeviceRoutables bound() const;
  // The board's own routable takes the routes it held back at start-up from now on.
  void enableWrites(tStatus2& status);

 private:
  std::unique_ptr<iWriteGatedRoutable> board_;
  std::unique_ptr<nRTGRF210::iRoutableResource> analogInput_;
  std::unique_ptr<nRTGRF210::iRoutableResource> analogOutput_;
  std::unique_ptr<nRTGRF210::iRoutableResource> pll_;
  std::unique_ptr<nRTGRF210::iRoutableResource> counter_;
};

}  // namespace nACQRT100
