// The bulk transfer supervisors of correlated digital I/O on a USB board, created by name and driven by
// the task runner over the board's real correlated transfers and a real endpoint manager, with a
// coordinator the test supplies: what each hands the primitive, the sink and the endpoint, the life
// cycle of both through control, the end reported once, and what a failed link leaves behind.
#include <gtest/gtest.h>

#include <optional>

#include "platform/rslay/tTaskRunner.h"
#include "simulator/usb/tVirtualUsbCorrelatedDigital.h"
#include "source/acqpm/zarvo/vantic/tVanticZarvoCDIOSubsystem.h"
#include "source/acqrn/cdio/tVanticZarvoCDIOBulkTransferSupervisor.h"
#include "tests/acqrn/bulkTransferPeers.h"
#include "tests/acqrn/registeredClasses.h"
#include "tests/acqrn/usbEndpointBoard.h"

namespace {

using namespace nACQRT100;
using nERTRC100::tStatus2;
using nRSLAY100::tResourcePool;
using nRSLAY100::tTaskRunner;
constexpr tTaskRunner::tControl kNone = tTaskRunner::tControl::kNone;
// Keys in the runner's map: the coordinator, which both settings name, and the transfer supervisor
// under test.
constexpr u32 kCoordinator = 2, kTransfer = 4;
constexpr u16 kIn = 0x032A, kOut = 0x0329, kEndpointManager = 0x02FC;

using nACQTEST::tRegistered;
using nACQTEST::written;

// A USB board whose correlated transfers stand in their pools, with FIFO samples of `bytesPerSample`.
class tCDIOBulkBoard : public nACQTEST::tUsbEndpointBoard {
 public:
  // The same FIFO depth and sample width go to the subsystem's configuration and to the virtual
  // board, as the two have to agree.
  explicit tCDIOBulkBoard(u32 bytesPerSample)
      : config_{1023, 0, bytesPerSample}, fifos_(board, lines_, 1023, bytesPerSample) {
    tStatus2 status;
    // The subsystem is built from the context, so the dispatcher has to be entered there before
    // `cdio_` is made.
    events_ = nVNTLB100::tEventDispatcherFactory::createEventDispatcher(
        dispatcher, nVNTLB100::tEventDispatcherParameterUSBInterrupt{&board.interrupt()}, status);
    context.events = events_;
    cdio_.emplace(&config_, context, &guid_, &sync_, status);
    inputPool_.emplace(cdio_->cdiDMA(), outstanding_);
    outputPool_.emplace(cdio_->cdoDMA(), outstanding_);
    input.identifier.setText("CDI_DMATransfer", status);
    output.identifier.setText("CDO_DMATransfer", status);
    for (auto* settings : {&input.endpointIdentifier, &output.endpointIdentifier})
      *settings = endpointIdentifier;
    input.coordinatorKey = output.coordinatorKey = kCoordinator;
    // Mode 1 is a transfer with an end; the first test switches to 0 for one without.
    input.sampleMode = output.sampleMode = 1;
    output.countA = 1;
    output.countB = 1;
    tResourcePool& resources = *tResourcePool::instance(status);
    resources.addResource(&input.identifier, &*inputPool_, status);
    resources.addResource(&output.identifier, &*outputPool_, status);
    // Drops what building the subsystem sent, so the tests compare logs that begin with their own
    // task.
    board.clearLog();
    EXPECT_EQ(status.getCode(), 0);
  }
  ~tCDIOBulkBoard() {
    // `runner` is declared ahead of the private members and would by itself be destroyed after
    // them. The explicit reset lets the supervisors give back their primitives while the pools and
    // the subsystem still exist.
    runner.reset();
    tStatus2 status;
    tResourcePool& resources = *tResourcePool::instance(status);
    resources.removeResource(&input.identifier, status, 1);
    resources.removeResource(&output.identifier, status, 1);
    // The subsystem was built on the dispatcher and so is destroyed before it.
    cdio_.reset();
    nVNTLB100::tEventDispatcherFactory::destroyEventDispatcher(events_, status);
  }

