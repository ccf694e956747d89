#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "source/acqpm/zarvo/vantic/tVanticZarvoAIDeviceFIFOPrimitive.h"
#include "source/acqpm/zarvo/vantic/tVanticZarvoAITimingControllerPrimitive.h"
#include "source/acqpm/zarvo/vantic/tVanticZarvoAI_ADCPrimitive.h"
#include "source/acqpm/zarvo/vantic/tVanticZarvoAI_DMATransferPrimitive.h"
#include "tests/acqpm/fakeTimingEvents.h"
#include "tests/acqpm/usbPrimitiveBoard.h"

namespace nTest {
namespace {

using nSim::tUsbAnswer;
using tDMA = nACQPM::tVanticZarvoAI_DMATransferPrimitive;

constexpr u16 kTap = 0x0315;

using tSink = nACQTEST::tCompletionSink;

// The DMA transfer of a USB board with its timing engine, converter and FIFO, linked to a sink.
class tDMABoard : public tUsbEventBoard {
 public:
  explicit tDMABoard(u32 eventsEnabled = 1) {
    tStatus2 status;
    dma.emplace(nullptr, context, timing, adc, fifo, eventsEnabled, status);
    EXPECT_EQ(status.getCode(), 0);
    dma->setCompletionSink(&sink);
    board.clearLog();
  }

