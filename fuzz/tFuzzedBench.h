#pragma once
// A task case's USB board on a virtual bench of its own, with a fuzzed device (see tFuzzedUsbDevice)
// between the module and the board from before the device starts; and what the USB targets and their
// seeds do with it. Taking the bench down deletes the driver first, and a driver that left a stream
// open is a fault.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "fuzz/tFuzzedUsbDevice.h"
#include "fuzz/tGiveUp.h"
#include "fuzz/taskCases.h"
#include "host/tTaskRun.h"
#include "platform/rslay/tControlParameterBlock.h"
#include "source/acqrn/zarvo/orvik/tDriver.h"

namespace nFuzz {

using nERTRC100::tStatus2;

class tFuzzedBench {
 public:
  // Brings the case's board up behind the input's pieces and starts its device, whose errors are left
  // in `started`. With `record`, what the board answers of its own is appended to it as pieces (see
  // tFuzzedPieces::recordInto), from before the device starts.
  tFuzzedBench(const tTaskCase& picked, std::span<const u8> input, tFuzzedUsbDevice::tMode mode,
               std::vector<u8>* record = nullptr)
      : taskCase(picked),
        pieces(input),
        bench(*picked.board, started, false, nullptr, [this, mode, record](nACQHOST::tVirtualBench& made) {
          fuzzed.emplace(*made.usbBoard(), pieces, mode);
          if (record != nullptr) pieces.recordInto(*record);
          made.placeBetween(*fuzzed);
        }) {}
  ~tFuzzedBench() {
    bench.stopDevice();
    if (bench.usbStreamsOpen() == 0) return;
    std::fprintf(stderr, "the driver left %u USB streams open\n", bench.usbStreamsOpen());
    std::abort();
  }
  tFuzzedBench(const tFuzzedBench&) = delete;
  tFuzzedBench& operator=(const tFuzzedBench&) = delete;

  const tTaskCase& taskCase;
  tStatus2 started;
  tFuzzedPieces pieces;
  std::optional<tFuzzedUsbDevice> fuzzed;
  nACQHOST::tVirtualBench bench;
};

// The USB case that an input names, or null: the other cases have no USB board to fuzz.
inline const tTaskCase* findUsbCase(std::string_view name) {
  loadModule();
  const tTaskCase* found = findCase(name);
  return found != nullptr && found->isUsb() ? found : nullptr;
}

// Runs the case's task on a started bench as `acqhost check` does, whatever the board answers:
// created, started, read to its end (or until tGiveUp cancels it) and stopped. `whileRunning` is
// called once the task has started, before it is read. Answers the run's outcome.
inline i32 runTask(tFuzzedBench& fuzzed, const std::function<void()>& whileRunning = {}) {
  const tTaskCase& taskCase = fuzzed.taskCase;
  tStatus2 status;
  nACQHOST::tTaskRun run(*taskCase.task, taskCase.task->checkOptions(taskCase.transfer, *taskCase.board),
                         fuzzed.bench, status);
  {
    std::atomic<bool> cancel{false};
    const tGiveUp giveUp([&run, &cancel] {
      cancel = true;
      run.requestCancel();
    });
    run.start(status);
    if (status.isNotFatal() && whileRunning) whileRunning();
    run.readAll([](std::span<const u32>) {}, cancel, status);
  }
  tStatus2 stopped;
  run.stop(stopped);
  status.merge(stopped);
  return status.getCode();
}

// What the driver asks of a started board on behalf of the user-mode side, whatever became of the
// start and the task: a raw firmware call (the controller's reply size of endpoint 0x81 under id 1,
// with room for four bytes back), a vendor control transfer towards the host (request 0xB5, eight
// bytes) and the hardware verification. The blocks' fields are little-endian.
inline void callThroughDriver(nACQHOST::tVirtualBench& bench) {
  const u8 call[] = {1, 0xFE, 0x02, 0, 0, 13, 0, 1, 0, 4, 0, 0x81};
  nRSLAY100::tControlParameterBlock callIn{std::span<const u8>(call)};
  nRSLAY100::tControlParameterBlock callOut(4);
  tStatus2 raw;
  bench.control(nACQRT100::kDriverControlRemoteCall, &callIn, &callOut, raw);
  const u8 transfer[] = {0, 0xB5, 0x02, 0x01, 0x04, 0x03, 0, 0, 8, 0};
  nRSLAY100::tControlParameterBlock transferIn{std::span<const u8>(transfer)};
  nRSLAY100::tControlParameterBlock transferOut(8);
  tStatus2 control;
  bench.control(nACQRT100::kDriverControlUSBControlTransfer, &transferIn, &transferOut, control);
  tStatus2 verify;
  bench.control(nACQRT100::kDriverControlVerifyHardware, nullptr, nullptr, verify);
}

}  // namespace nFuzz
