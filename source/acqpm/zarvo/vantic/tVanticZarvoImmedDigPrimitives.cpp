/*
 * Reads, writes and configures digital lines by calls on the firmware's digital controller, whose
 * instance number selects the lines meant. The two group primitives pass masks and values on
 * unchanged and can also read the line-state image without a call. The other pair serves a board
 * whose eight lines lie scattered in a wider word, so it converts between the two layouts. Its
 * output side keeps the last word sent and holds back switching lines on until their values are
 * written; one lock covers both.
 */
#include "source/acqpm/zarvo/vantic/tVanticZarvoImmedDigPrimitives.h"

#include "source/firmware/orvfw/tDigController.h"

namespace nACQPM {

using nDIGPM100::kModeInput;
using nDIGPM100::kModeOutput;
using nDIGPM100::tLineGroupConfig;
using nORVFW::tDigController;

namespace {

constexpr u16 kPyrrinInputInstance = 2;
constexpr u16 kPyrrinOutputInstance = 3;
// The second group's two bytes follow the four that the image reserves for the first, so it reads
// bytes 4 and 5.
constexpr u32 kGroup1ImageOffset = 4;
constexpr u32 kGroup1ImageBytes = 2;
constexpr u32 kPyrrinLines = 0xFF;

// Every line is an input and no value is set, which is the choice when no configuration is given.
constexpr tLineGroupConfig kAllNotDriven{1, 0xFFFFFFFF, 0};
constexpr tLineGroupConfig kEightNotDriven{1, 0xFF, 0};

// Lines that power up not driven are switched off first, the others get their values and only then
// are driven.
void applyPowerUp(nDIGPM100::iImmedDigPrim& lines, const tLineGroupConfig& record, tStatus2& status) {
  lines.configure(record.inputMask, kModeInput, status);
  lines.write(~record.inputMask, record.values & ~record.inputMask, status);
  lines.configure(~record.inputMask, kModeOutput, status);
}

u32 readLines(tVanticCallFrame& frame, u16 instance, tStatus2& status) {
  // The zero is what a caller gets when the frame makes no call.
  u32 lines = 0;
  frame.call<tDigController>(
      status, [&](tDigController& controller, tStatus2& s) { controller.callMethod08(&lines, s); }, instance);
  return lines;
}

// Null means that the lock could not be opened, with the code in the status, or that there was an
// error before. The users of the lock therefore test it first.
nKOSVA::tSync* openLock(tStatus2& status) {
  if (status.isFatal()) return nullptr;
  i32 code = 0;
  nKOSVA::tSync* lock = nKOSVA::syncOpen(nKOSVA::tSyncParam{1, nKOSVA::kSyncKindLock, 0}, &code);
  if (lock == nullptr) status.raise(code);
  return lock;
}

}  // namespace

tVanticZarvoImmedDigGroupPrimitive::tVanticZarvoImmedDigGroupPrimitive(const tVanticPrimitiveContext& context,
                                                                       u16 instance, tLineStateImage* image,
                                                                       u32 imageOffset, u32 imageBytes,
                                                                       tStatus2& status)
    : frame_(context.dispatcher, context.pool, status),
      instance_(instance),
      image_(image),
      imageOffset_(imageOffset),
      imageBytes_(imageBytes) {}

u32 tVanticZarvoImmedDigGroupPrimitive::read(u32 mask, u32& value, tStatus2& status) {
  value = 0;
  if (status.isFatal()) return 0;
  value = readLines(frame_, instance_, status) & mask;
  // The 1 says that the read was tried; whether it worked is in the status. A write, by contrast,
  // answers 0 after an error.
  return 1;
}

u32 tVanticZarvoImmedDigGroupPrimitive::write(u32 mask, u32 value, tStatus2& status) {
  frame_.call<tDigController>(
      status, [&](tDigController& controller, tStatus2& s) { controller.callMethod09(mask, value, s); },
      instance_);
  return status.isNotFatal() ? 1 : 0;
}

void tVanticZarvoImmedDigGroupPrimitive::configure(u32 mask, u32 mode, tStatus2& status) {
  const auto byte = static_cast<u8>(mode);
  frame_.call<tDigController>(
      status, [&](tDigController& controller, tStatus2& s) { controller.callMethod10(mask, byte, s); },
      instance_);
}

void tVanticZarvoImmedDigGroupPrimitive::readDirect(u32 mask, u32& value, tStatus2&) {
  u32 lines = 0;
  // The lowest byte comes first: 0x34 and 0x12 at the group's offset give 0x1234. Stopping at four
  // bytes keeps the shift below 32. Without an image the value is 0, and no error is raised.
  for (u32 i = 0; image_ != nullptr && i < imageBytes_ && i < sizeof(u32); ++i)
    lines |= u32(*image_->byteAt(imageOffset_ + i)) << (8 * i);
  value = lines & mask;
}

void tVanticZarvoImmedDigGroupPrimitive::initialize(const tLineGroupConfig* config, u32 useConfig,
                                                    tStatus2& status) {
  // Each group supplies its own record, since the two read the configuration array differently,
  // while the order of the steps is shared.
  applyPowerUp(*this, powerUpRecord(config, useConfig), status);
}

tVanticZarvoImmedDigGroup0Primitive::tVanticZarvoImmedDigGroup0Primitive(
    const tVanticPrimitiveContext& context, tLineStateImage* image, u32 imageBytes, tStatus2& status)
    : tClassHead(context, 0, image, 0, imageBytes, status) {}

tLineGroupConfig tVanticZarvoImmedDigGroup0Primitive::powerUpRecord(const tLineGroupConfig* config,
                                                                    u32 useConfig) const {
  return useConfig != 0 && config != nullptr ? config[0] : kAllNotDriven;
}

tVanticZarvoImmedDigGroup1Primitive::tVanticZarvoImmedDigGroup1Primitive(
    const tVanticPrimitiveContext& context, tLineStateImage* image, tStatus2& status)
    : tClassHead(context, 1, image, kGroup1ImageOffset, kGroup1ImageBytes, status) {}

// Lines 0-7 in the first record, 8-15 in the second.
tLineGroupConfig tVanticZarvoImmedDigGroup1Primitive::powerUpRecord(const tLineGroupConfig* config,
                                                                    u32 useConfig) const {
  const tLineGroupConfig* records = config;
  const tLineGroupConfig defaults[2] = {kEightNotDriven, kEightNotDriven};
  if (useConfig == 0 || config == nullptr) records = defaults;
  // Input masks 0xF0 and 0x0F join to 0x0FF0, and values 0x05 and 0x30 to 0x3005. The defaults
  // live in this function, so the result is built by value before they go.
  return {records[0].enabled, (records[1].inputMask << 8) | records[0].inputMask,
          (records[1].values << 8) | records[0].values};
}

tVanticPyrrinImmedDigInputPrimitive::tVanticPyrrinImmedDigInputPrimitive(
    const tVanticPrimitiveContext& context, tStatus2& status)
    : frame_(context.dispatcher, context.pool, status) {}

u32 tVanticPyrrinImmedDigInputPrimitive::read(u32 mask, u32& value, tStatus2& status) {
  value = 0;
  if (status.isFatal()) return 0;
  const u32 word = readLines(frame_, kPyrrinInputInstance, status);
  value = (((word >> 4) & 0xF0) | (word & 0x0F)) & mask;
  return 1;
}

// Inputs take no value: the 0 tells the caller that nothing was written, and the status is left
// alone.
u32 tVanticPyrrinImmedDigInputPrimitive::write(u32, u32, tStatus2&) { return 0; }

tVanticPyrrinImmedDigOutputPrimitive::tVanticPyrrinImmedDigOutputPrimitive(
    const tVanticPrimitiveContext& context, tStatus2& status)
    : frame_(context.dispatcher, context.pool, status), lock_(openLock(status)) {}

tVanticPyrrinImmedDigOutputPrimitive::~tVanticPyrrinImmedDigOutputPrimitive() {
  nKOSVA::syncClose(lock_, nullptr);
}

u32 tVanticPyrrinImmedDigOutputPrimitive::read(u32 mask, u32& value, tStatus2& status) {
  value = 0;
  if (status.isFatal()) return 0;
  const u32 word = word_.load();
  value = ((((word >> 4) & 0xF00) | (word & 0xF0)) >> 4) & mask;
  return 1;
}

u32 tVanticPyrrinImmedDigOutputPrimitive::write(u32 mask, u32 value, tStatus2& status) {
  if (status.isFatal()) return 0;
  if (lock_ == nullptr) {
    status.raise(nERTRC100::kStatusMissingObject);
    return 0;
  }
  i32 lockStatus = 0;
  {
    nKOSVA::tSyncLockGuard guard(*lock_, &lockStatus);
    const u32 lines = expand(mask);
    const u32 old = word_.load();
    // Lines outside the mask keep their old state: with 0xA050 kept, a write of 0x0030 under
    // 0x00F0 gives 0xA030. The lock is held from the load to the store, so two writes cannot lose
    // each other's lines.
    const u32 next = (expand(value) & lines) | (old & ~lines);
    if (next != old) {
      // Tells a call that was really made from one the frame left out without raising an error.
      bool sent = false;
      frame_.call<tDigController>(
          status,
          [&](tDigController& controller, tStatus2& s) {
            sent = true;
            controller.callMethod09(lines, next, s);
          },
          kPyrrinOutputInstance);
      // A word the board did not take is not the lines' state, and a retry must send it again.
      if (sent && status.isNotFatal()) word_.store(next);
    }
    // The deferred lines are switched on only once a write has gone through; until the board has
    // taken both, a retry of the write sends them again.
    if (pendingFirstWrite_ != 0 && lines != 0 && status.isNotFatal()) {
      // A write with an empty mask does not get this far, so it cannot switch on lines whose
      // values are still to come.
      if (deferredMask_ != 0) {
        const u32 deferred = expand(deferredMask_);
        frame_.call<tDigController>(
            status,
            [&](tDigController& controller, tStatus2& s) {
              controller.callMethod10(deferred, kModeOutput, s);
            },
            kPyrrinOutputInstance);
      }
      if (status.isNotFatal()) pendingFirstWrite_ = 0;
    }
  }
  if (lockStatus < 0) status.raise(lockStatus);
  return status.isNotFatal() ? 1 : 0;
}

void tVanticPyrrinImmedDigOutputPrimitive::configure(u32 mask, u32 mode, tStatus2& status) {
  // An empty mask changes nothing, not even the deferral.
  if (status.isFatal() || mask == 0) return;
  if (lock_ == nullptr) return status.raise(nERTRC100::kStatusMissingObject);
  i32 lockStatus = 0;
  {
    nKOSVA::tSyncLockGuard guard(*lock_, &lockStatus);
    // Making any line an input arms the deferral for the whole primitive: a later request for
    // outputs is only noted, and the next successful write sends it. The input request itself is
    // still sent at once.
    if (mode == kModeInput) pendingFirstWrite_ = 1;
    if (mode == kModeOutput && pendingFirstWrite_ != 0) {
      deferredMask_ = mask;
    } else {
      const u32 lines = expand(mask);
      const auto byte = static_cast<u8>(mode);
      frame_.call<tDigController>(
          status, [&](tDigController& controller, tStatus2& s) { controller.callMethod10(lines, byte, s); },
          kPyrrinOutputInstance);
    }
  }
  if (lockStatus < 0) status.raise(lockStatus);
}

// Through the deferral the lines that power up driven are switched on only once their values are out.
void tVanticPyrrinImmedDigOutputPrimitive::initialize(const tLineGroupConfig* config, u32 useConfig,
                                                      tStatus2& status) {
  const tLineGroupConfig record = useConfig != 0 && config != nullptr ? config[0] : kEightNotDriven;
  configure(record.inputMask & kPyrrinLines, kModeInput, status);
  configure(~record.inputMask & kPyrrinLines, kModeOutput, status);
  write(~record.inputMask & kPyrrinLines, record.values & ~record.inputMask & kPyrrinLines, status);
}

}  // namespace nACQPM
