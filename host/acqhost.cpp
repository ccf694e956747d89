// acqhost: the least user-mode side that runs the module. It loads the module, brings up a virtual
// board, asks the module for what the user asked, prints it and unloads the module again.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>

#include "host/firmwareDownload.h"
#include "host/statusReport.h"
#include "host/tCalibrationReport.h"
#include "host/tTaskRun.h"
#include "host/tVirtualBench.h"
#include "host/taskCheck.h"
#include "platform/kosva/moduleServices.h"
#include "platform/obmod/tClass.h"
#include "platform/rtgrf/tPoolOfRoutingPools.h"
#include "simulator/pci/tVirtualEEPROM.h"

namespace {

using nACQHOST::counted;
using nACQHOST::tStatus2;

constexpr int kFailed = 1;
constexpr int kCancelled = 130;

// Set by Ctrl-C; the reading loop sees it within one wait.
std::atomic<bool> gCancel{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void onInterrupt(int /*signal*/) { gCancel = true; }

std::set<std::string> registeredNames() {
  std::set<std::string> names;
  nOBMOD100::tClassImplementation::forEach(
      [&](const nOBMOD100::tClassImplementation& registration) { names.emplace(registration.getName()); });
  return names;
}

// The module's classes are those the loading added to the platform's.
int printClasses() {
  nKOSVA::tPlatformControl::initialize();
  const std::set<std::string> platformNames = registeredNames();
  const nACQHOST::tLoadedModule module;
  if (!module.isLoaded()) {
    std::fprintf(stderr, "acqhost: the module did not load\n");
    return kFailed;
  }
  nOBMOD100::tClassImplementation::forEach([&](const nOBMOD100::tClassImplementation& registration) {
    const std::string name(registration.getName());
    if (platformNames.count(name) == 0) std::printf("%s\n", name.c_str());
  });
  return 0;
}

std::string boardNames() {
  std::string names;
  for (const nACQHOST::tBoardKind& kind : nACQHOST::boardKinds())
    names += std::string(names.empty() ? "" : ", ") + kind.name;
  return names;
}

std::string taskNames(const nACQHOST::tBoardKind* board) {
  std::string names;
  for (const nACQHOST::tTaskDescription& task : nACQHOST::taskDescriptions()) {
    if (board == nullptr || nACQHOST::runsOn(task, *board))
      names += std::string(names.empty() ? "" : ", ") + task.name;
  }
  return names;
}

std::string transferNames(const nACQHOST::tTaskDescription& task, const nACQHOST::tBoardKind& board) {
  std::string names;
  for (const nACQHOST::tTransfer transfer : nACQHOST::transfersOn(task, board))
    names += std::string(names.empty() ? "" : ", ") + std::string(nACQHOST::transferName(transfer));
  return names;
}

// The names in a column as wide as the longest, two spaces from the summaries.
int printBoards() {
  int width = 0;
  for (const nACQHOST::tBoardKind& kind : nACQHOST::boardKinds())
    width = std::max(width, int(std::strlen(kind.name)));
  for (const nACQHOST::tBoardKind& kind : nACQHOST::boardKinds())
    std::printf("%-*s  %s; tasks: %s\n", width, kind.name, kind.summary, taskNames(&kind).c_str());
  return 0;
}

// A failed status: what it was, where it came from, and the exit code to leave with.
int fail(const char* what, const tStatus2& status) {
  std::fprintf(stderr, "acqhost: %s failed: ", what);
  nACQHOST::printStatus(stderr, status);
  return status.getCode() == nERTRC100::kStatusRequestCancelled ? kCancelled : kFailed;
}

// The board's register accesses since the last call, on stderr; dropped without --trace.
void trace(nACQHOST::tVirtualBench& bench, bool print) {
  const std::vector<nACQSIM::tAccess> accesses = bench.takeAccesses();
  if (!print) return;
  for (const nACQSIM::tAccess& access : accesses) {
    if (access.width == 0) {
      std::fprintf(stderr, "flush\n");
      continue;
    }
    std::fprintf(stderr, "%s\n", nACQHOST::describeAccess(access).c_str());
  }
}

struct tRunArguments {
  std::string board;
  std::string task;
  u32 samples = 1000;
  std::vector<u32> channels{0};
  std::string transfer;  // empty: the task's first transfer on the board
  bool trace = false;
};

// Checks the names against the tables, listing the valid ones when one is wrong.
bool resolve(const tRunArguments& arguments, const nACQHOST::tBoardKind*& board,
             const nACQHOST::tTaskDescription*& task, nACQHOST::tTaskOptions& options) {
  board = nACQHOST::findBoardKind(arguments.board);
  if (board == nullptr) {
    std::fprintf(stderr, "acqhost: no board '%s'; the boards are: %s\n", arguments.board.c_str(),
                 boardNames().c_str());
    return false;
  }
  task = nACQHOST::findTask(arguments.task);
  if (task == nullptr || !nACQHOST::runsOn(*task, *board)) {
    std::fprintf(stderr, "acqhost: board %s has no task '%s'; its tasks are: %s\n", board->name,
                 arguments.task.c_str(), taskNames(board).c_str());
    return false;
  }
  if (arguments.transfer.empty()) {
    options.transfer = nACQHOST::transfersOn(*task, *board).front();
  } else if (!nACQHOST::findTransfer(arguments.transfer, options.transfer) ||
             !nACQHOST::usesTransfer(*task, *board, options.transfer)) {
    std::fprintf(stderr, "acqhost: task %s has no transfer '%s'; its transfers are: %s\n", task->name,
                 arguments.transfer.c_str(), transferNames(*task, *board).c_str());
    return false;
  }
  const u32 channels = task->channelCount(*board);
  const std::span<const u8> more =
      task->moreChannels != nullptr ? task->moreChannels(*board) : std::span<const u8>{};
  for (const u32 channel : arguments.channels) {
    if (channel < channels || std::find(more.begin(), more.end(), channel) != more.end()) continue;
    std::string range = "0 to " + std::to_string(channels - 1);
    for (std::size_t i = 0; i < more.size(); ++i)
      range += (i + 1 == more.size() ? " and " : ", ") + std::to_string(more[i]);
    std::fprintf(stderr, "acqhost: task %s on board %s has no channel %u; its channels are %s\n", task->name,
                 board->name, channel, range.c_str());
    return false;
  }
  options.samples = arguments.samples;
  options.channels = arguments.channels;
  return true;
}

int runTask(const tRunArguments& arguments) {
  const nACQHOST::tBoardKind* board = nullptr;
  const nACQHOST::tTaskDescription* task = nullptr;
  nACQHOST::tTaskOptions options;
  if (!resolve(arguments, board, task, options)) return kFailed;

  const nACQHOST::tLoadedModule module;
  if (!module.isLoaded()) {
    std::fprintf(stderr, "acqhost: the module did not load\n");
    return kFailed;
  }
  std::signal(SIGINT, onInterrupt);
  tStatus2 status;
  nACQHOST::tVirtualBench bench(*board, status);
  if (status.isFatal()) return fail("starting the board", status);
  nACQHOST::tTaskRun run(*task, options, bench, status);
  if (status.isFatal()) {
    const std::string what =
        run.failedClass().empty() ? "planning the task" : "creating supervisor " + run.failedClass();
    return fail(what.c_str(), status);
  }
  run.start(status);
  trace(bench, arguments.trace);
  if (status.isFatal()) return fail("starting the task", status);

  const nACQHOST::tTaskPlan& plan = run.plan();
  for (std::size_t i = 0; i < plan.columns.size(); ++i)
    std::printf("%s%s", i == 0 ? "" : ",", plan.columns[i].c_str());
  std::printf("\n");
  run.readAll(
      [&](std::span<const u32> samples) {
        for (std::size_t i = 0; i < samples.size(); ++i)
          std::printf("%u%c", samples[i], (i + 1) % plan.samplesPerScan == 0 ? '\n' : ',');
        trace(bench, arguments.trace);
      },
      gCancel, status);
  if (gCancel) run.requestCancel();
  tStatus2 stopped;
  run.stop(stopped);
  trace(bench, arguments.trace);
  if (status.isFatal()) return fail("the task", status);
  if (stopped.isFatal()) return fail("stopping the task", stopped);
  return 0;
}

// Finds the board, loads the module and starts the board's device, then hands `use` the bench.
template <class F>
int onStartedBoard(const std::string& boardName, F&& use) {
  const nACQHOST::tBoardKind* board = nACQHOST::findBoardKind(boardName);
  if (board == nullptr) {
    std::fprintf(stderr, "acqhost: no board '%s'; the boards are: %s\n", boardName.c_str(),
                 boardNames().c_str());
    return kFailed;
  }
  const nACQHOST::tLoadedModule module;
  if (!module.isLoaded()) {
    std::fprintf(stderr, "acqhost: the module did not load\n");
    return kFailed;
  }
  tStatus2 status;
  nACQHOST::tVirtualBench bench(*board, status);
  if (status.isFatal()) return fail("starting the board", status);
  return use(bench);
}

// Prints the calibration data of the board's EEPROM, as the EEPROM supervisor reads them.
int printCalibration(const std::string& boardName) {
  return onStartedBoard(boardName, [](nACQHOST::tVirtualBench& bench) {
    tStatus2 status;
    const std::string report = nACQHOST::calibrationReport(bench, status);
    std::fputs(report.c_str(), stdout);
    if (status.isFatal()) return fail("reading the EEPROM", status);
    return 0;
  });
}

// Connects two terminals of a board and prints the routes found, each with the component group of the
// routable that took it, then the board's register writes that carried them out.
int printRoute(const std::string& boardName, const std::string& from, const std::string& to) {
  return onStartedBoard(boardName, [&](nACQHOST::tVirtualBench& bench) {
    bench.takeAccesses();
    tStatus2 status;
    nKOSVA::tVector<nRTGRF210::tProgrammedRoute> programmed;
    nRTGRF210::tPoolOfRoutingPools* pool = nRTGRF210::tPoolOfRoutingPools::instance(status);
    if (pool != nullptr) pool->connect(bench.deviceGUID(), from, to, programmed, status);
    if (status.isFatal()) return fail("connecting the terminals", status);
    for (const nRTGRF210::tProgrammedRoute& each : programmed)
      std::printf("route group %u selector 0x%08X value %u\n", each.group, each.selector, each.value);
    for (const nACQSIM::tAccess& each : bench.takeAccesses())
      if (each.direction == nACQSIM::tDirection::write && each.space == nACQSIM::tSpaceId::controller)
        std::printf("write%u 0x%03X 0x%X\n", static_cast<unsigned>(each.width), each.offset, each.value);
    return 0;
  });
}

std::string imageKindNames() {
  std::string names;
  for (const nACQHOST::tImageKind& kind : nACQHOST::imageKinds())
    names += (names.empty() ? "" : ", ") + std::string(kind.name);
  return names;
}

// Downloads the image in the file to the board and verifies the board, printing what it did.
int downloadFirmware(const std::string& boardName, const std::string& kindName, const std::string& path) {
  const nACQHOST::tImageKind* kind = nACQHOST::findImageKind(kindName);
  if (kind == nullptr) {
    std::fprintf(stderr, "acqhost: no image kind '%s'; the kinds are: %s\n", kindName.c_str(),
                 imageKindNames().c_str());
    return kFailed;
  }
  std::ifstream file(path, std::ios::binary);
  const std::vector<u8> image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (!file.is_open() || file.bad()) {
    std::fprintf(stderr, "acqhost: cannot read the image '%s'\n", path.c_str());
    return kFailed;
  }
  return onStartedBoard(boardName, [&](nACQHOST::tVirtualBench& bench) {
    tStatus2 status;
    std::vector<std::string> report;
    nACQHOST::downloadFirmware(bench, *kind, image, report, status);
    for (const std::string& line : report) std::printf("%s\n", line.c_str());
    if (status.getCode() == nERTRC100::kStatusUnsupported) {
      std::fprintf(stderr, "acqhost: board %s takes no %s image\n", boardName.c_str(), kind->name);
      return kFailed;
    }
    if (status.isFatal()) return fail("the firmware", status);
    return 0;
  });
}

// Ends a line of check with its verdict. The device is stopped first, so that what its stop does counts
// too; an access that the board refused (one that hit no register, or a write it could not take) fails
// the run before any other fault, then a descriptor its DMA engine could not follow, then a request the
// USB board's firmware refused, then an error of `status`, then a function of the board that still
// runs, then `wrong` when it is not empty. Adds the bench's stray accesses to `strays`.
bool judge(nACQHOST::tVirtualBench& bench, const tStatus2& status, const std::string& wrong,
           const std::string& right, std::size_t& strays) {
  bench.stopDevice();
  const std::vector<nACQSIM::tAccess> stray = bench.strayAccesses();
  strays += stray.size();
  if (!stray.empty()) {
    std::printf("FAILED: the board refused %s, the first %s\n",
                counted(stray.size(), "access", "accesses").c_str(),
                nACQHOST::describeAccess(stray.front()).c_str());
    return false;
  }
  if (const u64 faults = bench.dmaFaults(); faults != 0) {
    std::printf("FAILED: the board's DMA engine could not follow %s, the first %s\n",
                counted(faults, "descriptor").c_str(), bench.dmaFault(0).c_str());
    return false;
  }
  if (const u32 refused = bench.refusedRequests(); refused != 0) {
    std::printf("FAILED: the board refused %s, the first %s\n", counted(refused, "request").c_str(),
                bench.firstRefusal().c_str());
    return false;
  }
  if (status.isFatal()) {
    std::printf("FAILED: ");
    nACQHOST::printStatus(stdout, status);
    return false;
  }
  if (const std::string running = bench.runningFunction(); !running.empty()) {
    std::printf("FAILED: %s of the board still ran once the device had stopped\n", running.c_str());
    return false;
  }
  if (!wrong.empty()) {
    std::printf("FAILED: %s\n", wrong.c_str());
    return false;
  }
  std::printf("ok, %s\n", right.c_str());
  return true;
}

// A line of check that runs no task: `measure` on a fresh bench of `board`, judged as a run is; it
// answers what was wrong, empty when nothing was, and the line then says `right`.
bool checkOnBench(const nACQHOST::tBoardKind& board, const char* what, const std::string& right,
                  const std::function<std::string(nACQHOST::tVirtualBench&, tStatus2&)>& measure,
                  std::size_t& strays) {
  std::printf("%s %s: ", board.name, what);
  std::fflush(stdout);
  tStatus2 status;
  nACQHOST::tVirtualBench bench(board, status);
  const std::string wrong = measure(bench, status);
  return judge(bench, status, wrong, right, strays);
}

// Reads the calibration data of the board's EEPROM and compares its sections, its factory coefficients
// and its texts with what the board holds; on a PCI-family board, then writes a block over the
// calibration section's scalars, on a part that stays busy for a few polls after each byte it takes,
// and reads it back.
bool checkCalibration(const nACQHOST::tBoardKind& board, std::size_t& strays) {
  constexpr u32 kBusyPolls = 3, kWrittenBytes = 16;
  const auto measure = [&board](nACQHOST::tVirtualBench& bench, tStatus2& status) {
    const std::string report = nACQHOST::calibrationReport(bench, status);
    for (const std::string_view text : nACQHOST::tVirtualBench::kCalibrationTexts) {
      if (report.find(": " + std::string(text) + "\n") == std::string::npos)
        return "no text " + std::string(text);
    }
    if (status.isFatal()) return std::string();
    std::string wrong = nACQHOST::calibrationDifference(report, board);
    if (!wrong.empty() || board.usb != nullptr) return wrong;
    bench.eeprom().setBusyPolls(kBusyPolls);
    const nACQSIM::tEEPROMImageBuilder image(board.calibrationRecords, 0);
    return nACQHOST::calibrationWriteDifference(bench, image.calibrationBase(), kWrittenBytes, status);
  };
  std::string right =
      counted(board.calibrationRecords, "record") + " of calibration data and the texts the board holds";
  if (board.usb == nullptr) right += ", " + std::to_string(kWrittenBytes) + " bytes written and read back";
  return checkOnBench(board, "eeprom", right, measure, strays);
}

// Reads and writes both regions of a lab station's digitizer EEPROM through the driver's requests and
// compares every byte with what the digitizer holds.
bool checkDigitizerEEPROM(const nACQHOST::tBoardKind& board, std::size_t& strays) {
  return checkOnBench(board, "digitizer eeprom",
                      "100 bytes read and 50 written in each region as the digitizer holds them",
                      nACQHOST::digitizerEEPROMDifference, strays);
}

// What the virtual boards met over the whole check that nothing of theirs answers: each a line, which
// must read 0 for a module that drives its boards right.
void printTotals(std::size_t strays) {
  std::printf("total: %s refused by a PCI board (hitting no register, or a write it could not take)\n",
              counted(strays, "access", "accesses").c_str());
  std::printf("total: %s reached a USB board without a handler\n",
              counted(nSim::tVirtualUsbBoard::unhandledInProcess(), "request").c_str());
}

// Runs every task on every board that has it, in each of its transfers, and compares the samples with
// what the virtual board produced, then reads each board's calibration data.
int checkAll() {
  const nACQHOST::tLoadedModule module;
  if (!module.isLoaded()) {
    std::fprintf(stderr, "acqhost: the module did not load\n");
    return kFailed;
  }
  std::signal(SIGINT, onInterrupt);
  int result = 0;
  std::size_t strays = 0;
  for (const nACQHOST::tBoardKind& board : nACQHOST::boardKinds()) {
    for (const nACQHOST::tTaskDescription& task : nACQHOST::taskDescriptions()) {
      if (!nACQHOST::runsOn(task, board)) continue;
      std::vector<nACQHOST::tTaskOptions> runs;
      for (const nACQHOST::tTransfer transfer : nACQHOST::transfersOn(task, board))
        runs.push_back(task.checkOptions(transfer, board));
      if (task.moreCheckRuns != nullptr)
        std::ranges::copy(task.moreCheckRuns(board), std::back_inserter(runs));
      for (const nACQHOST::tTaskOptions& options : runs) {
        const std::string_view transfer = nACQHOST::transferName(options.transfer);
        std::printf("%s %s --transfer %.*s%s: ", board.name, task.name, int(transfer.size()), transfer.data(),
                    nACQHOST::variantName(options).c_str());
        std::fflush(stdout);
        tStatus2 status;
        nACQHOST::tVirtualBench bench(board, status);
        nACQHOST::tTaskOutcome outcome;
        if (status.isFatal()) {
          outcome.status = status;
        } else {
          outcome = nACQHOST::checkTask(task, options, bench, gCancel, options.passes);
        }
        std::string right = counted(outcome.scans, "scan") + " of " +
                            counted(std::max<u32>(outcome.samplesPerScan, 1), "sample") +
                            " as the board produced them";
        if (options.passes > 1) right += ", in " + std::to_string(options.passes) + " passes";
        if (!judge(bench, outcome.status, nACQHOST::difference(outcome), right, strays)) result = kFailed;
        if (gCancel) return kCancelled;
      }
    }
    if (!checkCalibration(board, strays)) result = kFailed;
    if (board.labStation != nullptr && board.labStation->hasDigitizer && !checkDigitizerEEPROM(board, strays))
      result = kFailed;
  }
  printTotals(strays);
  return result;
}

std::vector<u32> parseChannels(const std::string& text) {
  std::vector<u32> channels;
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t comma = std::min(text.find(',', at), text.size());
    const std::string item = text.substr(at, comma - at);
    std::size_t used = 0;
    const unsigned long value = item.empty() ? 0 : std::stoul(item, &used);
    if (item.empty() || used != item.size() || value > 0xFFFF)
      throw CLI::ValidationError("--channels", "'" + item + "' is no channel number");
    channels.push_back(u32(value));
    at = comma + 1;
  }
  return channels;
}

int run(int argc, char** argv) {
  CLI::App app{"acqhost: drives the acqrtk module on virtual boards"};
  app.require_subcommand(1);
  CLI::App* classes = app.add_subcommand("classes", "print the module's registered class names, one a line");
  CLI::App* boards = app.add_subcommand("boards", "list the virtual boards and the tasks each can run");
  CLI::App* check = app.add_subcommand("check", "run every task on every board that has it and compare");
  CLI::App* runCommand = app.add_subcommand("run", "run one task and print its data as CSV, a row a scan");
  CLI::App* eeprom = app.add_subcommand("eeprom", "print the calibration data of a board's EEPROM");
  CLI::App* route =
      app.add_subcommand("route", "connect two terminals of a board and print what was programmed");
  CLI::App* firmware = app.add_subcommand(
      "firmware", "download an image to a USB board, compare what the board received, and verify the board");
  std::string firmwareBoard;
  std::string firmwareKind;
  std::string firmwarePath;
  firmware->add_option("board", firmwareBoard, "the board: " + boardNames())->required();
  firmware->add_option("kind", firmwareKind, "the image's kind: " + imageKindNames())->required();
  firmware->add_option("image", firmwarePath, "the file that holds the image")->required();
  std::string routeBoard;
  std::string routeFrom;
  std::string routeTo;
  route->add_option("board", routeBoard, "the board: " + boardNames())->required();
  route->add_option("from", routeFrom, "the terminal that drives, as PFI3")->required();
  route->add_option("to", routeTo, "the terminal driven, as ai/StartTrigger")->required();
  std::string eepromBoard;
  eeprom->add_option("board", eepromBoard, "the board: " + boardNames())->required();
  tRunArguments arguments;
  std::string channels = "0";
  runCommand->add_option("board", arguments.board, "the board: " + boardNames())->required();
  runCommand->add_option("task", arguments.task, "the task: " + taskNames(nullptr))->required();
  runCommand->add_option("--samples", arguments.samples, "scans to acquire")
      ->check(CLI::Range(1u, 0x7FFFFFFFu));
  runCommand->add_option("--channels", channels, "the channel list, as 0,1,2");
  runCommand->add_option(
      "--transfer", arguments.transfer,
      "dma, interrupt, immediate or immediate-dma; the task's first on the board by default");
  runCommand->add_flag("--trace", arguments.trace, "print the board's register accesses on stderr");
  CLI11_PARSE(app, argc, argv);

  if (classes->parsed()) return printClasses();
  if (boards->parsed()) return printBoards();
  if (check->parsed()) return checkAll();
  if (eeprom->parsed()) return printCalibration(eepromBoard);
  if (route->parsed()) return printRoute(routeBoard, routeFrom, routeTo);
  if (firmware->parsed()) return downloadFirmware(firmwareBoard, firmwareKind, firmwarePath);
  if (runCommand->parsed()) {
    try {
      arguments.channels = parseChannels(channels);
    } catch (const std::exception&) {
      std::fprintf(stderr, "acqhost: --channels takes channel numbers separated by commas, not '%s'\n",
                   channels.c_str());
      return kFailed;
    }
    return runTask(arguments);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "acqhost: %s\n", failure.what());
    return kFailed;
  }
}
