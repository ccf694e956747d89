// The correlated digital I/O of a USB board against its virtual firmware: the dispatcher that turns
// the FIFOs' events into interrupt-handler calls, the FIFOs' requests, and the DMA transfers' runs,
// their end reports and their worker threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "simulator/usb/tVirtualUsbCorrelatedDigital.h"
#include "source/acqpm/zarvo/vantic/tVanticZarvoCDIOSubsystem.h"
#include "tests/acqpm/usbPrimitiveBoard.h"

namespace nTest {
namespace {

using nSim::tUsbAnswer;
using nSim::tVirtualUsbCorrelatedDigital;

constexpr u16 kIn = 0x032A, kOut = 0x0329;

// The end reports a transfer hands its observer.
class tEnds final : public nACQPM::iCDIOEndObserver {
 public:
  void transferEnded(const tStatus2& end, tStatus2&) override {
    std::lock_guard guard(lock_);
    codes_.push_back(end.getCode());
    changed_.notify_all();
  }
  void attach(nACQPM::tPrimitive*, tStatus2&) override { ++attached; }
  // The reports once `count` have come; the wait ends when they come, a test that sees fewer fails.
  std::vector<i32> after(std::size_t count) {
    std::unique_lock guard(lock_);
    changed_.wait_for(guard, std::chrono::seconds(20), [&] { return codes_.size() >= count; });
    return codes_;
  }
  u32 attached = 0;

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<i32> codes_;
};

// A handler pair that counts its calls; the primary answers `answer`.
class tHandlers final : public nIRQSV100::iInterruptHandler, public nIRQSV100::iSecondaryInterruptHandler {
 public:
  explicit tHandlers(u32 answer) : answer_(answer) {}
  u32 handleInterrupt(const nIRQSV100::tInterruptArguments&) override {
    std::lock_guard guard(lock_);
    ++primary;
    changed_.notify_all();
    return answer_;
  }
  u32 handleDeferredInterrupt() override {
    std::lock_guard guard(lock_);
    ++secondary;
    return 1;
  }
  void waitFor(u32 calls) {
    std::unique_lock guard(lock_);
    changed_.wait_for(guard, std::chrono::seconds(20), [&] { return primary >= calls; });
  }
  u32 primaryCalls() {
    std::lock_guard guard(lock_);
    return primary;
  }
  u32 primary = 0, secondary = 0;

 private:
  u32 answer_;
  std::mutex lock_;
  std::condition_variable changed_;
};

// A USB board whose events come on its interrupt endpoint, its lines and correlated FIFOs, and the
// subsystem over them.
struct tCDIOBoard {
  explicit tCDIOBoard(u32 bytesPerSample = 4)
      : config{1023, 0, bytesPerSample}, fifos(usb.board, lines, config.fifoDepth, bytesPerSample) {
    events = nVNTLB100::tEventDispatcherFactory::createEventDispatcher(
        usb.dispatcher, nVNTLB100::tEventDispatcherParameterUSBInterrupt{&usb.board.interrupt()}, status);
    usb.context.events = events;
    cdio.emplace(&config, usb.context, &guid, &sync, status);
    EXPECT_EQ(status.getCode(), 0);
    EXPECT_TRUE(cdio->isComplete());
  }
  ~tCDIOBoard() {
    cdio.reset();
    tStatus2 scratch;
    nVNTLB100::tEventDispatcherFactory::destroyEventDispatcher(events, scratch);
  }
  tCDIOBoard(const tCDIOBoard&) = delete;
  tCDIOBoard& operator=(const tCDIOBoard&) = delete;

