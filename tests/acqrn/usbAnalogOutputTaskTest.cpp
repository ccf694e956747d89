// An on-demand analog-output task on a virtual USB board: the DAC group, timing and immediate-write
// supervisors, created by name and driven by the task runner, over the primitives the board's
// analog-output subsystem builds; the board's firmware shows what reached each output.
#include <gtest/gtest.h>

#include <deque>
#include <thread>

#include "platform/rslay/tControlParameterBlock.h"
#include "platform/rslay/tResourcePool.h"
#include "platform/rslay/tTaskRunner.h"
#include "simulator/usb/tVirtualUsbAnalogOutput.h"
#include "source/acqpm/aoRefactor/tAOImmedTransferPrimitive.h"
#include "source/acqpm/zarvo/vantic/tVanticZarvoAOSubsystem.h"
#include "source/acqrn/aoRefactor/tAOImmedTransferSupervisor.h"
#include "source/acqrn/aoRefactor/tAOTimingControllerSupervisor.h"
#include "source/acqrn/aoRefactor/tAO_DACSupervisor.h"
#include "tests/acqpm/usbPrimitiveBoard.h"
#include "tests/acqrn/registeredClasses.h"

namespace nTest {
namespace {

using namespace nACQRT100;
using nACQTEST::tRegistered;
using nACQTEST::written;
using nRSLAY100::tResourcePool;
using nRSLAY100::tTaskRunner;

constexpr u32 kChannels = 3;
const std::array<u32, 4> kOutputTiming{1, 2, 3, 4};
const tAODescription kOutput{2, kChannels, nullptr, 1, 0, 0, 0, 0, nullptr, &kOutputTiming, 1, nullptr};

struct tUsbOutputBoard : tUsbPrimitiveBoard {
  explicit tUsbOutputBoard(u32 simulated) : firmware(board, kChannels) {
    description.analogOutput = &kOutput;
    tStatus2 status;
    subsystem.emplace(&description, context, simulated, status);
    EXPECT_EQ(status.getCode(), 0);
    for (u32 c = 0; c < kChannels; ++c) {
      pools.emplace_back(subsystem->dac(c), outstanding);
      add("AO_DAC", c, &pools.back());
    }
    pools.emplace_back(subsystem->timing(), outstanding);
    add("AOTiming", 0, &pools.back());
  }
  ~tUsbOutputBoard() {
    tStatus2 status;
    for (auto& identifier : identifiers)
      tResourcePool::instance(status)->removeResource(&identifier, status, 1);
  }
  void add(const char* name, u32 number, nRSLAY100::iLeafResourcePool* leaf) {
    tStatus2 status;
    nRSLAY100::tGeneralIdentifier& identifier = identifiers.emplace_back();
    identifier.setText(name, status);
    identifier.setNumber(number);
    tResourcePool::instance(status)->addResource(&identifier, leaf, status);
  }