  // Starts a task of the coordinator and one transfer supervisor, with either direction chosen by
  // class name. `emplace` ends an earlier task on the same board. The class name and the template
  // argument have to agree, as the result is cast to `Supervisor`.
  template <class Supervisor, class Settings>
  Supervisor* start(const char* className, const Settings& settings, tStatus2& status) {
    tTaskRunner& task = runner.emplace(status);
    const nACQTEST::tBulkPeerSettings peer;
    task.addSupervisor("nACQTEST::tBulkCoordinatorSupervisor", written(peer, kCoordinator), status, kNone);
    task.addSupervisor(className, written(settings, kTransfer), status, kNone);
    task.start(status);
    return nOBMOD100::cast<Supervisor>(task.getMap().find(kTransfer));
  }
  nACQTEST::tRecordingSink& sink() {
    return nOBMOD100::cast<nACQTEST::tBulkCoordinatorSupervisor>(runner->getMap().find(kCoordinator))->sink;
  }
  nACQPM::tVanticZarvoCDIOSubsystem& cdio() { return *cdio_; }

  tCDI_DMATransferSettings input;
  tCDO_DMATransferSettings output;
  std::optional<tTaskRunner> runner;
  nSim::tVirtualUsbCorrelatedDigital& fifos() { return fifos_; }

