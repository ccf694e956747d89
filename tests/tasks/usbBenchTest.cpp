// The bench brings each USB board up as a machine would: the driver reaches the board through its USB
// device object, asks the firmware who it is, resets the board and offers its endpoints; stopping the
// device closes every stream it opened; two tasks that stream on one endpoint, one after the other,
// each read their own run.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <tuple>

#include "host/tCalibrationReport.h"
#include "host/tVirtualBench.h"
#include "host/taskCheck.h"
#include "platform/ertrc/tStatusDescription.h"
#include "platform/rslay/tControlParameterBlock.h"
#include "platform/rslay/tGeneralIdentifier.h"
#include "platform/rslay/tResourcePool.h"
#include "source/acqrn/zarvo/orvik/tDriver.h"
#include "source/toolbox/tMutableNumberIdentifier.h"

namespace {

using nERTRC100::tStatus2;

// The class key and method of each request other than event polls, as "key:method".
std::string calls(nSim::tVirtualUsbBoard& board) {
  std::string out;
  char each[16];
  for (const nSim::tUsbRequest& request : board.calls()) {
    std::snprintf(each, sizeof each, "%s%04X:%u", out.empty() ? "" : " ", request.classKey, request.method);
    out += each;
  }
  return out;
}

std::string repeated(const char* text, u32 times) {
  std::string out;
  for (u32 i = 0; i < times; ++i) out += text;
  return out;
}

TEST(UsbBench, EachUsbBoardStartsOnItsPacketPathAndOffersItsEndpoints) {
  const nACQHOST::tLoadedModule module;
  ASSERT_TRUE(module.isLoaded());
  struct tCase {
    const char* board;
    std::string calls;
    u32 endpoint;  // the number a first endpoint manager is offered under
  };
  for (const tCase& c :
       {tCase{"usb",
              "0305:11 0000:0 02FE:15 02FE:13 0316:8 0310:12 0313:8 0311:8 0314:8 0303:9 0320:8 0320:10 "
              "0320:10 "
              "0320:8 0320:10 0320:10 0321:8 0320:11 032C:8 032C:9 0305:12 0305:8 0305:8 0300:8 0328:10 "
              "0328:9 0328:10 0328:10 0328:9 0328:10",
              0},
        tCase{
            "usb-pyrrin",
            "0000:0 0000:0 0401:9 0316:8 0310:12 0313:8 0311:8 0320:8 0320:10 0320:10 0320:8 0320:10 0320:10 "
            "0321:8 0320:11 032C:8 032C:9 0305:12" +
                repeated(" 0305:8", 48) + " 0328:10",
            8},
        tCase{
            "usb-quenna",
            "0000:0 0000:0 0401:9 0316:8 0310:12 0313:8 0311:8 0314:8 0320:8 0320:10 0320:10 0320:8 0320:10 "
            "0320:10 0321:8 0320:11 032C:8 032C:9 0305:12" +
                repeated(" 0305:8", 24) + " 0328:10 0328:9 0328:10 0328:10 0328:9 0328:10",
            8}}) {
    tStatus2 status;
    nACQHOST::tVirtualBench bench(*nACQHOST::findBoardKind(c.board), status);
    ASSERT_EQ(status.getCode(), 0) << c.board;
    EXPECT_TRUE(bench.isStarted());
    EXPECT_EQ(calls(bench.usbBoard()->board()), c.calls) << c.board;

    nRSLAY100::tResourcePool* pool = nRSLAY100::tResourcePool::instance(status);
    nRSLAY100::tGeneralIdentifier identifier(bench.deviceGUID(), "VanticEndpointManager", c.endpoint, status);
    nACQRT100::tMutableNumberIdentifier member;
    identifier.setNextIdentifier(&member);
    EXPECT_NE(pool->reserveResource(&identifier, nullptr, status), nullptr) << c.board;
    pool->releaseResource(&identifier, nullptr, status);
    EXPECT_EQ(status.getCode(), 0) << c.board;
  }
}

// The calibration data of each USB board's flash, read through the EEPROM supervisor as on a PCI board:
// the image the board holds, which the device read from the firmware's flash object when it started.
TEST(UsbBench, EachUsbBoardsCalibrationDataComeFromItsFlash) {
  const nACQHOST::tLoadedModule module;
  ASSERT_TRUE(module.isLoaded());
  for (const char* name : {"usb", "usb-pyrrin", "usb-quenna"}) {
    SCOPED_TRACE(name);
    tStatus2 status;
    nACQHOST::tVirtualBench bench(*nACQHOST::findBoardKind(name), status);
    ASSERT_EQ(status.getCode(), 0);
    const std::string report = nACQHOST::calibrationReport(bench, status);
    EXPECT_EQ(status.getCode(), 0);
    for (const char* line :
         {"section 14693: base 32, 264 bytes\n", "text 14692: S0042\n", "text 14690: CAL\n",
          "ai record 0 mode 1: 1D1E1F20 191A1B1C 15161718 11121314 10\n",
          "ai record 1 mode 4: CCCDCECF C8C9CACB C4C5C6C7 C0C1C2C3 BF\n"})
      EXPECT_NE(report.find(line), std::string::npos) << line << report;
    EXPECT_NE(calls(bench.usbBoard()->board()).find("0305:8"), std::string::npos);
  }
}

// A raw firmware call's block: id 1, the class key, instance and method, no arguments, `replyBytes` back.
std::vector<u8> rawCall(u16 classKey, u16 instance, u16 method, u16 replyBytes) {
  std::vector<u8> block{1};
  for (const u16 value : {classKey, instance, method, u16(0), replyBytes})
    block.insert(block.end(), {u8(value), u8(value >> 8)});
  return block;
}

// A lab station starts with its instruments on the board's message path: the verification checks the
// station's rails before it asks the board who it is, and names each faulty rail; the hardware
// verification answers its word, and the supply has an instance for each channel of the station.
TEST(UsbBench, ALabStationStartsWithItsInstrumentsAndItsVerificationChecksTheRails) {
  const nACQHOST::tLoadedModule module;
  ASSERT_TRUE(module.isLoaded());
  for (const auto& [name, channels, digitizer] :
       {std::tuple{"lab-station", 3, true}, std::tuple{"lab-station-lite", 1, false}}) {
    SCOPED_TRACE(name);
    tStatus2 status;
    nACQHOST::tVirtualBench bench(*nACQHOST::findBoardKind(name), status);
    ASSERT_EQ(status.getCode(), 0);
    nSim::tVirtualLabStation* station = bench.labStation();
    ASSERT_NE(station, nullptr);
    EXPECT_EQ(station->digitizer() != nullptr, digitizer);
    nSim::tVirtualUsbBoard& board = bench.usbBoard()->board();

    board.clearLog();
    bench.control(nACQRT100::kDriverControlVerifyHardware, nullptr, nullptr, status);
    EXPECT_EQ(status.getCode(), 0);
    EXPECT_EQ(calls(board), "0B00:8 0000:0");
    station->setRailFault(nSim::tVirtualLabStation::kMinus15V, true);
    station->setRailFault(nSim::tVirtualLabStation::kPlus15V, true);
    tStatus2 faulty;
    bench.control(nACQRT100::kDriverControlVerifyHardware, nullptr, nullptr, faulty);
    EXPECT_EQ(faulty.getCode(), -201199);
    ASSERT_NE(faulty.getDescription(), nullptr);
    ASSERT_EQ(faulty.getDescription()->getItemCount(), 2u);
    EXPECT_EQ(faulty.getDescription()->getItem(0).key, 94u);
    EXPECT_EQ(faulty.getDescription()->getItem(0).text.view(), "-15V");
    EXPECT_EQ(faulty.getDescription()->getItem(1).text.view(), "+15V");
    station->setRailFault(nSim::tVirtualLabStation::kMinus15V, false);
    station->setRailFault(nSim::tVirtualLabStation::kPlus15V, false);

    station->setVerificationResult(0x01020304);
    nRSLAY100::tControlParameterBlock verify(rawCall(0x0B00, 0, 9, 4));
    nRSLAY100::tControlParameterBlock result(4);
    bench.control(nACQRT100::kDriverControlRemoteCall, &verify, &result, status);
    EXPECT_EQ(status.getCode(), 0);
    EXPECT_EQ(std::vector<u8>(result.getData(), result.getData() + 4), (std::vector<u8>{1, 2, 3, 4}));
    EXPECT_EQ(station->verifications(), 1u);

    nRSLAY100::tControlParameterBlock lastChannel(rawCall(0x0B01, u16(channels - 1), 8, 0));
    bench.control(nACQRT100::kDriverControlRemoteCall, &lastChannel, nullptr, status);
    EXPECT_EQ(status.getCode(), 0);
    // Once by the station's driver object as it started, once by the raw call.
    EXPECT_EQ(station->powerSupply().channel(u16(channels - 1)).startUps, 2u);
    nRSLAY100::tControlParameterBlock noChannel(rawCall(0x0B01, u16(channels), 8, 0));
    tStatus2 refused;
    bench.control(nACQRT100::kDriverControlRemoteCall, &noChannel, nullptr, refused);
    EXPECT_EQ(refused.getCode(), -225211);
  }
}

// Runs one task after another on one started `usb` board.
class UsbBenchRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(module_.isLoaded());
    ASSERT_EQ(status_.getCode(), 0);
  }
  const nACQHOST::tLoadedModule module_;
  tStatus2 status_;
  nACQHOST::tVirtualBench bench{*nACQHOST::findBoardKind("usb"), status_};
};