  nSim::tVirtualUsbAnalogOutput firmware;
  tOrvikBoardDescription description;
  std::optional<nACQPM::tVanticZarvoAOSubsystem> subsystem;
  nKOSVA::tSyncAtomicU32 outstanding;
  std::deque<tCountedLeafPool<nOBMOD100::tObject>> pools;
  std::deque<nRSLAY100::tGeneralIdentifier> identifiers;
};

class UsbAnalogOutputTask : public ::testing::TestWithParam<u32> {
 protected:
  // The group of all channels (key 0), the timing (key 1) of one buffer of `updates`, and the write
  // (key 2) through `factory`, strobing after each sample.
  void addTask(tTaskRunner& runner, const char* factory, u32 updates, tStatus2& status) {
    tAORefactorDACSettings dacs;
    for (u32 c = 0; c < kChannels; ++c) {
      tAO_DACChannel channel;
      channel.identifier.setText("AO_DAC", status);
      channel.identifier.setNumber(c);
      channel.config.outputMode = 1;
      dacs.channels.pushBack(channel);
    }
    dacs.setRuntimePrimitiveID(0);
    runner.addSupervisor("nACQRT100::tAO_DACSupervisor", written(dacs), status);
    tOutputTimingControllerSettings timing;
    timing.identifier.setText("AOTiming", status);
    timing.timing.iterations = 1;
    timing.timing.firstIterationCount = updates;
    timing.timing.item5 = 1;  // updates by software: no listener needed
    timing.setRuntimePrimitiveID(1);
    runner.addSupervisor("nACQRT100::tAOTimingControllerSupervisor", written(timing), status);
    tAOImmedTransferSettings write;
    write.sampleStride = 2;
    write.strobeAfterEachSample = 1;
    write.dacSupervisorKey = 0;
    write.timingControllerSupervisorKey = 1;
    write.factoryClassName.set(factory);
    write.setRuntimePrimitiveID(2);
    runner.addSupervisor("nACQRT100::tAOImmedTransferSupervisor", written(write), status);
  }
  nSTRMA100::iOutputStream* stream(tTaskRunner& runner) {
    tStatus2 status;
    return nOBMOD100::cast<nSTRMA100::iOutputStreamPrimitiveSupervisor>(runner.getMap().find(2))
        ->getOutputStream(status);
  }
  u64 updateCount(tTaskRunner& runner) {
    nRSLAY100::tControlParameterBlock out(12);
    tStatus2 status;
    runner.getMap().find(1)->control(tAOTimingControllerSupervisor::kGetUpdateCount, nullptr, &out, status);
    EXPECT_EQ(status.getCode(), 0);
    nRSLAY100::tControlParameterBlock read(std::span<const u8>(out.getData(), out.getSize()));
    i32 code = 0;
    return read.readU64(code);
  }

