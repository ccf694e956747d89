/*
 * Routes one board interrupt to the handlers registered by source number. handleInterrupt walks
 * groups A and B, the command group and change detection, calls the primary handlers of armed
 * sources whose condition holds, and acknowledges what they claim. A primary that answers deferred
 * leaves a mark in pending_, which handleDeferredInterrupt later collects to run the secondary
 * handlers outside interrupt level. Arming goes through the kArms table and must agree with the
 * service tables below it. Three guards divide the state: lock_ for the connection, the interrupt
 * synchronization for primaries and pending marks, and passLock_ for secondaries and the running
 * pass.
 */
#include "source/acqrl/tZarvoInterruptDispatcher.h"

#include <initializer_list>
#include <span>
#include <utility>

namespace nACQPM {

namespace {

using nACQRT100::bit;
using nACQRT100::tZarvoMap;
using tField = nACQRT100::nZarvo::tField;
using tRegister = nACQRT100::nZarvo::tRegister;
namespace nSource = nZarvoInterruptSource;

constexpr tRegister kGroupEnables = tZarvoMap::reg(42);
constexpr tField kGroupAEnable = tZarvoMap::field(kGroupEnables, bit(11));
constexpr tField kGroupBEnable = tZarvoMap::field(kGroupEnables, bit(15));
constexpr tRegister kEnablesA = tZarvoMap::reg(40);
constexpr tRegister kStatusA = tZarvoMap::reg(15);
constexpr tRegister kAcknowledgeA = tZarvoMap::reg(39);
constexpr tRegister kEnablesB = tZarvoMap::reg(43);
constexpr tRegister kStatusB = tZarvoMap::reg(30);
constexpr tRegister kAcknowledgeB = tZarvoMap::reg(41);
constexpr tRegister kEnablesC = tZarvoMap::reg(68);
constexpr tRegister kStatusC = tZarvoMap::reg(70);
constexpr tField kCommandGroupEnable = tZarvoMap::field(tZarvoMap::reg(71), bit(0));
constexpr tRegister kCommandGroupStatus = tZarvoMap::reg(72);
constexpr tRegister kCommand = tZarvoMap::reg(103);
constexpr tRegister kCommandStatus = tZarvoMap::reg(102);
constexpr tRegister kCounterEvents = tZarvoMap::reg(46);
constexpr tRegister kChangeEnable = tZarvoMap::reg(112);
constexpr tRegister kChangeDisable = tZarvoMap::reg(113);
constexpr tRegister kChangeAcknowledge1 = tZarvoMap::reg(114);
constexpr tRegister kChangeAcknowledge2 = tZarvoMap::reg(115);
constexpr tRegister kChangeStatus1 = tZarvoMap::reg(109);
constexpr tRegister kChangeStatus2 = tZarvoMap::reg(111);

// These shorthands name one enable bit of a group: a(7) is bit 7 of register 40, b(7) bit 7 of
// register 43, c(0) bit 0 of register 68.
consteval tField a(u32 k) { return tZarvoMap::field(kEnablesA, bit(k)); }
consteval tField b(u32 k) { return tZarvoMap::field(kEnablesB, bit(k)); }
consteval tField c(u32 k) { return tZarvoMap::field(kEnablesC, bit(k)); }

// A counter's interrupt needs both enable bits of its control register; its status shows it in bit 15.
struct tCounter {
  tField enable;
  tField gate;
  tRegister status;
  tField clearedOnEnable;  // a bit of A or B that arming the counter clears
  tRegister acknowledge;
};
// Entry 0 belongs to kCompoundA and is acknowledged through group A's register, entry 1 to
// kCompoundB through group B's. kArms refers to them by these indexes, so the order matters.
constexpr tCounter kCounters[2] = {
    {tZarvoMap::field(tZarvoMap::reg(52), bit(0)), tZarvoMap::field(tZarvoMap::reg(52), bit(2)),
     tZarvoMap::reg(54), a(8), kAcknowledgeA},
    {tZarvoMap::field(tZarvoMap::reg(53), bit(0)), tZarvoMap::field(tZarvoMap::reg(53), bit(2)),
     tZarvoMap::reg(55), b(10), kAcknowledgeB},
};
constexpr tField kCBits[4] = {c(0), c(1), c(2), c(3)};
constexpr u32 kCounterFired = 0x8000;
// Bit 15 of status A and of status B; while it is clear the group is left after that single read.
constexpr u32 kSummary = 0x8000;
constexpr u32 kAllLines = 0xFFFFFFFF;
constexpr u32 kAcknowledgeCounter = 0x8000;

// Command strobes that disable the strobed sources, written at construction in this order.
constexpr u32 kDisableAllStrobes[] = {0x2000, 0x0200, 0x0800, 0x0080, 0x20000};

// How a source is armed.
enum class tArm : u8 { none, bit, strobe, counter, change };
// The two members of a pair share their strobe words, so the flag named here follows the last arm
// or disarm of either member, while enabled_ still tells the members apart.
enum class tPair : u8 { none, strobed8, strobed6 };
struct tArmRow {
  tArm arm = tArm::none;
  tField enable{};  // bit: its enable bit
  u32 onStrobe = 0;
  u32 offStrobe = 0;
  tPair pair = tPair::none;
  u32 counter = 0;
};
constexpr tArmRow onBit(tField f) { return {tArm::bit, f, 0, 0, tPair::none, 0}; }
// The off words used in kArms are the same ones kDisableAllStrobes writes at construction; a new
// strobed source needs its off word in both places.
constexpr tArmRow onStrobe(u32 on, u32 off, tPair pair = tPair::none) {
  return {tArm::strobe, {}, on, off, pair, 0};
}
constexpr tArmRow onCounter(u32 counter) { return {tArm::counter, {}, 0, 0, tPair::none, counter}; }

// By source number.
constexpr tArmRow kArms[tZarvoInterruptDispatcher::kSourceCount] = {
    onBit(a(7)),
    onBit(a(5)),
    onBit(a(5)),
    onBit(a(0)),
    {},
    {},
    onBit(a(3)),
    onBit(a(4)),
    onBit(b(0)),
    onBit(b(8)),
    onBit(c(0)),
    onBit(c(1)),
    onBit(c(2)),
    onBit(c(3)),
    onBit(b(5)),
    onBit(b(1)),
    {},
    {},
    onBit(b(6)),
    {},
    onBit(b(2)),
    onStrobe(0x1000, 0x2000),
    onStrobe(0x0100, 0x0200, tPair::strobed8),
    onStrobe(0x0100, 0x0200, tPair::strobed8),
    onStrobe(0x0400, 0x0800),
    onStrobe(0x0040, 0x0080, tPair::strobed6),
    onStrobe(0x0040, 0x0080, tPair::strobed6),
    onStrobe(0x10000, 0x20000),
    {tArm::change},
    onCounter(0),
    onBit(a(6)),
    onCounter(1),
    onBit(b(9)),
};

// Tells where a row's statusBit is looked up: in the group's status, in the group's status unless
// busy() holds, in register 46, or nowhere for a counter, which has its own status register.
enum class tCondition : u8 { statusBit, statusBitUnlessBusy, counterEvent, counter };

// A source of group A or B served from its status register.
struct tServiceRow {
  // For a counter row, enable and statusBit stay unused and kCounters supplies the fields instead.
  // Row kB4 is the one whose bit 2 is looked up in register 46 and not in the group status.
  u32 source;
  tField enable;
  u32 statusBit;
  tCondition condition;
  u32 acknowledge;  // 0: none
};

// In service order.
constexpr tServiceRow kGroupA[] = {
    {nSource::kA0, a(0), 6, tCondition::statusBit, 0x0100},
    {nSource::kA1, a(1), 7, tCondition::statusBit, 0x0200},
    {nSource::kA2, a(2), 8, tCondition::statusBit, 0x0400},
    {nSource::kA3, a(3), 5, tCondition::statusBit, 0x0800},
    {nSource::kA4, a(4), 4, tCondition::statusBit, 0x1000},
    {nSource::kCompoundA, {}, 0, tCondition::counter, kAcknowledgeCounter},
    {nSource::kA6, a(6), 3, tCondition::statusBit, 0x4000},
};
constexpr tServiceRow kGroupB[] = {
    {nSource::kB0, b(0), 7, tCondition::statusBit, 0x0100},
    {nSource::kB5, b(5), 9, tCondition::statusBit, 0x2000},
    {nSource::kB8, b(8), 1, tCondition::statusBitUnlessBusy, 0},
    {nSource::kB1, b(1), 8, tCondition::statusBit, 0x0200},
    {nSource::kB3, b(3), 10, tCondition::statusBit, 0x0800},
    {nSource::kB4, b(4), 2, tCondition::counterEvent, 0x1000},
    {nSource::kB6, b(6), 6, tCondition::statusBit, 0x0080},
    {nSource::kB2, b(2), 5, tCondition::statusBit, 0x0400},
    {nSource::kCompoundB, {}, 0, tCondition::counter, kAcknowledgeCounter},
    {nSource::kB9, b(9), 3, tCondition::statusBit, 0x4000},
};
// Source 4 of A also takes back the acknowledge of A bit 3's source when that one is not armed.
constexpr u32 kAlsoAcknowledgedForA4 = 0x0800;

// Sources served from the command status, in service order after the two pairs.
struct tStrobedRow {
  u32 source;
  u32 statusBit;
};
constexpr tStrobedRow kStrobed[] = {
    {nSource::kStrobed12, 18}, {nSource::kStrobed10, 2}, {nSource::kStrobed6c, 0}};

// What one serviced source adds to the answer: 1 deferred work owed, 2 handled, 0 nothing.
constexpr u32 kOwed = 1, kHandled = 2;
// An answer other than not-mine or deferred counts as handled.
u32 contribution(u32 answer) {
  if (answer == nIRQSV100::kInterruptNotMine) return 0;
  return answer == nIRQSV100::kInterruptHandledDeferred ? kOwed : kHandled;
}
// Owed work outranks handled, although its number is smaller, so this can't be a plain maximum:
// combining 2 with 1 gives 1, and 2 with 0 gives 2.
u32 combine(u32 left, u32 right) {
  if (left == kOwed || right == kOwed) return kOwed;
  return left == kHandled || right == kHandled ? kHandled : 0;
}
constexpr bool isSet(u32 value, u32 k) { return ((value >> k) & 1) != 0; }
// The condition of source 0 and the busy state source B8 waits out: bits 14 and 13 against bit 12.
constexpr bool source0Condition(u32 statusA) {
  // 0x1000 gives false because only bit 12 is set; 0x3000 gives true through bit 13, and 0 gives
  // true because bit 12 is clear.
  return isSet(statusA, 14) || isSet(statusA, 13) || !isSet(statusA, 12);
}
// True for bits 14 and 13 set with bit 12 clear: 0x6000 is busy, 0x7000 and 0x2000 are not.
constexpr bool busy(u32 status) { return (status & 0x7000) == 0x6000; }

// A null status means the caller collects no errors, so work goes ahead.
bool holdsError(const tStatus2* status) { return status != nullptr && status->isFatal(); }

nIRQSV100::tInterruptArguments arguments(std::initializer_list<u32> values) {
  nIRQSV100::tInterruptArguments result;
  for (const u32 value : values) result.values[result.count++] = value;
  return result;
}
u32 flagOf(bool on) { return on ? 1 : 0; }

}  // namespace

// The map must not be null, since its bus is fetched at once. Neither map nor bus is released by
// the destructor, so both have to outlive this object.
tZarvoInterruptDispatcher::tZarvoInterruptDispatcher(nACQRT100::tZarvo* map, u32 connectionParameter,
                                                     tStatus2& status)
    : map_(map), bus_(map->getBus()), connectionParameter_(connectionParameter) {
  i32 code = 0;
  lock_ = nKOSVA::syncOpen(nKOSVA::tSyncParam{1, nKOSVA::kSyncKindLock, 0}, &code);
  // A negative code from syncOpen is passed on as it is; otherwise a general error stands in for
  // it. With lock_ null, connect and disconnect return 0 and isConnected returns false.
  if (lock_ == nullptr) status.raise(code < 0 ? code : nERTRC100::kStatusInvalidRequest);
  if (status.isFatal()) return;
  for (const u32 value : kDisableAllStrobes) strobe(value, &status);
}

tZarvoInterruptDispatcher::~tZarvoInterruptDispatcher() {
  // Forced, because handlers may still be registered. It has to come before syncClose, as
  // disconnect takes lock_ itself.
  disconnect(nullptr, 1);
  nKOSVA::syncClose(lock_, nullptr);
}

// Returns 1 when this call attempted the connection and 0 when there was one already or no lock
// exists. Whether the attempt worked is told by the status alone.
u32 tZarvoInterruptDispatcher::connect(tStatus2& status) {
  if (lock_ == nullptr) return 0;
  // Ends: the lock is held only for the length of a connect, a disconnect or an isConnected.
  nKOSVA::tSyncLockGuard guard(*lock_, nullptr);
  if (handle_ != 0) return 0;
  handle_ =
      bus_->connectInterrupt(0x7FFFFFFF, connectionParameter_, &primaryHandler_, &secondaryHandler_, status);
  // The groups are switched on after the handlers are connected, so that no interrupt is let
  // through before there is someone to serve it.
  if (status.isNotFatal()) bus_->synchronizeWithInterrupt([&] { enableGroups(&status); }, status);
  return 1;
}

u32 tZarvoInterruptDispatcher::disconnect(tStatus2* status, u32 forced) {
  if (lock_ == nullptr) return 0;
  nKOSVA::tSyncLockGuard guard(*lock_, nullptr);
  if (handle_ == 0) return 0;
  // An unforced call gives way while some source still has a primary handler, so several users can
  // each ask for a disconnect and only the one that finds the table empty gets it.
  if (forced == 0) {
    for (const auto& entry : primary_) {
      if (entry.load() != nullptr) return 0;
    }
  }
  tStatus2 scratch;
  // The groups go off before the connection does, the reverse of connect, so the board stops
  // asking before its handler is gone.
  bus_->synchronizeWithInterrupt([&] { disableGroups(status); }, status != nullptr ? *status : scratch);
  bus_->disconnectInterrupt(&handle_, status);
  // Cleared whatever disconnectInterrupt reported, so a later connect starts afresh.
  handle_ = 0;
  return 1;
}

bool tZarvoInterruptDispatcher::isConnected() {
  if (lock_ == nullptr) return false;
  nKOSVA::tSyncLockGuard guard(*lock_, nullptr);
  return handle_ != 0;
}

// The secondary is stored before the primary, so a primary that answers deferred on its very first
// interrupt already has its secondary in place.
void tZarvoInterruptDispatcher::setHandlers(u32 source, nIRQSV100::iInterruptHandler* primary,
                                            nIRQSV100::iSecondaryInterruptHandler* secondary,
                                            tStatus2& status) {
  if (status.isFatal()) return;
  if (source >= kSourceCount) return status.raise(nERTRC100::kStatusOutOfRange);
  {
    // Under passLock_ the store can't fall between the deferred pass's load of the entry and its
    // setting of running_.
    std::lock_guard guard(passLock_);
    secondary_[source].store(secondary);
  }
  setPrimaryHandler(source, primary, status);
}

void tZarvoInterruptDispatcher::setPrimaryHandler(u32 source, nIRQSV100::iInterruptHandler* primary,
                                                  tStatus2& status) {
  if (status.isFatal()) return;
  if (source >= kSourceCount) return status.raise(nERTRC100::kStatusOutOfRange);
  // The swap is synchronized with the interrupt, so it does not happen in the middle of a service
  // pass.
  bus_->synchronizeWithInterrupt([&] { primary_[source].store(primary); }, status);
}

void tZarvoInterruptDispatcher::clearPrimaryHandler(u32 source, tStatus2& status) {
  if (source >= kSourceCount) return status.raise(nERTRC100::kStatusOutOfRange);
  // Clearing happens whatever the status holds: the owner is about to go.
  tStatus2 scratch;
  bus_->synchronizeWithInterrupt([&] { primary_[source].store(nullptr); }, scratch);
}

// Once this returns on a thread other than the pass's, the owner of both handlers may be
// destroyed. The primary goes first so that it can't mark new deferred work, then the secondary,
// and last comes the wait for a secondary call already under way.
void tZarvoInterruptDispatcher::clearHandlers(u32 source, tStatus2& status) {
  clearPrimaryHandler(source, status);
  // clearPrimaryHandler has already raised the range error; this only keeps the index below in
  // bounds.
  if (source >= kSourceCount) return;
  // A unique_lock, because the wait must release passLock_ for the pass to reset running_. A
  // secondary that clears its own source runs on the pass thread and skips the wait, which would
  // otherwise never end.
  std::unique_lock guard(passLock_);
  secondary_[source].store(nullptr);
  // Ends: the secondary call in progress returns, and the pass starts none on a cleared entry.
  if (passThread_ != std::this_thread::get_id()) passDone_.wait(guard, [&] { return running_ != source; });
}

void tZarvoInterruptDispatcher::setBit(tField field, bool on, tStatus2* status) {
  if (!holdsError(status)) map_->setAndFlush(field, on ? 1 : 0, 0, status);
}

void tZarvoInterruptDispatcher::strobe(u32 value, tStatus2* status) { map_->strobe(kCommand, value, status); }

bool tZarvoInterruptDispatcher::isSource0Enabled() { return fieldSet(a(7)); }
bool tZarvoInterruptDispatcher::isSource1Or2Enabled() { return fieldSet(a(5)); }
// Sources 1 and 2 share one acknowledge, the same 0x2000 that serviceSources1And2 sends.
void tZarvoInterruptDispatcher::acknowledgeSource1And2(tStatus2* status) {
  map_->strobe(kAcknowledgeA, 0x2000, status);
}

// Takes the word from the first row of kGroupA, so the kA0 row must stay first there.
void tZarvoInterruptDispatcher::acknowledgeInterruptA0(tStatus2* status) {
  map_->strobe(kAcknowledgeA, kGroupA[0].acknowledge, status);
}

u32 tZarvoInterruptDispatcher::readSource0Condition(tStatus2& status) {
  return source0Condition(map_->refresh(kStatusA, &status)) ? 1 : 0;
}

u32 tZarvoInterruptDispatcher::readSource1Status(tStatus2& status) {
  return isSet(map_->refresh(kStatusA, &status), 10) ? 1 : 0;
}

void tZarvoInterruptDispatcher::enableSource0(tStatus2* status) { enable(nSource::kA7, status); }
void tZarvoInterruptDispatcher::enableSource1(tStatus2* status) { enable(nSource::kA5b, status); }
void tZarvoInterruptDispatcher::disableSource0(tStatus2* status) { disable(nSource::kA7, status); }
void tZarvoInterruptDispatcher::disableSource1(tStatus2* status) { disable(nSource::kA5b, status); }

void tZarvoInterruptDispatcher::enableGroups(tStatus2* status) {
  setBit(kGroupAEnable, true, status);
  setBit(kGroupBEnable, true, status);
  setBit(kCommandGroupEnable, true, status);
}

void tZarvoInterruptDispatcher::disableGroups(tStatus2* status) {
  setBit(kGroupAEnable, false, status);
  setBit(kGroupBEnable, false, status);
  setBit(kCommandGroupEnable, false, status);
}

// Indexes kArms without a check, so source must be below kSourceCount. Sources with an empty row,
// such as 4 and 5, change nothing, not even enabled_.
void tZarvoInterruptDispatcher::arm(u32 source, bool on, tStatus2* status) {
  if (holdsError(status)) return;
  const tArmRow& row = kArms[source];
  switch (row.arm) {
    case tArm::none:
      return;
    case tArm::bit:
      setBit(row.enable, on, status);
      break;
    case tArm::strobe:
      strobe(on ? row.onStrobe : row.offStrobe, status);
      // serviceCommandGroup looks at a pair only while its flag is set, and then at enabled_ for
      // each member.
      if (row.pair == tPair::strobed8) pair22And23_ = on;
      if (row.pair == tPair::strobed6) pair25And26_ = on;
      break;
    case tArm::counter: {
      const tCounter& counter = kCounters[row.counter];
      // Both bits move together, because service requires both. The third field is cleared on
      // disarming as well as on arming: bit 8 of register 40 for counter 0, bit 10 of register 43
      // for counter 1.
      setBit(counter.enable, on, status);
      setBit(counter.gate, on, status);
      setBit(counter.clearedOnEnable, false, status);
      break;
    }
    case tArm::change:
      // Enabled with a mask (enableChangeDetection); disabled on every line.
      if (on) return;
      map_->strobe(kChangeDisable, kAllLines, status);
      break;
  }
  enabled_[source] = on;
  // Work marked but not yet collected is dropped, so a pass that starts afterwards does not call
  // the secondary for a disabled source.
  if (!on) pending_[source] = 0;
}

void tZarvoInterruptDispatcher::enableChangeDetection(u32 mask, tStatus2* status) {
  if (holdsError(status)) return;
  // Set before the strobe, because serviceChangeDetection ignores changes while the flag is false
  // and an interrupt may follow the strobe at once.
  enabled_[nSource::kChangeDetection] = true;
  map_->strobe(kChangeEnable, mask, status);
}

// Interrupt level from here on: the interrupt lock is held, nothing allocates, no lock is taken.

u32 tZarvoInterruptDispatcher::call(u32 source, const nIRQSV100::tInterruptArguments& arguments) {
  nIRQSV100::iInterruptHandler* handler = primary_[source].load();
  if (handler == nullptr) return nIRQSV100::kInterruptNotMine;
  const u32 answer = handler->handleInterrupt(arguments);
  // Only the deferred pass and a disable clear the flag: a later answer must not drop work owed.
  if (answer == nIRQSV100::kInterruptHandledDeferred) pending_[source] = 1;
  return answer;
}

// The handler runs first and the acknowledge follows only if it claimed the interrupt. An
// acknowledge of 0 sends nothing, and acknowledgeTo is then unused.
u32 tZarvoInterruptDispatcher::service(u32 source, tRegister acknowledgeTo, u32 acknowledge,
                                       const nIRQSV100::tInterruptArguments& arguments) {
  const u32 answer = call(source, arguments);
  if (answer != nIRQSV100::kInterruptNotMine && acknowledge != 0)
    map_->strobe(acknowledgeTo, acknowledge, nullptr);
  return contribution(answer);
}

// Both members are called before the acknowledge, since the one word covers both. A member that
// did not fire counts as not-mine, so one claim is enough to send it.
u32 tZarvoInterruptDispatcher::servicePair(u32 first, bool firstFired, u32 second, bool secondFired,
                                           tRegister acknowledgeTo, u32 acknowledge,
                                           const nIRQSV100::tInterruptArguments& firstArguments) {
  const u32 firstAnswer = firstFired ? call(first, firstArguments) : nIRQSV100::kInterruptNotMine;
  const u32 secondAnswer = secondFired ? call(second) : nIRQSV100::kInterruptNotMine;
  // The shared acknowledge goes out once for the pair, and each member's answer counts.
  if (firstAnswer != nIRQSV100::kInterruptNotMine || secondAnswer != nIRQSV100::kInterruptNotMine) {
    map_->strobe(acknowledgeTo, acknowledge, nullptr);
  }
  return combine(contribution(firstAnswer), contribution(secondAnswer));
}

u32 tZarvoInterruptDispatcher::serviceSources1And2(u32 status10, u32 status11) {
  // Both sources hang on enable bit 5, so only enabled_ separates them: status bit 10 goes to
  // kA5b, bit 11 to kA5. Both flags and the enables softcopy are handed to kA5b alone.
  const bool armed = fieldSet(a(5));
  return servicePair(nSource::kA5b, armed && enabled_[nSource::kA5b] && status10 != 0, nSource::kA5,
                     armed && enabled_[nSource::kA5] && status11 != 0, kAcknowledgeA, 0x2000,
                     arguments({flagOf(status10 != 0), flagOf(status11 != 0), map_->softcopy(kEnablesA)}));
}

// Passes 0 as the acknowledge, so nothing is strobed here for source 0.
u32 tZarvoInterruptDispatcher::serviceSource0(u32 condition) {
  if (!fieldSet(a(7)) || condition == 0) return 0;
  return service(nSource::kA7, kAcknowledgeA, 0, arguments({1, map_->softcopy(kEnablesA)}));
}

// Works from the status value its caller read once, so the status rows are judged on the same
// snapshot even if the register changes while handlers run.
u32 tZarvoInterruptDispatcher::serviceStatusSources(bool groupB, u32 status) {
  const std::span<const tServiceRow> rows = groupB ? std::span<const tServiceRow>(kGroupB) : kGroupA;
  const tRegister acknowledgeTo = groupB ? kAcknowledgeB : kAcknowledgeA;
  u32 result = 0;
  for (const tServiceRow& row : rows) {
    bool fired = false;
    switch (row.condition) {
      case tCondition::statusBit:
        fired = fieldSet(row.enable) && isSet(status, row.statusBit);
        break;
      case tCondition::statusBitUnlessBusy:
        fired = fieldSet(row.enable) && isSet(status, row.statusBit) && !busy(status);
        break;
      case tCondition::counterEvent:
        // The enable test comes first, so register 46 is read only when the source is armed.
        fired = fieldSet(row.enable) && isSet(map_->refresh(kCounterEvents, nullptr), row.statusBit);
        break;
      case tCondition::counter: {
        // The counter must have both its control bits set before its status register is read, and
        // it counts as fired from 0x8000 up.
        const tCounter& counter = kCounters[row.source == nSource::kCompoundA ? 0 : 1];
        fired = fieldSet(counter.enable) && fieldSet(counter.gate) &&
                map_->refresh(counter.status, nullptr) >= kCounterFired;
        break;
      }
    }
    if (!fired) continue;
    // kA4 is served by hand below because it may need a second acknowledge; the other rows take
    // the common path.
    if (row.source != nSource::kA4) {
      nIRQSV100::tInterruptArguments given;
      // These two sources get a fixed argument, 1 for kB0 and 0 for kCompoundB; the rest of this
      // path get an empty list.
      if (row.source == nSource::kB0) given = arguments({1});
      if (row.source == nSource::kCompoundB) given = arguments({0});
      result = combine(result, service(row.source, acknowledgeTo, row.acknowledge, given));
      continue;
    }
    const u32 answer =
        call(row.source, arguments({flagOf(isSet(status, row.statusBit)), map_->softcopy(kEnablesA)}));
    if (answer != nIRQSV100::kInterruptNotMine) {
      map_->strobe(acknowledgeTo, row.acknowledge, nullptr);
      // When A bit 3 is armed, its own row, which comes earlier in the table, sends 0x0800 after
      // its handler claims; doing it here as well could take away an event not yet served. With it
      // disarmed, a claim by kA4 strobes 0x1000 and then 0x0800.
      if (!fieldSet(a(3))) map_->strobe(acknowledgeTo, kAlsoAcknowledgedForA4, nullptr);
    }
    result = combine(result, contribution(answer));
  }
  return result;
}

// One read of status A feeds the three steps. With 0x9440, bits 15, 12, 10 and 6 are set: kA5b and
// kA0 are called if armed, while source 0 is not, since bit 12 is set and bits 13 and 14 are
// clear.
u32 tZarvoInterruptDispatcher::serviceGroupA() {
  if (!fieldSet(kGroupAEnable)) return 0;
  const u32 status = map_->refresh(kStatusA, nullptr);
  if ((status & kSummary) == 0) return 0;
  u32 result = serviceSources1And2(isSet(status, 10) ? 1 : 0, isSet(status, 11) ? 1 : 0);
  result = combine(result, serviceSource0(source0Condition(status) ? 1 : 0));
  return combine(result, serviceStatusSources(false, status));
}

u32 tZarvoInterruptDispatcher::serviceGroupB() {
  if (!fieldSet(kGroupBEnable)) return 0;
  const u32 status = map_->refresh(kStatusB, nullptr);
  if ((status & kSummary) == 0) return 0;
  return serviceStatusSources(true, status);
}

// Serves the strobed sources from the command status and then the four lines of register 70. A
// zero command status skips only the first part.
u32 tZarvoInterruptDispatcher::serviceCommandGroup() {
  if (!fieldSet(kCommandGroupEnable)) return 0;
  if ((map_->refresh(kCommandGroupStatus, nullptr) & 1) == 0) return 0;
  u32 result = 0;
  const u32 command = map_->refresh(kCommandStatus, nullptr);
  if (command != 0) {
    // Strobed sources have no enable field in kArms, so the enabled_ flag kept by arm decides
    // here.
    const auto fired = [&](u32 source, u32 statusBit) {
      return enabled_[source] && isSet(command, statusBit);
    };
    // Both conditions are worked out before either handler runs, and the first member is told
    // which of the two fired. The shared acknowledge goes to the command register.
    const auto pair = [&](u32 first, u32 firstBit, u32 second, u32 secondBit, u32 acknowledge) {
      const bool firstFired = fired(first, firstBit), secondFired = fired(second, secondBit);
      return servicePair(first, firstFired, second, secondFired, kCommand, acknowledge,
                         arguments({flagOf(firstFired), flagOf(secondFired)}));
    };
    if (pair25And26_) result = combine(result, pair(nSource::kStrobed6a, 4, nSource::kStrobed6b, 3, 0x4000));
    if (pair22And23_)
      result = combine(result, pair(nSource::kStrobed8a, 20, nSource::kStrobed8b, 19, 0x8000));
    for (const tStrobedRow& row : kStrobed) {
      if (fired(row.source, row.statusBit)) result = combine(result, service(row.source, kCommand, 0));
    }
  }
  const u32 lines = map_->refresh(kStatusC, nullptr);
  if (lines == 0) return result;
  // Relies on the four C sources having consecutive numbers: k = 2 tests enable bit 2 and line bit
  // 2 and calls kC0 + 2. No acknowledge is sent.
  for (u32 k = 0; k < 4; ++k) {
    if (fieldSet(kCBits[k]) && isSet(lines, k))
      result = combine(result, service(nSource::kC0 + k, kStatusC, 0));
  }
  return result;
}

u32 tZarvoInterruptDispatcher::serviceChangeDetection() {
  const u32 first = map_->refresh(kChangeStatus1, nullptr);
  // The second status is read only when the first shows nothing; either being nonzero is enough to
  // call the handler.
  const u32 second = first != 0 ? 0 : map_->refresh(kChangeStatus2, nullptr);
  if ((first == 0 && second == 0) || !enabled_[nSource::kChangeDetection]) return 0;
  const u32 answer = call(nSource::kChangeDetection);
  if (answer != nIRQSV100::kInterruptNotMine) {
    map_->strobe(kChangeAcknowledge1, kAllLines, nullptr);
    // Read again after the handler, because the earlier read may have been skipped; the second
    // acknowledge goes out only if something is set there.
    if (map_->refresh(kChangeStatus2, nullptr) != 0) map_->strobe(kChangeAcknowledge2, kAllLines, nullptr);
  }
  return contribution(answer);
}

// The groups are all visited even after one has claimed, since several sources may fire together.
// If group A handled its part and change detection owes deferred work, the combined answer
// requests the deferred run.
u32 tZarvoInterruptDispatcher::handleInterrupt() {
  u32 result = serviceGroupA();
  result = combine(result, serviceGroupB());
  result = combine(result, serviceCommandGroup());
  result = combine(result, serviceChangeDetection());
  if (result == kOwed) return nIRQSV100::kPlatformRunDeferred;
  return result == kHandled ? nIRQSV100::kPlatformHandled : nIRQSV100::kPlatformNotMine;
}

u32 tZarvoInterruptDispatcher::handleDeferredInterrupt() {
  u32 owed[kSourceCount];
  tStatus2 scratch;
  bus_->synchronizeWithInterrupt(
      [&] {
        // Takes and clears the marks in one synchronized step. A mark set while the pass is
        // running stays in pending_ for a later pass.
        for (u32 s = 0; s < kSourceCount; ++s) owed[s] = std::exchange(pending_[s], 0);
      },
      scratch);
  {
    std::lock_guard guard(passLock_);
    // Lets clearHandlers recognize a call made from inside a secondary of this pass.
    passThread_ = std::this_thread::get_id();
  }
  for (u32 s = 0; s < kSourceCount; ++s) {
    if (owed[s] == 0) continue;
    nIRQSV100::iSecondaryInterruptHandler* handler = nullptr;
    {
      std::lock_guard guard(passLock_);
      // Loading the entry and setting running_ under one hold of passLock_ leaves clearHandlers
      // two outcomes: it emptied the entry first and nothing is called, or it sees running_ and
      // waits.
      handler = secondary_[s].load();
      if (handler == nullptr) continue;
      running_ = s;
    }
    // Called without passLock_, so the secondary may itself set or clear handlers, which take that
    // lock.
    handler->handleDeferredInterrupt();
    {
      std::lock_guard guard(passLock_);
      running_ = kNone;
    }
    passDone_.notify_all();
  }
  std::lock_guard guard(passLock_);
  // Reset so that this thread, if it later calls clearHandlers outside a pass, waits as other
  // threads do.
  passThread_ = std::thread::id{};
  return 1;
}

}  // namespace nACQPM
