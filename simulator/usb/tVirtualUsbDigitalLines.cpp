/*
 * Models digital lines as a latch, a drive mask and outside levels for each instance, changed by
 * firmware requests and by the test-side methods under one lock. Levels are not stored but worked
 * out from these on each read, including the wiring from the output instance to the input
 * instance. driveAll saves the static latch and mask and releaseAll puts them back, and changes of
 * a drive mask are logged along the way.
 */
#include "simulator/usb/tVirtualUsbDigitalLines.h"

#include <string>

namespace nSim {

namespace {

constexpr u8 kRead = 8, kWrite = 9, kDrive = 10;

// Reads big-endian: bytes 00 00 01 02 give 258. It stops at the end of the vector, so missing
// bytes are never touched.
u32 big(const std::vector<u8>& bytes, std::size_t at, u32 width) {
  u32 value = 0;
  for (u32 i = 0; i < width && at + i < bytes.size(); ++i) value = (value << 8) | bytes[at + i];
  return value;
}

// The output object's bits 4-7 and 12-15 on the input object's bits 0-3 and 8-11.
constexpr u32 kWiredOutputBits = 0xF0F0;

}  // namespace

tVirtualUsbDigitalLines::tVirtualUsbDigitalLines(tVirtualUsbBoard& board) {
  // A write carries its mask at byte 0 and its levels at byte 4; a drive carries its mask at byte
  // 0 and a one-byte mode at byte 4.
  board.onMethods(kDigControllerKey, {{kRead, {}}, {kWrite, {kU32, kU32}}, {kDrive, {kU32, kU8}}},
                  [this](const tUsbRequest& request, tUsbReply& reply) { onRequest(request, reply); });
}

void tVirtualUsbDigitalLines::onRequest(const tUsbRequest& request, tUsbReply& reply) {
  std::lock_guard guard(lock_);
  if (request.instance >= kInstances)
    return reply.reject("no line object " + std::to_string(request.instance));
  tLines& lines = lines_[request.instance];
  const std::vector<u8>& a = request.arguments;
  switch (request.method) {
    case kRead:
      reply.u32Value(levelsLocked(request.instance));
      break;
    case kWrite: {
      const u32 mask = big(a, 0, 4);
      // Only masked bits change: latch 1100 with mask 0110 and levels 0010 becomes 1010.
      lines.latch = (lines.latch & ~mask) | (big(a, 4, 4) & mask);
      break;
    }
    case kDrive: {
      if (a[4] > 1) return reply.reject("no drive mode " + std::to_string(a[4]));
      const u32 mask = big(a, 0, 4);
      const u32 driven = big(a, 4, 1) != 0 ? lines.driven | mask : lines.driven & ~mask;
      // Logged only if the mask really changes, with the latch as it stands now, so a write sent
      // before the drive shows up in the entry.
      if (driven != lines.driven) changes_.push_back({request.instance, driven, lines.latch});
      lines.driven = driven;
      break;
    }
    default:
      break;
  }
}

// The caller must hold lock_, which is not recursive.
u32 tVirtualUsbDigitalLines::levelsLocked(u16 instance) const {
  const tLines& lines = lines_[instance];
  u32 external = lines.external;
  if (instance == kPyrrinInput) {
    const tLines& output = lines_[kPyrrinOutput];
    // With output mask 0x0030 and output latch 0x0010, wired is 0x3: input bits 0 and 1 read 1 and
    // 0 in place of their outside levels, and the other bits keep theirs.
    const u32 wired = (output.driven & kWiredOutputBits) >> 4;
    external = (external & ~wired) | ((output.latch & kWiredOutputBits) >> 4 & wired);
  }
  // A line that the instance drives itself reads its own latch, even where it is wired.
  return (lines.latch & lines.driven) | (external & ~lines.driven);
}

void tVirtualUsbDigitalLines::setExternal(u16 instance, u32 levels) {
  std::lock_guard guard(lock_);
  if (instance < kInstances) lines_[instance].external = levels;
}

void tVirtualUsbDigitalLines::driveAll(u16 instance, u32 latch) {
  std::lock_guard guard(lock_);
  if (instance >= kInstances) return;
  tLines& lines = lines_[instance];
  // Only the first call saves the static state; a repeated call would otherwise save the
  // correlated levels and lose it.
  if (!lines.correlated) {
    lines.correlated = true;
    lines.staticLatch = lines.latch;
    lines.staticDriven = lines.driven;
  }
  // The old mask is compared before it is overwritten, and the entry takes the new latch because
  // both take effect together.
  if (lines.driven != 0xFFFFFFFF) changes_.push_back({instance, 0xFFFFFFFF, latch});
  lines.latch = latch;
  lines.driven = 0xFFFFFFFF;
}

void tVirtualUsbDigitalLines::releaseAll(u16 instance) {
  std::lock_guard guard(lock_);
  if (instance >= kInstances || !lines_[instance].correlated) return;
  tLines& lines = lines_[instance];
  lines.correlated = false;
  // Restored before the log entry is made, so that the entry holds the static latch.
  lines.latch = lines.staticLatch;
  if (lines.driven != lines.staticDriven) changes_.push_back({instance, lines.staticDriven, lines.latch});
  lines.driven = lines.staticDriven;
}

u32 tVirtualUsbDigitalLines::levels(u16 instance) {
  std::lock_guard guard(lock_);
  // An unknown instance reads as 0 here, whereas a request for one is rejected.
  return instance < kInstances ? levelsLocked(instance) : 0;
}

u32 tVirtualUsbDigitalLines::driven(u16 instance) {
  std::lock_guard guard(lock_);
  return instance < kInstances ? lines_[instance].driven : 0;
}

u32 tVirtualUsbDigitalLines::latch(u16 instance) {
  std::lock_guard guard(lock_);
  return instance < kInstances ? lines_[instance].latch : 0;
}

std::vector<tVirtualUsbDigitalLines::tDriveChange> tVirtualUsbDigitalLines::driveChanges() {
  std::lock_guard guard(lock_);
  return changes_;
}

}  // namespace nSim
