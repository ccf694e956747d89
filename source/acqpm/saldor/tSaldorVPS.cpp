/*
 * Controls one power-supply channel: setup at commit, level writes that can wait for the device's
 * signal, and read-backs that need a mode. writeLevel and update go through levelOperation, which
 * sends the request and waits on levelA_ and levelB_ against one shared deadline; onEvent sets
 * those events when the device reports. abort wakes such a wait through aborted_ and the same two
 * events. The wait flags are read from the stored configuration at the time of use, so changing
 * them needs no commit.
 */
#include "source/acqpm/saldor/tSaldorVPS.h"

#include "platform/stdsc/tDeviceGUIDStatusDescription.h"
#include "source/firmware/salfw/tVariablePowerSupply.h"

namespace nACQRT100 {

using nSALFW::tVariablePowerSupply;

namespace {

constexpr u16 kLevelAEvent = 3, kLevelBEvent = 4, kRailFaultEvent = 5;
// Keeps the low 10 bits of a level without reporting the loss: 0x7FF becomes 0x3FF and 0x400
// becomes 0.
constexpr u16 kLevelMask = 0x3FF;
constexpr u16 kFirstChannelRestLevel = 879, kRestLevel = 79;
constexpr u8 kRestArgument6 = 255;

}  // namespace

tSaldorVPS::tLevelEvent::tLevelEvent(tStatus2& status) {
  if (status.isFatal()) return;
  i32 code = 0;
  sync_ = nKOSVA::syncOpen({1, nKOSVA::kSyncKindSynchronizationEvent, 0}, &code);
  status.raise(code);
}

tSaldorVPS::tLevelEvent::~tLevelEvent() { nKOSVA::syncClose(sync_, nullptr); }

void tSaldorVPS::tLevelEvent::set() {
  if (sync_ != nullptr) sync_->set(nullptr);
}

void tSaldorVPS::tLevelEvent::reset() {
  if (sync_ != nullptr) sync_->reset(nullptr);
}

// False means a time-out and nothing else. A wait that failed answers true with the error in the
// status, so the caller has to test the status before taking the level as reached.
bool tSaldorVPS::tLevelEvent::wait(u32 timeoutMs, tStatus2& status) {
  if (sync_ == nullptr) {
    status.raise(nERTRC100::kStatusMissingObject);
    return true;
  }
  i32 code = 0;
  if (sync_->wait(timeoutMs, &code) == 1) return true;
  if (code == nKOSVA::kStatusSyncTimeout) return false;
  status.raise(code);
  return true;
}

tSaldorVPS::tSaldorVPS(const nOBMOD100::tGUID* guid, nVNTLB100::iMessageDispatcher* dispatcher,
                       nVNTLB100::iEventDispatcher* events, nVNTLB100::iVTIDPool* pool, u8 channel,
                       const tDriverDeviceContext* context, tStatus2& status)
    : tClassHead(guid, dispatcher, events, pool, context, status),
      channel_(channel),
      levelA_(status),
      levelB_(status) {
  // levelA_ and levelB_ are built before this line, so an event that arrives as soon as the
  // subscription exists has something to set.
  subscribe(kClassKey, channel, {1, 2, 3, 4, 5}, status);
  call<tVariablePowerSupply>(
      status, [](tVariablePowerSupply& s, tStatus2& st) { s.callMethod08(st); }, channel_);
}

tSaldorVPS::~tSaldorVPS() { unsubscribe(); }

void tSaldorVPS::setConfiguration(const tVPSConfig& configuration, tStatus2& status) {
  if (status.isNotFatal()) configuration_ = configuration;
}

// Sends the same request as writeLevel, but directly and with 0 for both wait flags, so it neither
// waits for a level nor uses the timer. The stored configuration stays as it is.
void tSaldorVPS::reset(tStatus2& status) {
  const u16 level = channel_ == 0 ? kFirstChannelRestLevel : kRestLevel;
  call<tVariablePowerSupply>(
      status,
      [&](tVariablePowerSupply& s, tStatus2& st) { s.callMethod13(level, 0, 0, 0, 0, kRestArgument6, st); },
      channel_);
}

void tSaldorVPS::sendSetup(u8 enable, tStatus2& status) {
  const tVPSConfig& c = configuration_;
  call<tVariablePowerSupply>(
      status,
      [&](tVariablePowerSupply& s, tStatus2& st) {
        s.callMethod11(c.setupA, enable, static_cast<u8>(c.deferred), st);
      },
      channel_);
}

void tSaldorVPS::commit(tStatus2& status) {
  commitBy(
      status, [this](tStatus2& s) { sendSetup(static_cast<u8>(configuration_.enable), s); },
      [this](tStatus2& s) { uncommit(s); });
}

void tSaldorVPS::uncommit(tStatus2& status) {
  call<tVariablePowerSupply>(
      status, [](tVariablePowerSupply& s, tStatus2& st) { s.callMethod12(st); }, channel_);
}

void tSaldorVPS::abort(tStatus2& status) {
  if (status.isFatal()) return;
  tStatus2 asking;
  nVNTLB100::iVTIDReserver* reserver = callReserver();
  // Asked before the abort, because aborting gives the id back. The query has its own status, so
  // its failure does not prevent the abort.
  const bool outstanding = reserver != nullptr && reserver->isOutstanding(asking) != 0;
  tSaldorInstrument::abort(status);
  if (!outstanding) return;
  // The flag goes first: a waiter woken by set() reads aborted_ next, and on finding 0 it would
  // take the level as reached.
  aborted_.store(1);
  levelA_.set();
  levelB_.set();
}

// With a 500 ms time-out and 180 ms gone the answer is 320; from 500 ms on it is 0, so the
// subtraction cannot wrap.
u32 tSaldorVPS::remainingMs(u32 timeoutMs) const {
  if (timeoutMs == kNoTimeout) return kNoTimeout;
  i32 ignored = 0;
  const u64 elapsed = levelTimer_.getElapsedTime(nKOSVA::kTimeUnitMilliseconds, &ignored);
  return elapsed >= timeoutMs ? 0 : static_cast<u32>(timeoutMs - elapsed);
}

void tSaldorVPS::raiseTimedOut(tStatus2& status) const {
  nSTDSC100::raiseForDevice(status, nERTRC100::kStatusLevelTimedOut, guid());
}

void tSaldorVPS::waitForLevel(tLevelEvent& event, u32 timeoutMs, tStatus2& status) {
  if (status.isFatal()) return;
  if (!event.wait(remainingMs(timeoutMs), status)) return raiseTimedOut(status);
  // An event set by abort looks like a reached level; the flag tells the two apart.
  if (aborted_.load() != 0) status.raise(nERTRC100::kStatusReservationCancelled);
}

// The waits run one after the other, and B gets the time that A left. If A fails, the call for B
// returns at once on the fatal status.
void tSaldorVPS::waitForLevels(u32 timeoutMs, tStatus2& status) {
  if (configuration_.waitEventA != 0) waitForLevel(levelA_, timeoutMs, status);
  if (configuration_.waitEventB != 0) waitForLevel(levelB_, timeoutMs, status);
}

// Sends and waits inside one firmware call frame, so the transaction id stays held during the wait
// and abort finds it outstanding. Timer codes go into a local and do not affect the status.
template <class Send>
void tSaldorVPS::levelOperation(u32 timeoutMs, bool waits, tStatus2& status, Send send) {
  if (status.isFatal()) return;
  aborted_.store(0);
  call<tVariablePowerSupply>(
      status,
      [&](tVariablePowerSupply& supply, tStatus2& s) {
        i32 timing = 0;
        levelTimer_.reset();
        if (timeoutMs != kNoTimeout)
          levelTimer_.setTimeout(timeoutMs, nKOSVA::kTimeUnitMilliseconds, &timing);
        levelTimer_.start(&timing);
        send(supply, s);
        if (waits) waitForLevels(timeoutMs, s);
        // Catches an operation that finished late without a wait timing out, such as a deferred
        // write whose request alone used up the time. The request has been sent by then and is not
        // taken back.
        if (s.isNotFatal() && timeoutMs != kNoTimeout &&
            levelTimer_.getElapsedTime(levelTimer_.getTimeoutUnit(), &timing) >= levelTimer_.getTimeout()) {
          raiseTimedOut(s);
        }
        levelTimer_.stop(&timing);
      },
      channel_);
}

void tSaldorVPS::writeLevel(const u16* level, u32 timeoutMs, tStatus2& status) {
  if (status.isFatal()) return;
  if (level == nullptr) return status.raise(nERTRC100::kStatusMissingObject);
  const tVPSConfig& c = configuration_;
  const u16 value = static_cast<u16>(*level & kLevelMask);
  // A deferred write returns once it is sent; the waiting is left to a later update.
  levelOperation(timeoutMs, c.deferred == 0, status, [&](tVariablePowerSupply& supply, tStatus2& s) {
    // Cleared before sending: a signal left by an earlier write or an abort would end the wait at
    // once, and clearing after the send could erase this write's own signal.
    if (c.waitEventA != 0) levelA_.reset();
    if (c.waitEventB != 0) levelB_.reset();
    supply.callMethod13(value, c.levelArg2, c.waitEventA, c.waitEventB, c.levelArg5, c.levelArg6, s);
  });
}

// With send 0 it sends nothing and just waits for the configured events. It does not clear them,
// so a level signalled since the last writeLevel can satisfy the wait.
void tSaldorVPS::update(u32 send, u32 timeoutMs, tStatus2& status) {
  levelOperation(timeoutMs, true, status, [send](tVariablePowerSupply& supply, tStatus2& s) {
    if (send != 0) supply.callMethod14(s);
  });
}

// The low 16 bits of first travel but all of it is stored: 0x10001 is sent as 1. A failed call
// leaves the former mode in force.
void tSaldorVPS::setMode(u32 first, u16 second, u16 third, tStatus2& status) {
  if (status.isFatal()) return;
  call<tVariablePowerSupply>(
      status,
      [&](tVariablePowerSupply& s, tStatus2& st) {
        s.callMethod09(static_cast<u16>(first), second, third, st);
      },
      channel_);
  if (status.isNotFatal()) storeMode(first);
}

u16 tSaldorVPS::readValue(tStatus2& status) {
  if (!requireMode(status)) return 0;
  u16 value = 0;
  call<tVariablePowerSupply>(
      status, [&](tVariablePowerSupply& s, tStatus2& st) { s.callMethod10(value, st); }, channel_);
  return status.isFatal() ? 0 : value;
}

u32 tSaldorVPS::onEvent(u16, u16, u16 eventId, i32, std::span<const u8>, tStatus2& status) {
  if (status.isFatal()) return 0;
  switch (eventId) {
    case kLevelAEvent:
      levelA_.set();
      break;
    case kLevelBEvent:
      levelB_.set();
      break;
    // Goes to the done observer; levelA_ and levelB_ are not set, so a fault does not pass for a
    // reached level.
    case kRailFaultEvent:
      reportFault(nERTRC100::kStatusChannelRailFault, status);
      break;
    default:
      status.raise(nERTRC100::kStatusInvalidRequest);
      break;
  }
  return 1;
}

}  // namespace nACQRT100
