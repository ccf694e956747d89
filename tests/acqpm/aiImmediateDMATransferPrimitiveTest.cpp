// The immediate DMA transfer of analog input on the virtual PCI board: the shared block and its ring,
// the channel's programming, the samples the channel moves, the one end per arm, the per-block
// handler, and the client's requests.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/dmaco/tKOSVADMAReservationStrategy.h"
#include "platform/kosva/socketListener.h"
#include "source/acqpm/zarvo/ai/tZarvoAIImmediateDMATransferPrimitive.h"
#include "tests/acqpm/aiInputBoard.h"

using nACQPM::tBaseAIImmediateDMATransferPrimitive;
using nACQSIM::tSpaceId;
using nERTRC100::tStatus2;

namespace {

// The name is the same for every primitive here, so while one is registered another cannot take
// it; the late commit failure below rests on that.
constexpr const char* kSocketName =
    "{2599561A-EF61-44A2-9E7C-82046945FCC2}::tBaseAIImmediateDMATransferPrimitive::tLibSocketListener";

// Written from whichever thread ends the transfer.
class tEvents final : public nRSLAY110::iSoftwareActionStreamWritable {
 public:
  void write(const nRSLAY110::iSoftwareAction& action, tStatus2& /*status*/) override {
    const std::scoped_lock guard(lock_);
    kinds_.push_back(action.getKind());
    // The cast gives null for events that carry no status, so codes_ holds entries for status
    // events only and may be shorter than kinds_.
    if (const auto* error = dynamic_cast<const nRSLAY110::tSoftwareActionForStatusEvent*>(&action))
      codes_.push_back(error->getReported().getCode());
  }
  void registerEvent(u32 /*kind*/, tStatus2& /*status*/) override {}
  void unregisterEvent(u32 /*kind*/, tStatus2& /*status*/) override {}
  std::vector<u32> kinds() {
    // A copy is returned under the lock, so the test can poll while another thread appends.
    const std::scoped_lock guard(lock_);
    return kinds_;
  }
  std::vector<i32> codes() {
    const std::scoped_lock guard(lock_);
    return codes_;
  }

 private:
  std::mutex lock_;
  std::vector<u32> kinds_;
  std::vector<i32> codes_;
};

// Notified from the board's interrupt thread.
class tAction final : public nSCHDA100::iSchedulerAction {
 public:
  void notify(u64 count, u32 /*value*/) override {
    const std::scoped_lock guard(lock_);
    counts_.push_back(count);
  }
  void stop(tStatus2& /*status*/) override { ++stops; }
  void start(tStatus2& status) override {
    // Counted before the failure is raised, so a refused start shows up in starts too.
    ++starts;
    if (failStart != 0) status.raise(failStart);
  }
  std::vector<u64> counts() {
    const std::scoped_lock guard(lock_);
    return counts_;
  }
  u32 starts = 0, stops = 0;
  // A code other than 0 makes start() fail with it, which in turn makes the transfer's arm() fail.
  i32 failStart = 0;

 private:
  std::mutex lock_;
  std::vector<u64> counts_;
};

// The answer to a map request, 16 bytes, which is the output size that request() passes unless
// told otherwise.
struct tClientReply {
  u64 address = 0;
  u32 size = 0;
  u32 reserved = 0;
};

class tImmediateDMATest : public nACQTEST::tAIInputBoard {
 protected:
  tImmediateDMATest() : tAIInputBoard(12, 8) {
    // Three channels of one sample each make a block of a scan.
    setBlock({0, 1, 2}, 1, 19);
    // Tests begin with a channel already reserved, so they start at attach().
    transfer_.acquire(status_);
    EXPECT_TRUE(status_.isSuccess()) << status_.getCode();
  }
  ~tImmediateDMATest() override {
    // A status of its own, so that a test which left status_ failed does not keep the channel from
    // being released.
    tStatus2 down;
    transfer_.release(down);
  }
  // A block holds one sample per terminal times `divisor`. With `word7` at 19 there is a block
  // size; with 5 there is none and commit() fails.
  void setBlock(std::vector<i32> terminals, u32 divisor, i32 word7) {
    setChannels(std::move(terminals));
    configureTiming(2, word7, divisor);
  }
  // A counted run of `scans`.
  void runAcquisition(u32 scans) { runScans(scans, scans); }
  std::vector<u32> ringWords(u32 count) const {
    std::vector<u32> words(count);
    std::memcpy(words.data(), transfer_.ring(), 4 * std::size_t{count});
    return words;
  }
  // Answers the status the listener gave. Code 1 maps the block, 2 unmaps it, 3 hands over an
  // event; `tag` has to equal the transfer's configuration. Other sizes than the defaults of 24
  // and 16 are passed only to see them refused.
  i32 request(u32 code, u64 tag, u64 argument, u32 size, tClientReply& reply, u32 inputSize = 24,
              u32 outputSize = 16) {
    // 8 + 8 + 4 + 4 bytes make the 24 of the default input size.
    const struct {
      u64 tag, argument;
      u32 size, reserved;
    } input{tag, argument, size, 0};
    u32 written = 0;
    i32 status = 0;
    nKOSVA::sendSocketRequest(kSocketName, &input, inputSize, &reply, outputSize, &written, code, 0, &status);
    return status;
  }

