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
#include "fuzz/tFuzzedBench.h"
#include "fuzz/taskCases.h"
#include "platform/kosva/tClock.h"
#include "platform/rslay/supervisorCodes.h"
#include "simulator/pci/tVirtualEEPROM.h"
#include "simulator/usb/tVirtualUsbAnalogInput.h"
#include "simulator/usb/tVirtualUsbAnalogOutput.h"
#include "simulator/usb/tVirtualUsbChangeDetection.h"
#include "source/acqrn/saldor/tSaldor2Driver.h"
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
  // The digitizer's own codes past the fetch: its EEPROM read and written and a register read and
  // written, at address 0 and eight bytes, among them.
  std::vector<u8> at = zeros(16);
  putWord(at, 4, 8);
  for (const u32 code : {257u, 258u, 263u, 264u, 266u, 267u, 268u, 269u, 286u})
    tControlRecord::put(seed, code, 0, 16, at);
}

// The supervisors' own codes of the task table's tasks, beside the life cycle's: change detection's
// lost samples and the static lines' write and read (256, 512, 513), the parameter codes from 257 on,
// the analog-output timing's waits (400 with no time-out, 401 with one), the batch's (490, 491) and the
// cartridge processor's restart (770). A supervisor refuses the codes that are not its own.
constexpr u32 kOwnCodes[] = {256, 257, 258, 259, 260, 261, 262, 263, 264, 265, 266,
                             267, 268, 269, 286, 400, 401, 490, 491, 512, 513, 770};

// A running supervisor's own codes with small blocks, then its life cycle taken down to reserved and
// committed again, which the runner then undoes. (Armed and started again alone, a supervisor that
// waits for its peers' data would wait out its time-out.)
void supervisorRequests(std::vector<u8>& seed) {
  for (const u32 code : kOwnCodes) tControlRecord::put(seed, code, 0, 16, zeros(16));
  for (const u32 code : {nRSLAY100::kStop, nRSLAY100::kDisarm, nRSLAY100::kUncommit, nRSLAY100::kCommit})
    tControlRecord::put(seed, code, 0, 0, {});
}

// A case's name in a file's: "ai usb-pyrrin dma" becomes "ai-usb-pyrrin-dma".
std::string fileName(const nFuzz::tTaskCase& taskCase) {
  std::string name = taskCase.name();
  std::replace(name.begin(), name.end(), ' ', '-');
  return name;
}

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
      if (spec.className == "nACQRT100::tSaldor2DrennicMacroSupervisor") {
        scopeRequests(requests);
      } else {
        supervisorRequests(requests);
      }
      write(root / "supervisorControl", name, requests);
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
  driverSeeds(argv[1]);
  replySeeds(argv[1]);
  eventSeeds(argv[1]);
  eepromSeeds(argv[1]);
  return 0;
}