  tRegistered<tAO_DACSupervisor> dacClass_;
  tRegistered<tAOTimingControllerSupervisor> timingClass_;
  tRegistered<tAOImmedTransferSupervisor> writeClass_;
  tRegistered<tAORefactorDACSettings> dacSettings_;
  tRegistered<tOutputTimingControllerSettings> timingSettings_;
  tRegistered<tAOImmedTransferSettings> writeSettings_;
  tRegistered<nACQPM::tAOImmedTransferPrimitiveFactory> dacFactory_;
  tRegistered<nACQPM::tAOImmedUsingFIFOTransferPrimitiveFactory> fifoFactory_;
};

TEST_P(UsbAnalogOutputTask, AThreeChannelWaveformReachesTheOutputsWithTheUpdateCount) {
  for (const char* factory : {"nACQRT100::tAOImmedTransferPrimitiveFactory",
                              "nACQRT100::tAOImmedUsingFIFOTransferPrimitiveFactory"}) {
    tUsbOutputBoard usb(GetParam());
    tStatus2 status;
    tTaskRunner runner(status);
    addTask(runner, factory, 4, status);
    runner.start(status);
    ASSERT_EQ(status.getCode(), 0) << factory;
    for (u32 c = 0; c < kChannels; ++c) EXPECT_TRUE(usb.firmware.committed(c));
    const std::vector<std::vector<i32>> before = usb.firmware.outputs();
    // Four samples, one value per channel, the channel's number in the high byte.
    std::vector<u16> samples;
    for (u16 k = 0; k < 4; ++k)
      for (u16 c = 0; c < kChannels; ++c) samples.push_back(static_cast<u16>((c << 8) | (10 + k)));
    EXPECT_EQ(stream(runner)->write(4, 0, samples.data(), nullptr, status), 4u);
    EXPECT_EQ(status.getCode(), 0);
    const std::vector<std::vector<i32>> seen = usb.firmware.outputs();
    for (i32 c = 0; c < i32{kChannels}; ++c) {
      const std::vector<i32> got(seen[c].begin() + static_cast<std::ptrdiff_t>(before[c].size()),
                                 seen[c].end());
      EXPECT_EQ(got, (std::vector<i32>{(c << 8) | 10, (c << 8) | 11, (c << 8) | 12, (c << 8) | 13}))
          << factory << " channel " << c;
    }
    EXPECT_EQ(updateCount(runner), 4u);
    runner.stop(status);
    EXPECT_EQ(status.getCode(), 0);
    for (u32 c = 0; c < kChannels; ++c) EXPECT_FALSE(usb.firmware.committed(c));
    EXPECT_EQ(usb.freeIds(), 6u);
    for (auto& pool : usb.pools) EXPECT_EQ(isReserved(pool), 0u);
  }
}

// Each allocation of a start fails in turn: the start reports it, and the stop that follows leaves no
// block, no reserved DAC or timing and no transaction id behind.
TEST_F(UsbAnalogOutputTask, EachFailedAllocationOfAStartIsReportedAndLeavesNothingBehind) {
  for (const char* factory : {"nACQRT100::tAOImmedTransferPrimitiveFactory",
                              "nACQRT100::tAOImmedUsingFIFOTransferPrimitiveFactory"}) {
    tUsbOutputBoard usb(0);
    nACQTEST::failEachAllocationOfStart(
        [&](tTaskRunner& runner, tStatus2& status) { addTask(runner, factory, 4, status); },
        [&](u64 n) {
          EXPECT_EQ(usb.freeIds(), 6u) << factory << " " << n;
          for (auto& pool : usb.pools) EXPECT_EQ(isReserved(pool), 0u) << factory << " " << n;
        });
  }
}

// 0: the module initializes the board; 1: a simulated device, where nothing goes out at start-up.
INSTANTIATE_TEST_SUITE_P(BothDevices, UsbAnalogOutputTask, ::testing::Values(0u, 1u));

TEST_F(UsbAnalogOutputTask, AWriteBlockedOnTheBoardIsCancelledFromAnotherThread) {
  tUsbOutputBoard usb(0);
  tStatus2 status;
  tTaskRunner runner(status);
  addTask(runner, "nACQRT100::tAOImmedTransferPrimitiveFactory", 4, status);
  runner.start(status);
  ASSERT_EQ(status.getCode(), 0);
  usb.board.answerNext(nSim::tVirtualUsbAnalogOutput::kDACKey, 10, nSim::tUsbAnswer::never);
  const u32 before = static_cast<u32>(usb.board.calls().size());
  tStatus2 blocked;
  u32 written = 9;
  std::thread writer([&] {
    const u16 sample[kChannels] = {1, 2, 3};
    written = stream(runner)->write(1, 0, sample, nullptr, blocked);
  });
  while (usb.board.calls().size() == before) std::this_thread::yield();
  tStatus2 cancel;
  runner.getMap().find(0)->requestCancel(cancel);
  writer.join();
  EXPECT_EQ(written, 0u);
  // The request is out, but the writer may not be waiting for its answer yet: the wait ends with the
  // dispatcher's cancel, or, if the abort came before the wait began, with the pool's.
  EXPECT_TRUE(blocked.getCode() == -88710 || blocked.getCode() == kPoolCancelled) << blocked.getCode();
  EXPECT_EQ(cancel.getCode(), 0);
  // The stop uncommits every channel on the board, the cancelled one too, and the task runs again.
  runner.stop(status);
  EXPECT_EQ(status.getCode(), 0);
  for (u32 c = 0; c < kChannels; ++c) EXPECT_FALSE(usb.firmware.committed(c)) << c;
  EXPECT_EQ(usb.freeIds(), 6u);
  status.clear();
  runner.start(status);
  EXPECT_EQ(status.getCode(), 0);
  tStatus2 next;
  const u16 sample[kChannels] = {4, 5, 6};
  EXPECT_EQ(stream(runner)->write(1, 0, sample, nullptr, next), 1u);
  EXPECT_EQ(next.getCode(), 0);
  EXPECT_EQ(usb.firmware.outputs()[2].back(), 6);
  runner.stop(status);
  EXPECT_EQ(status.getCode(), 0);
}

}  // namespace
}  // namespace nTest
