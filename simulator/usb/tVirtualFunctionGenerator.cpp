/*
 * Answers the generator's requests on the board from one state record, which tests read through
 * state() and leftOver(). The constructor registers a single handler for methods 8 to 14 with
 * their argument shapes, and requests and test calls take turns under one lock. The handler
 * enforces the order: start-up, then configuration, then run, with the release in method 13 ending
 * both run and configuration.
 */
#include "simulator/usb/tVirtualFunctionGenerator.h"

#include "platform/ertrc/statusCodes.h"

namespace nSim {

tVirtualFunctionGenerator::tVirtualFunctionGenerator(tVirtualUsbBoard& board) : board_(board) {
  board.onMethods(kKey,
                  {{8, {}},
                   {9, {kU16, kU16, kU8}},
                   {10, {}},
                   {11, {kU32, kU32, kU16, kU16, kU16, kU8, kU8}},
                   {12, {}},
                   {13, {}},
                   {14, {}}},
                  [this](const tUsbRequest& r, tUsbReply& reply) { onRequest(r, reply); });
}

tVirtualFunctionGenerator::tState tVirtualFunctionGenerator::state() {
  std::lock_guard guard(lock_);
  return state_;
}

std::string tVirtualFunctionGenerator::leftOver() {
  std::lock_guard guard(lock_);
  if (state_.running) return "the function generator still runs";
  return state_.configured ? "the function generator is still configured" : "";
}

void tVirtualFunctionGenerator::setFlags(u8 first, u8 second) {
  std::lock_guard guard(lock_);
  flags_ = {first, second};
}

// Takes no lock, as it touches only the board reference and none of the guarded state.
void tVirtualFunctionGenerator::raiseFault(u16 eventId) { board_.raiseEvent(kKey, 0, eventId, 0); }

void tVirtualFunctionGenerator::onRequest(const tUsbRequest& request, tUsbReply& reply) {
  std::lock_guard guard(lock_);
  if (request.method != 8 && state_.startUps == 0)
    return reply.refuse(nERTRC100::kStatusInvalidRequest, "the generator has not started up");
  tUsbArguments in(request.arguments);
  switch (request.method) {
    case 8:
      ++state_.startUps;
      break;
    case 9: {
      const u16 first = in.u16At();
      const u16 second = in.u16At();
      const u8 mode = in.u8At();
      // The values are stored only once all three have parsed, so a malformed request leaves the
      // previous mode whole.
      if (!in.ok()) break;
      state_.first = first;
      state_.second = second;
      state_.mode = mode;
      break;
    }
    // With configuration[1] 1000, mode 2, first 300 and second 100 the reply is 2000 and 200. The
    // span is cut to 16 bits, so first 100 and second 300 give 65336.
    case 10:
      // The read-back: the configuration's second argument scaled by the mode, and the span from the
      // mode's second value up to its first.
      reply.u32Value(state_.configuration[1] * state_.mode).u16Value(u16(state_.first - state_.second));
      break;
    case 11: {
      // A braced list evaluates its elements left to right, which keeps the reads in the order of
      // the arguments.
      std::array<u32, 7> words{in.u32At(), in.u32At(), in.u16At(), in.u16At(),
                               in.u16At(), in.u8At(),  in.u8At()};
      if (!in.ok()) break;
      state_.configuration = words;
      state_.configured = true;
      // A new configuration drops the mode, so the scaled value reads back as 0 until method 9
      // sets one.
      state_.mode = 0;
      break;
    }
    case 12:
      if (!state_.configured)
        return reply.refuse(nERTRC100::kStatusInvalidRequest, "the generator is not configured");
      state_.running = true;
      ++state_.runs;
      break;
    case 13:
      // Counts only releases that ended a run; a release of an idle generator leaves the count
      // alone.
      if (state_.running) ++state_.stops;
      state_.running = false;
      state_.configured = false;
      break;
    case 14:
      reply.u8Value(flags_[0]).u8Value(flags_[1]);
      break;
    default:
      break;
  }
}

}  // namespace nSim