// The analog input and the correlated digital input stream on the same endpoint: each run on it answers
// its own grants, not those the other left.
TEST_F(UsbBenchRuns, ATaskAfterAnotherOnTheSameEndpointReadsItsOwnWholeRun) {
  const std::atomic<bool> never{false};
  for (const char* name : {"ai", "cdi", "ai"}) {
    const nACQHOST::tTaskDescription& task = *nACQHOST::findTask(name);
    const nACQHOST::tTaskOutcome outcome =
        nACQHOST::checkTask(task, task.checkOptions(nACQHOST::tTransfer::dma, bench.kind()), bench, never);
    EXPECT_TRUE(outcome.isRight()) << name << ": " << outcome.status.getCode() << ", " << outcome.scans
                                   << " of " << outcome.planned << " scans, " << outcome.wrong << " wrong";
  }
}

// A request the firmware refuses fails what sent it, also where the module lets the error go: here the
// hardware verification, whose failure leaves the device to the failure pool as the device starts.
TEST(UsbBench, ARequestTheFirmwareRefusesFailsTheDeviceStartThatSentIt) {
  const nACQHOST::tLoadedModule module;
  ASSERT_TRUE(module.isLoaded());
  tStatus2 status;
  const nACQHOST::tVirtualBench bench(
      *nACQHOST::findBoardKind("usb"), status, false, nullptr,
      [](nACQHOST::tVirtualBench& before) { before.usbBoard()->board().onMethod(0x0300, 8, {}); });
  EXPECT_EQ(status.getCode(), -50401);
  ASSERT_NE(status.getDescription(), nullptr);
  EXPECT_EQ(status.getDescription()->findItem(nACQHOST::kRefusedRequestItem),
            "1 request refused, the first class 0x0300 method 8 instance 0, arguments none: no such class or "
            "method");
  EXPECT_FALSE(bench.isStarted());
}