  tUsbPrimitiveBoard usb;
  nSim::tVirtualUsbDigitalLines lines{usb.board};
  nACQPM::tCDIOFIFOConfig config;
  tVirtualUsbCorrelatedDigital fifos;
  nVNTLB100::iEventDispatcher* events = nullptr;
  nOBMOD100::tGUID guid;
  nACQPM::tDeviceSyncContext sync;
  tStatus2 status;
  std::optional<nACQPM::tVanticZarvoCDIOSubsystem> cdio;
};

// Each query is one the USB FIFO does not offer: -50256, raised under the primitive's own name.
template <class Fifo>
void expectRefusedBy(Fifo& fifo, std::initializer_list<bool (Fifo::*)(tStatus2&)> queries,
                     const char* source) {
  for (const auto query : queries) {
    tStatus2 refused;
    EXPECT_FALSE((fifo.*query)(refused));
    EXPECT_EQ(refused.getCode(), -50256);
    EXPECT_STREQ(refused.getFile(), source);
  }
}

// Each condition is one the firmware reports only as its event: asked of the FIFO, it is not set, and
// no request goes out.
template <class Fifo>
void expectUnaskedAndNotSet(tCDIOBoard& board, Fifo& fifo,
                            std::initializer_list<bool (Fifo::*)(tStatus2&)> queries) {
  const std::size_t sent = board.usb.board.calls().size();
  for (const auto query : queries) {
    tStatus2 asked;
    EXPECT_FALSE((fifo.*query)(asked));
    EXPECT_EQ(asked.getCode(), 0);
  }
  EXPECT_EQ(board.usb.board.calls().size(), sent);
}

std::string hex(const std::vector<u8>& bytes) {
  std::string out;
  for (const u8 byte : bytes) {
    char two[3];
    std::snprintf(two, sizeof two, "%02x", byte);
    out += two;
  }
  return out;
}

TEST(VanticCDIODispatcher, EnablesAnEventOnceAndAgainAfterItCameAndRunsTheDeferredPassWhenAsked) {
  // The handlers outlive the board, whose event thread may still be in one when a wait has ended.
  tHandlers deferring(nIRQSV100::kInterruptHandledDeferred), handled(nIRQSV100::kInterruptHandled);
  tCDIOBoard board;
  nACQPM::tVanticZarvoCDIODispatcher& sources = *board.cdio->dispatcher();
  tStatus2 status;
  sources.attach(nACQPM::nCDIOSource::kInputStop, &deferring, &deferring, status);
  sources.attach(nACQPM::nCDIOSource::kOutputFourth, &handled, &handled, status);
  sources.disable(nACQPM::nCDIOSource::kInputStop, &status);  // never enabled: nothing goes out
  sources.enable(nACQPM::nCDIOSource::kInputStop, status);
  sources.enable(nACQPM::nCDIOSource::kInputStop, status);
  sources.enable(nACQPM::nCDIOSource::kOutputFourth, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(board.usb.methods(kIn), "19");
  EXPECT_EQ(board.usb.methods(kOut), "20");
  EXPECT_EQ(hex(board.usb.board.calls().at(0).arguments), "01");

  board.usb.board.raiseEvent(kIn, 0, 2, 0);
  board.usb.board.raiseEvent(kOut, 0, 2, 0);
  deferring.waitFor(1);
  handled.waitFor(1);
  EXPECT_EQ(deferring.secondary, 1u);
  EXPECT_EQ(handled.secondary, 0u);
  // The event switched its source off: the next enable goes out again.
  EXPECT_FALSE(sources.isEnabled(nACQPM::nCDIOSource::kInputStop));
  sources.enable(nACQPM::nCDIOSource::kInputStop, status);
  sources.disable(nACQPM::nCDIOSource::kInputStop, &status);
  EXPECT_EQ(board.usb.methods(kIn), "19 19 19");
  EXPECT_EQ(hex(board.usb.board.calls().back().arguments), "00");

  // After a detach no handler of the source runs.
  sources.detach(nACQPM::nCDIOSource::kOutputFourth, status);
  sources.enable(nACQPM::nCDIOSource::kOutputFourth, status);
  board.usb.board.raiseEvent(kOut, 0, 2, 0);
  board.usb.board.raiseEvent(kIn, 0, 2, 0);
  sources.enable(nACQPM::nCDIOSource::kInputStop, status);
  board.usb.board.raiseEvent(kIn, 0, 2, 0);
  deferring.waitFor(2);
  EXPECT_EQ(handled.primary, 1u);
}

TEST(VanticCDIODispatcher, AnEventThatComesBeforeItsEnableIsAnsweredLeavesTheSourceOff) {
  // The firmware sends an enabled event at once, and the event thread can hand it over before the
  // enable's answer is in. A source still marked on would skip the next run's enable and wait for
  // good, and its stop would send a disable that a refusal leaves standing.
  tHandlers handlers(nIRQSV100::kInterruptHandled);
  tCDIOBoard board;
  nACQPM::tVanticZarvoCDIODispatcher& sources = *board.cdio->dispatcher();
  tStatus2 status;
  sources.attach(nACQPM::nCDIOSource::kOutputFourth, &handlers, &handlers, status);
  board.usb.board.answerNext(kOut, 20, tUsbAnswer::late);
  tStatus2 enabled;
  std::thread enabler([&] { sources.enable(nACQPM::nCDIOSource::kOutputFourth, enabled); });
  EXPECT_TRUE(eventually([&] { return board.usb.methods(kOut) == "20"; }));
  board.usb.board.raiseEvent(kOut, 0, 2, 0);
  handlers.waitFor(1);
  EXPECT_TRUE(eventually([&] { return board.usb.board.releaseLate() == 1; }));
  enabler.join();
  EXPECT_EQ(enabled.getCode(), 0);
  EXPECT_FALSE(sources.isEnabled(nACQPM::nCDIOSource::kOutputFourth));
  sources.disable(nACQPM::nCDIOSource::kOutputFourth, &status);
  sources.enable(nACQPM::nCDIOSource::kOutputFourth, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(board.usb.methods(kOut), "20 20");
  EXPECT_EQ(hex(board.usb.board.calls().back().arguments), "01");
  sources.detach(nACQPM::nCDIOSource::kOutputFourth, status);
}

TEST(VanticCDIODispatcher, HandlersConnectedWhileAnEventRunsMeetItUnderTheLock) {
  // The next run's commit connects its handlers while the event thread is still in the last run's.
  tHandlers first(nIRQSV100::kInterruptHandledDeferred), second(nIRQSV100::kInterruptHandled);
  tCDIOBoard board;
  nACQPM::tVanticZarvoCDIODispatcher& sources = *board.cdio->dispatcher();
  tStatus2 status;
  constexpr u32 kEvents = 50;
  for (u32 i = 0; i < kEvents; ++i) {
    sources.attach(nACQPM::nCDIOSource::kInputStop, &first, &first, status);
    sources.enable(nACQPM::nCDIOSource::kInputStop, status);
    board.usb.board.raiseEvent(kIn, 0, 2, 0);
    sources.attachPrimary(nACQPM::nCDIOSource::kInputStop, &second, status);
    sources.attach(nACQPM::nCDIOSource::kInputStop, &second, &second, status);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (first.primaryCalls() + second.primaryCalls() <= i && std::chrono::steady_clock::now() < deadline)
      std::this_thread::yield();
  }
  EXPECT_EQ(status.getCode(), 0);
  sources.detach(nACQPM::nCDIOSource::kInputStop, status);
  // Each event met one pair whole: a deferred pass only after the primary that asks for it.
  EXPECT_EQ(first.primary + second.primary, kEvents);
  EXPECT_EQ(first.secondary, first.primary);
  EXPECT_EQ(second.secondary, 0u);
}

TEST(VanticCDIODispatcher, SourcesWithoutAnEventAreRefusedAndAFailedRequestKeepsTheFlag) {
  tHandlers handlers(nIRQSV100::kInterruptHandled);
  tCDIOBoard board;
  nACQPM::tVanticZarvoCDIODispatcher& sources = *board.cdio->dispatcher();
  for (const u32 source : {nACQPM::nCDIOSource::kInputData, nACQPM::nCDIOSource::kOutputDataRequest}) {
    tStatus2 attach, primary, enable, disable, detach, detachPrimary;
    sources.attach(source, &handlers, &handlers, attach);
    sources.attachPrimary(source, &handlers, primary);
    sources.enable(source, enable);
    sources.disable(source, &disable);
    sources.detach(source, detach);
    sources.detachPrimary(source, detachPrimary);
    for (const tStatus2* each : {&attach, &primary, &enable, &disable, &detach, &detachPrimary}) {
      EXPECT_EQ(each->getCode(), -50256);
      EXPECT_STREQ(each->getFile(), "tVanticZarvoCDIODispatcher");
    }
  }
  board.usb.board.answerNext(kOut, 19, tUsbAnswer::error, -50150);
  tStatus2 status;
  sources.enable(nACQPM::nCDIOSource::kOutputError, status);
  EXPECT_EQ(status.getCode(), -50150);
  EXPECT_FALSE(sources.isEnabled(nACQPM::nCDIOSource::kOutputError));
  EXPECT_EQ(board.usb.freeIds(), 6u);
}

// The end of a run as the supervisors drive it.
template <class Transfer, class FIFO>
void endTransfer(Transfer& dma, FIFO& fifo, tStatus2& status) {
  dma.stop(status);
  dma.disarm(status);
  fifo.stop(status);
  dma.uncommit(status);
  fifo.uncommit(status);
  dma.unlink(status);
}

// The input transfer's run as the supervisors drive it: the clock connected at link and at arm,
// the FIFO's events enabled while it runs, and the end reported once.
struct tInputRun {
  explicit tInputRun(tCDIOBoard& on) : board(on), fifo(*on.cdio->cdiFIFO()), dma(*on.cdio->cdiDMA()) {
    fifo.interruptMode = 0;
    dma.setEndObserver(&ends, status);
    dma.setSampleMode(1, status);
  }
  void startRun() {
    dma.link(status);
    fifo.commit(status);
    fifo.start(status);
    dma.commit(status);
    dma.arm(status);
    dma.start(status);
  }
  void endRun() { endTransfer(dma, fifo, status); }
  tCDIOBoard& board;
  nACQPM::tVanticZarvoCDI_FIFOPrimitive& fifo;
  nACQPM::tVanticZarvoCDI_DMATransferPrimitive& dma;
  tEnds ends;
  tStatus2 status;
};

TEST(VanticCDIPrimitives, AFiniteRunEndsOnItsWorkerOnceAndTheStopAfterItSendsAndReportsNothing) {
  tCDIOBoard board;
  tInputRun run(board);
  run.startRun();
  EXPECT_EQ(run.status.getCode(), 0);
  EXPECT_EQ(run.ends.attached, 1u);
  EXPECT_EQ(board.fifos.inputClock(), 0xFF);  // no endpoint given: the index's low byte
  EXPECT_TRUE(board.fifos.isInputRunning());
  EXPECT_EQ(board.fifos.configuration().at(0), 0u);
  board.lines.setExternal(0, 0xA5);
  board.fifos.tick(2);
  std::vector<u8> bytes(8);
  EXPECT_EQ(run.fifo.readSamples(bytes.data(), 8, run.status), 8u);
  EXPECT_EQ(hex(bytes), "a5000000a5000000");

  run.dma.abort(run.status);  // all samples moved: the worker finishes
  EXPECT_EQ(run.ends.after(1), (std::vector<i32>{0}));
  run.endRun();
  EXPECT_EQ(run.status.getCode(), 0);  // the run had completed: no warning
  EXPECT_EQ(run.ends.after(1).size(), 1u);
  EXPECT_EQ(board.usb.methods(kIn), "13 11 15 19 18 13 8 12 9 10 14 18 19");
  EXPECT_EQ(hex(board.usb.board.calls().at(0).arguments), "ff");
  EXPECT_EQ(board.usb.freeIds(), 6u);
}

TEST(VanticCDIPrimitives, AnEventEndsTheRunWithItsErrorOnceAndAStopBeforeTheWorkerReportsTheCaller) {
  tCDIOBoard board;
  {
    tInputRun run(board);
    run.startRun();
    board.fifos.raiseError(kIn);
    EXPECT_EQ(run.ends.after(1).at(0), -200715);
    board.usb.board.raiseEvent(kIn, 0, 2, 0);  // already reported: the observer hears nothing more
    // The event comes on the event thread; once it has switched its source off, the stop below
    // disables nothing.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (board.cdio->dispatcher()->isEnabled(nACQPM::nCDIOSource::kInputStop) &&
           std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    board.usb.board.clearLog();
    run.endRun();
    EXPECT_EQ(run.status.getCode(), 200010);  // stopped before all samples moved
    EXPECT_EQ(run.ends.after(1), (std::vector<i32>{-200715}));
    // No finishing requests after an error event, and the events switched their sources off.
    EXPECT_EQ(board.usb.methods(kIn), "14");
  }
  tInputRun again(board);
  again.startRun();
  board.usb.board.clearLog();
  again.endRun();
  EXPECT_EQ(again.ends.after(1), (std::vector<i32>{200010}));
  EXPECT_EQ(board.usb.methods(kIn), "9 10 14 18 19");
}

TEST(VanticCDIPrimitives, ALinkWhoseClockIsRefusedEndsItsWorkerAndALaterLinkWorks) {
  tCDIOBoard board;
  tInputRun run(board);
  board.usb.board.answerNext(kIn, 13, tUsbAnswer::error, -50150);
  run.dma.link(run.status);
  EXPECT_EQ(run.status.getCode(), -50150);
  EXPECT_EQ(run.dma.getState(), 1u);
  run.status.clear();
  run.startRun();
  EXPECT_EQ(run.status.getCode(), 0);
  run.dma.abort(run.status);
  EXPECT_EQ(run.ends.after(1), (std::vector<i32>{0}));
  run.endRun();
}

// A finishing request the firmware refuses leaves its FIFO running or holding the run's samples: the run
// ends with the refusal, and the next run stops and clears the FIFO before it connects its clock, so
// that it reads only its own samples.
TEST(VanticCDIPrimitives, ARefusedFinishingRequestEndsTheRunWithItAndTheNextRunSettlesTheFIFOFirst) {
  for (const u8 refused : {9, 10}) {
    SCOPED_TRACE(int(refused));
    tCDIOBoard board;
    {
      tInputRun run(board);
      run.startRun();
      board.lines.setExternal(0, 0x11);
      board.fifos.tick(2);
      board.usb.board.answerNext(kIn, refused, tUsbAnswer::error, -50150);
      run.dma.abort(run.status);
      EXPECT_EQ(run.ends.after(1), (std::vector<i32>{-50150}));
      run.endRun();
    }
    tInputRun again(board);
    board.usb.board.clearLog();
    again.startRun();
    EXPECT_EQ(again.status.getCode(), 0);
    EXPECT_EQ(board.usb.methods(kIn), "9 10 13 11 15 19 18 13 8");
    board.lines.setExternal(0, 0x22);
    board.fifos.tick(1);
    std::vector<u8> bytes(8);
    EXPECT_EQ(again.fifo.readSamples(bytes.data(), 8, again.status), 4u);
    EXPECT_EQ(hex(bytes), "2200000000000000");
    again.dma.abort(again.status);
    EXPECT_EQ(again.ends.after(1), (std::vector<i32>{0}));
    again.endRun();
    // Settled at that end: the run after it sends no settling pair.
    tInputRun third(board);
    board.usb.board.clearLog();
    third.startRun();
    EXPECT_EQ(board.usb.methods(kIn), "13 11 15 19 18 13 8");
    third.dma.abort(third.status);
    third.endRun();
    EXPECT_EQ(board.usb.freeIds(), 6u);
  }
}

// A listener of the input FIFO's data list, which only the interrupt transfers use.
class tDataListener final : public nACQPM::iPrimitiveListener {
 public:
  u32 handleInterrupt(nACQPM::tPrimitive*, tStatus2&) override { return 1; }
  void handleDeferred(nACQPM::tPrimitive*, tStatus2&) override {}
};

TEST(VanticCDIPrimitives, AFIFOWithoutItsModeIsNotReadyAndOneWithADataListenerCannotCommit) {
  tCDIOBoard board;
  nACQPM::tVanticZarvoCDI_FIFOPrimitive& fifo = *board.cdio->cdiFIFO();
  tStatus2 status;
  EXPECT_TRUE(fifo.isConsistent());
  fifo.commit(status);  // no mode set: none goes out
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_FALSE(fifo.isConsistent());
  fifo.uncommit(status);
  std::vector<u8> bytes(4, 0xEE);
  EXPECT_EQ(fifo.readSamples(bytes.data(), 0, status), 0u);
  EXPECT_EQ(hex(bytes), "eeeeeeee");
  EXPECT_EQ(board.usb.methods(kIn), "15 12");
  EXPECT_EQ(hex(board.usb.board.calls().back().arguments), "0000000000000004");
  expectRefusedBy(fifo, {&nACQPM::tVanticZarvoCDI_FIFOPrimitive::isFlag17Set},
                  "tVanticZarvoCDI_FIFOPrimitive");
  expectUnaskedAndNotSet(board, fifo,
                         {&nACQPM::tVanticZarvoCDI_FIFOPrimitive::isStopConditionSet,
                          &nACQPM::tVanticZarvoCDI_FIFOPrimitive::isErrorConditionSet});

  tDataListener data;
  fifo.interruptMode = 0;
  fifo.addListener(nACQPM::tBaseCDI_FIFOPrimitive::kDataList, &data, status);
  board.usb.board.clearLog();
  tStatus2 refused;
  fifo.commit(refused);
  EXPECT_EQ(refused.getCode(), -50256);
  EXPECT_EQ(fifo.getState(), 1u);
  EXPECT_EQ(board.usb.methods(kIn), "");
  fifo.removeListener(nACQPM::tBaseCDI_FIFOPrimitive::kDataList, &data, status);
  EXPECT_EQ(status.getCode(), 0);
}

TEST(VanticCDOPrimitives, WritesPackTheSampleBytesLeastSignificantFirst) {
  tCDIOBoard board(3);
  nACQPM::tVanticZarvoCDO_FIFOPrimitive& fifo = *board.cdio->cdoFIFO();
  tStatus2 status;
  const u8 bytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
  EXPECT_EQ(fifo.writeSamples(bytes, 0, status), 0u);
  EXPECT_EQ(fifo.writeSamples(bytes, 6, status), 6u);
  EXPECT_EQ(fifo.writeSample(0x0A0B0C, status), 3u);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(hex(board.usb.board.calls().at(0).arguments), "00000002");
  EXPECT_EQ(hex(board.usb.board.calls().at(1).arguments), "0000000a0003020100060504");
  EXPECT_EQ(board.fifos.outputHeld(), 3u);
  EXPECT_EQ(board.usb.methods(kOut), "14 14 13");
  board.usb.board.answerNext(kOut, 13, tUsbAnswer::error, -50150);
  EXPECT_EQ(fifo.writeSample(1, status), 0u);
  expectUnaskedAndNotSet(board, fifo,
                         {&nACQPM::tVanticZarvoCDO_FIFOPrimitive::isErrorConditionSet,
                          &nACQPM::tVanticZarvoCDO_FIFOPrimitive::isFlag4Set});
  tStatus2 refused;
  fifo.clearFlag4(refused);
  EXPECT_EQ(refused.getCode(), -50256);
}

// The immediate transfers the board's set builds over its FIFOs: a read asks the firmware for one whole
// sample at a time, and a start after a refused clear settles the FIFO first; a write asks whether the
// FIFO has room before each sample, and a single write first strobes out what the FIFO still holds.
TEST(VanticCDIOPrimitives, TheImmediateTransfersMoveWholeSamplesByRequests) {
  tCDIOBoard board;
  nACQPM::tVanticZarvoCDI_FIFOPrimitive& in = *board.cdio->cdiFIFO();
  nACQPM::tBaseCDIImmediateTransferPrimitive& read = *board.cdio->cdiImmediate();
  tStatus2 status;
  // Finite, so that a read that takes nothing from a sample still ends.
  read.sampleMode = 1;
  read.targetSamples = 3;
  read.start(status);
  in.startFIFO(status);
  for (const u32 levels : {0x11u, 0x2233u, 0xA0B0C0D0u}) {
    board.lines.setExternal(0, levels);
    board.fifos.tick(1);
  }
  board.usb.board.clearLog();
  read.timeout.start(0xFFFFFFFF, 3, status);
  u32 words[3] = {};
  EXPECT_EQ(read.read(reinterpret_cast<u8*>(words), 3, status), 3u);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(std::vector<u32>(words, words + 3), (std::vector<u32>{0x11, 0x2233, 0xA0B0C0D0}));
  EXPECT_EQ(board.usb.methods(kIn), "16 12 16 12 16 12");
  EXPECT_EQ(hex(board.usb.board.calls().at(1).arguments), "0000000400000004");
  read.sampleMode = 0;
  read.start(status);
  read.timeout.start(0, 3, status);
  EXPECT_EQ(read.read(reinterpret_cast<u8*>(words), 1, status), 0u);
  EXPECT_EQ(status.getCode(), -200474);
  // A clear refused at the run's end leaves a sample behind: the next start settles the FIFO first.
  status.clear();
  board.fifos.tick(1);
  in.stopFIFO(status);
  board.usb.board.answerNext(kIn, 10, tUsbAnswer::error, -50150);
  in.clearFIFO(status);
  EXPECT_EQ(status.getCode(), -50150);
  status.clear();
  board.usb.board.clearLog();
  in.startFIFO(status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(board.usb.methods(kIn), "9 10 8");
  EXPECT_EQ(board.fifos.inputHeld(), 0u);

  nACQPM::tVanticZarvoCDO_FIFOPrimitive& out = *board.cdio->cdoFIFO();
  nACQPM::tBaseCDOImmediateTransferPrimitive& write = *board.cdio->cdoImmediate();
  tStatus2 written;
  write.sampleMode = 0;
  write.timeout.start(0xFFFFFFFF, 3, written);
  const u32 two[] = {0x5A5A0001, 0x5A5A0002};
  board.usb.board.clearLog();
  EXPECT_EQ(write.write(2, reinterpret_cast<const u8*>(two), written), 2u);
  EXPECT_EQ(written.getCode(), 0);
  EXPECT_EQ(board.usb.methods(kOut), "18 13 18 13");
  EXPECT_EQ(board.fifos.outputHeld(), 2u);
  board.usb.board.clearLog();
  const u32 one = 0x5A5A0003;
  EXPECT_EQ(write.writeOne(reinterpret_cast<const u8*>(&one), written), 1u);
  EXPECT_EQ(written.getCode(), 0);
  EXPECT_EQ(board.usb.methods(kOut), "17 11 17 11 17 13");
  EXPECT_EQ(board.fifos.driven(), (std::vector<u32>{0x5A5A0001, 0x5A5A0002}));
  EXPECT_EQ(board.fifos.outputHeld(), 1u);

  // A full FIFO takes no further sample.
  const std::vector<u8> rest(std::size_t{1022} * 4, 0x00);
  out.writeSamples(rest.data(), u32(rest.size()), written);
  EXPECT_EQ(board.fifos.outputHeld(), 1023u);
  EXPECT_EQ(write.write(1, reinterpret_cast<const u8*>(&one), written), 0u);
  EXPECT_EQ(written.getCode(), -200795);
  EXPECT_EQ(board.fifos.outputHeld(), 1023u);
}

// The output transfer in transfer mode 1 with the input sampling the lines it drives.
struct tOutputRun {
  tOutputRun(tCDIOBoard& on, i32 countA, i32 countB, u32 sampleMode = 1)
      : input(on), fifo(*on.cdio->cdoFIFO()), dma(*on.cdio->cdoDMA()) {
    fifo.interruptMode = 1;
    dma.setEndObserver(&ends, status);
    dma.setSampleMode(sampleMode, status);
    dma.countA = countA;
    dma.countB = countB;
  }
  void startRun(std::span<const u8> samples) {
    input.startRun();
    dma.link(status);
    dma.commit(status);
    fifo.commit(status);
    fifo.start(status);
    dma.arm(status);
    fifo.writeSamples(samples.data(), u32(samples.size()), status);
    dma.start(status);
  }
  // All samples are on their way: waits (at most 20 s) until the worker's enable of the empty event
  // has gone out and the board has answered it. The dispatcher counts the source on from before the
  // enable goes out, so that alone does not say the board has it on.
  void sendLast() {
    nSim::tVirtualUsbBoard& usb = input.board.usb.board;
    const auto enables = [&] {
      const std::vector<nSim::tUsbRequest> calls = usb.calls();
      return std::count_if(calls.begin(), calls.end(), [](const nSim::tUsbRequest& call) {
        return call.classKey == kOut && call.method == 20;
      });
    };
    const auto before = enables();
    const std::size_t logged = usb.log().size(), answered = usb.answered();
    dma.transferComplete(status);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((enables() == before || usb.answered() - answered < usb.log().size() - logged) &&
           std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void endRun() { endTransfer(dma, fifo, status); }
  tInputRun input;
  nACQPM::tVanticZarvoCDO_FIFOPrimitive& fifo;
  nACQPM::tVanticZarvoCDO_DMATransferPrimitive& dma;
  tEnds ends;
  tStatus2 status;
};

TEST(VanticCDOPrimitives, AFiniteOutputLoopedBackToTheInputEndsOnTheEmptyFIFOOnceAndDisarmsAtOnce) {
  const u8 samples[] = {1, 0, 0, 0x80, 2, 0, 0, 0x40, 3, 0, 0, 0x20};
  struct tCase {
    i32 countA, countB;
    const char* requests;  // of the output FIFO up to the end of the run
  } cases[] = {
      // Everything fits at once: the empty event is listened for from the start.
      {0, 1, "12 19 10 15 14 20 8 17 9 9 10"},
      // The rest would come later: the worker listens once the transfer has handed over its samples,
      // and the FIFO's stop event is listened to as well.
      {1, 1, "12 21 19 10 15 14 8 20 17 9 9 10"},
  };
  for (const tCase& test : cases) {
    SCOPED_TRACE(test.requests);
    tCDIOBoard board;
    tOutputRun run(board, test.countA, test.countB);
    run.startRun(samples);
    if (test.countA >= test.countB) {
      // The worker's enable goes out before the clock runs the FIFO empty.
      run.sendLast();
    }
    board.fifos.tick(3);
    EXPECT_EQ(run.ends.after(1), (std::vector<i32>{0}));
    EXPECT_EQ(board.usb.methods(kOut), test.requests);
    std::vector<u8> looped(12);
    EXPECT_EQ(run.input.fifo.readSamples(looped.data(), 12, run.status), 12u);
    EXPECT_EQ(hex(looped), hex({samples, samples + 12}));
    const auto before = std::chrono::steady_clock::now();
    run.endRun();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
    run.input.dma.abort(run.status);
    run.input.endRun();
    EXPECT_EQ(run.status.getCode(), 0);
    EXPECT_EQ(run.input.status.getCode(), 0);
    EXPECT_EQ(run.ends.after(1).size(), 1u);
    EXPECT_EQ(run.input.ends.after(1), (std::vector<i32>{0}));
    EXPECT_EQ(board.fifos.driven(), (std::vector<u32>{0x80000001, 0x40000002, 0x20000003}));
    EXPECT_EQ(board.usb.freeIds(), 6u);
  }
}

// A finite output whose run-empty event the firmware refuses to enable would wait for good for its end:
// the refusal ends the run once instead.
TEST(VanticCDOPrimitives, AFiniteOutputWhoseEmptyEventIsRefusedEndsWithTheRefusal) {
  const u8 samples[] = {1, 0, 0, 0, 2, 0, 0, 0};
  tCDIOBoard board;
  tOutputRun run(board, 1, 1);
  run.startRun(samples);
  board.usb.board.answerNext(kOut, 20, tUsbAnswer::error, -50150);
  run.dma.transferComplete(run.status);
  EXPECT_EQ(run.ends.after(1), (std::vector<i32>{-50150}));
  EXPECT_FALSE(board.cdio->dispatcher()->isEnabled(nACQPM::nCDIOSource::kOutputFourth));
  run.endRun();
  run.input.dma.abort(run.input.status);
  run.input.endRun();
  EXPECT_EQ(run.ends.after(1).size(), 1u);
  EXPECT_EQ(board.usb.methods(kOut), "12 21 19 10 15 14 8 20 16 21 19");
  EXPECT_EQ(board.usb.freeIds(), 6u);
}

// The supervisors disarm a run whose start failed without stopping it. Its worker, woken once the
// transfer has handed over its samples, may have enabled the run-empty event already: the disarm lets
// go of it. Left standing, the event ended the next run before that run listened for its end, and the
// run then waited for good.
TEST(VanticCDOPrimitives, ADisarmAfterAFailedStartLetsGoOfTheEmptyEvent) {
  const u8 samples[] = {1, 0, 0, 0, 2, 0, 0, 0};
  tCDIOBoard board;
  tOutputRun run(board, 1, 1);
  board.usb.board.answerNext(kOut, 8, tUsbAnswer::error, -50150);
  run.startRun(samples);
  EXPECT_EQ(run.status.getCode(), -50150);
  tStatus2 status;
  run.dma.transferComplete(status);
  nACQPM::tVanticZarvoCDIODispatcher& sources = *board.cdio->dispatcher();
  EXPECT_TRUE(eventually([&] { return sources.isEnabled(nACQPM::nCDIOSource::kOutputFourth); }));
  run.dma.disarm(status);
  EXPECT_FALSE(sources.isEnabled(nACQPM::nCDIOSource::kOutputFourth));
  run.fifo.stop(status);
  run.dma.uncommit(status);
  run.fifo.uncommit(status);
  run.dma.unlink(status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(board.usb.methods(kOut), "12 21 19 10 15 14 8 20 20 16 21 19");
  EXPECT_EQ(hex(board.usb.board.calls().at(board.usb.board.calls().size() - 4).arguments), "00");
  run.input.dma.abort(run.input.status);
  run.input.endRun();
  EXPECT_EQ(board.usb.freeIds(), 6u);
}

// A polled board hands an event over at its next poll: the run-empty event of a stopped run can reach
// the next run once that run listens for its own end. The FIFO still holds that run's samples, so the
// event is not its end, and the run ends on its own empty FIFO.
TEST(VanticCDOPrimitives, ARunEmptyEventWhileTheFIFOHoldsSamplesIsNotTheRunsEnd) {
  const u8 samples[] = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0};
  tCDIOBoard board;
  tOutputRun run(board, 1, 1);
  run.startRun(samples);
  run.sendLast();
  // Taken before the event, whose handler may send its requests at once.
  const std::string before = board.usb.methods(kOut);
  board.usb.board.raiseEvent(kOut, 0, 2, 0);
  // The event is handled once the source is enabled again, or has ended the run.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (board.usb.methods(kOut).size() < before.size() + 6 && run.ends.after(0).empty() &&
         std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(run.ends.after(0).empty());
  EXPECT_EQ(board.usb.methods(kOut).substr(before.size()), " 17 20");
  board.fifos.tick(3);
  EXPECT_EQ(run.ends.after(1), (std::vector<i32>{0}));
  EXPECT_EQ(board.fifos.driven(), (std::vector<u32>{1, 2, 3}));
  run.endRun();
  run.input.dma.abort(run.input.status);
  run.input.endRun();
  EXPECT_EQ(board.usb.freeIds(), 6u);
}

// An output that runs dry while its end is not listened for, or whose FIFO fails, ends once with that
// error; after it the worker arms nothing, and the stop sends no finishing requests and reports
// nothing more. The FIFO the error left is stopped and cleared by the next run before its clock runs.
// An output without an end has neither worker nor empty source.
TEST(VanticCDOPrimitives, ARunDryOrAFailedFIFOEndsTheRunOnceWithItsErrorAndNothingListensForTheEnd) {
  const u8 sample[] = {5, 0, 0, 0};
  struct tCase {
    u32 sampleMode;
    bool fails;
    i32 reported;
    const char* afterEnd;  // the output FIFO's requests from the end of the run
  } cases[] = {
      {0, false, -200621, "16 19"},
      {1, true, -200716, "16 21"},
  };
  for (const tCase& test : cases) {
    SCOPED_TRACE(test.sampleMode);
    tCDIOBoard board;
    bool stopped = false;
    {
      tOutputRun run(board, 1, 1, test.sampleMode);
      run.startRun(sample);
      if (test.fails) {
        board.fifos.raiseError(kOut);
      } else {
        board.fifos.tick(2);  // the second tick finds nothing to drive
      }
      EXPECT_EQ(run.ends.after(1), (std::vector<i32>{test.reported}));
      const std::string untilEnd = board.usb.methods(kOut);
      EXPECT_EQ(untilEnd, "12 21 19 10 15 14 8");
      run.dma.transferComplete(run.status);
      run.endRun();
      run.input.dma.abort(run.status);
      run.input.endRun();
      EXPECT_EQ(run.status.getCode(), 0);
      EXPECT_EQ(run.ends.after(1).size(), 1u);
      // A stop that overtakes the event thread before it has closed its report sends its first stop
      // request; the finishing pair never goes out.
      const std::string afterEnd = board.usb.methods(kOut).substr(untilEnd.size() + 1);
      stopped = afterEnd == std::string("9 ") + test.afterEnd;
      EXPECT_TRUE(afterEnd == test.afterEnd || stopped) << afterEnd;
      EXPECT_EQ(board.usb.freeIds(), 6u);
    }
    // A FIFO that its stop request reached is only left to the next run's own clear.
    tOutputRun again(board, 1, 1, test.sampleMode);
    board.usb.board.clearLog();
    again.startRun(sample);
    EXPECT_EQ(again.status.getCode(), 0);
    EXPECT_EQ(board.usb.methods(kOut), stopped ? "12 21 19 10 15 14 8" : "12 21 19 10 9 10 15 14 8");
    again.endRun();
    again.input.dma.abort(again.input.status);
    again.input.endRun();
    EXPECT_EQ(board.usb.freeIds(), 6u);
  }
}

// A stop the firmware refuses leaves the output FIFO running: the next run stops and clears it before
// it connects its clock, so that the FIFO neither drives that run's samples before its start nor runs
// dry at once. A refused clear leaves it stopped, and the next run's own clear settles it.
TEST(VanticCDOPrimitives, ARefusedStopOfTheOutputIsSettledByTheNextRunBeforeItsClockRuns) {
  const u8 samples[] = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0};
  struct tCase {
    u8 refused;
    const char* nextRun;  // the output FIFO's requests of the next run, up to its start
  } cases[] = {{9, "12 21 19 10 9 10 15 14 8"}, {10, "12 21 19 10 15 14 8"}};
  for (const tCase& test : cases) {
    SCOPED_TRACE(int(test.refused));
    tCDIOBoard board;
    {
      tOutputRun run(board, 1, 1);
      run.startRun(samples);
      board.fifos.tick(1);
      board.usb.board.answerNext(kOut, test.refused, tUsbAnswer::error, -50150);
      run.endRun();
      EXPECT_EQ(run.status.getCode(), -50150);
      run.input.dma.abort(run.input.status);
      run.input.endRun();
    }
    tOutputRun again(board, 1, 1);
    board.usb.board.clearLog();
    again.startRun(samples);
    EXPECT_EQ(again.status.getCode(), 0);
    EXPECT_EQ(board.usb.methods(kOut), test.nextRun);
    again.sendLast();
    board.fifos.tick(3);
    EXPECT_EQ(again.ends.after(1), (std::vector<i32>{0}));
    EXPECT_EQ(board.fifos.driven(), (std::vector<u32>{1, 1, 2, 3}));
    again.endRun();
    again.input.dma.abort(again.input.status);
    again.input.endRun();
    EXPECT_EQ(board.usb.freeIds(), 6u);
  }
}

// A polled board hands an event over at its next poll, so a run-dry event of an earlier run can come
// after the next run's arm. Before its start the FIFO cannot have run dry: the run ignores the event
// and ends on its own empty FIFO. The input's error event, handed over after it, shows that the
// event was handled.
TEST(VanticCDOPrimitives, ARunDryEventBeforeTheStartIsAnEarlierRunsAndDoesNotEndTheRun) {
  const u8 samples[] = {1, 0, 0, 0, 2, 0, 0, 0};
  tCDIOBoard board;
  tOutputRun run(board, 1, 1);
  run.input.startRun();
  run.dma.link(run.status);
  run.dma.commit(run.status);
  run.fifo.commit(run.status);
  run.fifo.start(run.status);
  run.dma.arm(run.status);
  board.usb.board.raiseEvent(kOut, 0, 3, 0);
  board.usb.board.raiseEvent(kIn, 0, 1, 0);
  EXPECT_EQ(run.input.ends.after(1).size(), 1u);
  EXPECT_TRUE(run.ends.after(0).empty());
  run.fifo.writeSamples(samples, sizeof samples, run.status);
  run.dma.start(run.status);
  run.sendLast();
  board.fifos.tick(2);
  EXPECT_EQ(run.ends.after(1), (std::vector<i32>{0}));
  EXPECT_EQ(board.fifos.driven(), (std::vector<u32>{1, 2}));
  run.endRun();
  run.input.endRun();
  EXPECT_EQ(run.status.getCode(), 0);
  EXPECT_EQ(board.usb.freeIds(), 6u);
}

}  // namespace
}  // namespace nTest
