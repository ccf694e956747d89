#pragma once
// The tasks acqhost runs, as the user-mode side describes them to the module: each task is a row that
// names the boards that have it, the transfers it can use, the supervisors it needs (created by class
// name, with their settings in the stream form) and what the virtual board produces for it, so that a
// run can be checked. acqhost and the end-to-end tests use the same rows.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/tVirtualBench.h"
#include "platform/obmod/tByteStream.h"
#include "platform/rslay/tGeneralIdentifier.h"
#include "platform/rslay/tTaskRunner.h"

namespace nACQHOST {

enum class tTransfer : u8 { dma, interrupt, immediate, immediateDMA };

// The command line's names of the transfers, in the order of tTransfer.
std::string_view transferName(tTransfer transfer);
bool findTransfer(std::string_view name, tTransfer& transfer);

struct tTaskOptions {
  u32 samples = 1000;  // scans
  std::vector<u32> channels{0};
  tTransfer transfer = tTransfer::dma;
  // The analog input's start trigger: a PFI line routed to it, whose edge starts the acquisition (the
  // falling edge when set, else the rising edge); -1 for none, the acquisition starts at once.
  i32 startTriggerPFI = -1;
  bool fallingEdge = false;
  // Change detection without a count of its own: the host reads the scans and stops.
  bool continuous = false;
  // The passes check makes of the run: each after the first arms it again once the pass before has
  // read its scans, and is compared as a whole run.
  u32 passes = 1;
  // The frequency output's timebase option: the board's other timebase when nonzero.
  u32 freqOutOption = 0;
};

// How check names a run beyond its transfer: empty, or as " (started by the falling edge of PFI3)" or
// " (without a count, armed again)".
std::string variantName(const tTaskOptions& options);

// One supervisor of a task.
struct tSupervisorSpec {
  std::string className;
  std::vector<u8> settings;  // one settings object in the stream form
  nRSLAY100::tTaskRunner::tControl control = nRSLAY100::tTaskRunner::tControl::kLifeCycle;
  u32 key = 0;  // its index in the supervisor map
};

// Where the host reads a task's data.
enum class tDataSource : u8 {
  streamBuffer,  // an input buffer supervisor's stream
  inputStream,   // a supervisor that is an input stream itself
  // The ring a DMA channel fills in a block the transfer maps into this process, asked for with the
  // tag `ringTag`.
  mappedRing,
  // Output: what the board's outputs saw. The host writes the waveform through the output stream of
  // the source supervisor, or the output buffer supervisor of the source key holds it.
  onDemandOutput,
  bufferedOutput,
  // Static lines: each scan the host writes the scan's line values through the source supervisor and
  // reads its lines back.
  staticLines,
  // Change detection: each scan the bench drives the scan's line values onto port 0, and the source
  // supervisor's stream gives the sample the change took.
  drivenChanges,
  // A task that produces no samples: one scan of what its function on the board was set to while the
  // task ran.
  boardState,
  // The oscilloscope: the host commits and starts the source supervisor, then fetches the whole record
  // once the acquisition has ended and reads it where the module mapped it into this process.
  fetchedRecord,
  // Multimeter: each scan the bench supplies the scan's reading to the multimeter, and the source
  // supervisor's stream gives what it measured.
  measuredReadings,
  // Power supplies: the host writes the levels through the output stream of the source supervisor, and
  // the run reads what each supply channel of `outputs` was set to.
  supplyLevels,
};

// A control code of a supervisor's own that a run sends as its reading or writing begins, before it
// moves any data or, when `afterData`, once it has moved them all: the supervisor's key, the code, its input
// block, and what its output block must then hold (the block is as long as that; none when empty). A
// step with `atUpdate` is sent while the board holds the analog output's generation after that many
// updates, the steps of each hold in turn, and the generation runs on once they are sent.
struct tControlStep {
  u32 key = 0;
  u32 code = 0;
  std::vector<u8> in;
  std::vector<u8> out;
  bool afterData = false;
  u64 atUpdate = 0;
  // What a block that read other than `out` says, in words; null: its bytes are named.
  std::string (*mismatch)(const tControlStep& step, std::span<const u8> read) = nullptr;
};

// A task made ready for one run: its supervisors in the order the runner takes them.
struct tTaskPlan {
  std::vector<tSupervisorSpec> supervisors;
  tDataSource source = tDataSource::streamBuffer;
  u32 sourceKey = 0;
  u64 ringTag = 0;
  u32 samplesPerScan = 0;
  u64 scans = 0;
  std::vector<std::string> columns;  // the CSV header, a name a sample of the scan
  std::vector<u32> outputs;          // output tasks: the board's outputs, in column order
  std::vector<i16> waveform;         // on-demand output and supply levels: the codes, a scan after the other
  // Static lines and changes: the line values, a word a scan; a change task's words beyond its scans
  // are driven after them, when the task has ended at its count.
  std::vector<u32> lineValues;
  std::vector<u32> lines;  // static lines: the line of each sample of the scan
  // Static lines that read back what was written rather than the lines: the levels, read from the board;
  // bit 1 of a sample is set where the module's read of the line differs from them.
  u32 (*lineLevels)(tVirtualBench& bench) = nullptr;
  std::vector<u32> readings;  // multimeter: the reading of each scan
  // Board state: reads the scan from the bench. `atStart` is what it read as the run began (empty while
  // it reads that), so that a count the board keeps over its life shows this run's part alone.
  std::vector<u32> (*boardState)(tVirtualBench& bench, std::span<const u32> atStart) = nullptr;
  // Correlated digital output: the words the port drives, one a scan; the host writes them, or the
  // output buffer holds them, and the run compares them with what the port drove.
  std::vector<u32> words;
  // Sent in order as each asks; a block that reads other than it should fails the run.
  std::vector<tControlStep> controls;
  // What the task left running or set up on the board once it stopped, in words; empty when nothing.
  // Null: the task's board keeps nothing a run must undo.
  std::string (*leftOnBoard)(tVirtualBench& bench) = nullptr;
  // A transfer with no end of its own: the host reads `scans` scans and stops.
  bool countedByHost = false;
  // Bytes of one sample as an input stream or the stream buffer gives it; the host widens each to a
  // word, from the most significant byte first where the board sends its samples so.
  u32 sampleBytes = sizeof(u32);
  bool mostSignificantFirst = false;
  // The end of an on-demand run is reported when the task stops, not when its last scan is read.
  bool endReportedAtStop = false;
  // The PFI line routed to the analog input's start trigger, -1 for none: the bench holds it at the
  // level before the edge that starts the acquisition until the task has started, then drives the edge.
  i32 startTriggerPFI = -1;
  bool startOnFallingEdge = false;
};

struct tTaskDescription {
  const char* name;
  const char* summary;
  std::span<const tTransfer> transfers;
  u32 needs;  // nFunction bits: the task runs on the boards that have all of them
  // Builds the plan for `options` on the board; -50005 for options the task cannot take there.
  void (*plan)(const tTaskOptions& options, const tBoardKind& board, const nOBMOD100::tGUID& device,
               tTaskPlan& plan, tStatus2& status);
  // The sample that the virtual board produces for entry `entry` of scan `scan`.
  u32 (*expected)(const tTaskOptions& options, const tBoardKind& board, u64 scan, u32 entry);
  // The options `check` runs the task with on the board.
  tTaskOptions (*checkOptions)(tTransfer transfer, const tBoardKind& board);
  // The channel numbers a run may name on the board are 0 to this count minus one and those of
  // `moreChannels`.
  u32 (*channelCount)(const tBoardKind& board);
  // The transfers on the USB boards; empty: those of `transfers`.
  std::span<const tTransfer> usbTransfers = {};
  // Channel numbers beyond the count; null: none.
  std::span<const u8> (*moreChannels)(const tBoardKind& board) = nullptr;
  // The runs check makes of the task on the board beside one a transfer; null: none.
  std::vector<tTaskOptions> (*moreCheckRuns)(const tBoardKind& board) = nullptr;
};

// Writes one settings object in its stream form, under the map index `key`.
template <class Settings>
std::vector<u8> streamed(Settings& settings, u32 key, tStatus2& status) {
  settings.setRuntimePrimitiveID(key);
  nOBMOD100::tByteStreamWriter writer;
  i32 code = 0;
  writer.writeObject(&settings, code);
  if (code < 0) status.raise(code);
  return {writer.getBytes().begin(), writer.getBytes().end()};
}

// Adds the supervisor of `className` with its settings, under the map index `key`.
template <class Settings>
void addSupervisor(tTaskPlan& plan, const char* className, Settings& settings, u32 key,
                   nRSLAY100::tTaskRunner::tControl control, tStatus2& status) {
  plan.supervisors.push_back({className, streamed(settings, key, status), control, key});
}

// Names a resource of the device, as the driver registers it.
void nameResource(nRSLAY100::tGeneralIdentifier& identifier, const nOBMOD100::tGUID& device, const char* text,
                  tStatus2& status, u32 number = 0);

std::span<const tTaskDescription> taskDescriptions();
// Null for a name no task has.
const tTaskDescription* findTask(std::string_view name);
bool runsOn(const tTaskDescription& task, const tBoardKind& board);
// The transfers the task has on the board.
std::span<const tTransfer> transfersOn(const tTaskDescription& task, const tBoardKind& board);
bool usesTransfer(const tTaskDescription& task, const tBoardKind& board, tTransfer transfer);

}  // namespace nACQHOST