// Each run names its own first refusal, not one that an earlier run on the same board met. The board
// refuses with a warning here, which the module lets go, so that only the bench fails the runs.
TEST_F(UsbBenchRuns, ARefusedRunNamesItsOwnFirstRefusalAfterAnEarlierRefusedRun) {
  nSim::tVirtualUsbBoard& board = bench.usbBoard()->board();
  constexpr u16 kFreqOut = 0x032D;
  constexpr i32 kWarning = 200;
  const nSim::tVirtualUsbBoard::tHandler program = board.handlerOf(kFreqOut, 8);
  const nSim::tVirtualUsbBoard::tHandler reset = board.handlerOf(kFreqOut, 11);
  const nSim::tVirtualUsbBoard::tHandler refuse = [](const nSim::tUsbRequest&, nSim::tUsbReply& reply) {
    reply.refuse(kWarning, "refused here");
  };
  const nACQHOST::tTaskDescription& task = *nACQHOST::findTask("freqout");
  const std::atomic<bool> never{false};
  struct tCase {
    u8 refused;
    const char* item;
  };
  for (const tCase& c :
       {tCase{8,
              "1 request refused, the first class 0x032D method 8 instance 0, arguments 00 05 01: refused "
              "here"},
        tCase{11,
              "1 request refused, the first class 0x032D method 11 instance 0, arguments none: refused "
              "here"}}) {
    board.onMethod(kFreqOut, 8, c.refused == 8 ? refuse : program);
    board.onMethod(kFreqOut, 11, c.refused == 11 ? refuse : reset);
    const nACQHOST::tTaskOutcome outcome = nACQHOST::checkTask(
        task, task.checkOptions(nACQHOST::tTransfer::immediate, bench.kind()), bench, never);
    EXPECT_EQ(outcome.status.getCode(), -50401) << int(c.refused);
    ASSERT_NE(outcome.status.getDescription(), nullptr) << int(c.refused);
    EXPECT_EQ(outcome.status.getDescription()->findItem(nACQHOST::kRefusedRequestItem), std::string(c.item));
  }
}