  tStatus2 setup;
  nACQPM::tVanticZarvoAITimingControllerPrimitive timing{nullptr, nullptr, context, 1, 65, setup};
  nACQPM::tVanticZarvoAI_ADCPrimitive adc{nullptr, context, 1, setup};
  nACQPM::tVanticZarvoAIDeviceFIFOPrimitive fifo{nullptr, context, 1, setup};
  tSink sink;
  std::optional<tDMA> dma;
};

TEST(VanticAIDMATransfer, PrepareConnectsTheTapToTheEndpointAndReleaseDisconnectsIt) {
  tDMABoard usb;
  EXPECT_EQ(usb.events.sequence(), "+315/1 ");
  EXPECT_EQ(usb.dma->isObserverRegistered(), 1u);
  const u32 setting = 0x01020304;
  tStatus2 status;
  usb.dma->configure(&setting, status);
  usb.dma->setEndpointIndex(0x105);
  usb.dma->attach(status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(usb.sent(), (std::vector<u8>{1, 8, 0x03, 0x15, 0, 0, 1, 2, 3, 4, 0x05}));
  usb.dma->detach(status);
  EXPECT_EQ(usb.methods(kTap), "8 9");

  // A failed prepare disconnects again and keeps its error.
  usb.board.clearLog();
  usb.board.answerNext(kTap, 8, tUsbAnswer::error, -50150);
  tStatus2 failed;
  usb.dma->attach(failed);
  EXPECT_EQ(failed.getCode(), -50150);
  EXPECT_EQ(usb.methods(kTap), "8 9");
  tStatus2 start;
  usb.dma->start(start);
  EXPECT_EQ(start.getCode(), -50256);
}

// A second commit of a running task prepares again, connecting the tap a second time; the timing
// engine's events still reach the transfer once, and after the release nothing of it listens.
TEST(VanticAIDMATransfer, ASecondPrepareListensOnceAndTheReleaseLeavesNothingListening) {
  tDMABoard usb;
  tStatus2 status;
  // A change of the engine's listeners takes it back to configured: its events reach them once it is
  // armed again.
  const auto armedWalk = [&](bool second) {
    usb.timing.arm(status);
    return second ? usb.timing.notifyUSBEventB() : usb.timing.notifyUSBEventA();
  };
  usb.dma->attach(status);
  usb.dma->attach(status);
  EXPECT_EQ(usb.methods(kTap), "8 8");
  EXPECT_EQ(armedWalk(false), nIRQSV100::kInterruptHandledDeferred);
  usb.dma->detach(status);
  EXPECT_EQ(armedWalk(false), nIRQSV100::kInterruptHandled);
  EXPECT_EQ(armedWalk(true), nIRQSV100::kInterruptHandled);
  // A prepare after the release listens again.
  usb.dma->attach(status);
  EXPECT_EQ(armedWalk(true), nIRQSV100::kInterruptHandledDeferred);
  usb.dma->detach(status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(usb.methods(kTap), "8 8 9 8 9");
}

TEST(VanticAIDMATransfer, TheFirstEndOfAnArmIsReportedOnce) {
  tDMABoard usb;
  tStatus2 status;
  usb.dma->attach(status);
  usb.dma->arm(status);
  // The tap's event is switched on before the tap starts, and off after it has stopped.
  EXPECT_EQ(usb.events.sequence(), "+315/1 315.8 arm on315/1 315.12 ");
  // The tap's end with success, a second end, then disarm: one report.
  usb.dma->onEvent(kTap, 0, 1, 0, {}, status);
  usb.dma->onEvent(kTap, 0, 1, -200361, {}, status);
  usb.dma->disarm(status);
  EXPECT_EQ(usb.sink.outcomes(), (std::vector<i32>{0}));
  EXPECT_EQ(usb.events.sequence(), "+315/1 315.8 arm on315/1 315.12 315.13 off315/1 disarm ");

  // An overflow the tap reports, then the timing engine's end: the overflow.
  usb.dma->arm(status);
  usb.dma->onEvent(kTap, 0, 1, -200361, {}, status);
  usb.dma->timingListener()->handleDeferred(nullptr, status);
  usb.dma->disarm(status);
  // The timing engine's end alone.
  usb.dma->arm(status);
  usb.dma->timingListener()->handleSecondDeferred(nullptr, status);
  usb.dma->disarm(status);
  // Disarm alone, its tap request failing: that failure.
  usb.dma->arm(status);
  usb.board.answerNext(kTap, 13, tUsbAnswer::error, -50150);
  tStatus2 disarm;
  usb.dma->disarm(disarm);
  EXPECT_EQ(disarm.getCode(), -50150);
  EXPECT_EQ(usb.sink.outcomes(), (std::vector<i32>{0, -200361, -200992, -50150}));
  EXPECT_EQ(status.getCode(), 0);

  // The listeners a register-level primitive registers with its siblings, which this one never does:
  // a FIFO error ends with -200010, a converter error with -200019, and the end of acquisition is refused.
  usb.dma->arm(status);
  usb.dma->handleDeferred(nullptr, status);
  usb.dma->arm(status);
  usb.dma->adcListener()->handleDeferred(nullptr, status);
  EXPECT_EQ(usb.sink.outcomes(), (std::vector<i32>{0, -200361, -200992, -50150, -200010, -200019}));
  tStatus2 refused;
  usb.dma->endListener()->handleDeferred(nullptr, refused);
  EXPECT_EQ(refused.getCode(), -50256);
  usb.dma->disarm(status);
}

TEST(VanticAIDMATransfer, AnEndThatRacesTheUnlinkReportsOnceToTheSinkItFinds) {
  // The tap's end comes on the event thread while the stop unlinks and links the sink again.
  tDMABoard usb;
  tStatus2 status;
  usb.dma->attach(status);
  usb.dma->arm(status);
  std::thread events([&] {
    for (u32 i = 0; i < 2000; ++i) {
      tStatus2 each;
      usb.dma->onEvent(kTap, 0, 1, 0, {}, each);
    }
  });
  for (u32 i = 0; i < 2000; ++i) {
    usb.dma->setCompletionSink(nullptr);
    usb.dma->setCompletionSink(&usb.sink);
  }
  events.join();
  // An end that found no sink left the report to the disarm.
  usb.dma->disarm(status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(usb.sink.outcomes(), (std::vector<i32>{0}));
}

TEST(VanticAIDMATransfer, AFailedArmStopsTheTapAndReportsItsOwnEnd) {
  tDMABoard usb(0);  // events not switched by this primitive
  tStatus2 status;
  usb.dma->attach(status);
  usb.board.clearLog();
  usb.board.answerNext(kTap, 12, tUsbAnswer::error, -50150);
  tStatus2 failed;
  usb.dma->arm(failed);
  EXPECT_EQ(failed.getCode(), -50150);
  EXPECT_EQ(usb.events.sequence(), "+315/1 315.12 315.13 ");
  // The roll-back's disarm reported with its own status, which the arm's failure did not reach.
  EXPECT_EQ(usb.sink.outcomes(), (std::vector<i32>{0}));
}

}  // namespace
}  // namespace nTest
