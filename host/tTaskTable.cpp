/*
 * Holds what the task plans share, and the lookups that pick a task and its transfer. The add
 * functions append supervisors to a plan and tie them together by key: a coordinator carries the
 * keys of its buffer and its channel. The lookups go from a name to a task or transfer, and from a
 * task and a board to the transfers usable there. Apart from the task list, built once, no state
 * is kept here.
 */
#include "host/tTaskTable.h"

#include <array>
#include <string_view>

#include "host/taskRows.h"
#include "platform/dmaco/tDMAChannelSupervisor.h"
#include "platform/dmaco/tDMATransferCoordinatorSupervisor.h"
#include "platform/strma/tInputBufferSupervisor.h"

namespace nACQHOST {

void nameResource(nRSLAY100::tGeneralIdentifier& identifier, const nOBMOD100::tGUID& device, const char* text,
                  tStatus2& status, u32 number) {
  // Only the text can report an error; the number is set even then, so callers judge by the
  // status.
  identifier.setGUID(device);
  identifier.setText(text, status);
  identifier.setNumber(number);
}

namespace {

// Indexed by the value of tTransfer, so the order here must match the enumerators.
constexpr std::array<std::string_view, 4> kTransferNames{"dma", "interrupt", "immediate", "immediate-dma"};

}  // namespace

u64 littleEndian(std::span<const u8> bytes, std::size_t at, std::size_t count) {
  u64 value = 0;
  // Starts at the highest byte, so 34 12 gives 0x12, then 0x1234. Bytes past the end of the span
  // count as zero, and with a count above eight only the lowest eight bytes remain.
  for (std::size_t i = count; i-- > 0;) value = value << 8 | (at + i < bytes.size() ? bytes[at + i] : 0);
  return value;
}

// An input buffer of `capacity` bytes under `key`, whose stream the run reads.
void addInputBuffer(tTaskPlan& plan, u32 capacity, u32 key, tStatus2& status) {
  nSTRMA100::tInputBufferSettings buffer;
  buffer.capacity = capacity;
  addSupervisor(plan, "nSTRMA100::tInputBufferSupervisor", buffer, key, tControl::kLifeCycle, status);
  // A plan has one source: a later buffer added this way replaces an earlier one as the stream
  // that is read.
  plan.source = tDataSource::streamBuffer;
  plan.sourceKey = key;
}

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

std::string_view transferName(tTransfer transfer) { return kTransferNames[static_cast<u32>(transfer)]; }

std::string variantName(const tTaskOptions& options) {
  std::string parts;
  // PFI0, falling and continuous give " (started by the falling edge of PFI0, without a count)";
  // the leading space lets it follow a name directly.
  const auto add = [&parts](const std::string& part) { parts += (parts.empty() ? "" : ", ") + part; };
  // A negative line number means no start trigger; 0 is a valid line.
  if (options.startTriggerPFI >= 0)
    add(std::string("started by the ") + (options.fallingEdge ? "falling" : "rising") + " edge of PFI" +
        std::to_string(options.startTriggerPFI));
  if (options.continuous) add("without a count");
  if (options.passes > 1) add("armed again");
  return parts.empty() ? "" : " (" + parts + ")";
}

bool findTransfer(std::string_view text, tTransfer& transfer) {
  for (u32 i = 0; i < kTransferNames.size(); ++i) {
    if (kTransferNames[i] == text) {
      transfer = static_cast<tTransfer>(i);
      return true;
    }
  }
  // On an unknown name the caller's transfer keeps its value.
  return false;
}

// In the order the board listing names them.
std::span<const tTaskDescription> taskDescriptions() {
  // Built on the first call and kept until the program ends, so the pointers findTask gives out
  // stay valid.
  static const std::array kTasks{analogInputTask(),      analogOutputTask(), correlatedInputTask(),
                                 correlatedOutputTask(), staticLinesTask(),  changeDetectionTask(),
                                 frequencyOutputTask(),  multimeterTask(),   functionGeneratorTask(),
                                 powerSupplyTask(),      oscilloscopeTask()};
  return kTasks;
}

const tTaskDescription* findTask(std::string_view text) {
  for (const tTaskDescription& task : taskDescriptions()) {
    if (text == task.name) return &task;
  }
  return nullptr;
}

bool runsOn(const tTaskDescription& task, const tBoardKind& board) {
  // Every needed bit must be present: needs 0b101 on functions 0b001 leaves 0b001 and fails. A
  // task that needs nothing runs on any board.
  return (board.functions & task.needs) == task.needs;
}

std::span<const tTransfer> transfersOn(const tTaskDescription& task, const tBoardKind& board) {
  // A USB board falls back to the general list when the task names no USB transfers.
  return board.usb != nullptr && !task.usbTransfers.empty() ? task.usbTransfers : task.transfers;
}

bool usesTransfer(const tTaskDescription& task, const tBoardKind& board, tTransfer transfer) {
  for (const tTransfer each : transfersOn(task, board)) {
    if (each == transfer) return true;
  }
  return false;
}

}  // namespace nACQHOST
