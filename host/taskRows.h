#pragma once
// What the task rows share: the supervisors that move a stream, and the transfers of the tasks that run
// on demand only. Each family of tasks gives its rows in a file of its own; tTaskTable.cpp lists them.
#include <array>
#include <cstddef>
#include <span>

#include "host/tTaskTable.h"

namespace nACQHOST {

using tControl = nRSLAY100::tTaskRunner::tControl;

// A supervisor-map key that names no peer.
inline constexpr u32 kNoKey = 0xFFFFFFFF;
inline constexpr u32 kDMABlockBytes = 0x1000, kDMABlockCount = 8;
inline constexpr std::array kImmediateOnly{tTransfer::immediate};

// An input buffer of `capacity` bytes under `key`, whose stream the run reads.
void addInputBuffer(tTaskPlan& plan, u32 capacity, u32 key, tStatus2& status);
// The coordinator that moves the stream buffer of `bufferKey` in the direction of that buffer, through
// the channel of `channelKey`, or, with no channel key, over the pipe its transfer's endpoint gives it.
void addCoordinator(tTaskPlan& plan, u32 channelKey, u32 coordinatorKey, u32 bufferKey, u32 blockBytes,
                    u32 blockCount, tStatus2& status);
// A DMA channel of the device and the coordinator that moves the stream buffer of `bufferKey` through
// it, in the direction of that buffer.
void addDMA(tTaskPlan& plan, const nOBMOD100::tGUID& device, u32 channelKey, u32 coordinatorKey,
            u32 bufferKey, u32 blockBytes, u32 blockCount, tStatus2& status);
// The `count` bytes of `bytes` from `at` on as a little-endian number (bytes beyond its end read as 0): a
// control block's value, as a step's mismatch names it.
u64 littleEndian(std::span<const u8> bytes, std::size_t at, std::size_t count);

// The rows, a task each.
tTaskDescription analogInputTask();
tTaskDescription analogOutputTask();
tTaskDescription correlatedInputTask();
tTaskDescription correlatedOutputTask();
tTaskDescription staticLinesTask();
tTaskDescription changeDetectionTask();
tTaskDescription frequencyOutputTask();
tTaskDescription multimeterTask();
tTaskDescription functionGeneratorTask();
tTaskDescription powerSupplyTask();
tTaskDescription oscilloscopeTask();

}  // namespace nACQHOST
