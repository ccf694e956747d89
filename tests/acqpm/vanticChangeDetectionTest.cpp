/*
 * Drives a change detection primitive against a fake USB board and checks the firmware calls it
 * makes, the events it registers and the samples it hands back. Changes are injected by calling
 * the primitive's event handler directly, so a test can run without attaching events. A change
 * payload updates the line images, a reader copies the first group's image into a sample buffer,
 * and a later read returns it. The fixtures build the board, the event recorder and the primitive
 * in that order, and the started fixture also sets reader, buffers and limit before starting. The
 * last test runs changes on a second thread while the buffers are swapped and freed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "source/acqpm/zarvo/vantic/tVanticZarvoChangeDetectionPrimitive.h"
#include "source/acqpm/zarvo/vantic/tVanticZarvoDIOSubsystem.h"
#include "tests/acqpm/usbPrimitiveBoard.h"

namespace nTest {
namespace {

using nACQPM::tVanticZarvoChangeDetectionPrimitive;

constexpr u16 kKey = 0x032C;

class tRecordingEvents final : public nVNTLB100::iEventDispatcher {
 public:
  void addObserver(const nVNTLB100::tEventObserverSpecification& s, tStatus2& status) override {
    if (status.isFatal()) return;
    // A refused id returns before the log is written, so the log holds successful registrations
    // only.
    if (s.eventId() == refused) return status.raise(-50103);
    log += "+" + std::to_string(s.eventId());
  }
  void removeObserver(const nVNTLB100::tEventObserverSpecification& s, tStatus2&) override {
    log += "-" + std::to_string(s.eventId());
  }
  void armObserver(const nVNTLB100::tEventObserverSpecification&, tStatus2&) override {}
  void disarmObserver(const nVNTLB100::tEventObserverSpecification&, tStatus2&) override {}
  void enableEvent(u16, u16, u16, tStatus2&) override {}
  void disableEvent(u16, u16, u16, tStatus2&) override {}
  std::string log;
  // The value 0 refuses neither of the ids registered here, 1 and 2.
  u16 refused = 0;  // an event id whose registration fails
};

// The first group's lines as the image holds them: the readable side of a static-digital task.
class tImageLines final : public nDIGRN100::iDigReadablePrim {
 public:
  explicit tImageLines(nDIGPM100::iImmedDigPrim& group) : group_(group) {}
  void readLines(u32, u8* buffer, u32 bytes, u32, tStatus2& status) override {
    // On failure the buffer is left untouched, and only the status tells the caller.
    if (failure != 0) return status.raise(failure);
    u32 levels = 0;
    group_.readDirect(0xFFFFFFFF, levels, status);
    // Lowest byte first: levels 0x1234 with 4 bytes gives 34 12 00 00. The count must not exceed
    // 4, the width of the 32-bit word.
    for (u32 i = 0; i < bytes; ++i) buffer[i] = u8(levels >> (8 * i));
  }

  i32 failure = 0;  // raised by each read when set

 private:
  nDIGPM100::iImmedDigPrim& group_;
};

const nACQRT100::tDigitalDescription kDigital{{{{0, 8}, {1, 8}}}, 1, 0, 0, 8, 0, 0};
const nACQRT100::tOrvikBoardDescription kBoard{"usb", 0x7B20, 0, nullptr, nullptr, &kDigital};

struct tDetection {
  tDetection() {
    // Set before the primitive is built from this context, so that its registrations reach the
    // recorder.
    usb.context.events = &events;
    const nACQPM::tChangeDetectionPrimitive::tLineEntry entries[] = {dio.latching(0), dio.latching(1)};
    primitive.reset(new (std::nothrow) tVanticZarvoChangeDetectionPrimitive(usb.context, dio.lineStateImage(),
                                                                            guid, entries, &sync, status));
    EXPECT_EQ(status.getCode(), 0);
  }
  u32 change(std::vector<u8> payload) { return event(1, payload); }
  u32 event(u16 id, std::vector<u8> payload = {}) {
    // The handler's own status is dropped; tests see only the return value and the state left in
    // the primitive.
    tStatus2 handler;
    return primitive->onEvent(kKey, 0, id, 0, payload, handler);
  }
  // Members are destroyed in reverse order, so the primitive, declared last, goes first. Its
  // destructor still makes board calls and removes observers, which need the members above it.
  tUsbPrimitiveBoard usb;
  tRecordingEvents events;
  tStatus2 status;
  nACQPM::tVanticZarvoDIOSubsystem dio{usb.context, kBoard, status};
  nOBMOD100::tGUID guid;
  nACQPM::tDeviceSyncContext sync;
  std::unique_ptr<tVanticZarvoChangeDetectionPrimitive> primitive;
};

// Change detection started over the first group's lines, with two sample buffers of 4 bytes and no limit.
struct tStartedDetection : tDetection {
  tStartedDetection() {
    primitive->setReadablePrimitive(&lines, status);
    primitive->setSampleBuffers(buffers.data(), 4, status);
    primitive->setLimit(0, 0);
    primitive->start(status);
    EXPECT_EQ(status.getCode(), 0);
  }
  tImageLines lines{*dio.group(0)};
  // Parentheses give eight zero bytes; braces would give a single element of value 8.
  std::vector<u8> buffers = std::vector<u8>(std::size_t{2} * 4);
};

TEST(VanticChangeDetection, ProgramsTheFirmwareAndRegistersBothEventsOnce) {
  tDetection board;
  tVanticZarvoChangeDetectionPrimitive& detection = *board.primitive;
  EXPECT_EQ(board.usb.board.calls().at(0).arguments, (std::vector<u8>{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));
  EXPECT_EQ(board.usb.methods(kKey), "8 9");  // both edge words cleared at construction
  board.usb.board.clearLog();
  tStatus2 status;
  detection.setEdgeLinesA(0x0F, 0x05, status);
  detection.setEdgeLinesB(0xF0, 0xF0, status);
  detection.setLimit(0, 0x0000000100000002ull);
  detection.attachEvents(status);
  detection.start(status);
  detection.stop(status);
  detection.detachEvents(status);
  detection.detachEvents(status);
  EXPECT_EQ(status.getCode(), 0);
  // Event 1 is registered before event 2 and they are removed in reverse. The second detach adds
  // nothing to the log.
  EXPECT_EQ(board.events.log, "+1+2-2-1");
  EXPECT_EQ(board.usb.methods(kKey), "8 9 10 11");
  const auto log = board.usb.board.calls();
  // Arguments travel highest byte first, so 0x0F becomes 00 00 00 0F, unlike event payloads, which
  // are lowest byte first.
  EXPECT_EQ(log[0].arguments, (std::vector<u8>{0, 0, 0, 0x0F, 0, 0, 0, 0x05}));
  // The 64-bit limit goes out as its high word, 1, then its low word, 2, followed by one more
  // byte.
  EXPECT_EQ(log[2].arguments, (std::vector<u8>{0, 0, 0, 1, 0, 0, 0, 2, 0}));
}

TEST(VanticChangeDetection, AChangeFillsTheImageAndAShortPayloadCountsAsAnOverrun) {
  tStartedDetection board;
  tVanticZarvoChangeDetectionPrimitive& detection = *board.primitive;
  tStatus2 status;
  // Bytes 0 to 3 hold the first group's lines, 0x5A. Bytes 4 and 5, 34 12, hold the second's,
  // 0x1234. Byte 6 is the overrun byte, zero here.
  EXPECT_EQ(board.change({0x5A, 0, 0, 0, 0x34, 0x12, 0}), 1u);
  EXPECT_EQ(detection.takeLostSamples(), 0u);
  u32 latched = 0;
  board.dio.latching(1)->read(0xFFFF, latched, status);
  EXPECT_EQ(latched, 0x1234u);
  u32 sample = 0;
  EXPECT_EQ(detection.read(1, 100, &sample, nullptr, nullptr, status), 1u);
  EXPECT_EQ(sample, 0x5Au);
  board.change({0x01, 0, 0, 0, 0, 0});  // no overrun byte
  EXPECT_EQ(detection.takeLostSamples(), 1u);
  u64 count = 0;
  detection.getChangeCount(count, status);
  // The short payload is still counted as a change, besides being counted as lost.
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(status.getCode(), 0);
}

// A change whose lines could not be read has no sample: the read that would give it fails with the
// error, and so does every read until the next start.
TEST(VanticChangeDetection, AChangeWhoseLinesCannotBeReadFailsTheReadsUntilTheNextStart) {
  tStartedDetection board;
  tVanticZarvoChangeDetectionPrimitive& detection = *board.primitive;
  tImageLines& lines = board.lines;
  tStatus2 status;
  board.change({0x11, 0, 0, 0, 0, 0, 0});
  lines.failure = -50150;
  board.change({0x22, 0, 0, 0, 0, 0, 0});
  u32 samples[2] = {};
  // The first change was readable, yet a request for two samples returns none rather than a
  // partial result.
  EXPECT_EQ(detection.read(2, 100, samples, nullptr, nullptr, status), 0u);
  EXPECT_EQ(status.getCode(), -50150);
  lines.failure = 0;
  board.change({0x33, 0, 0, 0, 0, 0, 0});
  // Without the clear, the next check could pass on the code left by the previous read.
  status.clear();
  EXPECT_EQ(detection.read(1, 100, samples, nullptr, nullptr, status), 0u);
  EXPECT_EQ(status.getCode(), -50150);
  status.clear();
  detection.stop(status);
  detection.start(status);
  board.change({0x44, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(detection.read(1, 100, samples, nullptr, nullptr, status), 1u);
  // The restart also drops earlier samples: the first one read is 0x44, not 0x11 or 0x33.
  EXPECT_EQ(samples[0], 0x44u);
  EXPECT_EQ(status.getCode(), 0);
}

TEST(VanticChangeDetection, AFirmwareFailureEndsTheRunOnceAndADestroyedPrimitiveIsStoppedAndDetached) {
  tDetection board;
  tVanticZarvoChangeDetectionPrimitive& detection = *board.primitive;
  tReportedEvents reports;
  tStatus2 status;
  detection.setSoftwareAction(&reports);
  detection.resetRun();
  detection.attachEvents(status);
  detection.start(status);
  EXPECT_EQ(board.event(2), 1u);
  EXPECT_EQ(reports.kinds, "21");  // the error first, then done
  EXPECT_EQ(reports.reported, -200992);
  EXPECT_EQ(board.event(2), 1u);  // already reported: nothing more
  EXPECT_EQ(board.event(3), 1u);
  EXPECT_EQ(reports.kinds, "21");
  EXPECT_EQ(status.getCode(), 0);

  board.usb.board.clearLog();
  board.events.log.clear();
  // Neither stop nor detach was called, so the destructor must do both, even though the firmware
  // failure has already ended the run.
  board.primitive.reset();
  EXPECT_EQ(board.usb.methods(kKey), "11");
  EXPECT_EQ(board.events.log, "-2-1");
}

TEST(VanticChangeDetection, AFailedErrorRegistrationKeepsTheChangeEventUntilDetached) {
  tDetection board;
  tVanticZarvoChangeDetectionPrimitive& detection = *board.primitive;
  board.events.refused = 2;
  tStatus2 status;
  detection.attachEvents(status);
  EXPECT_EQ(status.getCode(), -50103);
  // Event 1 stays registered after the failure, so the primitive must count as attached or detach
  // would leave that observer behind.
  EXPECT_TRUE(detection.isAttached());
  EXPECT_EQ(detection.errorEventRegistered(), 0u);
  tStatus2 detach;
  detection.detachEvents(detach);
  EXPECT_EQ(board.events.log, "+1-1");
  EXPECT_FALSE(detection.isAttached());

  // The class registry's object reaches no board.
  tVanticZarvoChangeDetectionPrimitive bare;
  // One status per call, so an error from the first cannot satisfy the checks on the others.
  tStatus2 start, count, attach;
  bare.start(start);
  u64 changes = 0;
  bare.getChangeCount(changes, count);
  bare.attachEvents(attach);
  EXPECT_EQ(start.getCode(), -50004);
  EXPECT_EQ(count.getCode(), -50004);
  EXPECT_EQ(attach.getCode(), -50004);
  EXPECT_FALSE(bare.isRunning());
}

// The supervisor frees the buffers at uncommit while the firmware may still report changes: a change
// then stores nothing but is counted, and a read is refused.
TEST(VanticChangeDetection, ChangesThatRaceTheBuffersBeingFreedStoreNothing) {
  tDetection board;
  tVanticZarvoChangeDetectionPrimitive& detection = *board.primitive;
  tImageLines lines(*board.dio.group(0));
  tStatus2 status;
  detection.setReadablePrimitive(&lines, status);
  detection.start(status);
  std::atomic<bool> done{false};
  std::thread events([&] {
    // The cast wraps at 256, so the payload byte repeats; only the number of changes matters.
    for (u32 i = 0; i < 2000; ++i) board.change({u8(i), 0, 0, 0, 0, 0, 0});
    done = true;
  });
  while (!done) {
    auto* block = new u8[8];
    tStatus2 set;
    detection.setSampleBuffers(block, 4, set);
    // Once this returns, no change may still be writing to the block, because it is deleted on the
    // next line. The handler and this call therefore have to exclude each other.
    detection.setSampleBuffers(nullptr, 4, set);
    delete[] block;
  }
  // Joined before the count is read, so all 2000 changes have been handled, and before the locals
  // captured by reference go away.
  events.join();
  u64 count = 0;
  detection.getChangeCount(count, status);
  EXPECT_EQ(count, 2000u);
  u32 sample = 0;
  detection.read(1, 10, &sample, nullptr, nullptr, status);
  EXPECT_EQ(status.getCode(), -224629);
}

}  // namespace
}  // namespace nTest
