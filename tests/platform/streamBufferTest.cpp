/*
 * Exercises the ring buffer alone, with a counting source and across threads, and then the
 * supervisor that owns one while its task runs. Writers add bytes or pull them from a source,
 * readers take them in order, and finish() records an outcome that readers get once the data is
 * used up. Timeouts run on a manual clock where a test installs one.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/kosva/tClock.h"
#include "platform/obmod/tByteStream.h"
#include "platform/rslay/supervisorCodes.h"
#include "platform/rslay/tTaskRunner.h"
#include "platform/strma/tInputBufferSupervisor.h"

namespace {

using nERTRC100::tStatus2;
using nSTRMA100::tStreamBuffer;

// A source of the bytes 0, 1, 2, ... that gives at most `limit` bytes in all.
class tCountingSource final : public nSTRMA100::iSampleSource {
 public:
  explicit tCountingSource(u32 limit) : limit_(limit) {}
  u32 read(void* destination, u32 count, tStatus2&) override {
    auto* bytes = static_cast<u8*>(destination);
    u32 given = 0;
    while (given < count && next_ < limit_) bytes[given++] = u8(next_++);
    // Counts calls, not bytes, so a test can tell in how many pieces the buffer pulled its data.
    ++reads;
    return given;
  }
  u32 pendingCount(tStatus2&) override { return 0; }
  u32 availableGranule(tStatus2&) override { return limit_ - next_; }
  void notifyMoved(u32, tStatus2&) override {}
  u32 reads = 0;

 private:
  u32 limit_;
  u32 next_ = 0;
};

// Cuts the vector to what was really read, so a short read shows up in the comparison. The timeout
// of 0 means it does not wait for data.
std::vector<u8> take(tStreamBuffer& buffer, u32 count, tStatus2& status) {
  std::vector<u8> bytes(count);
  bytes.resize(buffer.read(bytes.data(), count, 0, status));
  return bytes;
}

TEST(StreamBuffer, KeepsOrderAcrossTheWrapAndRefusesWhatDoesNotFit) {
  tStatus2 status;
  tStreamBuffer buffer(8, status);
  const u8 data[] = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(buffer.write(data, 6, status), 6u);
  EXPECT_EQ(take(buffer, 4, status), (std::vector<u8>{1, 2, 3, 4}));
  // Bytes 5 and 6 still occupy offsets 4 and 5, so these six go to offsets 6 and 7 and then 0 to
  // 3, which fills the ring.
  EXPECT_EQ(buffer.write(data, 6, status), 6u);
  EXPECT_EQ(buffer.write(data, 6, status), 0u);
  EXPECT_EQ(buffer.getFreeCount(status), 0u);
  EXPECT_EQ(take(buffer, 8, status), (std::vector<u8>{5, 6, 1, 2, 3, 4, 5, 6}));
  // The total is 6 + 6; the refused write adds nothing.
  EXPECT_EQ(buffer.getTotalWritten(), 12u);
  EXPECT_EQ(status.getCode(), 0);
}

TEST(StreamBuffer, PullsFromASourceInTwoPiecesAtTheWrap) {
  tStatus2 status;
  tStreamBuffer buffer(8, status);
  const u8 filler[6] = {9, 9, 9, 9, 9, 7};
  buffer.write(filler, 6, status);
  // Leaves the 7 at offset 5, so the ring is not empty and cannot start again at its front. The
  // pull of 7 then takes offsets 6 and 7 in one read and 0 to 4 in another.
  take(buffer, 5, status);
  tCountingSource source(100);
  EXPECT_EQ(buffer.writeFromSource(&source, 7, status), 7u);
  EXPECT_EQ(source.reads, 2u);
  EXPECT_EQ(take(buffer, 8, status), (std::vector<u8>{7, 0, 1, 2, 3, 4, 5, 6}));
  tCountingSource shortSource(3);
  // The source runs dry after 3 of the 5 bytes, and the result is what was stored.
  EXPECT_EQ(buffer.writeFromSource(&shortSource, 5, status), 3u);
}

// A reader that keeps up keeps the ring at the front of its storage, so a long run touches no more of
// it than the reader's lag: a ring emptied near its end takes the next data whole from its front.
TEST(StreamBuffer, AnEmptiedRingStartsAgainAtItsFront) {
  tStatus2 status;
  tStreamBuffer buffer(8, status);
  const u8 filler[6] = {};
  buffer.write(filler, 6, status);
  take(buffer, 6, status);
  tCountingSource source(100);
  EXPECT_EQ(buffer.writeFromSource(&source, 7, status), 7u);
  // Starting at offset 6 would have needed two reads; from the front all 7 bytes fit in one.
  EXPECT_EQ(source.reads, 1u);
  EXPECT_EQ(take(buffer, 8, status), (std::vector<u8>{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(status.getCode(), 0);
}

TEST(StreamBuffer, AReaderGetsTheDataThenTheOutcome) {
  tStatus2 status;
  tStreamBuffer buffer(16, status);
  const u8 data[] = {9, 8};
  buffer.write(data, 2, status);
  tStatus2 outcome;
  outcome.raise(-200010);
  buffer.finish(outcome, status);
  tStatus2 later(0);
  later.raise(-50150);
  // The first outcome stands: the reader below gets -200010, not this later code.
  buffer.finish(later, status);
  EXPECT_EQ(buffer.write(data, 2, status), 0u);
  tStatus2 reader;
  EXPECT_EQ(take(buffer, 16, reader), (std::vector<u8>{9, 8}));
  // The read that still returns data reports success; the outcome comes only with the empty read
  // after it.
  EXPECT_EQ(reader.getCode(), 0);
  EXPECT_EQ(take(buffer, 16, reader).size(), 0u);
  EXPECT_EQ(reader.getCode(), -200010);

  buffer.reset();
  EXPECT_FALSE(buffer.isFinished());
  EXPECT_EQ(buffer.write(data, 2, status), 2u);
}

TEST(StreamBuffer, AWaitingReaderWakesForDataAndTimesOutWithout) {
  nKOSVA::tManualClock clock;
  nKOSVA::tClockOverride use(clock);
  tStatus2 status;
  tStreamBuffer buffer(16, status);
  u8 byte = 0;
  tStatus2 empty;
  EXPECT_EQ(buffer.read(&byte, 1, 50, empty), 0u);
  EXPECT_EQ(empty.getCode(), -50400);

  // The order of the two threads does not matter: if the byte is written first, the read finds it
  // at once, otherwise the write wakes it.
  std::thread producer([&] {
    const u8 data = 42;
    tStatus2 local;
    buffer.write(&data, 1, local);
  });
  tStatus2 waiting;
  EXPECT_EQ(buffer.read(&byte, 1, nKOSVA::kSyncForever, waiting), 1u);
  producer.join();
  EXPECT_EQ(byte, 42);
}

TEST(StreamBuffer, RefusesACapacityOfZero) {
  tStatus2 status;
  tStreamBuffer buffer(0, status);
  EXPECT_EQ(status.getCode(), -50005);
}

TEST(InputBufferSupervisor, IsCreatedByNameAndEmptiesItsBufferAtEachArm) {
  tStatus2 status;
  nRSLAY100::tTaskRunner runner(status);
  nSTRMA100::tInputBufferSettings settings;
  settings.capacity = 32;
  nOBMOD100::tByteStreamWriter writer;
  i32 code = 0;
  writer.writeObject(&settings, code);
  runner.addSupervisor("nSTRMA100::tInputBufferSupervisor", writer.getBytes(), status);
  ASSERT_EQ(status.getCode(), 0);
  auto* supervisor = nOBMOD100::cast<nSTRMA100::tInputBufferSupervisor>(runner.getMap().find(0));
  ASSERT_NE(supervisor, nullptr);
  // The buffer exists only between start and stop of the runner; before and after, the getter
  // answers null.
  EXPECT_EQ(supervisor->getStreamBuffer(), nullptr);
  runner.start(status);
  ASSERT_EQ(status.getCode(), 0);
  tStreamBuffer* buffer = supervisor->getStreamBuffer();
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer->getCapacity(), 32u);
  EXPECT_EQ(supervisor->getBuffer(status), buffer);
  const u8 data[] = {1, 2, 3};
  buffer->write(data, 3, status);
  runner.stop(status);
  EXPECT_EQ(supervisor->getStreamBuffer(), nullptr);
  runner.start(status);
  // The three bytes written before the stop are gone after the new start.
  EXPECT_EQ(supervisor->getStreamBuffer()->getCount(), 0u);

  tStatus2 refused;
  supervisor->control(nRSLAY100::kStart, nullptr, nullptr, refused);
  EXPECT_EQ(refused.getCode(), -50256);
  // With an error status at entry the answer is null, although the buffer exists.
  tStatus2 errored(-1);
  EXPECT_EQ(supervisor->getBuffer(errored), nullptr);
  runner.stop(status);
}

// The framework's cancel may come on its own thread while the task is started or stopped: it ends the
// buffer that stands at that moment, or finds none, and never one that a release is deleting.
TEST(InputBufferSupervisor, ACancelFromAnotherThreadMeetsAWholeBufferOrNone) {
  // Used without a task runner, so that the loop below can reserve and release at full speed
  // against the canceller.
  nSTRMA100::tInputBufferSupervisor supervisor;
  nSTRMA100::tInputBufferSettings settings;
  settings.capacity = 32;
  tStatus2 status;
  supervisor.initialize(&settings, nullptr, status);
  ASSERT_EQ(status.getCode(), 0);
  std::atomic<bool> done{false};
  std::thread canceller([&] {
    while (!done) {
      // Each cancel has its own status, since the shared one belongs to the main thread.
      tStatus2 ignored;
      supervisor.requestCancel(ignored);
    }
  });
  for (u32 round = 0; round < 200; ++round) {
    supervisor.reserveResource(status);
    supervisor.releaseResource(status);
  }
  done = true;
  canceller.join();
  // No cancel, whenever it came, turned into an error of a reserve or a release.
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(supervisor.getStreamBuffer(), nullptr);
}

}  // namespace
