/*
 * Runs the analog-input subsystem against a simulated USB board and checks which requests each
 * step sends, in what order, and what is left after a failure. The fixture fills in the board
 * description, builds the subsystem and hands it a channel list; the life-cycle tests then pick a
 * mode, clear the log and go through commit, arm, start, stop, disarm and uncommit. Logs are
 * compared as text, where 313.16 means method 16 of class 0x0313.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "source/acqpm/zarvo/vantic/tVanticZarvoAISubsystem.h"
#include "tests/acqpm/usbPrimitiveBoard.h"

namespace nTest {
namespace {

using nSim::tUsbAnswer;
using nSim::tUsbRequest;
using tSubsystem = nACQPM::tVanticZarvoAISubsystem;

// The configuration request carries just the low bytes of these two values: 0x1A2 goes out as 0xA2
// and 0x5 as 0x05.
const nACQRT100::tAITimingDescription kTiming{0x1A2, 0x5, {}};
const nACQRT100::tAIFIFODescription kFIFO{4096, 0, 2};
const nACQRT100::tAIFrontEndDescription kFrontEnd{0, 16, 0, 0, nACQRT100::tFrontEndCaps::b, 0};

nACQRT100::tAIDescription description(u32 selector, u32 flag) {
  nACQRT100::tAIDescription ai;
  ai.fifoModeSelector = selector;
  ai.fifoFlag = flag;
  ai.timing = &kTiming;
  ai.fifo = &kFIFO;
  ai.frontEnd = &kFrontEnd;
  return ai;
}

// The analog input of a USB board, built on the virtual board with a two-channel list.
class tSubsystemBoard : public tUsbPrimitiveBoard {
 public:
  explicit tSubsystemBoard(u32 simulated = 0, u32 hasDMATap = 0) {
    context.events = &events;
    ai = description(1, 1);
    board_.ai = &ai;
    board_.hasDMATap = hasDMATap;
    board_.simulated = simulated;
    board_.replyBudget = 64;
    // At this limit the timing configuration does not fit one request, which is why the commit
    // trace shows 313.16 and 313.17.
    board_.requestLimit = 64;
    tStatus2 status;
    // The timing engine's stop answers that it ran to its end and its counters are loaded.
    board.onMethod(0x0313, 13,
                   [](const tUsbRequest&, nSim::tUsbReply& reply) { reply.u8Value(0).u8Value(1); });
    subsystem.emplace(board_, context, status);
    // As its supervisor does before any commit: the sample width then comes from the description.
    subsystem->deviceFIFO()->configure(nACQPM::tAIDeviceFIFOConfig{}, status);
    EXPECT_EQ(status.getCode(), 0);
    tStatus2 list;
    subsystem->scanningFrontEnd()->setChannelList(sampledChannels(2), list);
  }
  void setMode(u32 mode) {
    tStatus2 status;
    subsystem->configure(&mode, status);
  }

  struct tNoEvents final : nVNTLB100::iEventDispatcher {
    void addObserver(const nVNTLB100::tEventObserverSpecification&, tStatus2&) override {}
    void removeObserver(const nVNTLB100::tEventObserverSpecification&, tStatus2&) override {}
    void armObserver(const nVNTLB100::tEventObserverSpecification&, tStatus2&) override {}
    void disarmObserver(const nVNTLB100::tEventObserverSpecification&, tStatus2&) override {}
    void enableEvent(u16, u16, u16, tStatus2&) override {}
    void disableEvent(u16, u16, u16, tStatus2&) override {}
  } events;
  // Declared ahead of the subsystem, so the description and the board record are destroyed after
  // it and stay valid while it shuts down.
  nACQRT100::tAIDescription ai;
  nACQPM::tVanticAIBoard board_;
  std::optional<tSubsystem> subsystem;
};

// The first board gets five requests while its subsystem is built. The simulated one gets none,
// neither then nor from programFIFOMode, and has a DMA transfer object because its hasDMATap is
// set.
TEST(VanticAISubsystem, BuildsTheBoardsPrimitivesAndConfiguresTheFirmwareSubsystem) {
  tSubsystemBoard usb;
  EXPECT_TRUE(usb.subsystem->isValid());
  EXPECT_NE(usb.subsystem->immediateTransfer(), nullptr);
  EXPECT_EQ(usb.subsystem->immediateDMATransfer(), nullptr);
  // Converter mode 3 for selector 1, option 1, the timing engine's two FIFO values' low bytes.
  EXPECT_EQ(usb.sent(0), (std::vector<u8>{1, 8, 0x03, 0x16, 0, 0, 3, 1, 0xA2, 0x05}));
  EXPECT_EQ(trace(usb.board), "316.8 310.12 313.8 311.8 314.8 ");

  tSubsystemBoard simulated(1, 1);
  EXPECT_EQ(trace(simulated.board), "");
  EXPECT_NE(simulated.subsystem->immediateDMATransfer(), nullptr);
  EXPECT_EQ(simulated.subsystem->immediateDMATransfer()->endpointAddress(), 0x80u);
  tStatus2 status;
  simulated.subsystem->programFIFOMode(status);
  EXPECT_EQ(trace(simulated.board), "");

  // Never given a mode: commit refuses, after the front end's own first step.
  tStatus2 commit;
  simulated.subsystem->commit(commit);
  EXPECT_EQ(commit.getCode(), -50150);
  EXPECT_STREQ(commit.getFile(), "tVanticZarvoAISubsystem");
}

// The timing controller comes last on the way up and first on the way down: 313.11 ends the arm,
// after the converter's 310.9, and 313.14 follows directly on the stop 313.13, ahead of the
// converter's 310.10.
TEST(VanticAISubsystem, EachCodeRunsItsStepsInOrder) {
  tSubsystemBoard usb;
  usb.setMode(3);
  usb.board.clearLog();
  tStatus2 status;
  usb.subsystem->commit(status);
  EXPECT_EQ(trace(usb.board), "315.8 312.11 312.10 312.12 313.16 313.17 310.8 311.9 ");
  usb.board.clearLog();
  usb.subsystem->arm(status);
  EXPECT_EQ(trace(usb.board), "311.13 313.10 315.12 311.10 310.9 313.11 ");
  usb.board.clearLog();
  usb.subsystem->start(status);
  usb.subsystem->stop(status);
  usb.subsystem->disarm(status);
  usb.subsystem->uncommit(status);
  EXPECT_EQ(trace(usb.board), "313.12 313.13 313.14 310.10 311.11 315.13 311.12 310.11 313.15 315.9 ");
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(usb.freeIds(), 6u);
}

// A good run first records the requests, and then each is made to fail in turn. In mode 3 commit
// sends 8 and arm 6, so n runs from 0 to 13, and n = 8 picks arms[0], the request 311.13.
TEST(VanticAISubsystem, FailingEachRequestOfCommitAndArmKeepsTheFirstErrorAndARetryWorks) {
  for (u32 mode : {0u, 3u}) {
    tSubsystemBoard usb;
    usb.setMode(mode);
    // The requests of a good commit and arm, to fail one by one.
    usb.board.clearLog();
    tStatus2 good;
    usb.subsystem->commit(good);
    const std::vector<tUsbRequest> commits = usb.board.calls();
    usb.board.clearLog();
    usb.subsystem->arm(good);
    const std::vector<tUsbRequest> arms = usb.board.calls();
    usb.subsystem->disarm(good);
    usb.subsystem->uncommit(good);
    ASSERT_EQ(good.getCode(), 0);
    for (std::size_t n = 0; n < commits.size() + arms.size(); ++n) {
      const bool inCommit = n < commits.size();
      const tUsbRequest& failing = inCommit ? commits[n] : arms[n - commits.size()];
      tStatus2 status;
      if (!inCommit) usb.subsystem->commit(status);
      // Queued after the preparing commit, so that the error can only meet the call under test.
      usb.board.answerNext(failing.classKey, failing.method, tUsbAnswer::error, -50999);
      usb.board.clearLog();
      if (inCommit) {
        usb.subsystem->commit(status);
      } else {
        usb.subsystem->arm(status);
      }
      EXPECT_EQ(status.getCode(), -50999) << mode << " " << n;
      EXPECT_EQ(usb.freeIds(), 6u) << mode << " " << n;
      if (!inCommit) {
        // A failed arm leaves the commit in place, so it is taken back here, under a fresh status
        // because the old one carries the error. A failed commit has already undone itself.
        tStatus2 undo;
        usb.subsystem->uncommit(undo);
      }
      // Idle again: the same codes run through.
      tStatus2 retry;
      usb.subsystem->commit(retry);
      usb.subsystem->arm(retry);
      usb.subsystem->disarm(retry);
      usb.subsystem->uncommit(retry);
      EXPECT_EQ(retry.getCode(), 0) << mode << " " << n;
    }
  }
}

}  // namespace
}  // namespace nTest
