// The digital tasks: static lines, change detection, the frequency output, and correlated input and
// output.
#include "host/taskRows.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "host/statusReport.h"
#include "platform/digrn/tImmedDigSettings.h"
#include "platform/digrn/tImmedDigSup.h"
#include "platform/ertrc/statusCodes.h"
#include "platform/strma/tOutputBufferSupervisor.h"
#include "simulator/pci/tVirtualCorrelatedDigital.h"
#include "simulator/usb/tVirtualUsbCorrelatedDigital.h"
#include "source/acqrn/cdio/tCDIImmediateTransferSettings.h"
#include "source/acqrn/cdio/tCDIInterruptTransferSettings.h"
#include "source/acqrn/cdio/tCDI_DMATransferSettings.h"
#include "source/acqrn/cdio/tCDI_FIFOSettings.h"
#include "source/acqrn/cdio/tChangeDetectionSettings.h"
#include "source/acqrn/cdio/tChangeDetectionSupervisor.h"
#include "source/acqrn/zarvo/tZarvoFREQOUTPrimitiveSettings.h"

namespace nACQHOST {

namespace {

using nERTRC100::kStatusValueOutOfRange;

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

// Static digital output on PFI lines, or on a board's port (USB: its line group), read back from the lines.
namespace nDIO {

u32 pattern(u64 scan) { return u32(scan * 2654435761u) >> 7; }

u32 outputOnlyLevels(tVirtualBench& bench) {
  return bench.digitalLines().pfiLevels() >> u32(bench.kind().outputOnlyFromPFI);
}

// The first-generation USB board's output lines as the board shows them, lines 0-3 in bits 4-7 of the
// output object's word and lines 4-7 in bits 12-15: the module answers a read of them from its own
// copy of what it wrote, which would not show a line the board does not drive.
u32 pyrrinOutputLevels(tVirtualBench& bench) {
  const u32 word = bench.usbDigitalLines()->levels(nSim::tVirtualUsbDigitalLines::kPyrrinOutput);
  return ((word >> 4) & 0xF) | ((word >> 8) & 0xF0);
}

// A board whose output-only lines are a port of their own has its input lines below them, resource 0:
// the run reads them too, as its first step, and they must show what the bench drives onto them.
constexpr u32 kInputLinesKey = 1;
void addInputLines(const tBoardKind& board, const nOBMOD100::tGUID& device, tTaskPlan& plan,
                   tStatus2& status) {
  nDIGRN110::tImmedDigSettings inputs;
  inputs.lineMask = (1u << u32(board.outputOnlyFromPFI)) - 1;
  inputs.lineMode = nDIGRN110::kLineModeInput;
  nameResource(inputs.identifier, device, "ImmedDigPrim", status, 0);
  addSupervisor(plan, "nDIGRN110::tImmedDigSup", inputs, kInputLinesKey, tControl::kLifeCycle, status);
  const u32 driven = board.drivenInputs & inputs.lineMask;
  tControlStep read;
  read.key = kInputLinesKey;
  read.code = nDIGRN110::kControlReadLines;
  read.out = {u8(driven), u8(driven >> 8), u8(driven >> 16), u8(driven >> 24)};
  plan.controls.push_back(std::move(read));
}

void plan(const tTaskOptions& options, const tBoardKind& board, const nOBMOD100::tGUID& device,
          tTaskPlan& plan, tStatus2& status) {
  if (status.isFatal()) return;
  nDIGRN110::tImmedDigSettings lines;
  if (options.samples == 0 || !lineMask(options.channels, board.staticLines, lines.lineMask))
    return status.raise(kStatusValueOutOfRange);
  lines.lineMode = nDIGRN110::kLineModeOutput;
  nameResource(lines.identifier, device, "ImmedDigPrim", status, board.staticResource);
  addSupervisor(plan, board.drivesPFI() ? "nACQRT100::tZarvoPFIDigSupervisor" : "nDIGRN110::tImmedDigSup",
                lines, 0, tControl::kLifeCycle, status);
  plan.source = tDataSource::staticLines;
  plan.sourceKey = 0;
  plan.lines = options.channels;
  if (board.outputOnlyFromPFI >= 0) {
    plan.lineLevels = &outputOnlyLevels;
    addInputLines(board, device, plan, status);
  }
  if (board.usb != nullptr && board.usb->pyrrinLines) plan.lineLevels = &pyrrinOutputLevels;
  for (const u32 line : options.channels)
    plan.columns.push_back((board.drivesPFI() ? "pfi" : "line") + std::to_string(line));
  plan.samplesPerScan = u32(options.channels.size());
  plan.scans = options.samples;
  for (u64 scan = 0; scan < options.samples; ++scan)
    plan.lineValues.push_back(spread(options.channels, pattern(scan)));
}

u32 expected(const tTaskOptions&, const tBoardKind&, u64 scan, u32 entry) {
  return (pattern(scan) >> entry) & 1;
}

tTaskOptions checkOptions(tTransfer transfer, const tBoardKind& board) {
  tTaskOptions options;
  options.samples = 64;
  // Lines apart in the word, as far as the board has them, and the last line, alone in its select
  // register.
  options.channels.clear();
  for (const u32 line : {0u, 3u, 5u, 7u, 9u, 14u, 15u}) {
    if (line < board.staticLines) options.channels.push_back(line);
  }
  options.transfer = transfer;
  return options;
}

}  // namespace nDIO

// Change detection on port 0: a sample of the lines at each change, the changes driven one a scan.
namespace nChange {

enum tKey : u32 { kLines = 0, kChange = 1 };
constexpr u64 kChangesBeyond = 5;

// The change detection's count of changes it lost reads as 32 bits.
std::string lostMismatch(const tControlStep&, std::span<const u8> read) {
  return "the change detection reports " + counted(littleEndian(read, 0, sizeof(u32)), "change") +
         " lost, the pass expects none";
}

u32 value(const tTaskOptions& options, u64 scan) { return spread(options.channels, u32(scan + 1)); }

void plan(const tTaskOptions& options, const tBoardKind& board, const nOBMOD100::tGUID& device,
          tTaskPlan& plan, tStatus2& status) {
  if (status.isFatal()) return;
  nDIGRN110::tImmedDigSettings lines;
  if (options.samples == 0 || !lineMask(options.channels, board.port0Lines, lines.lineMask))
    return status.raise(kStatusValueOutOfRange);
  nameResource(lines.identifier, device, "ImmedDigPrim", status, 0);
  addSupervisor(plan, "nDIGRN110::tImmedDigSup", lines, kLines, tControl::kLifeCycle, status);
  nACQRT100::tChangeDetectionSettings change;
  nameResource(change.identifier, device, "ChangeDetectionPrim", status);
  change.readableSupervisorKey = kLines;
  // Rises on every line, falls on all but the first: each step of the driven count raises a line, and
  // the steps whose only change of a watched edge is the first line's rise show which edge is which.
  change.edgeLinesA = lines.lineMask;
  change.edgeLinesB = lines.lineMask & ~(1u << options.channels.front());
  change.sampleBytes = sizeof(u32);
  change.finite = options.continuous ? 0 : 1;
  change.sampleLimit = options.continuous ? 0 : options.samples;
  addSupervisor(plan, "nACQRT100::tChangeDetectionSupervisor", change, kChange, tControl::kLifeCycle, status);
  plan.source = tDataSource::drivenChanges;
  plan.sourceKey = kChange;
  plan.columns.push_back("port0");
  plan.samplesPerScan = 1;
  plan.scans = options.samples;
  plan.countedByHost = options.continuous;
  // The lines go on changing after a finite task's count, as the task stops while its lines do not.
  const u64 beyond = options.continuous ? 0 : kChangesBeyond;
  for (u64 scan = 0; scan < options.samples + beyond; ++scan) plan.lineValues.push_back(value(options, scan));
  // Without a count, the task also says that it lost no change: each is read before the next is driven.
  // (A finite task's changes beyond its count come faster than it is serviced, and are lost.)
  if (options.continuous)
    plan.controls.push_back({kChange,
                             nACQRT100::tChangeDetectionSupervisor::kControlTakeLostSamples,
                             {},
                             {0, 0, 0, 0},
                             true,
                             0,
                             &lostMismatch});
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

// On the PCI-family boards, a task without a count armed again once its scans are in: the second pass
// must give only its own changes, none that the lines made between the passes. (A task with a count
// ends at it for good: armed again, it refuses its reads until its resources are linked again.)
std::vector<tTaskOptions> moreCheckRuns(const tBoardKind& board) {
  if (board.usb != nullptr) return {};
  tTaskOptions options = checkOptions(tTransfer::immediate, board);
  options.continuous = true;
  options.passes = 2;
  return {options};
}

}  // namespace nChange

// The frequency output: the first channel number is the divisor, and a nonzero option selects the other
// timebase; the run shows what the board was set to.
namespace nFreqOut {

std::vector<u32> state(tVirtualBench& bench, std::span<const u32>) {
  if (nSim::tVirtualUsbFrequencyOutput* usb = bench.usbFrequencyOutput())
    return {usb->divisor(), usb->option(), usb->isRunning() ? 1u : 0u};
  nACQSIM::tVirtualFrequencyOutput& output = bench.frequencyOutput();
  return {output.divisor(), output.option(), output.isRunning() ? 1u : 0u};
}

// A USB board's output still running once the task ended; a PCI board's is judged once the device stopped.
std::string left(tVirtualBench& bench) {
  nSim::tVirtualUsbFrequencyOutput* usb = bench.usbFrequencyOutput();
  return usb != nullptr ? usb->leftOver() : "";
}

void plan(const tTaskOptions& options, const tBoardKind&, const nOBMOD100::tGUID& device, tTaskPlan& plan,
          tStatus2& status) {
  if (status.isFatal()) return;
  if (options.channels.size() != 1 || options.channels[0] > 0xF) return status.raise(kStatusValueOutOfRange);
  nACQRT100::tZarvoFREQOUTPrimitiveSettings output;
  nameResource(output.identifier, device, "FREQ OUT", status);
  output.freqOutDivisor = u16(options.channels[0]);
  output.freqOutOption = options.freqOutOption;
  addSupervisor(plan, "nACQRT100::tZarvoFREQOUTSupervisor", output, 0, tControl::kLifeCycle, status);
  plan.source = tDataSource::boardState;
  plan.sourceKey = 0;
  plan.boardState = &state;
  plan.columns = {"divisor", "option", "running"};
  plan.samplesPerScan = 3;
  plan.scans = 1;
  plan.leftOnBoard = &left;
}

u32 expected(const tTaskOptions& options, const tBoardKind&, u64, u32 entry) {
  const u32 state[] = {options.channels[0], options.freqOutOption != 0 ? 1u : 0u, 1};
  return state[entry];
}

tTaskOptions checkOptions(tTransfer transfer, const tBoardKind&) {
  tTaskOptions options;
  options.samples = 1;
  options.channels = {5};
  // On the other timebase, so that the option too must reach the board.
  options.freqOutOption = 1;
  options.transfer = transfer;
  return options;
}

}  // namespace nFreqOut

// Correlated digital input: port 0 sampled into the input FIFO, a sample a scan. The keys lie apart
// from the output task's, so that a test can run both in one task.
// The lines of a correlated word that reach the connector: on a PCI board the lines of port 0 it has,
// the rest reading 0; a USB board's line group carries the whole word.
u32 correlatedLines(const tBoardKind& board) {
  if (board.usb != nullptr || board.port0Lines >= 32) return 0xFFFFFFFF;
  return (1u << board.port0Lines) - 1;
}

// A USB board's immediate correlated transfer moves each sample by requests of its own, and asks the
// FIFO before each: its check runs a few samples where the others run thousands.
bool usbRequestsEachSample(tTransfer transfer, const tBoardKind& board) {
  return board.usb != nullptr && transfer == tTransfer::immediate;
}
constexpr u32 kUsbImmediateSamples = 100;

// What a USB board's correlated FIFOs were left doing after the task; a PCI board's keep nothing a
// run must undo.
std::string correlatedLeft(tVirtualBench& bench) {
  nSim::tVirtualUsbCorrelatedDigital* fifos = bench.usbCorrelatedDigital();
  return fifos != nullptr ? fifos->leftOver() : "";
}

namespace nCDI {

enum tKey : u32 { kStream = 20, kChannel = 21, kCoordinator = 22, kFIFO = 23, kTransfer = 24 };
constexpr u32 kFIFODepth = 2047;
// One microsecond between samples, as a 64.64 number of seconds.
constexpr u64 kSamplePeriodFraction = 18446744073709ull;

constexpr std::array kTransfers{tTransfer::dma, tTransfer::interrupt, tTransfer::immediate};
// A USB board builds no interrupt transfer.
constexpr std::array kUsbTransfers{tTransfer::dma, tTransfer::immediate};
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
  plan.leftOnBoard = &correlatedLeft;
  nACQRT100::tCDI_FIFOSettings fifo;
  nameResource(fifo.identifier, device, "CDI_FIFO", status);
  // The data condition of whole blocks, half a FIFO each.
  fifo.interruptMode = options.transfer == tTransfer::interrupt ? 1 : 0;
  if (board.usb != nullptr && options.transfer == tTransfer::interrupt)
    return status.raise(kStatusValueOutOfRange);
  if (board.usb != nullptr && options.transfer == tTransfer::dma)
    return planBulk(options, *board.usb, device, fifo, plan, status);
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
u32 expected(const tTaskOptions&, const tBoardKind& board, u64 scan, u32) {
  return nACQSIM::tVirtualCorrelatedDigital::inputPattern(scan) & correlatedLines(board);
}

tTaskOptions checkOptions(tTransfer transfer, const tBoardKind& board) {
  tTaskOptions options;
  options.samples = usbRequestsEachSample(transfer, board) ? kUsbImmediateSamples : 5000;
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
// A USB board builds no interrupt transfer.
constexpr std::array kUsbTransfers{tTransfer::dma, tTransfer::immediate};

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
void planBulk(const tUsbBoardKind& usb, const nOBMOD100::tGUID& device, nACQRT100::tCDO_FIFOSettings& fifo,
              tTaskPlan& plan, tStatus2& status) {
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
  plan.leftOnBoard = &correlatedLeft;
  for (u64 scan = 0; scan < options.samples; ++scan) plan.words.push_back(word(scan));
  // The transfer comes before the FIFO: its commit sets the FIFO's bit-8 mode and lists its FIFO-empty
  // observer before the FIFO commits, and its prefill runs before the FIFO enables its data requests.
  nACQRT100::tCDO_FIFOSettings fifo;
  nameResource(fifo.identifier, device, "CDO_FIFO", status);
  // Data requests for whole blocks, half a FIFO each.
  fifo.interruptMode = 1;
  if (board.usb != nullptr && options.transfer == tTransfer::interrupt)
    return status.raise(kStatusValueOutOfRange);
  if (board.usb != nullptr && options.transfer == tTransfer::dma)
    return planBulk(*board.usb, device, fifo, plan, status);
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

u32 expected(const tTaskOptions&, const tBoardKind& board, u64 scan, u32) {
  return word(scan) & correlatedLines(board);
}

tTaskOptions checkOptions(tTransfer transfer, const tBoardKind& board) {
  tTaskOptions options;
  options.samples = usbRequestsEachSample(transfer, board) ? kUsbImmediateSamples : 3000;
  options.transfer = transfer;
  return options;
}

}  // namespace nCDO

// The correlated tasks always use all of port 0.
u32 wholePort(const tBoardKind&) { return 1; }
u32 staticLines(const tBoardKind& board) { return board.staticLines; }
u32 port0Lines(const tBoardKind& board) { return board.port0Lines; }
// The frequency output's divisor takes four bits.
u32 divisors(const tBoardKind&) { return 16; }

}  // namespace

tTaskDescription correlatedInputTask() {
  return {"cdi",
          "correlated digital input: port 0 (USB: the first line group) sampled on the input FIFO's clock",
          nCDI::kTransfers,
          nFunction::kCorrelatedDigital,
          &nCDI::plan,
          &nCDI::expected,
          &nCDI::checkOptions,
          &wholePort,
          nCDI::kUsbTransfers};
}

tTaskDescription correlatedOutputTask() {
  return {"cdo",
          "correlated digital output: a finite pattern on port 0 (USB: the first line group), as "
          "the port drove it",
          nCDO::kTransfers,
          nFunction::kCorrelatedDigital,
          &nCDO::plan,
          &nCDO::expected,
          &nCDO::checkOptions,
          &wholePort,
          nCDO::kUsbTransfers};
}

tTaskDescription staticLinesTask() {
  return {"dio",
          "static digital output on PFI lines (USB: the first line group), as the lines read back",
          kImmediateOnly,
          nFunction::kStaticLines,
          &nDIO::plan,
          &nDIO::expected,
          &nDIO::checkOptions,
          &staticLines};
}

tTaskDescription changeDetectionTask() {
  return tTaskDescription{"change",
                          "change detection on port 0 lines: a sample at each change",
                          kImmediateOnly,
                          nFunction::kChangeDetection,
                          &nChange::plan,
                          &nChange::expected,
                          &nChange::checkOptions,
                          &port0Lines,
                          {},
                          nullptr,
                          &nChange::moreCheckRuns};
}

tTaskDescription frequencyOutputTask() {
  return tTaskDescription{"freqout",
                          "the frequency output with the channel as divisor, as the board was set",
                          kImmediateOnly,
                          nFunction::kFrequencyOutput,
                          &nFreqOut::plan,
                          &nFreqOut::expected,
                          &nFreqOut::checkOptions,
                          &divisors};
}

}  // namespace nACQHOST