// A run whose data endpoint the board never starts times out naming the read that waited there: here
// the endpoint manager takes the start and leaves the endpoint as it was.
TEST_F(UsbBenchRuns, ARunWhoseEndpointNeverStartsNamesTheReadThatWaited) {
  nSim::tVirtualUsbBoard& board = bench.usbBoard()->board();
  constexpr u16 kManager = 0x02FC;
  constexpr u8 kStart = 9;
  board.onMethod(kManager, kStart, [](const nSim::tUsbRequest&, nSim::tUsbReply&) {});
  const nACQHOST::tTaskDescription& task = *nACQHOST::findTask("ai");
  const std::atomic<bool> never{false};
  const nACQHOST::tTaskOutcome outcome =
      nACQHOST::checkTask(task, task.checkOptions(nACQHOST::tTransfer::dma, bench.kind()), bench, never);
  EXPECT_EQ(outcome.status.getCode(), -50400);
  ASSERT_NE(outcome.status.getDescription(), nullptr);
  EXPECT_EQ(
      outcome.status.getDescription()->findItem(nACQHOST::kStalledViewItem),
      "a read waited at IN endpoint 4, which is not started for transfers to the host; the analog input "
      "streamed 2000 of 2000 scans and sent its end");
}

// An input run that the board grants no transfer counts times out naming how far the function got:
// the analog input streamed nothing of its counted scans, and the correlated input filled its FIFO.
TEST_F(UsbBenchRuns, AnInputRunThatTimesOutNamesHowFarTheBoardsInputGot) {
  constexpr u16 kStreaming = 0x0002;
  constexpr u8 kGrant = 8;
  bench.usbBoard()->board().onMethod(kStreaming, kGrant, [](const nSim::tUsbRequest&, nSim::tUsbReply&) {});
  const std::atomic<bool> never{false};
  for (const auto& [name, view] :
       {std::pair{"ai", "the analog input streamed 0 of 2000 scans and still runs"},
        std::pair{"cdi",
                  "the correlated-digital input took 1023 samples, holding 1023 samples, and still runs"}}) {
    const nACQHOST::tTaskDescription& task = *nACQHOST::findTask(name);
    const nACQHOST::tTaskOutcome outcome =
        nACQHOST::checkTask(task, task.checkOptions(nACQHOST::tTransfer::dma, bench.kind()), bench, never);
    EXPECT_EQ(outcome.status.getCode(), -50400) << name;
    ASSERT_NE(outcome.status.getDescription(), nullptr) << name;
    EXPECT_EQ(outcome.status.getDescription()->findItem(nACQHOST::kStalledViewItem), std::string(view))
        << name;
  }
}

