#include "host/tTaskTable.h"

#include <array>
#include <set>
#include <utility>

#include "platform/digrn/tImmedDigSettings.h"
#include "platform/dmaco/tDMAChannelSupervisor.h"
#include "platform/dmaco/tDMATransferCoordinatorSupervisor.h"
#include "platform/ertrc/statusCodes.h"
#include "platform/obmod/tByteStream.h"
#include "platform/strma/tInputBufferSupervisor.h"
#include "platform/strma/tOutputBufferSupervisor.h"
#include "simulator/pci/tVirtualAnalogInput.h"
#include "simulator/pci/tVirtualCorrelatedDigital.h"
#include "simulator/usb/tVirtualDigitizer.h"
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
#include "source/acqrn/ao/tOutputDMATransferSettings.h"
#include "source/acqrn/ao/tOutputTimingControllerSettings.h"
#include "source/acqrn/aoRefactor/tAORefactorDACSettings.h"
#include "source/acqrn/cdio/tCDIImmediateTransferSettings.h"
#include "source/acqrn/cdio/tCDIInterruptTransferSettings.h"
#include "source/acqrn/cdio/tCDI_DMATransferSettings.h"
#include "source/acqrn/cdio/tCDI_FIFOSettings.h"
#include "source/acqrn/cdio/tChangeDetectionSettings.h"
#include "source/acqrn/digitizer/tGroupedKSettings.h"
#include "source/acqrn/modrak/tModrakCartridgeSettings.h"
#include "source/acqrn/saldor/tDMMSettings.h"
#include "source/acqrn/saldor/tFGenSettings.h"
#include "source/acqrn/saldor/tVPSSettings.h"
#include "source/acqrn/saldor/tVPSTransferSettings.h"
#include "source/acqrn/tVanticBatchSettings.h"
#include "source/acqrn/zarvo/tZarvoFREQOUTPrimitiveSettings.h"

