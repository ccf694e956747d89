#pragma once
// The controller's register map over a fresh virtual PCI board, as a board's bus resources set it up.
#include "platform/busdv/tBus.h"
#include "simulator/pci/tVirtualPciBoard.h"
#include "source/acqrl/tZarvo.h"

namespace nACQTEST {

struct tVirtualController {
  tVirtualController() = default;
  tVirtualController(const tVirtualController&) = delete;
  tVirtualController& operator=(const tVirtualController&) = delete;
  ~tVirtualController() { bus.unmapAddressSpace(handle); }

  // Every write register is dirty after construction; writes each once so that later traces show
  // changes only.
  void settle() {
    for (u32 i = 0; i < nACQRT100::tZarvoMap::kRegisterCount; ++i)
      map.flush(nACQRT100::nZarvo::tRegister{i}, 0, &status);
    board.clearLog();
  }

  nACQSIM::tVirtualPciBoard board;
  nBUSDV100::tBus bus{board};
  u32 handle = bus.mapAddressSpace(0, 0, 0, nullptr);
  nERTRC100::tStatus2 status;
  nACQRT100::tZarvo map{&bus, handle, &status};
};

}  // namespace nACQTEST
