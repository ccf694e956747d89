#include "simulator/usb/tVirtualPowerSupply.h"

#include "platform/ertrc/statusCodes.h"

namespace nSim {

namespace {

constexpr u16 kSettledA = 3, kSettledB = 4, kRailFault = 5;
// The read-backs a mode chooses by its first value: 0 and 1 the level at the output.
constexpr u16 kReadAsked = 2;

}  // namespace

tVirtualPowerSupply::tVirtualPowerSupply(tVirtualUsbBoard& board, u16 channels)
    : board_(board), channelCount_(channels) {
  board.onMethods(kKey,
                  {{8, {}},
                   {9, {kU16, kU16, kU16}},
                   {10, {}},
                   {11, {kU8, kU8, kU8}},
                   {12, {}},
                   {13, {kU16, kU16, kU32, kU32, kU16, kU8}},
                   {14, {}}},
                  [this](const tUsbRequest& r, tUsbReply& reply) { onRequest(r, reply); });
}

tVirtualPowerSupply::tChannel tVirtualPowerSupply::channel(u16 channel) {
  std::lock_guard guard(lock_);
  return channels_[channel];
}

std::string tVirtualPowerSupply::leftOver() {
  std::lock_guard guard(lock_);
  for (const auto& [number, each] : channels_) {
    if (each.configured) return "supply channel " + std::to_string(number) + " is still set up";
  }
  return "";
}

void tVirtualPowerSupply::holdSettling(bool hold) {
  std::lock_guard guard(lock_);
  hold_ = hold;
}

void tVirtualPowerSupply::raiseRailFault(u16 channel) { board_.raiseEvent(kKey, channel, kRailFault, 0); }

void tVirtualPowerSupply::settle(u16 channel, u16 level, tWaits waits,
                                 std::vector<std::pair<u16, u16>>& events) {
  // A disabled output keeps its level.
  if (channels_[channel].enable != 0) channels_[channel].levels.push_back(level);
  if (hold_) return;
  if (waits.a != 0) events.emplace_back(channel, kSettledA);
  if (waits.b != 0) events.emplace_back(channel, kSettledB);
}

void tVirtualPowerSupply::onRequest(const tUsbRequest& request, tUsbReply& reply) {
  if (request.instance >= channelCount_)
    return reply.reject("no supply channel " + std::to_string(request.instance));
  std::vector<std::pair<u16, u16>> events;
  {
    std::lock_guard guard(lock_);
    tChannel& channel = channels_[request.instance];
    if (request.method != 8 && channel.startUps == 0) {
      return reply.refuse(nERTRC100::kStatusInvalidRequest,
                          "supply channel " + std::to_string(request.instance) + " has not started up");
    }
    tUsbArguments in(request.arguments);
    switch (request.method) {
      case 8:
        ++channel.startUps;
        break;
      case 9: {
        const std::array<u16, 3> mode{in.u16At(), in.u16At(), in.u16At()};
        if (!in.ok()) break;
        if (mode[0] > kReadAsked) return reply.reject("no read-back " + std::to_string(mode[0]));
        channel.mode = mode;
        break;
      }
      case 10:
        // The read-back that the mode's first value chose: the level last asked for, or the level at
        // the output.
        if (channel.mode[0] == kReadAsked) {
          reply.u16Value(channel.asked);
        } else {
          reply.u16Value(channel.levels.empty() ? 0 : channel.levels.back());
        }
        break;
      case 11: {
        const u8 setup = in.u8At(), enable = in.u8At(), deferred = in.u8At();
        if (!in.ok()) break;
        if (enable > 1)
          return reply.reject("an enable setting of " + std::to_string(enable) + ", neither 0 nor 1");
        channel.setup = setup;
        channel.enable = enable;
        channel.deferred = deferred;
        channel.configured = true;
        break;
      }
      case 12:
        channel.configured = false;
        ++channel.releases;
        break;
      case 13: {
        const u16 level = in.u16At();
        in.u16At();
        const tWaits waits{in.u32At(), in.u32At()};
        in.u16At();
        in.u8At();
        if (!in.ok()) break;
        channel.asked = level;
        if (channel.configured && channel.deferred != 0) {
          channel.pending = true;
          channel.pendingLevel = level;
          pendingWaits_[request.instance] = waits;
          break;
        }
        settle(request.instance, level, waits, events);
        break;
      }
      case 14:
        ++channel.updates;
        for (auto& [number, each] : channels_) {
          if (!each.pending) continue;
          each.pending = false;
          settle(number, each.pendingLevel, pendingWaits_[number], events);
        }
        break;
      default:
        break;
    }
  }
  for (const auto& [channel, eventId] : events) board_.raiseEvent(kKey, channel, eventId, 0);
}

}  // namespace nSim