  // Declared before transfer_, which keeps using it: members are destroyed in reverse order, so
  // the strategy outlives the transfer.
  nDMACO100::tKOSVADMAReservationStrategy strategy_{5};
  nACQPM::tZarvoAIImmediateDMATransferPrimitive transfer_{*resources_, &strategy_, frontEnd_, adc_,
                                                          timing_,     fifo_,      status_};
};

TEST_F(tImmediateDMATest, CommitLaysOutTheHeaderTheRingAndTheDescriptors) {
  struct tCase {
    u32 fifoSize, divisor, blocks, bytes;
  };
  // The ring has enough blocks to hold the whole FIFO, rounded up: 4095 / 1000 gives 5. The buffer
  // is 44 bytes of header, 4 bytes a sample and 3 more: 44 + 5 * 1000 * 4 + 3 = 20047, and for the
  // FIFO of 12 samples 44 + 48 + 3 = 95.
  for (const tCase c : {tCase{4095, 2048, 2, 16431}, tCase{4095, 1000, 5, 20047}, tCase{12, 1, 12, 95}}) {
    nACQRT100::tAIFIFODescription description{c.fifoSize, 4, 1};
    nACQPM::tZarvoAIDeviceFIFOPrimitive fifo{&description, *resources_, status_};
    nACQPM::tZarvoAIImmediateDMATransferPrimitive transfer{*resources_, &strategy_, frontEnd_, adc_,
                                                           timing_,     fifo,       status_};
    setBlock({0}, c.divisor, 19);
    transfer.readParameterA = 7;
    transfer.bufferModeOther = 1;
    transfer.acquire(status_);
    transfer.attach(status_);
    transfer.commit(status_);
    ASSERT_TRUE(status_.isSuccess()) << status_.getCode();
    EXPECT_EQ(transfer.blockCount(), c.blocks) << c.divisor;
    EXPECT_EQ(transfer.bufferSize(), c.bytes);
    std::array<u32, 11> header{};
    for (u32 i = 0; i < 11; ++i) header[i] = transfer.headerWord(i);
    // Word 0 is 1 while no transfer runs, word 1 is the code a transfer ended with, word 6 is
    // readParameterA, word 9 the block count and word 10 the samples in a block.
    EXPECT_EQ(header, (std::array<u32, 11>{1, 0, 1, 0, 1, 1, 7, 0, 0, c.blocks, c.divisor}));
    const u8* ring = transfer.ring();
    EXPECT_EQ(ring[0], 0xAA);
    // The last byte of the ring, number 47 for twelve blocks of one sample; commit() fills the
    // ring with 0xAA up to here.
    EXPECT_EQ(ring[4 * c.divisor * c.blocks - 1], 0xAA);
    const auto* descriptors = reinterpret_cast<const u32*>(transfer.descriptorBlock().getPointer());
    const u64 data = transfer.dataBlock().getPhysicalAddress();
    const u64 first = transfer.descriptorBlock().getPhysicalAddress();
    // A descriptor is three words: the byte count, the address of its block, and the address of
    // the next descriptor. The 44 skips the eleven header words, and the remainder sends the last
    // descriptor back to the first, which closes the ring.
    for (std::size_t i = 0; i < c.blocks; ++i) {
      EXPECT_EQ(descriptors[3 * i], 4 * c.divisor);
      EXPECT_EQ(descriptors[3 * i + 1], u32(data + 44 + u64(i) * 4 * c.divisor));
      EXPECT_EQ(descriptors[3 * i + 2], u32(first + 12 * ((i + 1) % c.blocks)));
    }
    tStatus2 down;
    transfer.uncommit(down);
    EXPECT_FALSE(transfer.hasHeader());
    transfer.detach(down);
    // Gives the channel back to the strategy, which the following cases share.
    transfer.release(down);
  }
}

TEST_F(tImmediateDMATest, TheChannelIsProgrammedForItsPortAndRefusedWithoutABlockSize) {
  tStatus2 status;
  // Channels 0 to 5 are taken: the transfer gets channel 6.
  tStatus2 down;
  // The fixture has already reserved a channel; it must go back first, or the six taken below
  // would not be channels 0 to 5.
  transfer_.release(down);
  std::vector<nDMACO100::tDMAChannel*> taken;
  for (int i = 0; i < 6; ++i) taken.push_back(strategy_.reserveChannel(nDMACO100::kAnyChannel, status));
  transfer_.acquire(status);
  EXPECT_EQ(transfer_.channelIndex(), 6u);
  transfer_.attach(status);
  board_.clearLog();
  transfer_.commit(status);
  ASSERT_TRUE(status.isSuccess()) << status.getCode();
  // Each channel's registers are 0x100 apart from 0x500, so for channel 6 this is 0xB14.
  const u32 device = board_.written(tSpaceId::chip, 0x500 + 6 * 0x100 + 0x14, 32);
  // Bits 18 to 16 hold the number of the channel itself.
  EXPECT_EQ((device >> 16) & 7, 6u);
  EXPECT_EQ(device & 0x00E00740, 0x00E00740u) << "width code 3, bit 6, bit 10, bursts of 7";
  // The register at 0x0C carries the same width and burst bits as the one at 0x14; bit 6 is left
  // out of this mask.
  EXPECT_EQ(board_.written(tSpaceId::chip, 0x500 + 6 * 0x100 + 0x0C, 32) & 0x00E00700, 0x00E00700u);
  transfer_.uncommit(down);
  transfer_.detach(down);
  for (nDMACO100::tDMAChannel* channel : taken) strategy_.releaseChannel(channel, down);

  // No block size, or one whose ring does not fit 32 bits.
  struct tCase {
    u32 divisor;
    i32 word7, code;
  };
  // 0x40000000 samples of 4 bytes are 2 to the power of 32 bytes, one more than 32 bits can
  // express, so even a single block is too large.
  for (const tCase c : {tCase{1, 5, -50150}, tCase{0x40000000, 19, -50175}}) {
    setBlock({0}, c.divisor, c.word7);
    tStatus2 failed;
    transfer_.attach(failed);
    // In this mode a successful commit may connect the interrupt handler, so the check below shows
    // that the refused one leaves none behind.
    transfer_.bufferModeEvent = 1;
    transfer_.commit(failed);
    EXPECT_EQ(failed.getCode(), c.code);
    EXPECT_FALSE(transfer_.hasHeader());
    EXPECT_FALSE(transfer_.isHandlerConnected());
    // A refused commit stays in the attached state, so detach() alone takes it down and the next
    // case can attach again.
    EXPECT_EQ(transfer_.getState(), tBaseAIImmediateDMATransferPrimitive::kAttached);
    transfer_.detach(down);
  }
}

TEST_F(tImmediateDMATest, TheChannelFillsTheRingAndTheEndIsReportedOncePerArm) {
  tEvents events;
  tAction action;
  transfer_.setSoftwareAction(&events, status_);
  // Set before commit(), which connects the per-block handler because there is an action to
  // notify.
  transfer_.setSchedulerAction(&action);
  transfer_.attach(status_);
  // Attaching claims the FIFO for DMA; the claim is held until detach().
  EXPECT_EQ(fifo_.dmaClaim(), 1u);
  transfer_.commit(status_);
  EXPECT_TRUE(transfer_.isHandlerConnected()) << "the action hears of each block";
  board_.clearLog();
  transfer_.arm(status_);
  ASSERT_TRUE(status_.isSuccess()) << status_.getCode();
  // The low four bits select the channel: 1 for channel 0, and 0 for none once the transfer is
  // disarmed.
  EXPECT_EQ(board_.written(tSpaceId::controller, 0x09, 8) & 0xF, 1u) << "channel 0 selected";
  EXPECT_EQ(transfer_.headerWord(0), 0u) << "running";
  // Four scans of three channels are 12 samples, exactly the four blocks of three that the ring
  // holds.
  runAcquisition(4);
  // The channel waits for each block's acknowledge from the board's interrupt thread.
  for (int i = 0; i < 10000 && action.counts().size() < 4; ++i) {
    // The channel moves data only as the board is stepped, and the sleep gives the interrupt
    // thread time to acknowledge, so the loop may take many more steps than there are blocks.
    board_.step(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(ringWords(12), (std::vector<u32>{sample(0, 0), sample(1, 0), sample(2, 0), sample(0, 1),
                                             sample(1, 1), sample(2, 1), sample(0, 2), sample(1, 2),
                                             sample(2, 2), sample(0, 3), sample(1, 3), sample(2, 3)}));
  // Blocks are counted from 0, so the first notification carries 0.
  EXPECT_EQ(action.counts(), (std::vector<u64>{0, 1, 2, 3}));
  EXPECT_EQ(action.starts, 1u);
  // A FIFO error ends the transfer; the end of the acquisition after it changes nothing.
  transfer_.handleDeferred(nullptr, status_);
  tStatus2 end;
  tStatus2 success;
  // This stands for the end of the acquisition: the first status is its outcome, the second
  // belongs to the call. The transfer has already ended, so the success does not overwrite -200010
  // and writes no further event.
  transfer_.waitForData(success, end);
  EXPECT_EQ(transfer_.headerWord(0), 1u);
  EXPECT_EQ(static_cast<i32>(transfer_.headerWord(1)), -200010);
  // A failed end writes the status event (2) and then the done event (1); an end with success
  // writes only the 1.
  EXPECT_EQ(events.kinds(), (std::vector<u32>{2, 1}));
  EXPECT_EQ(events.codes(), std::vector<i32>{-200010});
  transfer_.disarm(status_);
  EXPECT_EQ(board_.written(tSpaceId::controller, 0x09, 8) & 0xF, 0u) << "no channel selected";
  EXPECT_EQ(action.stops, 1u);
  // Armed again: a fresh transfer, ended by the end of the acquisition with success.
  transfer_.arm(status_);
  // Arming clears the code of the previous transfer, so -200010 does not carry over.
  EXPECT_EQ(transfer_.headerWord(1), 0u);
  transfer_.waitForData(success, end);
  EXPECT_EQ(transfer_.headerWord(0), 1u);
  EXPECT_EQ(transfer_.headerWord(1), 0u);
  EXPECT_EQ(events.kinds(), (std::vector<u32>{2, 1, 1}));
  transfer_.disarm(status_);
  transfer_.uncommit(status_);
  EXPECT_FALSE(transfer_.isHandlerConnected());
  // Without a header the faces do nothing.
  transfer_.handleDeferred(nullptr, status_);
  EXPECT_EQ(events.kinds().size(), 3u);
  transfer_.detach(status_);
  EXPECT_EQ(fifo_.dmaClaim(), 0u);
  EXPECT_TRUE(status_.isSuccess()) << status_.getCode();
  EXPECT_TRUE(end.isSuccess());
}

TEST_F(tImmediateDMATest, TheClientMapsTheBlockHandsOverItsEventAndUnmaps) {
  // This value is the tag a request must carry; 0xBAD is refused with the same code as a wrong
  // size or an unknown request.
  transfer_.configuration = 0xC0FFEE;
  transfer_.bufferModeEvent = 1;
  transfer_.attach(status_);
  transfer_.commit(status_);
  ASSERT_TRUE(status_.isSuccess()) << status_.getCode();
  EXPECT_EQ(transfer_.isSocketRegistered(), 1u);
  tClientReply reply;
  // Malformed requests and a wrong tag write nothing.
  EXPECT_EQ(request(1, 0xC0FFEE, 0, 0, reply, 16), -223749);
  EXPECT_EQ(request(1, 0xC0FFEE, 0, 0, reply, 24, 24), -223749);
  EXPECT_EQ(request(1, 0xBAD, 0, 0, reply), -223749);
  // A refused request leaves the client's reply as it was, here zeros.
  EXPECT_EQ(reply.address, 0u);
  EXPECT_EQ(request(9, 0xC0FFEE, 0, 0, reply), -223749);
  EXPECT_EQ(request(2, 0xC0FFEE, 0, 0, reply), 0) << "nothing mapped: nothing to do";
  ASSERT_EQ(request(1, 0xC0FFEE, 0, 0, reply), 0);
  EXPECT_NE(reply.address, 0u);
  EXPECT_EQ(reply.size, transfer_.bufferSize());
  u32 words[11];
  // The address is that of the client's view, which begins with the header and not with the ring.
  std::memcpy(words, reinterpret_cast<const void*>(reply.address), sizeof words);
  // A FIFO of 12 samples over blocks of 3 gives 4 blocks.
  EXPECT_EQ(words[9], 4u) << "the client sees the header";
  EXPECT_EQ(words[10], 3u);
  tClientReply other;
  // An unmap has to name the very address that was handed out; 8 bytes further on is refused and
  // the view stays.
  EXPECT_EQ(request(2, 0xC0FFEE, reply.address + 8, reply.size, other), -223749);
  // The client's event is signalled per block.
  i32 code = 0;
  const u64 handle = nKOSVA::syncCreateClientEvent(&code);
  EXPECT_EQ(request(3, 0xC0FFEE, handle, 0, other), 0);
  EXPECT_TRUE(transfer_.isHandlerConnected());
  transfer_.arm(status_);
  // One scan of three channels fills one block, enough for one signal.
  runAcquisition(1);
  bool signalled = false;
  // The board's interrupt thread signals it; each look waits a little while.
  for (int i = 0; i < 500 && !signalled; ++i) signalled = nKOSVA::syncWaitClientEvent(handle, 1);
  EXPECT_TRUE(signalled);
  transfer_.disarm(status_);
  // A second commit unmaps the client's view before the block goes.
  const u64 freed = nKOSVA::tMemBlockReferenceBase::freedWhileMapped();
  // The client's view is still mapped here. The counter is shared by all memory blocks, so it is
  // compared with its value from before: had the block been freed first, it would have risen.
  transfer_.uncommit(status_);
  EXPECT_EQ(request(1, 0xC0FFEE, 0, 0, other), -223749) << "no header between uncommit and commit";
  transfer_.commit(status_);
  EXPECT_EQ(nKOSVA::tMemBlockReferenceBase::freedWhileMapped(), freed);
  // The first view went with the old block, so the client has to map again after each commit.
  ASSERT_EQ(request(1, 0xC0FFEE, 0, 0, reply), 0);
  EXPECT_EQ(request(2, 0xC0FFEE, reply.address, reply.size, other), 0);
  EXPECT_EQ(transfer_.dataBlock().userMappingCount(), 0u);
  transfer_.uncommit(status_);
  transfer_.detach(status_);
  EXPECT_TRUE(status_.isSuccess()) << status_.getCode();
  // Destroyed after the detach; a count of 0 then shows that the primitive kept no hold on the
  // event.
  nKOSVA::syncDestroyClientEvent(handle);
  EXPECT_EQ(nKOSVA::clientEventCount(), 0u);
}

// Each client process maps the block for itself; only the view made last can be unmapped.
TEST_F(tImmediateDMATest, EveryMapRequestMakesAViewOfItsOwn) {
  transfer_.configuration = 0xC0FFEE;
  transfer_.attach(status_);
  transfer_.commit(status_);
  ASSERT_TRUE(status_.isSuccess()) << status_.getCode();
  tClientReply first;
  tClientReply second;
  ASSERT_EQ(request(1, 0xC0FFEE, 0, 0, first), 0);
  ASSERT_EQ(request(1, 0xC0FFEE, 0, 0, second), 0);
  EXPECT_NE(second.address, first.address);
  EXPECT_EQ(second.size, first.size);
  EXPECT_EQ(transfer_.dataBlock().userMappingCount(), 2u);
  u32 words[11];
  std::memcpy(words, reinterpret_cast<const void*>(second.address), sizeof words);
  EXPECT_EQ(words[9], 4u) << "the second view shows the header too";
  tClientReply unused;
  // The second map request replaced the view the primitive remembers, so the first address no
  // longer matches.
  EXPECT_EQ(request(2, 0xC0FFEE, first.address, first.size, unused), -223749);
  EXPECT_EQ(request(2, 0xC0FFEE, second.address, second.size, unused), 0);
  EXPECT_EQ(transfer_.dataBlock().userMappingCount(), 1u);
  // The first client's view is still mapped at this point, and uncommit() has to succeed all the
  // same.
  transfer_.uncommit(status_);
  transfer_.detach(status_);
  EXPECT_TRUE(status_.isSuccess()) << status_.getCode();
}

// The client hands over one event after the other while the blocks signal the event at interrupt
// level: each swap waits out the handlers, so none signals an event after it was let go.
TEST_F(tImmediateDMATest, TheClientsEventIsReplacedWhileTheBlocksSignalIt) {
  transfer_.configuration = 0xC0FFEE;
  transfer_.bufferModeEvent = 1;
  transfer_.attach(status_);
  transfer_.commit(status_);
  i32 code = 0;
  // The client alternates between two events. Its first swap hands over handles[0], the event
  // already in place, so replacing an event by itself is covered too.
  const u64 handles[2] = {nKOSVA::syncCreateClientEvent(&code), nKOSVA::syncCreateClientEvent(&code)};
  tClientReply reply;
  ASSERT_EQ(request(3, 0xC0FFEE, handles[0], 0, reply), 0);
  transfer_.arm(status_);
  ASSERT_TRUE(status_.isSuccess()) << status_.getCode();
  // An acquisition without an end count and with no scan stepped yet; the loops below drive it for
  // as long as they need.
  runScans(0, 0);
  // Written by the client thread and read by this one, hence atomic.
  std::atomic<bool> swapping{true};
  std::thread client([&] {
    for (u32 i = 0; i < 200; ++i) {
      tClientReply answer;
      EXPECT_EQ(request(3, 0xC0FFEE, handles[i % 2], 0, answer), 0);
    }
    swapping = false;
  });
  while (swapping) board_.step(1);
  // The swaps are over from here on, so blocks that complete later show that the handler still
  // works after the last of them.
  client.join();
  // Each block the channel filled was acknowledged by the handler.
  const u64 blocks = dma_.getBlocksDone(transfer_.channelIndex());
  // The channel waits for an acknowledge after each block. Two more blocks therefore prove that no
  // acknowledge was lost during the swaps; a lost one would stall the channel and run the loop
  // out.
  for (int i = 0; i < 5000 && dma_.getBlocksDone(transfer_.channelIndex()) < blocks + 2; ++i) {
    board_.step(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_GE(dma_.getBlocksDone(transfer_.channelIndex()), blocks + 2);
  halt();
  transfer_.disarm(status_);
  transfer_.uncommit(status_);
  transfer_.detach(status_);
  EXPECT_TRUE(status_.isSuccess()) << status_.getCode();
  // Both events go only after the transfer has been taken down, since until then it holds one of
  // them.
  nKOSVA::syncDestroyClientEvent(handles[0]);
  nKOSVA::syncDestroyClientEvent(handles[1]);
  EXPECT_EQ(nKOSVA::clientEventCount(), 0u);
}

TEST_F(tImmediateDMATest, ACommitThatFailsLateLeavesNoHandlerAndNoRegistration) {
  // Another listener holds the socket name.
  nACQPM::tZarvoAIDeviceFIFOPrimitive fifo{&fifoDescription_, *resources_, status_};
  // It works on a FIFO primitive of its own, because attaching claims the FIFO and transfer_
  // claims fifo_.
  nACQPM::tZarvoAIImmediateDMATransferPrimitive first{*resources_, &strategy_, frontEnd_, adc_,
                                                      timing_,     fifo,       status_};
  first.configuration = 1;
  first.acquire(status_);
  first.attach(status_);
  first.commit(status_);
  ASSERT_TRUE(status_.isSuccess()) << status_.getCode();
  // A different tag does not help, as the listener's name does not contain it.
  transfer_.configuration = 2;
  transfer_.bufferModeEvent = 1;
  transfer_.attach(status_);
  tStatus2 failed;
  transfer_.commit(failed);
  // The commit fails at the registration. What it set up before that is undone, so neither handler
  // nor header blocks the detach.
  EXPECT_EQ(failed.getCode(), -50150);
  EXPECT_FALSE(transfer_.isHandlerConnected());
  EXPECT_EQ(transfer_.isSocketRegistered(), 0u);
  EXPECT_EQ(transfer_.getState(), tBaseAIImmediateDMATransferPrimitive::kAttached);
  tStatus2 down;
  transfer_.detach(down);
  // Taking down the first transfer frees the name for later tests.
  first.uncommit(down);
  first.detach(down);
  first.release(down);
}

// Without its lock the primitive could never report a transfer's end, so it does not run.
TEST_F(tImmediateDMATest, APrimitiveWhoseLockCouldNotBeOpenedRefusesToCommit) {
  tStatus2 made;
  // The first allocation of the constructor is the one for its lock. The reset right after it lets
  // acquire() and attach() allocate as usual.
  nKOSVA::tAllocationControl::failNth(1);
  nACQPM::tZarvoAIImmediateDMATransferPrimitive orphan{*resources_, &strategy_, frontEnd_, adc_,
                                                       timing_,     fifo_,      made};
  nKOSVA::tAllocationControl::reset();
  EXPECT_EQ(made.getCode(), -50352);
  EXPECT_FALSE(orphan.isValid());
  orphan.acquire(status_);
  orphan.attach(status_);
  // The missing lock does not stop acquire() or attach(); commit() is the step that checks for it.
  ASSERT_TRUE(status_.isSuccess()) << status_.getCode();
  tStatus2 refused;
  orphan.commit(refused);
  EXPECT_EQ(refused.getCode(), -50004);
  EXPECT_FALSE(orphan.hasHeader());
  // The refusal keeps the attached state, so the usual detach() and release() still apply.
  EXPECT_EQ(orphan.getState(), tBaseAIImmediateDMATransferPrimitive::kAttached);
  tStatus2 down;
  orphan.detach(down);
  orphan.release(down);
}

TEST_F(tImmediateDMATest, AFailedArmStopsTheChannelAndTheActionAndSelectsNoChannel) {
  tAction action;
  action.failStart = -50004;
  transfer_.setSchedulerAction(&action);
  transfer_.attach(status_);
  transfer_.commit(status_);
  ASSERT_TRUE(status_.isSuccess()) << status_.getCode();
  tStatus2 failed;
  transfer_.arm(failed);
  EXPECT_EQ(failed.getCode(), -50004);
  // The action is stopped although its own start failed, so an action must accept a stop() without
  // a successful start().
  EXPECT_EQ(action.stops, 1u);
  EXPECT_FALSE(dma_.isRunning(0));
  EXPECT_EQ(board_.written(tSpaceId::controller, 0x09, 8) & 0xF, 0u);
  // A failed arm falls back to the committed state, from which uncommit() takes the handler down
  // as usual.
  EXPECT_EQ(transfer_.getState(), tBaseAIImmediateDMATransferPrimitive::kCommitted);
  tStatus2 down;
  transfer_.uncommit(down);
  EXPECT_FALSE(transfer_.isHandlerConnected());
  transfer_.detach(down);
}

TEST_F(tImmediateDMATest, AConverterErrorOrAnOverflowOnTheBoardEndsTheTransferWithItsCode) {
  struct tCase {
    nACQSIM::tCause cause;
    i32 code;
  };
  for (const tCase c : {tCase{nACQSIM::tCause::a11, -200019}, tCase{nACQSIM::tCause::a10, -200010}}) {
    // The events live for one case only; the transfer is detached before they go out of scope.
    tEvents events;
    transfer_.setSoftwareAction(&events, status_);
    transfer_.attach(status_);
    // The converter and the FIFO are committed and armed here, so the cause travels through their
    // interrupts to the transfer instead of being delivered by a direct handleDeferred() call.
    adc_.commit(status_);
    fifo_.commit(status_);
    adc_.arm(status_);
    fifo_.arm(status_);
    transfer_.commit(status_);
    transfer_.arm(status_);
    ASSERT_TRUE(status_.isSuccess()) << status_.getCode();
    board_.raiseCause(c.cause);
    // Two events are awaited, the status event and the done event after it.
    for (int i = 0; i < 10000 && events.kinds().size() < 2; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Cleared so that the cause is not still pending when the next case arms.
    board_.clearCause(c.cause);
    // Taking the transfer's lock once more waits until the end has written the header.
    tStatus2 success;
    transfer_.waitForData(success, status_);
    EXPECT_EQ(static_cast<i32>(transfer_.headerWord(1)), c.code);
    // The waitForData() above reported a success as well, yet one code is all there is: the first
    // end decides.
    EXPECT_EQ(events.codes(), std::vector<i32>{c.code});
    transfer_.disarm(status_);
    fifo_.disarm(status_);
    adc_.disarm(status_);
    transfer_.uncommit(status_);
    fifo_.uncommit(status_);
    adc_.uncommit(status_);
    transfer_.detach(status_);
    EXPECT_TRUE(status_.isSuccess()) << status_.getCode();
  }
}

}  // namespace
