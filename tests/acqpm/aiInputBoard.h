#pragma once
// A PCI board of the second family with its virtual analog input and DMA channels, and the analog-input
// primitives the transfers build on: the converter, the FIFO, the timing controller and the scanning
// front end. The tests program the virtual input directly, as the subsystem would through them.
#include <vector>

#include "platform/kosva/tClock.h"
#include "simulator/pci/tVirtualAnalogInput.h"
#include "source/acqpm/zarvo/ai/tAIScanningFrontEndPrimitive.h"
#include "source/acqpm/zarvo/ai/tZarvoAIDeviceFIFOPrimitive.h"
#include "source/acqpm/zarvo/ai/tZarvoAITimingControllerPrimitive.h"
#include "source/acqpm/zarvo/ai/tZarvoAI_ADCPrimitive.h"
#include "tests/acqpm/zarvoBoard.h"

namespace nACQTEST {

class tAIInputBoard : public tZarvoBoard {
 protected:
  using tInput = nACQSIM::tVirtualAnalogInput;

  // A FIFO of `fifoSize` samples of 32 bits, on the board and in its description.
  tAIInputBoard(u32 fifoSize, i32 dmaChannels) : tZarvoBoard(dmaChannels), fifoSize_(fifoSize) {}

  // One record per terminal; `marks` gives the first words of the first records.
  void setChannels(std::vector<i32> terminals, std::vector<u32> marks = {}) {
    nACQRT100::tAIChannelList list;
    for (std::size_t i = 0; i < terminals.size(); ++i) {
      nACQRT100::tAIChannelRecord record;
      record.terminalCode = terminals[i];
      record.flags = i < marks.size() ? marks[i] : 0;
      list.channels.pushBack(record);
    }
    frontEnd_.setChannelList(list, status_);
  }
  void configureTiming(i32 mode, i32 word7, u32 divisor = 1, i32 convertMode = 1, u32 scans = 0) {
    nACQRT100::tAITimingConfig record;
    record.startMode = mode;
    record.samplesPerChannel = divisor;
    record.convertMode = convertMode;
    record.preTriggerCount = scans;
    record.blockPresent = 1;
    record.block.words[7] = word7;
    timing_.configure(record, status_);
  }
  void write(u32 offset, u32 width, u32 value) {
    board_.write(nACQSIM::tVirtualPciBoard::kControllerKind, nACQSIM::tVirtualPciBoard::kControllerIndex,
                 offset, width, value);
  }
  // Channels 0, 1 and 2 converted for `ticks` ticks, in a counted run of `scans` when nonzero.
  void runScans(u32 scans, u32 ticks) {
    write(tInput::kScanListClear, 16, 1);
    for (const u32 channel : {0u, 1u, 2u}) write(tInput::kScanListEntry, 16, 0x4000 | channel);
    write(tInput::kFIFOClear, 16, 1);
    write(tInput::kTriggerConfig, 16, tInput::kSampleTimerBit);
    if (scans != 0) {
      write(tInput::kScanCount, 32, scans - 1);
      write(tInput::kTimingCommand, 16, tInput::kLoadPulseBit);
    }
    write(tInput::kTimingCommand, 16, tInput::kArmBits | tInput::kArmTimerBits);
    write(tInput::kTimingStart, 16, 4);
    board_.step(ticks);
  }
  void halt() { write(tInput::kTimingCommand, 16, tInput::kHaltBit); }
  static u32 sample(u32 channel, u32 scan) { return tInput::sampleValue(channel, scan); }

  const u32 fifoSize_;
  nKOSVA::tManualClock clock_;
  nKOSVA::tClockOverride override_{clock_};
  nACQSIM::tVirtualDmaEngine dma_{board_};
  tInput input_{board_, dma_, fifoSize_};
  nACQRT100::tAIFIFODescription fifoDescription_{fifoSize_, 4, 1};
  nACQRT100::tAIDescription ai_ = [this] {
    nACQRT100::tAIDescription ai;
    ai.countingThreshold = 1;
    ai.fifo = &fifoDescription_;
    return ai;
  }();
  nACQRT100::tAITimingDescription timingDescription_;
  nACQRT100::tAIFrontEndDescription frontEndDescription_{0, 16, 0, 0, nACQRT100::tFrontEndCaps::b, 0};
  nACQPM::tZarvoAI_ADCPrimitive adc_{&ai_, *resources_, status_};
  nACQPM::tZarvoAIDeviceFIFOPrimitive fifo_{&fifoDescription_, *resources_, status_};
  nACQPM::tZarvoAITimingControllerPrimitive timing_{&timingDescription_, &ai_, *resources_, status_};
  nACQPM::tAIScanningFrontEndPrimitive frontEnd_{&frontEndDescription_, *resources_, status_};
};

}  // namespace nACQTEST
