// Writes the seed corpus of the fuzz targets from real inputs: the settings streams of every task of
// the task table, the control requests the host and the framework send a task's supervisors and the
// driver, what the virtual USB boards answer and the events they raise, and the EEPROM images the
// virtual boards are made with. Usage: fuzz_seeds FOLDER; each target's seeds go to FOLDER/TARGET/.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/fuzzInput.h"
#include "fuzz/supervisorPlans.h"
#include "fuzz/tFuzzedBench.h"
#include "fuzz/taskCases.h"
#include "platform/digrn/tImmedDigSup.h"
#include "platform/kosva/tClock.h"
#include "platform/rslay/supervisorCodes.h"
#include "simulator/pci/tVirtualEEPROM.h"
#include "simulator/usb/tVirtualUsbAnalogInput.h"
#include "simulator/usb/tVirtualUsbAnalogOutput.h"
#include "simulator/usb/tVirtualUsbChangeDetection.h"
#include "source/acqrn/ai/tBaseAI_WFNSCSupervisor.h"
#include "source/acqrn/ao/tBaseAOGroundRefSupervisor.h"
#include "source/acqrn/aoRefactor/tAOWaitForNextSampleClockSupervisor.h"
#include "source/acqrn/cal/tCalPWMSupervisor.h"
#include "source/acqrn/eeprom/tEEPROMSupervisor.h"
#include "source/acqrn/modrak/tModrakCartridgeSupervisor.h"
#include "source/acqrn/saldor/tSaldor2Driver.h"
#include "source/acqrn/tVanticBatchSupervisor.h"
#include "source/acqrn/zarvo/orvik/tDriver.h"
#include "source/general/tEEPROMMap.h"

