// The analog tasks: input and output on the PCI and USB boards.
#include "host/taskRows.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>

#include "platform/ertrc/statusCodes.h"
#include "platform/strma/tOutputBufferSupervisor.h"
#include "simulator/pci/tVirtualAnalogInput.h"
#include "simulator/usb/tVirtualUsbAnalogInput.h"
#include "source/acqrn/ai/tAIDeviceFIFOSettings.h"
#include "source/acqrn/ai/tAIImmediateTransferSettings.h"
#include "source/acqrn/ai/tAIInterruptTransferSettings.h"
#include "source/acqrn/ai/tAIScanningFrontEndSettings.h"
#include "source/acqrn/ai/tAISubsystemSettings.h"
#include "source/acqrn/ai/tAITimingControllerSettings.h"
#include "source/acqrn/ai/tAI_ADCSettings.h"
#include "source/acqrn/ai/tAI_DMATransferSettings.h"
#include "source/acqrn/ao/tAOImmedTransferSettings.h"
#include "source/acqrn/ao/tAOTimingControllerSettings.h"
#include "source/acqrn/ao/tAO_DACSettings.h"
#include "source/acqrn/ao/tAO_DACTransferSettings.h"
#include "source/acqrn/ao/tAO_FIFOSettings.h"
#include "source/acqrn/ao/tBaseAOTimingControllerSupervisor.h"
#include "source/acqrn/ao/tOutputDMATransferSettings.h"
#include "source/acqrn/ao/tOutputTimingControllerSettings.h"
#include "source/acqrn/aoRefactor/tAORefactorDACSettings.h"
#include "source/acqrn/aoRefactor/tAOTimingControllerSupervisor.h"