namespace nACQHOST {

void nameResource(nRSLAY100::tGeneralIdentifier& identifier, const nOBMOD100::tGUID& device, const char* text,
                  tStatus2& status, u32 number) {
  identifier.setGUID(device);
  identifier.setText(text, status);
  identifier.setNumber(number);
}

namespace {

using nERTRC100::kStatusValueOutOfRange;
using tControl = nRSLAY100::tTaskRunner::tControl;

// A supervisor-map key that names no peer.
constexpr u32 kNoKey = 0xFFFFFFFF;

constexpr std::array<std::string_view, 4> kTransferNames{"dma", "interrupt", "immediate", "immediate-dma"};

// An input buffer of `capacity` bytes under `key`, whose stream the run reads.
void addInputBuffer(tTaskPlan& plan, u32 capacity, u32 key, tStatus2& status) {
  nSTRMA100::tInputBufferSettings buffer;
  buffer.capacity = capacity;
  addSupervisor(plan, "nSTRMA100::tInputBufferSupervisor", buffer, key, tControl::kLifeCycle, status);
  plan.source = tDataSource::streamBuffer;
  plan.sourceKey = key;
}

constexpr u32 kDMABlockBytes = 0x1000, kDMABlockCount = 8;

// The coordinator that moves the stream buffer of `bufferKey` in the direction of that buffer, through
// the channel of `channelKey`, or, with no channel key, over the pipe its transfer's endpoint gives it.
void addCoordinator(tTaskPlan& plan, u32 channelKey, u32 coordinatorKey, u32 bufferKey, u32 blockBytes,
                    u32 blockCount, tStatus2& status) {
  nDMACO100::tDMATransferCoordinatorSettings coordinator;
  coordinator.channelSupervisorKey = channelKey;
  coordinator.bufferSupervisorKey = bufferKey;
  coordinator.blockBytes = blockBytes;
  coordinator.blockCount = blockCount;
  addSupervisor(plan, "nDMACO100::tDMATransferCoordinatorSupervisor", coordinator, coordinatorKey,
                tControl::kLifeCycle, status);
}

// A DMA channel of the device and the coordinator that moves the stream buffer of `bufferKey` through
// it, in the direction of that buffer.
void addDMA(tTaskPlan& plan, const nOBMOD100::tGUID& device, u32 channelKey, u32 coordinatorKey,
            u32 bufferKey, u32 blockBytes, u32 blockCount, tStatus2& status) {
  nDMACO100::tDMAChannelSettings channel;
  channel.device = device;
  addSupervisor(plan, "nDMACO100::tDMAChannelSupervisor", channel, channelKey, tControl::kLifeCycle, status);
  addCoordinator(plan, channelKey, coordinatorKey, bufferKey, blockBytes, blockCount, status);
}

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

constexpr std::array kTransfers{tTransfer::dma, tTransfer::interrupt, tTransfer::immediate,
                                tTransfer::immediateDMA};
constexpr std::array kUsbTransfers{tTransfer::dma, tTransfer::immediate};
constexpr std::array<const char*, 4> kBoards{"pci", "usb", "usb-pyrrin", "usb-quenna"};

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
    if (channel >= board.aiChannels) {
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

tTaskOptions checkOptions(tTransfer transfer, const tBoardKind&) {
  tTaskOptions options;
  options.samples = 2000;
  options.channels = {0, 1, 2};
  options.transfer = transfer;
  return options;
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
constexpr std::array<const char*, 4> kBoards{"pci", "usb", "usb-pyrrin", "usb-quenna"};
constexpr u32 kSampleBytes = sizeof(i16);

// The code of entry `entry` in scan `scan`: the entry in the top bits, the scan below, never negative.
i16 code(u64 scan, u32 entry) { return i16((entry << 12) | u32(scan & 0xFFF)); }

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

// A USB board's channels as one group, written a scan at a time, each scan moved to the outputs by a
// software update of the timing, which counts them.
void planUsbOnDemand(const tTaskOptions& options, const nOBMOD100::tGUID& device, tTaskPlan& plan,
                     tStatus2& status) {
  nACQRT100::tAORefactorDACSettings dacs;
  for (const u32 channel : options.channels) {
    nACQRT100::tAO_DACChannel record;
    nameResource(record.identifier, device, "AO_DAC", status, channel);
    record.config.outputMode = 1;
    if (!dacs.channels.pushBack(record)) status.raise(nERTRC100::kStatusAllocationFailed);
  }
  addSupervisor(plan, "nACQRT100::tAO_DACSupervisor", dacs, kFirstDAC, tControl::kLifeCycle, status);
  nACQRT100::tOutputTimingControllerSettings timing;
  nameResource(timing.identifier, device, "AOTiming", status);
  timing.timing.iterations = 1;
  timing.timing.firstIterationCount = u32(options.samples);
  timing.timing.item5 = 1;  // updates by software
  addSupervisor(plan, "nACQRT100::tAOTimingControllerSupervisor", timing, kTiming, tControl::kLifeCycle,
                status);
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

// A finite generation of one buffer of the scans asked for, started by software.
void addTiming(const tTaskOptions& options, const nOBMOD100::tGUID& device, tTaskPlan& plan,
               tStatus2& status) {
  nACQRT100::tAOTimingControllerSettings timing;
  nameResource(timing.identifier, device, "AOTiming", status);
  timing.timingWords[5] = kUpdateInterval;
  timing.timingWords[7] = options.samples;
  timing.timingWords[8] = options.samples;
  timing.timingWords[9] = 1;
  addSupervisor(plan, "nACQRT100::tBaseAOTimingControllerSupervisor", timing, kTiming, tControl::kLifeCycle,
                status);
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

// A USB board's buffered output: the coordinator sends the buffer over a bulk endpoint into the board's
// FIFO, and the board's clock takes a scan of the channel list from it at each update. The transfer
// holds the clock until the coordinator has moved the data, and reports the end once; it is armed
// before the coordinator, whose worker begins to move the data at its arm.
void planUsbDMA(const tTaskOptions& options, const tBoardKind& board, const nOBMOD100::tGUID& device,
                tTaskPlan& plan, tStatus2& status) {
  addBuffer(plan, status);
  nACQRT100::tOutputTimingControllerSettings timing;
  nameResource(timing.identifier, device, "AOTiming", status);
  timing.timing.iterations = 1;
  timing.timing.firstIterationCount = u32(options.samples);
  timing.timing.runtimeValue = kUpdateInterval;
  for (const u32 channel : options.channels) {
    if (!timing.timing.channels.pushBack(channel)) status.raise(nERTRC100::kStatusAllocationFailed);
  }
  addSupervisor(plan, "nACQRT100::tAOTimingControllerSupervisor", timing, kTiming, tControl::kLifeCycle,
                status);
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
  plan.samplesPerScan = u32(options.channels.size());
  plan.scans = options.samples;
  for (u64 scan = 0; scan < options.samples; ++scan) {
    for (u32 entry = 0; entry < options.channels.size(); ++entry) plan.waveform.push_back(code(scan, entry));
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

u32 expected(const tTaskOptions&, const tBoardKind&, u64 scan, u32 entry) {
  return u32(i32(code(scan, entry)));
}

// Two channels out of order, which every board with analog output has.
tTaskOptions checkOptions(tTransfer transfer, const tBoardKind&) {
  tTaskOptions options;
  options.samples = 500;
  options.channels = {1, 0};
  options.transfer = transfer;
  return options;
}

}  // namespace nAO

// Lines of a task: the channels as line numbers below `count`, and the value that puts bit e of
// `value` on line e of the list.
bool lineMask(const std::vector<u32>& lines, u32 count, u32& mask) {
  mask = 0;
  for (const u32 line : lines) {
    if (line >= count) return false;
    mask |= 1u << line;
  }
  return !lines.empty();
}
u32 spread(const std::vector<u32>& lines, u32 value) {
  u32 word = 0;
  for (std::size_t e = 0; e < lines.size(); ++e) word |= ((value >> e) & 1) << lines[e];
  return word;
}

constexpr std::array kImmediateOnly{tTransfer::immediate};
// A USB board's first line group, or the first generation's output group.
constexpr u32 kUsbLines = 8;
constexpr std::array<const char*, 4> kPciAndUsb{"pci", "usb", "usb-pyrrin", "usb-quenna"};

// Static digital output on PFI lines, read back from the lines.
namespace nDIO {

constexpr u32 kPFILines = 16;
constexpr u32 kImmedDigPort = 2;

u32 pattern(u64 scan) { return u32(scan * 2654435761u) >> 7; }

constexpr u32 kPyrrinProductId = 0x7B30;

void plan(const tTaskOptions& options, const tBoardKind& board, const nOBMOD100::tGUID& device,
          tTaskPlan& plan, tStatus2& status) {
  if (status.isFatal()) return;
  const bool usb = board.usb != nullptr;
  nDIGRN110::tImmedDigSettings lines;
  if (options.samples == 0 || !lineMask(options.channels, usb ? kUsbLines : kPFILines, lines.lineMask))
    return status.raise(kStatusValueOutOfRange);
  lines.lineMode = nDIGRN110::kLineModeOutput;
  if (usb) {
    nameResource(lines.identifier, device, "ImmedDigPrim", status,
                 board.productId == kPyrrinProductId ? 1 : 0);
    addSupervisor(plan, "nDIGRN110::tImmedDigSup", lines, 0, tControl::kLifeCycle, status);
  } else {
    nameResource(lines.identifier, device, "ImmedDigPrim", status, kImmedDigPort);
    addSupervisor(plan, "nACQRT100::tZarvoPFIDigSupervisor", lines, 0, tControl::kLifeCycle, status);
  }
  plan.source = tDataSource::staticLines;
  plan.sourceKey = 0;
  plan.lines = options.channels;
  for (const u32 line : options.channels)
    plan.columns.push_back((usb ? "line" : "pfi") + std::to_string(line));
  plan.samplesPerScan = u32(options.channels.size());
  plan.scans = options.samples;
  for (u64 scan = 0; scan < options.samples; ++scan)
    plan.lineValues.push_back(spread(options.channels, pattern(scan)));
}

u32 expected(const tTaskOptions&, const tBoardKind&, u64 scan, u32 entry) {
  return (pattern(scan) >> entry) & 1;
}

tTaskOptions checkOptions(tTransfer transfer, const tBoardKind&) {
  tTaskOptions options;
  options.samples = 64;
  // Lines every board with the task has.
  options.channels = {0, 3, 5, 7};
  options.transfer = transfer;
  return options;
}

}  // namespace nDIO

// Change detection on port 0: a sample of the lines at each change, the changes driven one a scan.
namespace nChange {

constexpr u32 kPort0Lines = 32;
enum tKey : u32 { kLines = 0, kChange = 1 };

u32 value(const tTaskOptions& options, u64 scan) { return spread(options.channels, u32(scan + 1)); }

void plan(const tTaskOptions& options, const tBoardKind& board, const nOBMOD100::tGUID& device,
          tTaskPlan& plan, tStatus2& status) {
  if (status.isFatal()) return;
  nDIGRN110::tImmedDigSettings lines;
  if (options.samples == 0 ||
      !lineMask(options.channels, board.usb != nullptr ? kUsbLines : kPort0Lines, lines.lineMask))
    return status.raise(kStatusValueOutOfRange);
  nameResource(lines.identifier, device, "ImmedDigPrim", status, 0);
  addSupervisor(plan, "nDIGRN110::tImmedDigSup", lines, kLines, tControl::kLifeCycle, status);
  nACQRT100::tChangeDetectionSettings change;
  nameResource(change.identifier, device, "ChangeDetectionPrim", status);
  change.readableSupervisorKey = kLines;
  change.edgeLinesA = lines.lineMask;
  change.edgeLinesB = lines.lineMask;
  change.sampleBytes = sizeof(u32);
  change.finite = 1;
  change.sampleLimit = options.samples;
  addSupervisor(plan, "nACQRT100::tChangeDetectionSupervisor", change, kChange, tControl::kLifeCycle, status);
  plan.source = tDataSource::drivenChanges;
  plan.sourceKey = kChange;
  plan.columns.push_back("port0");
  plan.samplesPerScan = 1;
  plan.scans = options.samples;
  for (u64 scan = 0; scan < options.samples; ++scan) plan.lineValues.push_back(value(options, scan));
}

u32 expected(const tTaskOptions& options, const tBoardKind&, u64 scan, u32) { return value(options, scan); }

tTaskOptions checkOptions(tTransfer transfer, const tBoardKind&) {
  tTaskOptions options;
  options.samples = 50;
  // Lines every board with the task has.
  options.channels = {0, 1, 2, 5, 7};
  options.transfer = transfer;
  return options;
}

}  // namespace nChange

// The frequency output: the first channel number is the divisor; the run shows what the board was set to.
namespace nFreqOut {

std::vector<u32> state(tVirtualBench& bench, std::span<const u32>) {
  if (nSim::tVirtualUsbFrequencyOutput* usb = bench.usbFrequencyOutput())
    return {usb->divisor(), usb->option(), usb->isRunning() ? 1u : 0u};
  nACQSIM::tVirtualFrequencyOutput& output = bench.frequencyOutput();
  return {output.divisor(), output.option(), output.isRunning() ? 1u : 0u};
}

void plan(const tTaskOptions& options, const tBoardKind&, const nOBMOD100::tGUID& device, tTaskPlan& plan,
          tStatus2& status) {
  if (status.isFatal()) return;
  if (options.channels.size() != 1 || options.channels[0] > 0xF) return status.raise(kStatusValueOutOfRange);
  nACQRT100::tZarvoFREQOUTPrimitiveSettings output;
  nameResource(output.identifier, device, "FREQ OUT", status);
  output.freqOutDivisor = u16(options.channels[0]);
  addSupervisor(plan, "nACQRT100::tZarvoFREQOUTSupervisor", output, 0, tControl::kLifeCycle, status);
  plan.source = tDataSource::boardState;
  plan.sourceKey = 0;
  plan.boardState = &state;
  plan.columns = {"divisor", "option", "running"};
  plan.samplesPerScan = 3;
  plan.scans = 1;
}

u32 expected(const tTaskOptions& options, const tBoardKind&, u64, u32 entry) {
  const u32 state[] = {options.channels[0], 0, 1};
  return state[entry];
}

tTaskOptions checkOptions(tTransfer transfer, const tBoardKind&) {
  tTaskOptions options;
  options.samples = 1;
  options.channels = {5};
  options.transfer = transfer;
  return options;
}

}  // namespace nFreqOut

// The oscilloscope: a record of both channels of the lab station's digitizer, a byte a sample, a
// quarter of it before the trigger.
namespace nScope {

constexpr u32 kKey = 0;
constexpr u32 kChannels = 2;
constexpr u32 kLeastScans = 4;
constexpr u32 kMostScans = 0xFFFF;
constexpr u32 kPreTriggerOffset = 32, kPostTriggerOffset = 36;
constexpr std::array<const char*, 1> kBoards{"lab-station"};

void plan(const tTaskOptions& options, const tBoardKind&, const nOBMOD100::tGUID& device, tTaskPlan& plan,
          tStatus2& status) {
  if (status.isFatal()) return;
  if (options.samples < kLeastScans || options.samples > kMostScans)
    return status.raise(kStatusValueOutOfRange);
  nDGZRT4ACQRT100::tGroupedKSettings scope;
  scope.setGroupCount(kChannels, status);
  const u32 pre = options.samples / 4;
  scope.config.horizontalBlock.putU32(kPreTriggerOffset, pre);
  scope.config.horizontalBlock.putU32(kPostTriggerOffset, options.samples - pre);
  nRSLAY100::tGeneralIdentifier primitive;
  nameResource(primitive, device, "nDGZRT4ACQRT100::tDrennicMacroPrimitive", status);
  scope.identifier.set(&primitive);
  addSupervisor(plan, "nACQRT100::tSaldor2DrennicMacroSupervisor", scope, kKey, tControl::kNone, status);
  plan.source = tDataSource::fetchedRecord;
  plan.sourceKey = kKey;
  plan.columns = {"ch0", "ch1"};
  plan.samplesPerScan = kChannels;
  plan.scans = options.samples;
  plan.sampleBytes = 1;
}

// The digitizer gives the first channel the high byte of its sample.
u32 expected(const tTaskOptions&, const tBoardKind&, u64 scan, u32 entry) {
  const u16 sample = nSim::tVirtualDigitizer::waveform(u32(scan));
  return entry == 0 ? u32(sample >> 8) : u32(sample & 0xFF);
}

tTaskOptions checkOptions(tTransfer transfer, const tBoardKind&) { return {100, {0, 1}, transfer}; }

u32 channels(const tBoardKind&) { return kChannels; }

}  // namespace nScope

// Correlated digital input: port 0 sampled into the input FIFO, a sample a scan. The keys lie apart
// from the output task's, so that a test can run both in one task.
namespace nCDI {

enum tKey : u32 { kStream = 20, kChannel = 21, kCoordinator = 22, kFIFO = 23, kTransfer = 24 };
constexpr u32 kFIFODepth = 2047;
// One microsecond between samples, as a 64.64 number of seconds.
constexpr u64 kSamplePeriodFraction = 18446744073709ull;

constexpr std::array kTransfers{tTransfer::dma, tTransfer::interrupt, tTransfer::immediate};
constexpr std::array kUsbTransfers{tTransfer::dma};
constexpr std::array<const char*, 3> kBoards{"pci", "usb", "usb-quenna"};
// A USB board's FIFO holds 1023 samples: each transfer the coordinator grants asks for fewer.
constexpr u32 kBulkBlockBytes = 0x800;

void addStream(tTaskPlan& plan, const tTaskOptions& options, tStatus2& status) {
  addInputBuffer(plan, u32(std::min<u64>(std::max<u64>(u64(options.samples) * 4, kDMABlockBytes), 64u << 20)),
                 kStream, status);
}

// A USB board's input FIFO sends its samples over a bulk endpoint, which the coordinator, with no DMA
// channel, moves into the stream. As on the PCI board the FIFO counts nothing: the host reads the
// samples asked for and stops.
void planBulk(const tTaskOptions& options, const tUsbBoardKind& usb, const nOBMOD100::tGUID& device,
              nACQRT100::tCDI_FIFOSettings& fifo, tTaskPlan& plan, tStatus2& status) {
  if (options.transfer != tTransfer::dma) return status.raise(kStatusValueOutOfRange);
  addStream(plan, options, status);
  addCoordinator(plan, kNoKey, kCoordinator, kStream, kBulkBlockBytes, kDMABlockCount, status);
  addSupervisor(plan, "nACQRT100::tBaseCDI_FIFOSupervisor", fifo, kFIFO, tControl::kLifeCycle, status);
  nACQRT100::tCDI_DMATransferSettings transfer;
  nameResource(transfer.identifier, device, "CDI_DMATransfer", status);
  nameResource(transfer.endpointIdentifier, device, "VanticEndpointManager", status, usb.cdiEndpoint);
  transfer.coordinatorKey = kCoordinator;
  transfer.sampleMode = 0;
  addSupervisor(plan, "nACQRT100::tVanticZarvoCDIBulkTransferSupervisor", transfer, kTransfer,
                tControl::kLifeCycle, status);
  plan.countedByHost = true;
}

void plan(const tTaskOptions& options, const tBoardKind& board, const nOBMOD100::tGUID& device,
          tTaskPlan& plan, tStatus2& status) {
  if (status.isFatal()) return;
  if (options.samples == 0) {
    status.raise(kStatusValueOutOfRange);
    return;
  }
  plan.columns.push_back("port0");
  plan.samplesPerScan = 1;
  plan.scans = options.samples;
  nACQRT100::tCDI_FIFOSettings fifo;
  nameResource(fifo.identifier, device, "CDI_FIFO", status);
  // The data condition of whole blocks, half a FIFO each.
  fifo.interruptMode = options.transfer == tTransfer::interrupt ? 1 : 0;
  if (board.usb != nullptr) return planBulk(options, *board.usb, device, fifo, plan, status);
  switch (options.transfer) {
    case tTransfer::dma: {
      addStream(plan, options, status);
      addDMA(plan, device, kChannel, kCoordinator, kStream, kDMABlockBytes, kDMABlockCount, status);
      addSupervisor(plan, "nACQRT100::tBaseCDI_FIFOSupervisor", fifo, kFIFO, tControl::kLifeCycle, status);
      // The FIFO counts nothing: the host reads the samples asked for and stops.
      nACQRT100::tCDI_DMATransferSettings transfer;
      nameResource(transfer.identifier, device, "CDI_DMATransfer", status);
      transfer.channelKey = kChannel;
      transfer.coordinatorKey = kCoordinator;
      transfer.sampleMode = 0;
      addSupervisor(plan, "nACQRT100::tBaseCDI_DMATransferSupervisor", transfer, kTransfer,
                    tControl::kLifeCycle, status);
      plan.countedByHost = true;
      break;
    }
    case tTransfer::interrupt: {
      addStream(plan, options, status);
      addSupervisor(plan, "nACQRT100::tBaseCDI_FIFOSupervisor", fifo, kFIFO, tControl::kLifeCycle, status);
      nACQRT100::tCDIInterruptTransferSettings transfer;
      nameResource(transfer.identifier, device, "CDIInterruptTransfer", status);
      transfer.transfer.sourceKey = kStream;
      transfer.transfer.fifoSupervisorKey = kFIFO;
      transfer.transfer.maxSamplesPerPass = 1u << 20;
      transfer.transfer.sampleMode = 1;
      transfer.transfer.blockSamples = kFIFODepth / 2;
      transfer.transfer.targetSamples = options.samples;
      addSupervisor(plan, "nACQRT100::tBaseCDIInterruptTransferSupervisor", transfer, kTransfer,
                    tControl::kLifeCycle, status);
      break;
    }
    case tTransfer::immediate: {
      addSupervisor(plan, "nACQRT100::tBaseCDI_FIFOSupervisor", fifo, kFIFO, tControl::kLifeCycle, status);
      nACQRT100::tCDIImmediateTransferSettings transfer;
      nameResource(transfer.identifier, device, "CDIImmediateTransfer", status);
      transfer.sampleMode = 1;
      transfer.targetSamples = options.samples;
      transfer.samplePeriod.low = kSamplePeriodFraction;
      addSupervisor(plan, "nACQRT100::tBaseCDIImmediateTransferSupervisor", transfer, kTransfer,
                    tControl::kLifeCycle, status);
      plan.source = tDataSource::inputStream;
      plan.sourceKey = kTransfer;
      break;
    }
    case tTransfer::immediateDMA:
      status.raise(kStatusValueOutOfRange);
  }
}

// A USB board's first line group carries the same instrument as the PCI board's port 0.
u32 expected(const tTaskOptions&, const tBoardKind&, u64 scan, u32) {
  return nACQSIM::tVirtualCorrelatedDigital::inputPattern(scan);
}

tTaskOptions checkOptions(tTransfer transfer, const tBoardKind&) {
  tTaskOptions options;
  options.samples = 5000;
  options.transfer = transfer;
  return options;
}

}  // namespace nCDI

// Correlated digital output: a finite pattern on port 0, as the port drove it.
namespace nCDO {

enum tKey : u32 { kBuffer = 30, kFIFO = 31, kTransfer = 32, kChannel = 33, kCoordinator = 34 };
constexpr u32 kFIFODepth = 2047;
constexpr u32 kDMABlockBytes = 0x1000, kDMABlockCount = 4;

constexpr std::array kTransfers{tTransfer::dma, tTransfer::immediate, tTransfer::interrupt};
constexpr std::array kUsbTransfers{tTransfer::dma};
constexpr std::array<const char*, 3> kBoards{"pci", "usb", "usb-quenna"};

u32 word(u64 scan) { return 0xD0000000u | u32(scan & 0x0FFFFFFF); }

// The pattern, four bytes a word, low byte first, in the buffer the transfer takes it from.
void addBuffer(tTaskPlan& plan, tStatus2& status) {
  nSTRMA100::tOutputBufferSettings buffer;
  if (!buffer.data.resize(plan.words.size() * sizeof(u32))) status.raise(nERTRC100::kStatusAllocationFailed);
  for (std::size_t i = 0; i < plan.words.size() && status.isNotFatal(); ++i) {
    for (u32 k = 0; k < 4; ++k) buffer.data[4 * i + k] = u8(plan.words[i] >> (8 * k));
  }
  addSupervisor(plan, "nSTRMA100::tOutputBufferSupervisor", buffer, kBuffer, tControl::kLifeCycle, status);
  plan.source = tDataSource::bufferedOutput;
  plan.sourceKey = kBuffer;
}

// A USB board's output FIFO takes its samples from a bulk endpoint, which the coordinator, with no DMA
// channel, feeds from the buffer. The transfer connects the FIFO's clock to the endpoint at its arm,
// before the coordinator begins to send; the generation ends on the FIFO's run-empty event, which the
// transfer listens for once the coordinator has handed over the last word.
void planBulk(const tTaskOptions& options, const tUsbBoardKind& usb, const nOBMOD100::tGUID& device,
              nACQRT100::tCDO_FIFOSettings& fifo, tTaskPlan& plan, tStatus2& status) {
  if (options.transfer != tTransfer::dma) return status.raise(kStatusValueOutOfRange);
  addBuffer(plan, status);
  nACQRT100::tCDO_DMATransferSettings transfer;
  nameResource(transfer.identifier, device, "CDO_DMATransfer", status);
  nameResource(transfer.endpointIdentifier, device, "VanticEndpointManager", status, usb.cdoEndpoint);
  transfer.coordinatorKey = kCoordinator;
  transfer.sampleMode = 1;
  transfer.countA = 1;
  transfer.countB = 1;
  addSupervisor(plan, "nACQRT100::tVanticZarvoCDOBulkTransferSupervisor", transfer, kTransfer,
                tControl::kLifeCycle, status);
  addCoordinator(plan, kNoKey, kCoordinator, kBuffer, kDMABlockBytes, kDMABlockCount, status);
  addSupervisor(plan, "nACQRT100::tBaseCDO_FIFOSupervisor", fifo, kFIFO, tControl::kLifeCycle, status);
}

void plan(const tTaskOptions& options, const tBoardKind& board, const nOBMOD100::tGUID& device,
          tTaskPlan& plan, tStatus2& status) {
  if (status.isFatal()) return;
  if (options.samples == 0) {
    status.raise(kStatusValueOutOfRange);
    return;
  }
  plan.columns.push_back("port0");
  plan.samplesPerScan = 1;
  plan.scans = options.samples;
  for (u64 scan = 0; scan < options.samples; ++scan) plan.words.push_back(word(scan));
  // The transfer comes before the FIFO: its commit sets the FIFO's bit-8 mode and lists its FIFO-empty
  // observer before the FIFO commits, and its prefill runs before the FIFO enables its data requests.
  nACQRT100::tCDO_FIFOSettings fifo;
  nameResource(fifo.identifier, device, "CDO_FIFO", status);
  // Data requests for whole blocks, half a FIFO each.
  fifo.interruptMode = 1;
  if (board.usb != nullptr) return planBulk(options, *board.usb, device, fifo, plan, status);
  if (options.transfer == tTransfer::dma) {
    addBuffer(plan, status);
    addDMA(plan, device, kChannel, kCoordinator, kBuffer, kDMABlockBytes, kDMABlockCount, status);
    // Finite: the generation ends once the coordinator has handed over the last word and the FIFO has
    // run empty. With countA below countB it does not listen to the stop condition, which the FIFO
    // raises while it waits for the channel's first block.
    nACQRT100::tCDO_DMATransferSettings transfer;
    nameResource(transfer.identifier, device, "CDO_DMATransfer", status);
    transfer.channelKey = kChannel;
    transfer.coordinatorKey = kCoordinator;
    transfer.sampleMode = 1;
    transfer.countA = 0;
    transfer.countB = 1;
    addSupervisor(plan, "nACQRT100::tBaseCDO_DMATransferSupervisor", transfer, kTransfer,
                  tControl::kLifeCycle, status);
    addSupervisor(plan, "nACQRT100::tBaseCDO_FIFOSupervisor", fifo, kFIFO, tControl::kLifeCycle, status);
  } else if (options.transfer == tTransfer::interrupt) {
    addBuffer(plan, status);
    nACQRT100::tCDOInterruptTransferSettings transfer;
    nameResource(transfer.identifier, device, "CDOInterruptTransfer", status);
    transfer.transfer.sourceKey = kBuffer;
    transfer.transfer.fifoSupervisorKey = kFIFO;
    transfer.transfer.maxSamplesPerPass = 1u << 20;
    transfer.transfer.sampleMode = 1;
    transfer.transfer.blockSamples = kFIFODepth / 2;
    transfer.transfer.targetSamples = options.samples;
    transfer.prefillSamples = std::min(options.samples, kFIFODepth);
    addSupervisor(plan, "nACQRT100::tBaseCDOInterruptTransferSupervisor", transfer, kTransfer,
                  tControl::kLifeCycle, status);
    addSupervisor(plan, "nACQRT100::tBaseCDO_FIFOSupervisor", fifo, kFIFO, tControl::kLifeCycle, status);
  } else if (options.transfer == tTransfer::immediate) {
    // Each sample leaves the FIFO before the next goes in, so that the host never overfills it; the
    // generation then has no target and ends when the host stops it.
    nACQRT100::tCDOImmediateTransferSettings transfer;
    nameResource(transfer.identifier, device, "CDOImmediateTransfer", status);
    transfer.sampleMode = 0;
    transfer.waitEachSample = 1;
    addSupervisor(plan, "nACQRT100::tBaseCDOImmediateTransferSupervisor", transfer, kTransfer,
                  tControl::kLifeCycle, status);
    addSupervisor(plan, "nACQRT100::tBaseCDO_FIFOSupervisor", fifo, kFIFO, tControl::kLifeCycle, status);
    plan.source = tDataSource::onDemandOutput;
    plan.sourceKey = kTransfer;
  } else {
    status.raise(kStatusValueOutOfRange);
  }
}

u32 expected(const tTaskOptions&, const tBoardKind&, u64 scan, u32) { return word(scan); }

tTaskOptions checkOptions(tTransfer transfer, const tBoardKind&) {
  tTaskOptions options;
  options.samples = 3000;
  options.transfer = transfer;
  return options;
}

}  // namespace nCDO

// The instruments of both lab stations, as their driver object offers them: the multimeter as "tDMM" 0, the
// function generator as "tFGen" 0, each supply channel as "tVPS" and the channel's number, and the
// cartridge primitives of each slot under the slot's number.
constexpr std::array<const char*, 2> kLabStation{"lab-station", "lab-station-lite"};

// The options a check runs a lab-station task with.
tTaskOptions checkRun(u32 samples, tTransfer transfer, std::vector<u32> channels = {0}) {
  tTaskOptions options;
  options.samples = samples;
  options.channels = std::move(channels);
  options.transfer = transfer;
  return options;
}

// The multimeter: a reading a scan, measured through the primitives of the cartridge slot that carries
// it, which the task sets up in one batch.
namespace nDMM {

enum tKey : u32 { kBatch = 0, kMisc = 1, kProcessor = 2, kSPI = 3, kMeter = 4 };
// A function the station's multimeter lists.
constexpr u32 kFunction = 0xD740;
constexpr u32 kSlot = 0;
// The cartridge processor's program and the misc control's width.
constexpr u32 kProgramWord = 0x1234;
constexpr u32 kMiscWidth = 16;

u32 reading(u64 scan) { return 100000u + u32(scan) * 37u; }

void plan(const tTaskOptions& options, const tBoardKind&, const nOBMOD100::tGUID& device, tTaskPlan& plan,
          tStatus2& status) {
  if (status.isFatal()) return;
  if (options.samples == 0) return status.raise(kStatusValueOutOfRange);
  nACQRT100::tVanticBatchSettings batch;
  addSupervisor(plan, "nACQRT100::tVanticBatchSupervisor", batch, kBatch, tControl::kLifeCycle, status);
  nACQRT100::tModrakCartridgeMiscSettings misc;
  misc.primData.width = kMiscWidth;
  nameResource(misc.identifier, device, "ModrakCartridgeMiscellaneous", status, kSlot);
  misc.batchSupervisorKey = kBatch;
  addSupervisor(plan, "nACQRT100::tModrakCartridgeMiscSupervisor", misc, kMisc, tControl::kLifeCycle, status);
  nACQRT100::tModrakCartridgeProcessorSettings processor;
  if (!processor.primData.program.pushBack(kProgramWord)) status.raise(nERTRC100::kStatusAllocationFailed);
  nameResource(processor.identifier, device, "ModrakCartridgeProcessor", status, kSlot);
  processor.batchSupervisorKey = kBatch;
  addSupervisor(plan, "nACQRT100::tModrakCartridgeProcessorSupervisor", processor, kProcessor,
                tControl::kLifeCycle, status);
  // The multimeter's slot needs no lines of the interconnect.
  nACQRT100::tModrakCartridgeSPISettings spi;
  nameResource(spi.identifier, device, "ModrakCartridgeSPI", status, kSlot);
  spi.routeEnabled = 0;
  spi.batchSupervisorKey = kBatch;
  addSupervisor(plan, "nACQRT100::tModrakCartridgeSPISupervisor", spi, kSPI, tControl::kLifeCycle, status);
  nACQRT100::tDMMSettings meter;
  meter.functionCode = kFunction;
  nameResource(meter.identifier, device, "tDMM", status);
  meter.miscSupervisorKey = kMisc;
  meter.processorSupervisorKey = kProcessor;
  meter.spiSupervisorKey = kSPI;
  addSupervisor(plan, "nACQRT100::tDMMSupervisor", meter, kMeter, tControl::kLifeCycle, status);
  plan.source = tDataSource::measuredReadings;
  plan.sourceKey = kMeter;
  plan.columns.push_back("reading");
  plan.samplesPerScan = 1;
  plan.scans = options.samples;
  for (u64 scan = 0; scan < options.samples; ++scan) plan.readings.push_back(reading(scan));
}

u32 expected(const tTaskOptions&, const tBoardKind&, u64 scan, u32) { return reading(scan); }

tTaskOptions checkOptions(tTransfer transfer, const tBoardKind&) { return checkRun(20, transfer); }

}  // namespace nDMM

// The function generator, configured, run and stopped; the run shows the generator as it ran.
namespace nFGen {

// The configuration request's arguments 1 to 7.
constexpr std::array<u32, 7> kArguments{1, 1000, 3, 4, 5, 6, 7};
// The scan's entry of the runs, after whether the generator is running.
constexpr std::size_t kRunsEntry = 1;

// The generator counts its runs over the station's life: the scan shows those of this run.
std::vector<u32> state(tVirtualBench& bench, std::span<const u32> atStart) {
  nSim::tVirtualLabStation* station = bench.labStation();
  if (station == nullptr) return {};
  const nSim::tVirtualFunctionGenerator::tState generator = station->functionGenerator().state();
  const u32 runsBefore = atStart.size() > kRunsEntry ? atStart[kRunsEntry] : 0;
  std::vector<u32> scan{generator.running ? 1u : 0u, generator.runs - runsBefore};
  scan.insert(scan.end(), generator.configuration.begin(), generator.configuration.end());
  return scan;
}

void plan(const tTaskOptions&, const tBoardKind&, const nOBMOD100::tGUID& device, tTaskPlan& plan,
          tStatus2& status) {
  if (status.isFatal()) return;
  nACQRT100::tFGenSettings generator;
  nameResource(generator.identifier, device, "tFGen", status);
  generator.config = {u16(kArguments[0]), kArguments[1], u16(kArguments[2]), u16(kArguments[3]),
                      kArguments[5],      kArguments[6], u16(kArguments[4])};
  // The task holds the generator alone and hears of the end of its run.
  generator.reservationNumber = 1;
  addSupervisor(plan, "nACQRT100::tFGenSupervisor", generator, 0, tControl::kLifeCycle, status);
  plan.source = tDataSource::boardState;
  plan.sourceKey = 0;
  plan.boardState = &state;
  plan.columns = {"running", "runs"};
  for (u32 argument = 1; argument <= kArguments.size(); ++argument)
    plan.columns.push_back("argument" + std::to_string(argument));
  plan.samplesPerScan = u32(plan.columns.size());
  plan.scans = 1;
}

u32 expected(const tTaskOptions&, const tBoardKind&, u64, u32 entry) {
  return entry < 2 ? 1 : kArguments[entry - 2];
}

tTaskOptions checkOptions(tTransfer transfer, const tBoardKind&) { return checkRun(1, transfer); }

}  // namespace nFGen

// The power supplies: a channel supervisor for each supply channel of the list and a transfer that
// writes their levels interleaved, a level a channel and scan; the run shows what each channel was set to.
namespace nVPS {

constexpr u32 kTransfer = 16;
// The supply takes ten bits of a level.
constexpr u32 kLevelMask = 0x3FF;

u32 level(u64 scan, u32 entry) { return (u32(scan) * 37u + entry * 211u + 5u) & kLevelMask; }

u32 supplyChannels(const tBoardKind& board) {
  return board.labStation != nullptr ? board.labStation->supplyChannels : 0;
}

void plan(const tTaskOptions& options, const tBoardKind& board, const nOBMOD100::tGUID& device,
          tTaskPlan& plan, tStatus2& status) {
  if (status.isFatal()) return;
  const u32 channels = supplyChannels(board);
  const std::set<u32> distinct(options.channels.begin(), options.channels.end());
  if (options.samples == 0 || options.channels.empty() || distinct.size() != options.channels.size() ||
      *distinct.rbegin() >= channels)
    return status.raise(kStatusValueOutOfRange);
  nACQRT100::tVPSTransferSettings transfer;
  for (u32 key = 0; key < options.channels.size(); ++key) {
    nACQRT100::tVPSSettings supply;
    nameResource(supply.identifier, device, "tVPS", status, options.channels[key]);
    // Each level waits until its channel reports it settled.
    supply.config.waitEventA = 1;
    supply.number = 1;
    addSupervisor(plan, "nACQRT100::tVPSSupervisor", supply, key, tControl::kLifeCycle, status);
    if (!transfer.supplies.pushBack(key)) status.raise(nERTRC100::kStatusAllocationFailed);
    plan.columns.push_back("vps" + std::to_string(options.channels[key]));
  }
  transfer.stride = sizeof(i16);
  transfer.updateFlag = 1;
  addSupervisor(plan, "nACQRT100::tVPSTransferSupervisor", transfer, kTransfer, tControl::kLifeCycle, status);
  plan.source = tDataSource::supplyLevels;
  plan.sourceKey = kTransfer;
  plan.outputs = options.channels;
  plan.samplesPerScan = u32(options.channels.size());
  plan.scans = options.samples;
  for (u64 scan = 0; scan < options.samples; ++scan) {
    for (u32 entry = 0; entry < options.channels.size(); ++entry)
      plan.waveform.push_back(i16(level(scan, entry)));
  }
}

u32 expected(const tTaskOptions&, const tBoardKind&, u64 scan, u32 entry) { return level(scan, entry); }

// The last channel and the first, out of their order, so that a level sent to the wrong channel shows; a
// station with one channel has only that.
tTaskOptions checkOptions(tTransfer transfer, const tBoardKind& board) {
  const u32 channels = supplyChannels(board);
  if (channels <= 1) return checkRun(10, transfer);
  return checkRun(10, transfer, {channels - 1, 0});
}

}  // namespace nVPS

u32 analogInputs(const tBoardKind& board) { return board.aiChannels; }
u32 analogOutputs(const tBoardKind& board) { return board.aoChannels; }
// The correlated tasks always use all of port 0.
u32 wholePort(const tBoardKind&) { return 1; }
// A USB board offers the lines of its first group instead.
u32 pfiLines(const tBoardKind& board) { return board.usb != nullptr ? kUsbLines : nDIO::kPFILines; }
u32 port0Lines(const tBoardKind& board) { return board.usb != nullptr ? kUsbLines : nChange::kPort0Lines; }
// The frequency output's divisor takes four bits.
u32 divisors(const tBoardKind&) { return 16; }
// The multimeter and the generator are one instrument each.
u32 oneInstrument(const tBoardKind&) { return 1; }

constexpr std::array kTasks{
    tTaskDescription{"ai", "analog input: a counted acquisition of the channel list", nAI::kTransfers,
                     nAI::kBoards, &nAI::plan, &nAI::expected, &nAI::checkOptions, &analogInputs,
                     nAI::kUsbTransfers},
    tTaskDescription{"ao", "analog output: a finite waveform on the channel list, as the outputs saw it",
                     nAO::kTransfers, nAO::kBoards, &nAO::plan, &nAO::expected, &nAO::checkOptions,
                     &analogOutputs, nAO::kUsbTransfers},
    tTaskDescription{
        "cdi",
        "correlated digital input: port 0 (USB: the first line group) sampled on the input FIFO's clock",
        nCDI::kTransfers, nCDI::kBoards, &nCDI::plan, &nCDI::expected, &nCDI::checkOptions, &wholePort,
        nCDI::kUsbTransfers},
    tTaskDescription{"cdo",
                     "correlated digital output: a finite pattern on port 0 (USB: the first line group), as "
                     "the port drove it",
                     nCDO::kTransfers, nCDO::kBoards, &nCDO::plan, &nCDO::expected, &nCDO::checkOptions,
                     &wholePort, nCDO::kUsbTransfers},
    tTaskDescription{
        "dio", "static digital output on PFI lines (USB: the first line group), as the lines read back",
        kImmediateOnly, kPciAndUsb, &nDIO::plan, &nDIO::expected, &nDIO::checkOptions, &pfiLines},
    tTaskDescription{"change", "change detection on port 0 lines: a sample at each change", kImmediateOnly,
                     kPciAndUsb, &nChange::plan, &nChange::expected, &nChange::checkOptions, &port0Lines},
    tTaskDescription{"freqout", "the frequency output with the channel as divisor, as the board was set",
                     kImmediateOnly, kPciAndUsb, &nFreqOut::plan, &nFreqOut::expected,
                     &nFreqOut::checkOptions, &divisors},
    tTaskDescription{"dmm", "the lab station's multimeter: a reading a scan, as the multimeter measured it",
                     kImmediateOnly, kLabStation, &nDMM::plan, &nDMM::expected, &nDMM::checkOptions,
                     &oneInstrument},
    tTaskDescription{"fgen", "the lab station's function generator: configured, run and stopped, as it ran",
                     kImmediateOnly, kLabStation, &nFGen::plan, &nFGen::expected, &nFGen::checkOptions,
                     &oneInstrument},
    tTaskDescription{"vps",
                     "the lab station's power supplies: levels interleaved over the channel list, as "
                     "each channel was set",
                     kImmediateOnly, kLabStation, &nVPS::plan, &nVPS::expected, &nVPS::checkOptions,
                     &nVPS::supplyChannels},
    tTaskDescription{"scope",
                     "the oscilloscope: a record of both digitizer channels, fetched when it has ended",
                     kImmediateOnly, nScope::kBoards, &nScope::plan, &nScope::expected, &nScope::checkOptions,
                     &nScope::channels},
};

}  // namespace

std::string_view transferName(tTransfer transfer) { return kTransferNames[static_cast<u32>(transfer)]; }

bool findTransfer(std::string_view text, tTransfer& transfer) {
  for (u32 i = 0; i < kTransferNames.size(); ++i) {
    if (kTransferNames[i] == text) {
      transfer = static_cast<tTransfer>(i);
      return true;
    }
  }
  return false;
}

std::span<const tTaskDescription> taskDescriptions() { return kTasks; }

const tTaskDescription* findTask(std::string_view text) {
  for (const tTaskDescription& task : kTasks) {
    if (text == task.name) return &task;
  }
  return nullptr;
}

bool runsOn(const tTaskDescription& task, const tBoardKind& board) {
  for (const char* each : task.boards) {
    if (std::string_view(each) == board.name) return true;
  }
  return false;
}

std::span<const tTransfer> transfersOn(const tTaskDescription& task, const tBoardKind& board) {
  return board.usb != nullptr && !task.usbTransfers.empty() ? task.usbTransfers : task.transfers;
}

bool usesTransfer(const tTaskDescription& task, const tBoardKind& board, tTransfer transfer) {
  for (const tTransfer each : transfersOn(task, board)) {
    if (each == transfer) return true;
  }
  return false;
}

}  // namespace nACQHOST
