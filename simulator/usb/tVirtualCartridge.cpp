/*
 * Models the firmware objects of the cartridge slots as three maps keyed by the request's
 * instance, the slot number. The constructor registers one handler per class; each handler takes
 * the lock, parses the arguments and changes its slot's state only once they have proved complete.
 * Tests read copies of that state, and leftOver tells what is still set up or running.
 */
#include "simulator/usb/tVirtualCartridge.h"

#include "platform/ertrc/statusCodes.h"

namespace nSim {

namespace {

constexpr u8 kMethod8 = 8, kMethod9 = 9, kMethod10 = 10, kMethod11 = 11, kMethod12 = 12, kMethod13 = 13;

}  // namespace

tVirtualCartridge::tVirtualCartridge(tVirtualUsbBoard& board) {
  board.onMethods(kMiscKey, {{kMethod8, tUsbSignature(6, kU32)}, {kMethod9, {}}},
                  [this](const tUsbRequest& r, tUsbReply& reply) { onMisc(r, reply); });
  board.onMethods(kProcessorKey,
                  {{kMethod8, {kU32, kU32Array}}, {kMethod9, {}}, {kMethod10, {}}, {kMethod11, {}}},
                  [this](const tUsbRequest& r, tUsbReply& reply) { onProcessor(r, reply); });
  board.onMethods(kControllerKey,
                  {{kMethod8, {}},
                   {kMethod9, {kU32, kU8, kU8, kU8, kU8}},
                   {kMethod12, {kU32, kU32, kU32, kU8}},
                   {kMethod13, {kU32}}},
                  [this](const tUsbRequest& r, tUsbReply& reply) { onController(r, reply); });
}

void tVirtualCartridge::onMisc(const tUsbRequest& request, tUsbReply& reply) {
  std::lock_guard guard(lock_);
  tMisc& misc = misc_[request.instance];
  // A release clears only the flag and leaves the words, so a test can still see what the last
  // set-up gave.
  if (request.method == kMethod9) {
    misc.configured = false;
    ++misc.releases;
    return;
  }
  tUsbArguments in(request.arguments);
  // The words are parsed into a local array first, so a request that is too short leaves the
  // earlier set-up as it was.
  std::array<u32, 6> words{};
  for (u32& word : words) word = in.u32At();
  if (!in.ok()) return reply.reject("six words were not given");
  misc.words = words;
  misc.configured = true;
  ++misc.setUps;
}

void tVirtualCartridge::onProcessor(const tUsbRequest& request, tUsbReply& reply) {
  std::lock_guard guard(lock_);
  tProcessor& processor = processor_[request.instance];
  switch (request.method) {
    case kMethod8: {
      tUsbArguments in(request.arguments);
      const u32 address = in.u32At();
      const u32 length = in.u32At();
      // The array length counts its own two bytes, then four for each word: 10 means two words.
      // Lengths below 2 give no words here and are rejected after the loop.
      const u32 count = length >= 2 ? (length - 2) / 4 : 0;
      std::map<u32, u32> written;
      // Addresses count words, not bytes: two words written at 0x100 go to 0x100 and 0x101. They
      // gather in a separate map so that a rejected request leaves the program memory untouched.
      for (u32 i = 0; i < count && in.ok(); ++i) written[address + i] = in.u32At();
      if (!in.ok() || length < 2 || (length - 2) % 4 != 0) return reply.reject("no whole words to write");
      for (const auto& [at, word] : written) processor.memory[at] = word;
      ++processor.writes;
      return;
    }
    case kMethod9:
      // A restart is only counted; whether the processor runs does not change.
      ++processor.restarts;
      return;
    case kMethod10:
      processor.running = true;
      ++processor.starts;
      return;
    // Method 11 is the only one left of those registered. A refused stop is not counted in stops.
    default:
      if (!processor.running)
        return reply.refuse(nERTRC100::kStatusInvalidRequest, "the processor is not running");
      processor.running = false;
      ++processor.stops;
      return;
  }
}

void tVirtualCartridge::onController(const tUsbRequest& request, tUsbReply& reply) {
  std::lock_guard guard(lock_);
  tController& controller = controller_[request.instance];
  tUsbArguments in(request.arguments);
  switch (request.method) {
    case kMethod8:
      // A reset returns all fields to their defaults except the reset count, so setUps and
      // releases start again from 0 as well.
      controller = tController{.resets = controller.resets + 1};
      return;
    case kMethod9: {
      const u32 options = in.u32At();
      std::array<u8, 4> bytes{};
      for (u8& each : bytes) each = in.u8At();
      // Leaving the switch by break leads to the invalid-request status at the end, with the
      // controller unchanged.
      if (!in.ok()) break;
      controller.options = options;
      controller.clockBytes = bytes;
      return;
    }
    case kMethod12: {
      const u32 divider = in.u32At();
      const u32 options = in.u32At();
      const u32 select = in.u32At();
      const u8 flag = in.u8At();
      if (!in.ok()) break;
      // The options must equal those method 9 stored last. On a mismatch nothing is stored and
      // setUps does not move.
      if (options != controller.options) {
        return reply.refuse(nERTRC100::kStatusInvalidRequest, "line options " + std::to_string(options) +
                                                                  ", where the controller's are " +
                                                                  std::to_string(controller.options));
      }
      controller.divider = divider;
      controller.select = select;
      controller.flag = flag;
      controller.configured = true;
      ++controller.setUps;
      return;
    }
    default: {
      const u32 options = in.u32At();
      if (!in.ok()) break;
      // A release naming other options is counted but leaves the controller set up, so leftOver
      // still reports it.
      if (options == controller.options) controller.configured = false;
      ++controller.releases;
      return;
    }
  }
  reply.status = nERTRC100::kStatusInvalidRequest;
}

std::string tVirtualCartridge::leftOver() {
  std::lock_guard guard(lock_);
  // Reports only the first thing found: miscellaneous controls, then processors, then controllers,
  // each in ascending slot order.
  for (const auto& [slot, misc] : misc_) {
    if (misc.configured)
      return "the miscellaneous control of slot " + std::to_string(slot) + " is still set up";
  }
  for (const auto& [slot, processor] : processor_) {
    if (processor.running) return "the processor of slot " + std::to_string(slot) + " still runs";
  }
  for (const auto& [slot, controller] : controller_) {
    if (controller.configured)
      return "the SPI controller of slot " + std::to_string(slot) + " is still set up";
  }
  return "";
}

tVirtualCartridge::tMisc tVirtualCartridge::misc(u16 slot) {
  std::lock_guard guard(lock_);
  // Indexing adds a default entry for a slot not seen before; leftOver passes over such an entry,
  // as nothing in it is set.
  return misc_[slot];
}

tVirtualCartridge::tProcessor tVirtualCartridge::processor(u16 slot) {
  std::lock_guard guard(lock_);
  return processor_[slot];
}

tVirtualCartridge::tController tVirtualCartridge::controller(u16 slot) {
  std::lock_guard guard(lock_);
  return controller_[slot];
}

}  // namespace nSim
