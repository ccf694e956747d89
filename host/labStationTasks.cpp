// The lab station's tasks: the multimeter, the function generator, the power supplies and the
// oscilloscope.
#include "host/taskRows.h"

#include <array>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/ertrc/statusCodes.h"
#include "simulator/usb/tVirtualDigitizer.h"
#include "source/acqrn/digitizer/tGroupedKSettings.h"
#include "source/acqrn/modrak/tModrakCartridgeSettings.h"
#include "source/acqrn/saldor/tDMMSettings.h"
#include "source/acqrn/saldor/tFGenSettings.h"
#include "source/acqrn/saldor/tVPSSettings.h"
#include "source/acqrn/saldor/tVPSTransferSettings.h"
#include "source/acqrn/tVanticBatchSettings.h"

namespace nACQHOST {

namespace {

using nERTRC100::kStatusValueOutOfRange;

// The oscilloscope: a record of both channels of the lab station's digitizer, a byte a sample, a
// quarter of it before the trigger.
namespace nScope {

constexpr u32 kKey = 0;
constexpr u32 kChannels = 2;
constexpr u32 kLeastScans = 4;
constexpr u32 kMostScans = 0xFFFF;
constexpr u32 kPreTriggerOffset = 32, kPostTriggerOffset = 36;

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

// More scans than one reply of the station carries, so that the record arrives in several pieces.
tTaskOptions checkOptions(tTransfer transfer, const tBoardKind&) { return {1000, {0, 1}, transfer}; }

u32 channels(const tBoardKind&) { return kChannels; }

}  // namespace nScope

// The instruments of both lab stations, as their driver object offers them: the multimeter as "tDMM" 0, the
// function generator as "tFGen" 0, each supply channel as "tVPS" and the channel's number, and the
// cartridge primitives of each slot under the slot's number.

// The options a check runs a lab-station task with.
tTaskOptions checkRun(u32 samples, tTransfer transfer, std::vector<u32> channels = {0}) {
  tTaskOptions options;
  options.samples = samples;
  options.channels = std::move(channels);
  options.transfer = transfer;
  return options;
}

// Little-endian bytes of `value`, `width` of them, as a control block holds it.
void putLittle(std::vector<u8>& bytes, u32 value, u32 width) {
  for (u32 i = 0; i < width; ++i) bytes.push_back(u8(value >> (8 * i)));
}

// A control step that sends a mode of an 8-bit value and two 16-bit ones, as both instruments take it.
tControlStep modeStep(u32 key, u32 code, u8 mode, u16 first, u16 second) {
  tControlStep step{key, code, {mode}, {}};
  putLittle(step.in, first, 2);
  putLittle(step.in, second, 2);
  return step;
}

// A control step that reads `width` bytes, which must hold `value`.
tControlStep readStep(u32 key, u32 code, u32 value, u32 width) {
  tControlStep step{key, code, {}, {}};
  putLittle(step.out, value, width);
  return step;
}

// What the lab station's instruments left on the board after their task.
std::string generatorLeft(tVirtualBench& bench) {
  nSim::tVirtualLabStation* station = bench.labStation();
  return station != nullptr ? station->functionGenerator().leftOver() : "";
}
std::string supplyLeft(tVirtualBench& bench) {
  nSim::tVirtualLabStation* station = bench.labStation();
  return station != nullptr ? station->powerSupply().leftOver() : "";
}
std::string meterLeft(tVirtualBench& bench) {
  nSim::tVirtualLabStation* station = bench.labStation();
  if (station == nullptr) return "";
  const std::string meter = station->multimeter().leftOver();
  return meter.empty() ? station->cartridge().leftOver() : meter;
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
  plan.leftOnBoard = &meterLeft;
  plan.columns.push_back("reading");
  plan.samplesPerScan = 1;
  plan.scans = options.samples;
  for (u64 scan = 0; scan < options.samples; ++scan) plan.readings.push_back(reading(scan));
}

u32 expected(const tTaskOptions&, const tBoardKind&, u64 scan, u32) { return reading(scan); }

tTaskOptions checkOptions(tTransfer transfer, const tBoardKind&) { return checkRun(20, transfer); }

}  // namespace nDMM

// The function generator, configured, run and stopped; the run shows the generator as it ran, and
// sets a mode whose read-backs it compares with what the generator answers.
namespace nFGen {

// The configuration request's arguments 1 to 7.
constexpr std::array<u32, 7> kArguments{1, 100000, 3, 4, 5, 6, 7};
// The supervisor's codes: the mode, its read-back, the generator's two read-backs, the committed value
// and the flags.
enum tCode : u32 { kSetMode = 259, kGetMode, kReadValue, kReadValue32, kCommittedValue, kReadFlags };
// A mode of an upper and a lower value; the generator reads back their span, and the configuration's
// second argument times the mode.
constexpr u8 kMode = 2;
constexpr u16 kUpper = 700, kLower = 300;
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
  plan.controls = {
      modeStep(0, kSetMode, kMode, kUpper, kLower),   readStep(0, kGetMode, kMode, 1),
      readStep(0, kReadValue, kUpper - kLower, 2),    readStep(0, kReadValue32, kArguments[1] * kMode, 4),
      readStep(0, kCommittedValue, kArguments[5], 4), readStep(0, kReadFlags, 0, 4)};
  plan.leftOnBoard = &generatorLeft;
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
// The channel supervisor's codes: its mode, the mode's read-back and the channel's read-back.
enum tCode : u32 { kSetMode = 259, kGetMode, kReadValue };
// A mode that reads back the level at the output, with two further values the channel keeps.
constexpr u8 kReadOutput = 1;
constexpr u16 kModeSecond = 700, kModeThird = 3;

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
    // Each level waits until its channel reports it settled; the first channel's levels wait for the
    // update that follows each scan's levels.
    supply.config.waitEventA = 1;
    supply.config.deferred = key == 0 ? 1 : 0;
    supply.number = 1;
    addSupervisor(plan, "nACQRT100::tVPSSupervisor", supply, key, tControl::kLifeCycle, status);
    // Each channel is set to read back the level at its output, which after the levels is its last.
    plan.controls.push_back(modeStep(key, kSetMode, kReadOutput, kModeSecond, kModeThird));
    plan.controls.push_back(readStep(key, kGetMode, kReadOutput, 1));
    tControlStep last = readStep(key, kReadValue, level(options.samples - 1, key), 2);
    last.afterData = true;
    plan.controls.push_back(std::move(last));
    if (!transfer.supplies.pushBack(key)) status.raise(nERTRC100::kStatusAllocationFailed);
    plan.columns.push_back("vps" + std::to_string(options.channels[key]));
  }
  transfer.stride = sizeof(i16);
  transfer.updateFlag = 1;
  addSupervisor(plan, "nACQRT100::tVPSTransferSupervisor", transfer, kTransfer, tControl::kLifeCycle, status);
  plan.source = tDataSource::supplyLevels;
  plan.sourceKey = kTransfer;
  plan.leftOnBoard = &supplyLeft;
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

// The multimeter and the generator are one instrument each.
u32 oneInstrument(const tBoardKind&) { return 1; }

}  // namespace