// A correlated output whose FIFO the board never starts times out naming what the FIFO holds: here the
// output FIFO takes its start and stays as it was. A whole output run leaves its outputs' counts.
TEST_F(UsbBenchRuns, AnOutputRunThatTimesOutNamesHowFarTheBoardsOutputsGot) {
  const std::atomic<bool> never{false};
  const nACQHOST::tTaskDescription& ao = *nACQHOST::findTask("ao");
  nACQHOST::tTaskOptions options;
  options.samples = 400;
  options.channels = {1, 0};
  options.transfer = nACQHOST::tTransfer::dma;
  EXPECT_TRUE(nACQHOST::checkTask(ao, options, bench, never).isRight());
  EXPECT_EQ(bench.stalledView(), "the analog output made 400 updates and is stopped");

  constexpr u16 kCorrelatedOutput = 0x0329;
  constexpr u8 kStart = 8;
  bench.usbBoard()->board().onMethod(kCorrelatedOutput, kStart,
                                     [](const nSim::tUsbRequest&, nSim::tUsbReply&) {});
  const nACQHOST::tTaskDescription& cdo = *nACQHOST::findTask("cdo");
  const nACQHOST::tTaskOutcome outcome =
      nACQHOST::checkTask(cdo, cdo.checkOptions(nACQHOST::tTransfer::dma, bench.kind()), bench, never);
  EXPECT_EQ(outcome.status.getCode(), -50400);
  ASSERT_NE(outcome.status.getDescription(), nullptr);
  EXPECT_EQ(outcome.status.getDescription()->findItem(nACQHOST::kStalledViewItem),
            "the analog output made 400 updates and is stopped; the correlated-digital output made 0 words, "
            "holding 1023 samples, and is stopped");
}

// A frequency output that the task's end leaves running or set up fails the run, naming it: here the
// board takes the reset, or the reset and the disable, and keeps the output as it was.
TEST_F(UsbBenchRuns, AFrequencyOutputLeftRunningOrSetUpFailsItsRun) {
  nSim::tVirtualUsbBoard& board = bench.usbBoard()->board();
  constexpr u16 kFreqOut = 0x032D;
  const nSim::tVirtualUsbBoard::tHandler ignore = [](const nSim::tUsbRequest&, nSim::tUsbReply&) {};
  const nACQHOST::tTaskDescription& task = *nACQHOST::findTask("freqout");
  const std::atomic<bool> never{false};
  struct tCase {
    u8 ignored;
    const char* item;
  };
  for (const tCase& c : {tCase{11, "the frequency output is still set up after its task ended"},
                         tCase{10, "the frequency output still runs after its task ended"}}) {
    board.onMethod(kFreqOut, c.ignored, ignore);
    const nACQHOST::tTaskOutcome outcome = nACQHOST::checkTask(
        task, task.checkOptions(nACQHOST::tTransfer::immediate, bench.kind()), bench, never);
    EXPECT_EQ(outcome.status.getCode(), -50401) << int(c.ignored);
    ASSERT_NE(outcome.status.getDescription(), nullptr) << int(c.ignored);
    EXPECT_EQ(outcome.status.getDescription()->findItem(nACQHOST::kLeftOnBoardItem), std::string(c.item));
  }
}

}  // namespace