namespace nACQHOST {

namespace {

using nERTRC100::kStatusValueOutOfRange;

// Analog input: a counted acquisition of the channel list.
namespace nAI {

// The subsystem drives the other primitives, so only its supervisor takes the life-cycle codes.
enum tKey : u32 {
  kStream = 0,
  kChannel = 1,
  kCoordinator = 2,
  kADC = 10,
  kFIFO = 11,
  kFrontEnd = 12,
  kTiming = 13,
  kTransfer = 14,
  kSubsystem = 15,
};
// The subsystem's transfer modes.
constexpr i32 kModeImmediate = 0, kModeInterrupt = 1, kModeImmediateDMA = 2, kModeDMA = 3;
// The timing engine's convert modes: a counted acquisition, or one that runs until stopped.
constexpr i32 kCounted = 2, kRunUntilStopped = 0;
constexpr u32 kMaxStreamBytes = 64u << 20;
// The tag of the immediate DMA transfer's client requests.
constexpr u64 kRingTag = 0x52696E67;
// The trigger-block word that shapes the immediate transfers: for the immediate DMA ring, the code that
// makes each block a scan of the channel list; for the immediate read's plan, entries that end at each
// marked channel record.
constexpr u32 kPlanWord = 7;
constexpr i32 kBlockPerScan = 31;
constexpr i32 kPlanByMarkedRecords = 19;
// The trigger-block words of the start trigger: its source, the routed trigger line, and its edge, 0
// for the rising edge and 1 for the falling edge.
constexpr u32 kStartSourceWord = 0, kStartEdgeWord = 1;
constexpr i32 kTriggerLineSource = 1;
// The PFI line check's start-triggered runs route: an input of every PCI row that the bench drives
// nothing else onto.
constexpr i32 kCheckTriggerPFI = 3;

constexpr std::array kTransfers{tTransfer::dma, tTransfer::interrupt, tTransfer::immediate,
                                tTransfer::immediateDMA};
constexpr std::array kUsbTransfers{tTransfer::dma, tTransfer::immediate};

// The inputs behind the front end's switches, on the boards that have them.
std::span<const u8> switchedInputs(const tBoardKind& board) {
  if (!board.switchedInputs) return {};
  return nSim::tVirtualUsbAnalogInput::kSwitchedInputs;
}
bool isSwitched(const tBoardKind& board, u32 channel) {
  const std::span<const u8> inputs = switchedInputs(board);
  return std::find(inputs.begin(), inputs.end(), channel) != inputs.end();
}

// The stream takes the whole run, so that a slow reader loses nothing.
u32 streamCapacity(const tTaskOptions& options) {
  const u64 bytes = u64(options.samples) * options.channels.size() * sizeof(u32);
  return u32(std::min<u64>(std::max<u64>(bytes, kDMABlockBytes), kMaxStreamBytes));
}

void addStream(tTaskPlan& plan, const tTaskOptions& options, tStatus2& status) {
  addInputBuffer(plan, streamCapacity(options), kStream, status);
}

void addDMATransfer(tTaskPlan& plan, const tTaskOptions& options, const nOBMOD100::tGUID& device,
                    tStatus2& status) {
  addStream(plan, options, status);
  addDMA(plan, device, kChannel, kCoordinator, kStream, kDMABlockBytes, kDMABlockCount, status);
}

// A USB board's buffered input: the coordinator, which has no DMA channel, moves the bulk endpoint's
// transfers into the stream; the firmware sends each sample most significant byte first.
void addBulkTransfer(tTaskPlan& plan, const tTaskOptions& options, const tUsbBoardKind& usb,
                     const nOBMOD100::tGUID& device, tStatus2& status) {
  addStream(plan, options, status);
  addCoordinator(plan, kNoKey, kCoordinator, kStream, kDMABlockBytes, kDMABlockCount, status);
  nACQRT100::tAI_DMATransferSettings transfer;
  nameResource(transfer.identifier, device, "AI_DMATransfer", status);
  nameResource(transfer.endpointIdentifier, device, "VanticEndpointManager", status, usb.aiEndpoint);
  transfer.transferCoordinatorSupervisorKey = kCoordinator;
  transfer.bulkSampleWidth = usb.sampleWidth;
  // The supervisor drives the endpoint's life cycle, the subsystem the transfer's.
  addSupervisor(plan, "nACQRT100::tVanticZarvoAIBulkTransferSupervisor", transfer, kTransfer,
                tControl::kLifeCycle, status);
  plan.sampleBytes = usb.sampleWidth;
  plan.mostSignificantFirst = true;
}

// A USB board reads buffered over a bulk endpoint, or on demand through its immediate tap, or over
// its DMA tap where the firmware has one; the subsystem reports the end of an on-demand run when the
// task stops it.
void addUsbTransfer(tTaskPlan& plan, const tTaskOptions& options, const tUsbBoardKind& usb,
                    const nOBMOD100::tGUID& device, tStatus2& status) {
  if (options.transfer == tTransfer::dma) {
    addBulkTransfer(plan, options, usb, device, status);
    return;
  }
  if (options.transfer != tTransfer::immediate) {
    status.raise(kStatusValueOutOfRange);
    return;
  }
  nACQRT100::tAIImmediateTransferSettings transfer;
  nameResource(transfer.identifier, device, "AIImmediateTransfer", status);
  addSupervisor(plan,
                usb.dmaTap ? "nACQRT100::tVanticZarvoAIImmediateDMATransferSupervisor"
                           : "nACQRT100::tVanticZarvoAIImmediateTransferSupervisor",
                transfer, kTransfer, tControl::kNone, status);
  plan.source = tDataSource::inputStream;
  plan.sourceKey = kTransfer;
  plan.sampleBytes = usb.sampleWidth;
  plan.endReportedAtStop = true;
}

void addTransfer(tTaskPlan& plan, const tTaskOptions& options, const nOBMOD100::tGUID& device,
                 tStatus2& status) {
  switch (options.transfer) {
    case tTransfer::dma: {
      addDMATransfer(plan, options, device, status);
      nACQRT100::tAI_DMATransferSettings transfer;
      nameResource(transfer.identifier, device, "AI_DMATransfer", status);
      transfer.deviceFIFOSupervisorKey = kFIFO;
      transfer.dmaChannelSupervisorKey = kChannel;
      transfer.transferCoordinatorSupervisorKey = kCoordinator;
      transfer.useFIFOSampleSource = 1;
      transfer.doneEventEnabled = 1;
      addSupervisor(plan, "nACQRT100::tBaseAI_DMATransferSupervisor", transfer, kTransfer, tControl::kNone,
                    status);
      break;
    }
    case tTransfer::interrupt: {
      addStream(plan, options, status);
      nACQRT100::tAIInterruptTransferSettings transfer;
      nameResource(transfer.identifier, device, "AIInterruptTransfer", status);
      transfer.streamSupervisorKey = kStream;
      transfer.deviceFIFOSupervisorKey = kFIFO;
      addSupervisor(plan, "nACQRT100::tBaseAIInterruptTransferSupervisor", transfer, kTransfer,
                    tControl::kNone, status);
      break;
    }
    case tTransfer::immediate:
    case tTransfer::immediateDMA: {
      const bool dma = options.transfer == tTransfer::immediateDMA;
      nACQRT100::tAIImmediateTransferSettings transfer;
      nameResource(transfer.identifier, device, dma ? "AIImmediateDMATransfer" : "AIImmediateTransfer",
                   status);
      transfer.readOption1 = 0;
      if (dma) transfer.primitiveConfig = kRingTag;
      addSupervisor(
          plan,
          dma ? "nACQRT100::tAIImmediateDMATransferSupervisor" : "nACQRT100::tAIImmediateTransferSupervisor",
          transfer, kTransfer, tControl::kNone, status);
      plan.source = dma ? tDataSource::mappedRing : tDataSource::inputStream;
      plan.sourceKey = kTransfer;
      plan.ringTag = dma ? kRingTag : 0;
      break;
    }
  }
}

i32 subsystemMode(tTransfer transfer) {
  switch (transfer) {
    case tTransfer::dma:
      return kModeDMA;
    case tTransfer::interrupt:
      return kModeInterrupt;
    case tTransfer::immediate:
      return kModeImmediate;
    case tTransfer::immediateDMA:
      return kModeImmediateDMA;
  }
  return kModeDMA;
}

void plan(const tTaskOptions& options, const tBoardKind& board, const nOBMOD100::tGUID& device,
          tTaskPlan& plan, tStatus2& status) {
  if (status.isFatal()) return;
  if (options.samples == 0 || options.channels.empty()) {
    status.raise(kStatusValueOutOfRange);
    return;
  }
  for (const u32 channel : options.channels) {
    if (channel >= board.aiChannels && !isSwitched(board, channel)) {
      status.raise(kStatusValueOutOfRange);
      return;
    }
    plan.columns.push_back("ai" + std::to_string(channel));
  }
  plan.samplesPerScan = u32(options.channels.size());
  plan.scans = options.samples;

  // The FIFO supervisor is reserved before the transfer supervisor, which reads its primitive.
  nACQRT100::tAI_ADCSettings adc;
  nameResource(adc.identifier, device, "AI_ADC", status);
  addSupervisor(plan, "nACQRT100::tBaseAI_ADCSupervisor", adc, kADC, tControl::kNone, status);
  nACQRT100::tAIDeviceFIFOSettings fifo;
  nameResource(fifo.identifier, device, "AIDeviceFIFO", status);
  // The transfers read the FIFO a sample at a time: four bytes, or a USB board's sample width.
  fifo.blockSize = board.usb != nullptr ? board.usb->sampleWidth : sizeof(u32);

  addSupervisor(plan, "nACQRT100::tBaseAIDeviceFIFOSupervisor", fifo, kFIFO, tControl::kNone, status);
  nACQRT100::tAIScanningFrontEndSettings frontEnd;
  nameResource(frontEnd.identifier, device, "AIScanningFrontEnd", status);
  // The immediate read takes a scan an entry of its plan: the last channel of the list ends the scan.
  const bool scanEntries = options.transfer == tTransfer::immediate && board.usb == nullptr;
  for (std::size_t i = 0; i < options.channels.size(); ++i) {
    nACQRT100::tAIChannelRecord record;
    // The input code names the channel; the terminal code 0 keeps the front end's configuration.
    record.inputCode = i32(options.channels[i]);
    // An input behind a switch reads once the front end closes it.
    record.switchFlag = isSwitched(board, options.channels[i]) ? 1 : 0;
    record.range = {{-board.aiRangeVolts, 0, 1}, {board.aiRangeVolts, 0, 1}};
    record.flags = scanEntries && i + 1 == options.channels.size() ? 1 : 0;
    if (!frontEnd.channelList.channels.pushBack(record)) status.raise(nERTRC100::kStatusAllocationFailed);
  }
  addSupervisor(plan, "nACQRT100::tBaseAIScanningFrontEndSupervisor", frontEnd, kFrontEnd, tControl::kNone,
                status);
  // A counted acquisition: the start counter runs out after the scans asked for.
  nACQRT100::tAITimingControllerSettings timing;
  nameResource(timing.identifier, device, "AITimingController", status);
  timing.timing.startMode = 3;
  // On demand, a USB board's reads count the scans, and its timing engine runs until stopped.
  const bool onDemand = board.usb != nullptr && options.transfer != tTransfer::dma;
  timing.timing.convertMode = onDemand ? kRunUntilStopped : kCounted;
  timing.timing.preTriggerCount = options.samples;
  timing.timing.sampleIntervalFirst = 2;
  timing.timing.sampleIntervalSecond = 2;
  timing.timing.convertFirst = 2;
  timing.timing.convertSecond = 2;
  if (options.transfer == tTransfer::immediateDMA) {
    timing.timing.blockPresent = 1;
    timing.timing.block.words[kPlanWord] = kBlockPerScan;
  } else if (scanEntries) {
    timing.timing.blockPresent = 1;
    timing.timing.block.words[kPlanWord] = kPlanByMarkedRecords;
  }
  // A start trigger: the route gives the controller's trigger block the routed trigger line, on the
  // rising edge, and sets its PFI line. A falling edge, or a block the transfer takes anyway, carries
  // the start trigger in the task's own block, which replaces the route's.
  if (options.startTriggerPFI >= 0) {
    if (board.usb != nullptr) {
      status.raise(kStatusValueOutOfRange);
      return;
    }
    if (options.fallingEdge || timing.timing.blockPresent != 0) {
      timing.timing.blockPresent = 1;
      timing.timing.block.words[kStartSourceWord] = kTriggerLineSource;
      timing.timing.block.words[kStartEdgeWord] = options.fallingEdge ? 1 : 0;
    }
    plan.startTriggerPFI = options.startTriggerPFI;
    plan.startOnFallingEdge = options.fallingEdge;
  }
  addSupervisor(plan, "nACQRT100::tBaseAITimingControllerSupervisor", timing, kTiming, tControl::kNone,
                status);
  if (board.usb != nullptr) {
    addUsbTransfer(plan, options, *board.usb, device, status);
  } else {
    addTransfer(plan, options, device, status);
  }
  nACQRT100::tAISubsystemSettings subsystem;
  nameResource(subsystem.identifier, device, "AISubsystem", status);
  subsystem.subsystemConfig = subsystemMode(options.transfer);
  addSupervisor(plan, "nACQRT100::tBaseAISubsystemSupervisor", subsystem, kSubsystem, tControl::kLifeCycle,
                status);
}

u32 expected(const tTaskOptions& options, const tBoardKind& board, u64 scan, u32 entry) {
  if (board.usb != nullptr)
    return nSim::tVirtualUsbAnalogInput::sampleFor(options.channels[entry], u32(scan),
                                                   board.usb->sampleWidth);
  return nACQSIM::tVirtualAnalogInput::sampleValue(options.channels[entry], scan);
}

// Three channels, and each input behind a switch where the front end has them, so that a switch the
// module sets for another input leaves one of them reading 0.
tTaskOptions checkOptions(tTransfer transfer, const tBoardKind& board) {
  tTaskOptions options;
  options.samples = 2000;
  options.channels = {0, 1, 2};
  for (const u8 input : switchedInputs(board)) options.channels.push_back(input);
  options.transfer = transfer;
  return options;
}

// A PCI board's acquisition also starts on the rising and on the falling edge of a PFI line, where the
// line is an input.
std::vector<tTaskOptions> moreCheckRuns(const tBoardKind& board) {
  if (board.usb != nullptr || board.pfiOutputs) return {};
  std::vector<tTaskOptions> runs;
  for (const bool falling : {false, true}) {
    tTaskOptions options = checkOptions(tTransfer::dma, board);
    options.startTriggerPFI = kCheckTriggerPFI;
    options.fallingEdge = falling;
    runs.push_back(options);
  }
  return runs;
}

}  // namespace nAI

// Analog output: a finite waveform on the channel list, written on demand, or from an output buffer into
// the FIFO by interrupt or by DMA.
namespace nAO {

enum tKey : u32 {
  kBuffer = 0,
  kFIFO = 1,
  kTiming = 2,
  kChannel = 3,
  kCoordinator = 4,
  kFirstDAC = 10,
  kTransfer = 30,
};
constexpr i32 kDMASource = 0, kStreamSource = 1;
constexpr u32 kUpdateInterval = 100;  // timebase ticks
constexpr u32 kBlockBytes = 0x1000, kBlockCount = 4;

constexpr std::array kTransfers{tTransfer::dma, tTransfer::immediate, tTransfer::interrupt};
constexpr std::array kUsbTransfers{tTransfer::dma, tTransfer::immediate};
constexpr u32 kSampleBytes = sizeof(i16);

// The code of entry `entry` in scan `scan`: the entry in bits 12 to 14, the scan below. On the USB
// boards' unipolar outputs an odd scan lies in the upper half of the range, where a bipolar output
// would go negative; elsewhere no code is negative.
i16 code(u64 scan, u32 entry, bool unipolar) {
  const u32 upper = unipolar && (scan & 1) != 0 ? 0x8000 : 0;
  return i16(upper | (entry << 12) | u32(scan & 0xFFF));
}

// The timing's total of updates reads as a 64-bit count and the status of its read.
constexpr std::size_t kTotalBytes = 8, kTotalStatusBytes = 4;
std::string totalMismatch(const tControlStep& step, std::span<const u8> read) {
  const u32 code = u32(littleEndian(read, kTotalBytes, kTotalStatusBytes));
  std::string text = "the analog output's timing reports " +
                     std::to_string(littleEndian(read, 0, kTotalBytes)) + " updates" +
                     (code != 0 ? " with status " + std::to_string(i32(code)) : "");
  const std::string expected = std::to_string(littleEndian(step.out, 0, kTotalBytes));
  return text + (step.atUpdate != 0 ? ", its board held it at " + expected : ", the plan has " + expected);
}

// Asks the timing supervisor of `plan` (code `code`) for its total of updates: while the board holds the
// generation after `atUpdate` updates, or once the generation has ended (`atUpdate` 0), when it must be
// the plan's scans.
void askTotalUpdates(tTaskPlan& plan, u32 code, u64 atUpdate) {
  tControlStep step;
  step.key = kTiming;
  step.code = code;
  step.atUpdate = atUpdate;
  step.afterData = atUpdate == 0;
  const u64 updates = atUpdate != 0 ? atUpdate : plan.scans;
  for (std::size_t i = 0; i < kTotalBytes; ++i) step.out.push_back(u8(updates >> (8 * i)));
  step.out.resize(kTotalBytes + kTotalStatusBytes, 0);
  step.mismatch = &totalMismatch;
  plan.controls.push_back(std::move(step));
}

// A generation of two scans or more runs in two buffers: the first of half the scans (rounded up), a
// later one of the rest, so that the buffer counter as well as the update counter tells where it is.
u32 laterScans(u64 scans) { return u32(scans / 2); }

// The module reads the board's counters only while the generation runs: once it has ended, its total is
// what the end made of the plan's counts. So a run asks for it halfway through each buffer, where both
// counters count, as well as after the end.
void askTotalsHalfway(tTaskPlan& plan, u32 code, u64 scans) {
  const u64 later = laterScans(scans), first = scans - later;
  for (const u64 at : {first / 2, first + later / 2}) {
    if (at != 0 && at < scans && (plan.controls.empty() || plan.controls.back().atUpdate < at))
      askTotalUpdates(plan, code, at);
  }
}

void planOnDemand(const tTaskOptions& options, const nOBMOD100::tGUID& device, tTaskPlan& plan,
                  tStatus2& status) {
  nACQRT100::tAO_DACTransferSettings transfer;
  for (u32 i = 0; i < options.channels.size(); ++i) {
    nACQRT100::tAO_DACSettings dac;
    nameResource(dac.identifier, device, "AO_DAC", status, options.channels[i]);
    dac.config.outputMode = 1;
    addSupervisor(plan, "nACQRT100::tBaseAO_DACSupervisor", dac, kFirstDAC + i, tControl::kLifeCycle, status);
    if (!transfer.dacSupervisorKeys.pushBack(kFirstDAC + i)) status.raise(nERTRC100::kStatusAllocationFailed);
  }
  addSupervisor(plan, "nACQRT100::tBaseAO_DACTransferSupervisor", transfer, kTransfer, tControl::kLifeCycle,
                status);
  plan.source = tDataSource::onDemandOutput;
  plan.sourceKey = kTransfer;
}

// A USB board's channels as one group, each enabled for the run and unipolar.
void addUsbDACs(const tTaskOptions& options, const nOBMOD100::tGUID& device, tTaskPlan& plan,
                tStatus2& status) {
  nACQRT100::tAORefactorDACSettings dacs;
  for (const u32 channel : options.channels) {
    nACQRT100::tAO_DACChannel record;
    nameResource(record.identifier, device, "AO_DAC", status, channel);
    record.config.outputMode = 1;
    record.config.polarity = 0;
    if (!dacs.channels.pushBack(record)) status.raise(nERTRC100::kStatusAllocationFailed);
  }
  addSupervisor(plan, "nACQRT100::tAO_DACSupervisor", dacs, kFirstDAC, tControl::kLifeCycle, status);
}

// The scans asked for, in two buffers when there are two or more.
nACQRT100::tOutputTimingControllerSettings usbTiming(const tTaskOptions& options,
                                                     const nOBMOD100::tGUID& device, tStatus2& status) {
  nACQRT100::tOutputTimingControllerSettings timing;
  nameResource(timing.identifier, device, "AOTiming", status);
  const u32 later = laterScans(options.samples);
  timing.timing.iterations = later != 0 ? 2 : 1;
  timing.timing.firstIterationCount = u32(options.samples) - later;
  timing.timing.iterationCount = later != 0 ? later : u32(options.samples);
  return timing;
}

// The group written a scan at a time, each scan moved to the outputs by a software update of the
// timing, which counts them.
void planUsbOnDemand(const tTaskOptions& options, const nOBMOD100::tGUID& device, tTaskPlan& plan,
                     tStatus2& status) {
  addUsbDACs(options, device, plan, status);
  nACQRT100::tOutputTimingControllerSettings timing = usbTiming(options, device, status);
  timing.timing.item5 = 1;  // updates by software
  addSupervisor(plan, "nACQRT100::tAOTimingControllerSupervisor", timing, kTiming, tControl::kLifeCycle,
                status);
  askTotalUpdates(plan, nACQRT100::tAOTimingControllerSupervisor::kGetUpdateCount, 0);
  nACQRT100::tAOImmedTransferSettings write;
  write.sampleStride = sizeof(i16);
  write.strobeAfterEachSample = 1;
  write.dacSupervisorKey = kFirstDAC;
  write.timingControllerSupervisorKey = kTiming;
  write.factoryClassName.set("nACQRT100::tAOImmedTransferPrimitiveFactory");
  addSupervisor(plan, "nACQRT100::tAOImmedTransferSupervisor", write, kTransfer, tControl::kLifeCycle,
                status);
  plan.source = tDataSource::onDemandOutput;
  plan.sourceKey = kTransfer;
}

// The waveform, two bytes a code, low byte first, in the buffer the FIFO's source pulls from.
void addBuffer(tTaskPlan& plan, tStatus2& status) {
  nSTRMA100::tOutputBufferSettings buffer;
  if (!buffer.data.resize(plan.waveform.size() * sizeof(i16)))
    status.raise(nERTRC100::kStatusAllocationFailed);
  for (std::size_t i = 0; i < plan.waveform.size() && status.isNotFatal(); ++i) {
    const u16 value = u16(plan.waveform[i]);
    buffer.data[2 * i] = u8(value & 0xFF);
    buffer.data[2 * i + 1] = u8(value >> 8);
  }
  addSupervisor(plan, "nSTRMA100::tOutputBufferSupervisor", buffer, kBuffer, tControl::kLifeCycle, status);
  plan.source = tDataSource::bufferedOutput;
  plan.sourceKey = kBuffer;
}

nACQRT100::tAO_FIFOSettings fifoSettings(const tTaskOptions& options, const nOBMOD100::tGUID& device,
                                         const tTaskPlan& plan, tStatus2& status) {
  nACQRT100::tAO_FIFOSettings fifo;
  nameResource(fifo.identifier, device, "AO_FIFO", status);
  fifo.transferCondition = 1;
  fifo.sampleCount = plan.waveform.size();
  for (const u32 channel : options.channels) {
    if (!fifo.channels.pushBack(channel)) status.raise(nERTRC100::kStatusAllocationFailed);
  }
  return fifo;
}

// A finite generation of the scans asked for, started by software, in two buffers when there are two
// scans or more.
void addTiming(const tTaskOptions& options, const nOBMOD100::tGUID& device, tTaskPlan& plan,
               tStatus2& status) {
  nACQRT100::tAOTimingControllerSettings timing;
  nameResource(timing.identifier, device, "AOTiming", status);
  const u32 later = laterScans(options.samples);
  timing.timingWords[5] = kUpdateInterval;
  timing.timingWords[7] = options.samples - later;
  timing.timingWords[8] = later != 0 ? later : options.samples;
  timing.timingWords[9] = later != 0 ? 2 : 1;
  addSupervisor(plan, "nACQRT100::tBaseAOTimingControllerSupervisor", timing, kTiming, tControl::kLifeCycle,
                status);
  askTotalsHalfway(plan, nACQRT100::tBaseAOTimingControllerSupervisor::kReadTotalUpdates, options.samples);
  askTotalUpdates(plan, nACQRT100::tBaseAOTimingControllerSupervisor::kReadTotalUpdates, 0);
}

void planInterrupt(const tTaskOptions& options, const nOBMOD100::tGUID& device, tTaskPlan& plan,
                   tStatus2& status) {
  addBuffer(plan, status);
  nACQRT100::tAO_FIFOSettings fifo = fifoSettings(options, device, plan, status);
  fifo.dataSourceKind = kStreamSource;
  fifo.sourceKey = kBuffer;
  addSupervisor(plan, "nACQRT100::tBaseAO_FIFOSupervisor", fifo, kFIFO, tControl::kLifeCycle, status);
  addTiming(options, device, plan, status);
}

// The FIFO is armed (emptied and held) before the coordinator starts its channel, and started once the
// channel's first block has arrived.
void planDMA(const tTaskOptions& options, const nOBMOD100::tGUID& device, tTaskPlan& plan, tStatus2& status) {
  addBuffer(plan, status);
  nACQRT100::tAO_FIFOSettings fifo = fifoSettings(options, device, plan, status);
  fifo.dataSourceKind = kDMASource;
  fifo.sourceKey = kCoordinator;
  fifo.dmaChannelKey = kChannel;
  fifo.fifoMode = 1;
  addSupervisor(plan, "nACQRT100::tBaseAO_FIFOSupervisor", fifo, kFIFO, tControl::kLifeCycle, status);
  addDMA(plan, device, kChannel, kCoordinator, kBuffer, kBlockBytes, kBlockCount, status);
  addTiming(options, device, plan, status);
}

// A USB board's buffered output: the group of DACs, and the coordinator, which sends the buffer over a
// bulk endpoint into the board's FIFO, from which the board's clock takes a scan of the channel list at
// each update. The transfer holds the clock until the coordinator has moved the data, and reports the
// end once; it is armed before the coordinator, whose worker begins to move the data at its arm.
void planUsbDMA(const tTaskOptions& options, const tBoardKind& board, const nOBMOD100::tGUID& device,
                tTaskPlan& plan, tStatus2& status) {
  addBuffer(plan, status);
  addUsbDACs(options, device, plan, status);
  nACQRT100::tOutputTimingControllerSettings timing = usbTiming(options, device, status);
  timing.timing.runtimeValue = kUpdateInterval;
  for (const u32 channel : options.channels) {
    if (!timing.timing.channels.pushBack(channel)) status.raise(nERTRC100::kStatusAllocationFailed);
  }
  addSupervisor(plan, "nACQRT100::tAOTimingControllerSupervisor", timing, kTiming, tControl::kLifeCycle,
                status);
  // The module reads the board's counters until the board says the generation has finished, and then
  // counts the plan's updates: halfway through each buffer the counters answer, and after the end the
  // finished flag.
  askTotalsHalfway(plan, nACQRT100::tAOTimingControllerSupervisor::kGetUpdateCount, options.samples);
  askTotalUpdates(plan, nACQRT100::tAOTimingControllerSupervisor::kGetUpdateCount, 0);
  nACQRT100::tOutputDMATransferSettings transfer;
  transfer.waitForNotification = 1;
  transfer.transferCoordinatorSupervisorKey = kCoordinator;
  transfer.timingControllerSupervisorKey = kTiming;
  nameResource(transfer.identifier, device, "VanticEndpointManager", status, board.usb->aoEndpoint);
  transfer.bulkSampleWidth = kSampleBytes;
  addSupervisor(plan, "nACQRT100::tVanticAOBulkTransferSupervisor", transfer, kTransfer, tControl::kLifeCycle,
                status);
  addCoordinator(plan, kNoKey, kCoordinator, kBuffer, kBlockBytes, kBlockCount, status);
}

// A PCI-family board's update clock that a generation started and nothing halted: the board takes no
// start of the next generation until it is halted.
std::string left(tVirtualBench& bench) {
  return bench.analogOutput().isHalted() ? "" : "the analog output's update clock is not halted";
}

void plan(const tTaskOptions& options, const tBoardKind& board, const nOBMOD100::tGUID& device,
          tTaskPlan& plan, tStatus2& status) {
  if (status.isFatal()) return;
  if (options.samples == 0 || options.channels.empty() || options.channels.size() > board.aoChannels) {
    status.raise(kStatusValueOutOfRange);
    return;
  }
  for (const u32 channel : options.channels) {
    if (channel >= board.aoChannels) {
      status.raise(kStatusValueOutOfRange);
      return;
    }
    plan.columns.push_back("ao" + std::to_string(channel));
  }
  plan.outputs = options.channels;
  if (board.usb == nullptr) plan.leftOnBoard = &left;
  plan.samplesPerScan = u32(options.channels.size());
  plan.scans = options.samples;
  for (u64 scan = 0; scan < options.samples; ++scan) {
    for (u32 entry = 0; entry < options.channels.size(); ++entry)
      plan.waveform.push_back(code(scan, entry, board.usb != nullptr));
  }
  if (board.usb != nullptr) {
    if (options.transfer == tTransfer::immediate) {
      planUsbOnDemand(options, device, plan, status);
    } else if (options.transfer == tTransfer::dma) {
      planUsbDMA(options, board, device, plan, status);
    } else {
      status.raise(kStatusValueOutOfRange);
    }
  } else if (options.transfer == tTransfer::interrupt) {
    planInterrupt(options, device, plan, status);
  } else if (options.transfer == tTransfer::dma) {
    planDMA(options, device, plan, status);
  } else if (options.transfer == tTransfer::immediate) {
    planOnDemand(options, device, plan, status);
  } else {
    status.raise(kStatusValueOutOfRange);
  }
}

// A unipolar output's level is its code read as unsigned; a PCI board's DACs show the codes as written.
u32 expected(const tTaskOptions&, const tBoardKind& board, u64 scan, u32 entry) {
  const bool unipolar = board.usb != nullptr;
  const i16 value = code(scan, entry, unipolar);
  return unipolar ? u32(u16(value)) : u32(i32(value));
}

// Two channels out of order, which every board with analog output has. A PCI board's generation has as
// many scans as its FIFO holds samples, two FIFOs' worth of samples, so that the FIFO is refilled as it
// runs.
tTaskOptions checkOptions(tTransfer transfer, const tBoardKind& board) {
  tTaskOptions options;
  options.samples = board.usb != nullptr ? 500 : board.aoFIFOSamples;
  options.channels = {1, 0};
  options.transfer = transfer;
  return options;
}

}  // namespace nAO

u32 analogInputs(const tBoardKind& board) { return board.aiChannels; }
u32 analogOutputs(const tBoardKind& board) { return board.aoChannels; }

}  // namespace

tTaskDescription analogInputTask() {
  return tTaskDescription{"ai",
                          "analog input: a counted acquisition of the channel list",
                          nAI::kTransfers,
                          nFunction::kAnalogInput,
                          &nAI::plan,
                          &nAI::expected,
                          &nAI::checkOptions,
                          &analogInputs,
                          nAI::kUsbTransfers,
                          &nAI::switchedInputs,
                          &nAI::moreCheckRuns};
}

tTaskDescription analogOutputTask() {
  return tTaskDescription{"ao",
                          "analog output: a finite waveform on the channel list, as the outputs saw it",
                          nAO::kTransfers,
                          nFunction::kAnalogOutput,
                          &nAO::plan,
                          &nAO::expected,
                          &nAO::checkOptions,
                          &analogOutputs,
                          nAO::kUsbTransfers};
}

}  // namespace nACQHOST