 private:
  tRegistered<tVanticZarvoCDIBulkTransferSupervisor> inputClass_;
  tRegistered<tVanticZarvoCDOBulkTransferSupervisor> outputClass_;
  tRegistered<tCDI_DMATransferSettings> inputSettingsClass_;
  tRegistered<tCDO_DMATransferSettings> outputSettingsClass_;
  tRegistered<nACQTEST::tBulkPeerSettings> peerSettingsClass_;
  tRegistered<nACQTEST::tBulkCoordinatorSupervisor> coordinatorClass_;
  // Stands before `fifos_`, whose initializer takes these lines.
  nSim::tVirtualUsbDigitalLines lines_{board};
  nACQPM::tCDIOFIFOConfig config_;
  nSim::tVirtualUsbCorrelatedDigital fifos_;
  nVNTLB100::iEventDispatcher* events_ = nullptr;
  nOBMOD100::tGUID guid_{};
  nACQPM::tDeviceSyncContext sync_;
  // Optional, because the subsystem can be made only after the constructor body has created the
  // dispatcher; the pools below wait in turn for its primitives.
  std::optional<nACQPM::tVanticZarvoCDIOSubsystem> cdio_;
  nKOSVA::tSyncAtomicU32 outstanding_;
  std::optional<tCountedLeafPool<nOBMOD100::tObject>> inputPool_;
  std::optional<tCountedLeafPool<nOBMOD100::tObject>> outputPool_;
};

template <class Supervisor>
void control(Supervisor& supervisor, std::initializer_list<u32> codes, tStatus2& status) {
  // All codes share one status, so a single check after the call covers the sequence.
  for (const u32 code : codes) supervisor.control(code, nullptr, nullptr, status);
}

TEST(VanticCDIOBulkTransferSupervisor, TheInputLinksPrimitiveSinkAndEndpointRunsBothAndReportsItsEndOnce) {
  tCDIOBulkBoard board(4);
  tStatus2 status;
  auto* supervisor = board.start<tVanticZarvoCDIBulkTransferSupervisor>(
      "nACQRT100::tVanticZarvoCDIBulkTransferSupervisor", board.input, status);
  ASSERT_EQ(status.getCode(), 0);
  ASSERT_NE(supervisor, nullptr);
  EXPECT_EQ(supervisor->getTransferPrimitive(), board.cdio().cdiDMA());
  EXPECT_EQ(board.sink().pipe, &board.endpoint->pipe());
  EXPECT_EQ(board.sink().endpoint, 2u);
  // An input hands the sink a source to read from; the output test below expects none.
  EXPECT_NE(board.sink().source, nullptr);
  EXPECT_NE(board.sink().observer, nullptr);  // a finite input hears when all data have moved
  EXPECT_EQ(board.endpoint->getTransferDirection(), 1u);
  EXPECT_EQ(board.endpoint->getTransferSize(), 32u);
  EXPECT_EQ(board.fifos().inputClock(), 2);  // the endpoint's index is the clock source

  control(*supervisor, {nRSLAY100::kCommit, nRSLAY100::kArm, nRSLAY100::kStart}, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_TRUE(board.fifos().isInputRunning());
  // The test plays the coordinator's part and reports through the observer that all data have
  // moved; the supervisor answers with one outcome of code 0.
  board.sink().observer->notifyDataMovementComplete(tStatus2(), status);
  EXPECT_EQ(board.sink().outcomesAfter(1), (std::vector<i32>{0}));
  control(*supervisor, {nRSLAY100::kStop, nRSLAY100::kDisarm, nRSLAY100::kUncommit}, status);
  EXPECT_EQ(status.getCode(), 0);
  // Still one outcome after the stop: an end already reported is not reported again on the way
  // down.
  EXPECT_EQ(board.sink().outcomes, (std::vector<i32>{0}));
  // Code 2 and code 3 do not reach the endpoint.
  EXPECT_EQ(board.methods(kIn), "13 13 8 9 10 14");
  EXPECT_NE(board.methods(kEndpointManager), "");

  board.runner->stop(status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(board.sink().pipe, nullptr);
  EXPECT_EQ(board.sink().source, nullptr);
  EXPECT_EQ(isReserved(board.endpoints), 0u);
  EXPECT_EQ(supervisor->getTransferPrimitive(), nullptr);  // released with the endpoint
  // The same state is expected below after a refused link, so an undone link and a failed one
  // leave the primitive alike.
  EXPECT_EQ(board.cdio().cdiDMA()->getState(), 1u);
  // The primitive forgot its end observer, which a finite link needs, and the endpoint: a link of a
  // transfer without an end connects the clock to 255.
  tStatus2 finite, endless;
  board.cdio().cdiDMA()->link(finite);
  EXPECT_EQ(finite.getCode(), -50004);
  board.cdio().cdiDMA()->setSampleMode(0, endless);
  board.cdio().cdiDMA()->link(endless);
  EXPECT_EQ(board.fifos().inputClock(), 255);
  // The test made this link itself, past any supervisor, so it also has to undo it.
  board.cdio().cdiDMA()->unlink(endless);
}

TEST(VanticCDIOBulkTransferSupervisor, TheOutputRunsToItsEmptyFIFOAndAFIFOOfTwoBytesASampleCannotLink) {
  {
    // The block destroys this board before the second one is built, as both register the same
    // classes and identifiers.
    tCDIOBulkBoard board(4);
    tStatus2 status;
    auto* supervisor = board.start<tVanticZarvoCDOBulkTransferSupervisor>(
        "nACQRT100::tVanticZarvoCDOBulkTransferSupervisor", board.output, status);
    ASSERT_EQ(status.getCode(), 0);
    ASSERT_NE(supervisor, nullptr);
    EXPECT_EQ(supervisor->getPrimitive(), board.cdio().cdoDMA());
    EXPECT_EQ(board.sink().source, nullptr);
    EXPECT_EQ(board.endpoint->getTransferDirection(), 0u);
    // The FIFO's own supervisor connects and enables its events.
    nACQPM::tVanticZarvoCDO_FIFOPrimitive& fifo = *board.cdio().cdoFIFO();
    fifo.interruptMode = 1;
    fifo.commit(status);
    fifo.start(status);
    control(*supervisor, {nRSLAY100::kCommit, nRSLAY100::kArm}, status);
    // One sample of four bytes, least significant first, so the lines are later seen driven with
    // 7. It is written before the start, which gives the output something to send at the first
    // clock.
    const u8 samples[] = {7, 0, 0, 0};
    board.cdio().cdoFIFO()->writeSamples(samples, 4, status);
    control(*supervisor, {nRSLAY100::kStart}, status);
    // For an output, moved data are not yet the end, since the sample still sits in the FIFO. The
    // outcome follows once the FIFO has run empty.
    board.sink().observer->notifyDataMovementComplete(tStatus2(), status);
    // The event is enabled some time after the notification, so the test polls for it and clocks
    // the sample out only then. After 20 seconds it goes on regardless and the checks below
    // decide, so a failure cannot hang the run.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!board.cdio().dispatcher()->isEnabled(nACQPM::nCDIOSource::kOutputFourth) &&
           std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    board.fifos().tick(1);
    EXPECT_EQ(board.sink().outcomesAfter(1), (std::vector<i32>{0}));
    control(*supervisor, {nRSLAY100::kStop, nRSLAY100::kDisarm, nRSLAY100::kUncommit}, status);
    // The test started the FIFO itself, so it also stops and uncommits it, in reverse order.
    fifo.stop(status);
    fifo.uncommit(status);
    EXPECT_EQ(status.getCode(), 0);
    EXPECT_EQ(board.sink().outcomes, (std::vector<i32>{0}));
    EXPECT_EQ(board.fifos().driven(), (std::vector<u32>{7}));
    EXPECT_EQ(board.fifos().outputClock(), -1);
  }
  // With two bytes a sample, both directions have to refuse the link.
  tCDIOBulkBoard board(2);
  tStatus2 input, output;
  board.start<tVanticZarvoCDIBulkTransferSupervisor>("nACQRT100::tVanticZarvoCDIBulkTransferSupervisor",
                                                     board.input, input);
  EXPECT_EQ(input.getCode(), -50150);
  EXPECT_EQ(board.cdio().cdiDMA()->getState(), 1u);
  // Ends the failed input task before the output is tried on the same board.
  board.runner.reset();
  board.start<tVanticZarvoCDOBulkTransferSupervisor>("nACQRT100::tVanticZarvoCDOBulkTransferSupervisor",
                                                     board.output, output);
  EXPECT_EQ(output.getCode(), -50150);
  EXPECT_EQ(board.cdio().cdoDMA()->getState(), 1u);
  // The joined logs are empty only if both are: the refusal came before any request to either
  // FIFO.
  EXPECT_EQ(board.methods(kIn) + board.methods(kOut), "");
}

TEST(VanticCDIOBulkTransferSupervisor, AMissingCoordinatorOrSettingsOfAnotherClassAreRefused) {
  tCDIOBulkBoard board(4);
  tStatus2 status;
  // The task holds keys 2 and 4, so 9 finds no supervisor at all; the code is the same as for an
  // object of the wrong class.
  board.output.coordinatorKey = 9;
  board.start<tVanticZarvoCDOBulkTransferSupervisor>("nACQRT100::tVanticZarvoCDOBulkTransferSupervisor",
                                                     board.output, status);
  EXPECT_EQ(status.getCode(), -89000);
  board.runner.reset();
  tStatus2 started;
  // The changed key sits in the output settings, so the input can start normally and be tested for
  // what it refuses afterwards.
  auto* supervisor = board.start<tVanticZarvoCDIBulkTransferSupervisor>(
      "nACQRT100::tVanticZarvoCDIBulkTransferSupervisor", board.input, started);
  ASSERT_NE(supervisor, nullptr);
  tStatus2 wrong;
  // Output settings given to the input supervisor: the two classes are separate, and deploying
  // checks which one it gets.
  supervisor->deploy(&board.output, wrong);
  EXPECT_EQ(wrong.getCode(), -89000);
  tStatus2 unsupported;
  // A code outside the life cycle is refused as unsupported, even by a supervisor that holds its
  // primitive.
  supervisor->control(4102, nullptr, nullptr, unsupported);
  EXPECT_EQ(unsupported.getCode(), -50256);
}

}  // namespace
