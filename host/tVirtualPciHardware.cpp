#include "host/tVirtualPciHardware.h"

namespace nACQHOST {

namespace {

// The bus-interface chip's identity word, which the module checks before it trusts the chip.
constexpr u32 kChipAdjustment = 0x4F0;
constexpr u32 kChipAdjustmentValue = 0x00001001;

}  // namespace

tVirtualPciHardware::tVirtualPciHardware(u32 aiFIFOSamples, u32 aoFIFOSamples)
    : analogInput(board, dma, aiFIFOSamples), analogOutput(board, aoFIFOSamples, &dma) {
  analogInput.watchLines(&digitalLines);
  board.setReadValue(nACQSIM::tSpaceId::chip, kChipAdjustment, 32, kChipAdjustmentValue);
  correlatedDigital.setInputInstrument(true);
}

tVirtualPciHardware::~tVirtualPciHardware() { analogInput.watchLines(nullptr); }

}  // namespace nACQHOST