namespace {

using nFuzz::tControlRecord;

void write(const std::filesystem::path& folder, const std::string& name, const std::vector<u8>& bytes) {
  std::filesystem::create_directories(folder);
  std::ofstream out(folder / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<u8> zeros(std::size_t count) { return std::vector<u8>(count, 0); }

void putWord(std::vector<u8>& bytes, std::size_t at, u32 value, u32 width = 4) {
  for (u32 i = 0; i < width; ++i) bytes[at + i] = static_cast<u8>(value >> (8 * i));
}

// The digitizer's record as the host commits, starts and fetches it: the fetch block holds the wait,
// the samples wanted, their size, the channel mode and where they start.
void scopeRequests(std::vector<u8>& seed) {
  std::vector<u8> fetch = zeros(148);
  putWord(fetch, 0, 10000);
  putWord(fetch, 8, 1000);
  putWord(fetch, 12, 1);
  putWord(fetch, 16, 2);
  putWord(fetch, 44, 3);
  tControlRecord::put(seed, nRSLAY100::kCommit, 0, 0, {});
  tControlRecord::put(seed, nRSLAY100::kStart, 0, 24, zeros(1));
  tControlRecord::put(seed, 261, 0, 156, fetch);
  tControlRecord::put(seed, 262, 0, 4, {});
}

// A block of little-endian words.
std::vector<u8> words(std::initializer_list<u32> values) {
  std::vector<u8> bytes;
  for (const u32 value : values)
    for (u32 i = 0; i < 4; ++i) bytes.push_back(static_cast<u8>(value >> (8 * i)));
  return bytes;
}

// The digitizer's EEPROM and register accesses: the address at byte 8 and the count or the value at 12;
// an EEPROM write's bytes follow its 20-byte record.
std::vector<u8> eepromWrite() {
  std::vector<u8> block = words({0, 0, 16, 8, 0});
  for (u8 i = 0; i < 8; ++i) block.push_back(static_cast<u8>(0xA0 + i));
  return block;
}

// A supervisor class's own codes, each with the block its callers send and the size of the answer's;
// sent after the parameter codes every supervisor shares. The analog-output timing's wait with no
// time-out comes before the one with, as the time-out it sets stays: only the target's cancel ends it.
struct tOwnCode {
  std::string_view className;
  u32 code;
  u16 answerSize;
  std::vector<u8> block;
};

const std::vector<tOwnCode>& ownCodes() {
  static const std::vector<tOwnCode> rows = [] {
    constexpr std::string_view kScope = "nACQRT100::tSaldor2DrennicMacroSupervisor";
    constexpr std::string_view kTiming = "nACQRT100::tBaseAOTimingControllerSupervisor";
    constexpr std::string_view kLines = "nDIGRN110::tImmedDigSup";
    using tGroundRef = nACQRT100::tBaseAOGroundRefSupervisor;
    using tAOWait = nACQRT100::tAOWaitForNextSampleClockSupervisor;
    constexpr std::string_view kGroundRef = nFuzz::nPlans::kGroundRef;
    constexpr std::string_view kAIWait = "nACQRT100::tBaseAI_WFNSCSupervisor";
    constexpr std::string_view kAOWait = "nACQRT100::tAOWaitForNextSampleClockSupervisor";
    std::vector<tOwnCode> all{
        {kScope, 257, 140, zeros(140)},
        {kScope, 286, 4, zeros(140)},
        {kScope, 263, 9, words({0, 0, 16, 8, 0})},
        {kScope, 264, 1, eepromWrite()},
        {kScope, 266, 4, words({0, 0, 4, 0})},
        {kScope, 267, 4, words({0, 0, 4, 0x5A})},
        {kScope, 268, 1, words({0})},
        {kScope, 258, 0, {}},
        {kScope, 269, 0, {}},
        {kTiming, 267, 12, {}},
        {kTiming, 400, 0, {}},
        {kTiming, 401, 0, words({100})},
        {nFuzz::nPlans::kCalPWM, nACQRT100::kCalPWMControlSetValue, 0, words({0x800})},
        {kGroundRef, tGroundRef::kEngage, 0, {}},
        {kGroundRef, tGroundRef::kQuery, 4, {}},
        {kGroundRef, tGroundRef::kDisengage, 0, {}},
        {kGroundRef, tGroundRef::kQuery, 4, {}},
        {kAIWait, nACQRT100::kWaitForNextSampleClock, 0, {}},
        {kAIWait, nACQRT100::kWaitForNextSampleClockWithTimeout, 0, words({100})},
        {kAOWait, tAOWait::kWait, 0, {}},
        {kAOWait, tAOWait::kWaitWithTimeout, 0, words({100})},
        // The dispatcher's one call: a count, then each target's map index and its own block.
        {"nGENPX4ACQRT100::tGeneralAttributesDispatcherSupervisor", nRSLAY100::kFirstParameterCode, 0,
         words({1, 0, 1})},
        {"nACQRT100::tChangeDetectionSupervisor", 256, 4, {}},
        {"nACQRT100::tVanticBatchSupervisor", nACQRT100::kBatchControlBegin, 0, {}},
        {"nACQRT100::tVanticBatchSupervisor", nACQRT100::kBatchControlEnd, 0, {}},
        {"nACQRT100::tModrakCartridgeProcessorSupervisor", nACQRT100::kCartridgeProcessorRestart, 0, {}},
    };
    // The static lines' codes, also for the correlated lines' supervisor over them. (The fixed-direction
    // supervisors take only a commit.)
    for (const std::string_view lines : {kLines, std::string_view(nFuzz::nPlans::kCorrelatedLines)}) {
      all.push_back({lines, 256, 0, words({1})});
      all.push_back({lines, 257, 0, words({1})});
      all.push_back({lines, nDIGRN110::kControlWriteLines, 0, words({0x5})});
      all.push_back({lines, nDIGRN110::kControlReadLines, 4, {}});
    }
    return all;
  }();
  return rows;
}

// A running supervisor's parameter codes with small blocks, its own codes with their callers' blocks,
// then its life cycle taken down to reserved and committed again, which the runner then undoes. (Armed
// and started again alone, a supervisor that waits for its peers' data would wait out its time-out.)
void supervisorRequests(std::string_view className, std::vector<u8>& seed) {
  for (u32 code = nRSLAY100::kFirstParameterCode; code < nRSLAY100::kFirstParameterCode + 10; ++code)
    tControlRecord::put(seed, code, 0, 8, zeros(8));
  for (const tOwnCode& row : ownCodes()) {
    if (row.className == className) tControlRecord::put(seed, row.code, 0, row.answerSize, row.block);
  }
  for (const u32 code : {nRSLAY100::kStop, nRSLAY100::kDisarm, nRSLAY100::kUncommit, nRSLAY100::kCommit})
    tControlRecord::put(seed, code, 0, 0, {});
}

// A case's or a plan's name in a file's: "ai usb-pyrrin dma" becomes "ai-usb-pyrrin-dma".
std::string fileName(std::string name) {
  std::replace(name.begin(), name.end(), ' ', '-');
  return name;
}

std::string fileName(const nFuzz::tTaskCase& taskCase) { return fileName(taskCase.name()); }

void taskSeeds(const std::filesystem::path& root) {
  for (const nFuzz::tTaskCase& taskCase : nFuzz::taskCases()) {
    nERTRC100::tStatus2 status;
    nACQHOST::tVirtualBench bench(*taskCase.board, status);
    nFuzz::require(status.isNotFatal(), "the bench did not start", status);
    const nACQHOST::tTaskPlan plan = nFuzz::planOn(taskCase, bench);
    for (std::size_t which = 0; which < plan.supervisors.size(); ++which) {
      const nACQHOST::tSupervisorSpec& spec = plan.supervisors[which];
      const std::string name = fileName(taskCase) + "-" + std::to_string(which);
      std::vector<u8> settings = nFuzz::named(taskCase.name());
      settings.push_back(static_cast<u8>(which));
      settings.insert(settings.end(), spec.settings.begin(), spec.settings.end());
      write(root / "settingsStreams", name, settings);
      std::vector<u8> requests = nFuzz::named(taskCase.name());
      requests.push_back(static_cast<u8>(which));
      if (spec.className == "nACQRT100::tSaldor2DrennicMacroSupervisor") scopeRequests(requests);
      supervisorRequests(spec.className, requests);
      write(root / "supervisorControl", name, requests);
    }
  }
}

// The EEPROM supervisor's codes, as `acqhost eeprom` reads the calibration and a
// calibration writes it back: the sections, a coefficient, a scalar and a text read, raw bytes read
// from the part and the cache, the same written to both, a text written, then the cache committed,
// discarded and its section copied, and the map's description.
void eepromRequests(std::vector<u8>& seed) {
  namespace nCode = nACQRT100::nEEPROMControl;
  constexpr u32 kCalibrationSection = 14693, kFactorySection = 14694, kSerialText = 14690, kScalar = 14687;
  // Coefficient 2 of analog-input record 0 over -10 V to 10 V, mode 3, four bytes: a value's exponent
  // and unit are two u16s, 0 and volts.
  constexpr u32 kVoltsAtExponent0 = 0x00010000;
  const std::vector<u8> coefficient =
      words({2, 1, 0, u32(-10), kVoltsAtExponent0, 10, kVoltsAtExponent0, 3, 4});
  std::vector<u8> bytes = words({16, 8});
  for (u8 i = 0; i < 8; ++i) bytes.push_back(static_cast<u8>(0xC0 + i));
  std::vector<u8> text = words({kSerialText, 10});
  for (const char unit : std::string_view("X9876")) text.insert(text.end(), {u8(unit), 0});
  const auto none = [&seed](u32 code) { tControlRecord::put(seed, code, 0, 0, {}); };
  none(nCode::kOpenForRead);
  for (const u32 section : {kCalibrationSection, kFactorySection}) {
    tControlRecord::put(seed, nCode::kSelectSection, 0, 0, words({section}));
    tControlRecord::put(seed, nCode::kGetSection, 0, 8, words({section}));
  }
  tControlRecord::put(seed, nCode::kGetCurrentSection, 0, 4, {});
  tControlRecord::put(seed, nCode::kFirstFieldCode + 3, 0, 4, coefficient);
  tControlRecord::put(seed, nCode::kFirstFieldCode + 7, 0, 4, words({kScalar, 4}));
  tControlRecord::put(seed, nCode::kFirstFieldCode + 11, 0, 10, words({kSerialText, 10}));
  tControlRecord::put(seed, nCode::kReadDevice, 0, 8, words({16, 8}));
  tControlRecord::put(seed, nCode::kReadCached, 0, 8, words({16, 8}));
  tControlRecord::put(seed, nCode::kReadCachedArray, 0, 16, words({16, 4, 4}));
  none(nCode::kClose);
  none(nCode::kOpenForWrite);
  tControlRecord::put(seed, nCode::kWriteCached, 0, 0, bytes);
  tControlRecord::put(seed, nCode::kWriteDevice, 0, 0, bytes);
  tControlRecord::put(seed, nCode::kFirstFieldCode + 9, 0, 0, text);
  tControlRecord::put(seed, nCode::kFirstFieldCode + 1, 0, 0, coefficient);
  for (const u32 code : {nCode::kCommit, nCode::kDiscard, nCode::kCopySection, nCode::kClose}) none(code);
  tControlRecord::put(seed, nCode::kGetMapInfo, 0, 4, {});
  tControlRecord::put(seed, nCode::kCopyMapDescription, 0, 64, words({64}));
  tControlRecord::put(seed, nCode::kGetMapRevision, 0, 4, {});
  none(nCode::kReinitialize);
}

// Each plan of a supervisor no task runs, on each of its boards: its own supervisor's settings, and
// its requests.
void planSeeds(const std::filesystem::path& root) {
  for (const nFuzz::tSupervisorPlan& plan : nFuzz::supervisorPlans()) {
    for (const std::string_view board : plan.boards) {
      const std::string name = plan.name(board);
      const nFuzz::tPick picked = nFuzz::pick(name);
      nERTRC100::tStatus2 status;
      nACQHOST::tVirtualBench bench(*picked.board, status);
      nFuzz::require(status.isNotFatal(), "the bench did not start", status);
      const nACQHOST::tTaskPlan supervisors = picked.planOn(bench);
      const std::vector<u8>& own = supervisors.supervisors.front().settings;
      std::vector<u8> settings = nFuzz::named(name);
      settings.push_back(0);
      settings.insert(settings.end(), own.begin(), own.end());
      write(root / "settingsStreams", fileName(name), settings);
      std::vector<u8> requests = nFuzz::named(name);
      requests.push_back(0);
      if (plan.className == "nACQRT100::tEEPROMSupervisor") {
        eepromRequests(requests);
      } else {
        supervisorRequests(plan.className, requests);
      }
      write(root / "supervisorControl", fileName(name), requests);
    }
  }
}

// A raw firmware call: transaction id, class key, instance, method, argument and reply lengths.
std::vector<u8> remoteCall(u16 classKey, u16 instance, u16 method, u16 replyBytes) {
  std::vector<u8> block{1};
  for (const u16 value : {classKey, instance, method, u16(0), replyBytes})
    block.insert(block.end(), {u8(value), u8(value >> 8)});
  return block;
}

void driverSeeds(const std::filesystem::path& root) {
  using namespace nACQRT100;
  constexpr u8 kNone = tControlRecord::kNoRequestBlock | tControlRecord::kNoAnswerBlock;
  for (const nACQHOST::tBoardKind& kind : nACQHOST::boardKinds()) {
    std::vector<u8> queries = nFuzz::named(kind.name);
    for (const u32 code :
         {kDriverControlGetDeviceNumber, kDriverControlGetProductId, kDriverControlGetBusTag,
          kDriverControlIsSimulated, kDriverControlGetFailureFlag, kDriverControlGetChildCount})
      tControlRecord::put(queries, code, tControlRecord::kNoRequestBlock, 4, {});
    tControlRecord::put(queries, kDriverControlGetChildGUIDs, tControlRecord::kNoRequestBlock, 64, {});
    write(root / "driverControl", std::string(kind.name) + "-queries", queries);

    std::vector<u8> states = nFuzz::named(kind.name);
    for (const u32 code :
         {kDriverControlPopulate, kDriverControlReserveRoutes, kDriverControlReleaseRoutes,
          kDriverControlReserveDevice, kDriverControlReleaseDevice, kDriverControlTakeOffline,
          kDriverControlBringOnline, kDriverControlVerifyHardware, kDriverControlSendControl9,
          kDriverControlSendControl12, kDriverControlReportFailure, kDriverControlRestart})
      tControlRecord::put(states, code, kNone, 0, {});
    write(root / "driverControl", std::string(kind.name) + "-states", states);

    if (kind.usb == nullptr) continue;
    std::vector<u8> calls = nFuzz::named(kind.name);
    tControlRecord::put(calls, kDriverControlRemoteCall, 0, 4, remoteCall(0x0B00, 0, 9, 4));
    tControlRecord::put(calls, kDriverControlRemoteCall, tControlRecord::kNoAnswerBlock, 0,
                        remoteCall(0x0B01, 0, 8, 0));
    // A control transfer that reads the device's first descriptor bytes.
    std::vector<u8> transfer = zeros(10);
    transfer[0] = 0x80;
    transfer[1] = 6;
    putWord(transfer, 4, 0x0100, 2);
    putWord(transfer, 8, 18, 2);
    tControlRecord::put(calls, kDriverControlUSBControlTransfer, 0, 18, transfer);
    std::vector<u8> image = zeros(kImageOffset + 16);
    putWord(image, 0, kImageFPGABitstream, 2);
    putWord(image, 2, 16);
    tControlRecord::put(calls, kDriverControlDownloadImage, 0, 0, image);
    if (kind.labStation != nullptr) {
      tControlRecord::put(calls, kSaldor2VerifyHardware, tControlRecord::kNoRequestBlock, 4, {});
      tControlRecord::put(calls, kSaldor2ReadDigitizerEEPROM, 0, 16, zeros(8));
      // Eight bytes at address 16: the address, the count, then the bytes.
      std::vector<u8> eepromWrite = zeros(16);
      putWord(eepromWrite, 0, 16);
      putWord(eepromWrite, 4, 8);
      for (u8 i = 0; i < 8; ++i) eepromWrite[8 + i] = static_cast<u8>(0xA0 + i);
      tControlRecord::put(calls, kSaldor2WriteDigitizerEEPROM, tControlRecord::kNoAnswerBlock, 0,
                          eepromWrite);
    }
    write(root / "driverControl", std::string(kind.name) + "-calls", calls);
  }
}

// A seed's run that failed is still a seed, but says so.
void report(const char* target, const nFuzz::tTaskCase& taskCase, i32 outcome) {
  if (outcome != 0) std::fprintf(stderr, "%s: %s ended with %d\n", target, taskCase.name().c_str(), outcome);
}

// Each USB case's replies and control data through a start, its task and the driver's requests.
void replySeeds(const std::filesystem::path& folder) {
  // The target's clock: on the machine's, the polled boards' change runs outlast tGiveUp.
  nKOSVA::tManualClock clock(5);
  nKOSVA::tClockOverride override{clock};
  for (const nFuzz::tTaskCase& taskCase : nFuzz::taskCases()) {
    if (!taskCase.isUsb()) continue;
    std::vector<u8> seed = nFuzz::named(taskCase.name());
    {
      nFuzz::tFuzzedBench fuzzed(taskCase, {}, nFuzz::tFuzzedUsbDevice::tMode::replies, &seed);
      nFuzz::require(fuzzed.started.isNotFatal(), "the USB board did not start", fuzzed.started);
      fuzzed.bench.usbBoard()->controller().answerRequest(0xB5,
                                                          {0xAB, 0xCD, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06});
      report("usbReplies", taskCase, nFuzz::runTask(fuzzed));
      nFuzz::callThroughDriver(fuzzed.bench);
    }
    write(folder / "usbReplies", fileName(taskCase), seed);
  }
}

// Events the board's firmware objects raise beside a task's own: the function generator's faults and
// a fault of each supply rail on a lab station; on the second generation a change of both line groups
// with no overrun, an overflow of the analog input's tap and change detection's error; on the first
// every condition of the summary word that the module decodes, and the output FIFO's event.
void raiseBesideTask(nACQHOST::tVirtualBench& bench) {
  nSim::tVirtualUsbBoard& board = bench.usbBoard()->board();
  if (nSim::tVirtualLabStation* station = bench.labStation(); station != nullptr) {
    station->functionGenerator().raiseFault(1);
    station->functionGenerator().raiseFault(2);
    for (u16 channel = 0; channel < bench.kind().labStation->supplyChannels; ++channel)
      station->powerSupply().raiseRailFault(channel);
    return;
  }
  if (bench.kind().usb->board == nSim::tVirtualUsbBoard::tKind::sixIdsInterrupt) {
    using nSim::tVirtualUsbChangeDetection;
    const u8 change[] = {0x5A, 0x00, 0x00, 0x00, 0x0F, 0x00, 0x00};
    board.raiseEvent(tVirtualUsbChangeDetection::kChangeDetectionKey, 0, 1, 0, change);
    board.raiseEvent(nSim::tVirtualUsbAnalogInput::kDMATapKey, 0, nSim::tVirtualUsbAnalogInput::kDMATapEvent,
                     -200361);
    board.raiseEvent(tVirtualUsbChangeDetection::kChangeDetectionKey, 0, 2, 0);
    return;
  }
  board.raiseSummary(0x77E7);
  board.raiseEvent(nSim::tVirtualUsbAnalogOutput::kFIFOKey, 0, 1, 0);
}

// The events each USB case's board sends while its task runs: the task's own, as the board raises them,
// and on the first case of each board also those of raiseBesideTask.
void eventSeeds(const std::filesystem::path& folder) {
  nKOSVA::tManualClock clock(2);
  nKOSVA::tClockOverride override{clock};
  std::vector<const nACQHOST::tBoardKind*> seen;
  for (const nFuzz::tTaskCase& taskCase : nFuzz::taskCases()) {
    if (!taskCase.isUsb()) continue;
    const bool beside = std::find(seen.begin(), seen.end(), taskCase.board) == seen.end();
    if (beside) seen.push_back(taskCase.board);
    std::vector<u8> seed = nFuzz::named(taskCase.name());
    {
      nFuzz::tFuzzedBench fuzzed(taskCase, {}, nFuzz::tFuzzedUsbDevice::tMode::events, &seed);
      nFuzz::require(fuzzed.started.isNotFatal(), "the USB board did not start", fuzzed.started);
      report("usbEvents", taskCase, nFuzz::runTask(fuzzed, [&fuzzed, beside] {
               fuzzed.fuzzed->releaseEvents();
               if (beside) raiseBesideTask(fuzzed.bench);
             }));
      fuzzed.pieces.stopRecording();
    }
    write(folder / "usbEvents", fileName(taskCase), seed);
  }
}

void eepromSeeds(const std::filesystem::path& folder) {
  nACQSIM::tEEPROMImageBuilder builder(3, 0);
  builder.texts("A1234", "B5678", "CARD").formatByte(7);
  const nACQSIM::tEEPROMBytes& image = builder.bytes();
  const auto seed = [&](std::string_view where, std::size_t size) {
    std::vector<u8> bytes = nFuzz::named(where);
    const std::size_t head = bytes.size();
    bytes.insert(bytes.end(), image.begin(), image.end());
    bytes.resize(head + size, 0xFF);
    return bytes;
  };
  write(folder / "eepromImages", "pci", seed("pci", image.size()));
  write(folder / "eepromImages", "pci-erased", nFuzz::named("pci"));
  write(folder / "eepromImages", "usb", seed("usb", 1024));
  write(folder / "eepromImages", "usb-pyrrin", seed("usb-pyrrin", 2048));
  write(folder / "eepromImages", "usb-quenna", seed("usb-quenna", 2048));
  write(folder / "eepromImages", "lab-station", seed("lab-station", 1024));
  write(folder / "eepromImages", "lab-station-lite", seed("lab-station-lite", 1024));
  // The map of the same image with its header words, the scalars and analog-input records of both
  // sections, the texts and the power-up area as fields; the texts are dirty.
  nGENPX4ACQRT100::tEEPROMMap map;
  nERTRC100::tStatus2 status;
  map.allocateImage(static_cast<u32>(image.size()), 0, status);
  map.setImage(image.data(), status);
  map.addField(1, 2, 2, status, 0, 0, 14, 2);
  map.addField(2, 1, builder.calibrationBase(), status, 0, 0, 3, 4);
  map.addField(3, 6, builder.calibrationBase() + 16, status, 0, 124, 2, 124);
  map.addField(4, 6, builder.factoryBase() + 16, status, 0, 124, 2, 124);
  map.addField(5, 6, builder.textBase(), status, 0, 10, 2, 10);
  map.addField(6, 3, nACQSIM::tEEPROMImageBuilder::kPowerupArea, status, 0, 0, 127, 1);
  map.clearAllDirty(status);
  map.markDirty(5, status);
  nOBMOD100::tByteStreamWriter writer;
  i32 code = 0;
  map.writeExternal(writer, code);
  std::vector<u8> form = nFuzz::named("map");
  form.insert(form.end(), writer.getBytes().begin(), writer.getBytes().end());
  nFuzz::require(status.isNotFatal() && code == 0, "the EEPROM map was not written", status);
  write(folder / "eepromImages", "map", form);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  nFuzz::loadModule();
  taskSeeds(argv[1]);
  planSeeds(argv[1]);
  driverSeeds(argv[1]);
  replySeeds(argv[1]);
  eventSeeds(argv[1]);
  eepromSeeds(argv[1]);
  return 0;
}