tTaskDescription multimeterTask() {
  return tTaskDescription{"dmm",
                          "the lab station's multimeter: a reading a scan, as the multimeter measured it",
                          kImmediateOnly,
                          nFunction::kMultimeter,
                          &nDMM::plan,
                          &nDMM::expected,
                          &nDMM::checkOptions,
                          &oneInstrument};
}

tTaskDescription functionGeneratorTask() {
  return tTaskDescription{"fgen",
                          "the lab station's function generator: configured, run and stopped, as it ran",
                          kImmediateOnly,
                          nFunction::kFunctionGenerator,
                          &nFGen::plan,
                          &nFGen::expected,
                          &nFGen::checkOptions,
                          &oneInstrument};
}

tTaskDescription powerSupplyTask() {
  return tTaskDescription{"vps",
                          "the lab station's power supplies: levels interleaved over the channel list, as "
                          "each channel was set",
                          kImmediateOnly,
                          nFunction::kPowerSupply,
                          &nVPS::plan,
                          &nVPS::expected,
                          &nVPS::checkOptions,
                          &nVPS::supplyChannels};
}

tTaskDescription oscilloscopeTask() {
  return tTaskDescription{"scope",
                          "the oscilloscope: a record of both digitizer channels, fetched when it has ended",
                          kImmediateOnly,
                          nFunction::kDigitizer,
                          &nScope::plan,
                          &nScope::expected,
                          &nScope::checkOptions,
                          &nScope::channels};
}

}  // namespace nACQHOST
