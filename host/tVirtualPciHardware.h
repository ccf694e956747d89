#pragma once
// The virtual PCI board and every function it holds, on a bus of its own: what the bench puts on the
// device tree for the module's driver, and what a measurement of the board alone drives by its
// registers. The board's clock is its owner's to start (tBoardClock), once whatever ticks beside it
// is made.
#include "platform/busdv/tBus.h"
#include "simulator/pci/tVirtualAnalogInput.h"
#include "simulator/pci/tVirtualAnalogOutput.h"
#include "simulator/pci/tVirtualCorrelatedDigital.h"
#include "simulator/pci/tVirtualDigitalLines.h"
#include "simulator/pci/tVirtualDmaEngine.h"
#include "simulator/pci/tVirtualEEPROM.h"
#include "simulator/pci/tVirtualFrequencyOutput.h"
#include "simulator/pci/tVirtualPciBoard.h"

namespace nACQHOST {

struct tVirtualPciHardware {
  static constexpr u32 kCorrelatedFIFODepth = 2047;

  // An analog-input FIFO of `aiFIFOSamples` and an analog-output FIFO of `aoFIFOSamples`; the
  // instrument on port 0 is on, and the analog input's trigger watches the board's PFI lines.
  tVirtualPciHardware(u32 aiFIFOSamples, u32 aoFIFOSamples);
  ~tVirtualPciHardware();
  tVirtualPciHardware(const tVirtualPciHardware&) = delete;
  tVirtualPciHardware& operator=(const tVirtualPciHardware&) = delete;

  nACQSIM::tVirtualPciBoard board;
  nACQSIM::tVirtualDmaEngine dma{board};
  nACQSIM::tVirtualAnalogInput analogInput;
  nACQSIM::tVirtualEEPROM eeprom{board};
  nACQSIM::tVirtualAnalogOutput analogOutput;
  nACQSIM::tVirtualDigitalLines digitalLines{board};
  nACQSIM::tVirtualFrequencyOutput frequencyOutput{board};
  nACQSIM::tVirtualCorrelatedDigital correlatedDigital{board, digitalLines, dma, kCorrelatedFIFODepth};
  nBUSDV100::tBus bus{board};
};

}  // namespace nACQHOST
