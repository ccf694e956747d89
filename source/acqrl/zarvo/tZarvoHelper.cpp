/*
 * Drives the timing engines of analog input and analog output by changing register softcopies and
 * flushing them to the board. The sequences that load timers, counters and FIFO modes run between
 * an open and a close strobe of the configuration register, each engine with its own pair. Command
 * bits live in registers whose softcopy loses them on every write, so setting the same bit again
 * counts as a change and is written without force. The two resets drop interrupt enables before
 * acknowledging what those enables cover. Steps that must not interleave with interrupt-time code
 * run through locked.
 */
#include "source/acqrl/zarvo/tZarvoHelper.h"

#include <array>
#include <utility>

#include "platform/busdv/tBus.h"
#include "source/toolbox/tDeadlineTimer.h"

namespace nACQRT100 {

namespace {

using tField = nZarvo::tField;
using tRegister = nZarvo::tRegister;

// Evaluated at compile time, so the register and bit must be constants; a field chosen at run time
// does not compile here.
consteval tField bitOf(tRegister r, u32 k) { return tZarvoMap::field(r, bit(k)); }
consteval tField bitsOf(tRegister r, u32 high, u32 low) { return tZarvoMap::field(r, bits(high, low)); }
consteval tField wholeOf(tRegister r) { return tZarvoMap::whole(r); }

// The configuration strobe: brackets of both engines and their resets.
constexpr tRegister kConfiguration = tZarvoMap::reg(45);
// One register serves both engines: each output value is the input value one bit higher (0x0010
// and 0x0020 open), so a strobe for one engine carries no bit of the other.
constexpr u32 kAIOpen = 0x0010, kAIClose = 0x0100, kAIReset = 0x0001;
constexpr u32 kAOOpen = 0x0020, kAOClose = 0x0200, kAOReset = 0x0002;

// Analog input.
constexpr tRegister kAICommand = tZarvoMap::reg(0);  // its softcopy is 0 after every write
constexpr tField kAICommandWhole = wholeOf(kAICommand);
constexpr tRegister kAIStrobe = tZarvoMap::reg(1);
constexpr tRegister kR2 = tZarvoMap::reg(2);
constexpr tRegister kR3 = tZarvoMap::reg(3);
constexpr tRegister kR4 = tZarvoMap::reg(4);
constexpr tRegister kR5 = tZarvoMap::reg(5);
constexpr tRegister kConvertFirst = tZarvoMap::reg(9);
constexpr tRegister kConvertSecond = tZarvoMap::reg(10);
constexpr tRegister kIntervalFirst = tZarvoMap::reg(12);
constexpr tRegister kIntervalSecond = tZarvoMap::reg(13);
constexpr tRegister kR14 = tZarvoMap::reg(14);
constexpr tRegister kR17 = tZarvoMap::reg(17);
constexpr tRegister kAAcknowledge = tZarvoMap::reg(39);
constexpr tRegister kAEnables = tZarvoMap::reg(40);
constexpr tRegister kR58 = tZarvoMap::reg(58);
constexpr tRegister kDivisor = tZarvoMap::reg(59);
// Bit 6 is left out on purpose of the list: it arms source kA6, whose enable therefore keeps its
// softcopy value through an analog input reset.
constexpr tField kAIEnablesCleared[] = {bitOf(kAEnables, 0), bitOf(kAEnables, 1), bitOf(kAEnables, 2),
                                        bitOf(kAEnables, 3), bitOf(kAEnables, 4), bitOf(kAEnables, 5),
                                        bitOf(kAEnables, 7)};
// Bits 7 to 13, one bit per write.
constexpr u32 kAAcknowledges[] = {0x0080, 0x0100, 0x0200, 0x0400, 0x0800, 0x1000, 0x2000};

// Analog output.
constexpr tRegister kR21 = tZarvoMap::reg(21);
constexpr tRegister kR22 = tZarvoMap::reg(22);  // its softcopy keeps only 0x181E after every write
constexpr tRegister kR23 = tZarvoMap::reg(23);
constexpr tRegister kR24 = tZarvoMap::reg(24);
constexpr tRegister kR25 = tZarvoMap::reg(25);
constexpr tRegister kR26 = tZarvoMap::reg(26);
constexpr tRegister kR27 = tZarvoMap::reg(27);
constexpr tRegister kR28 = tZarvoMap::reg(28);
constexpr tRegister kR31 = tZarvoMap::reg(31);
constexpr tRegister kIntervalCount = tZarvoMap::reg(18);
constexpr tRegister kUpdateInterval = tZarvoMap::reg(32);
constexpr tRegister kBufferCountA = tZarvoMap::reg(35);
constexpr tRegister kBufferCountB = tZarvoMap::reg(36);
constexpr tRegister kBAcknowledge = tZarvoMap::reg(41);
constexpr tRegister kBEnables = tZarvoMap::reg(43);
constexpr tRegister kCEnables = tZarvoMap::reg(68);
constexpr u32 kAOLockGroup = 4;
// Bits 7 and 9 are not listed, so an analog output reset writes them back as the softcopy holds
// them; bit 9 arms source kB9.
constexpr tField kBEnablesCleared[] = {bitOf(kBEnables, 0), bitOf(kBEnables, 1), bitOf(kBEnables, 2),
                                       bitOf(kBEnables, 3), bitOf(kBEnables, 4), bitOf(kBEnables, 5),
                                       bitOf(kBEnables, 6), bitOf(kBEnables, 8)};
// The four sources kC0 to kC0 + 3.
constexpr tField kCEnablesCleared[] = {bitOf(kCEnables, 0), bitOf(kCEnables, 1), bitOf(kCEnables, 2),
                                       bitOf(kCEnables, 3)};
// Bits 3, 4 and 7 to 13, one bit per write.
constexpr u32 kBAcknowledges[] = {0x0008, 0x0010, 0x0080, 0x0100, 0x0200, 0x0400, 0x0800, 0x1000, 0x2000};
// The channel-order bytes: byte 2 of each channel's word (R121 to R136), then byte 3 of the first four
// (R137 to R140).
template <std::size_t... k>
consteval std::array<tField, sizeof...(k)> channelOrderBytes(std::index_sequence<k...>) {
  // Index k maps to register 121 + k: 0 gives R121, 15 gives R136, 16 gives R137 and 19 gives
  // R140.
  return {wholeOf(tZarvoMap::reg(121 + k))...};
}
constexpr auto kChannelOrder = channelOrderBytes(std::make_index_sequence<20>());
// The timing-engine step.
constexpr tRegister kBusy = tZarvoMap::reg(46);
constexpr u32 kBusyBit = 1u << 5;
constexpr tField kPulse = bitOf(kR26, 2);
constexpr u32 kStepBits = (1u << 10) | (1u << 8) | (1u << 6);

u32 flag(bool on) { return on ? 1 : 0; }
// A field carries the index of its register, so writeWhole can flush the right register from the
// field alone.
tRegister registerOf(tField field) { return tRegister{field.index}; }

}  // namespace

// Runs the call with the board's interrupt lock held, or not at all when the status already holds
// an error. The bus needs a status by reference, so for an absent one a scratch status stands in,
// and what the bus reports there is dropped.
template <class F>
void tZarvoHelper::locked(F&& call, tStatus2* status) {
  if (holdsError(status)) return;
  tStatus2 scratch;
  map_->getBus()->synchronizeWithInterrupt(std::forward<F>(call), status != nullptr ? *status : scratch);
}

namespace {

// Writes `value` to the whole register in any case.
void writeWhole(tZarvo& map, tField whole, u32 value, tStatus2* status) {
  // The forced flush matters in the resets: a softcopy that already reads 0 does not prove that
  // the hardware register does.
  map.set(whole, value, status).flush(registerOf(whole), 1, status);
}
// The field, then a flush: written when it changed or was dirty.
void flushField(tZarvo& map, tField field, u32 value, tStatus2* status) {
  map.setAndFlush(field, value, 0, status);
}
void flushWrites(tZarvo& map, tStatus2* status) {
  if (holdsError(status)) return;
  tStatus2 scratch;
  map.getBus()->flushWrites(status != nullptr ? *status : scratch);
}

}  // namespace

// Brings the analog input engine to a known state. The reset strobe goes out before the bracket
// opens, whereas the analog output reset strobes inside its bracket. The enables go out in one
// forced write ahead of the acknowledges, so the listed sources are already off while their
// conditions are cleared.
void tZarvoHelper::resetAITimingEngine(tStatus2* s) {
  map_->strobe(kConfiguration, kAIReset, s);
  map_->strobe(kConfiguration, kAIOpen, s);
  for (const tField enable : kAIEnablesCleared) map_->set(enable, 0, s);
  map_->flush(kAEnables, 1, s);
  for (const u32 value : kAAcknowledges) map_->strobe(kAAcknowledge, value, s);
  // Usually costs no write, since the softcopy is already 0 after any command; it goes out only
  // when bits were set but not flushed.
  flushField(*map_, kAICommandWhole, 0, s);
  map_->strobe(kAIStrobe, 0, s);
  // The three changes meet in the softcopy and leave as one write of 0x000C, so the register never
  // passes through 0 on the way.
  map_->set(wholeOf(kR58), 0, s).set(bitOf(kR58, 3), 1, s).set(bitOf(kR58, 2), 1, s).flush(kR58, 1, s);
  writeWhole(*map_, wholeOf(kR2), 0, s);
  writeWhole(*map_, wholeOf(kR3), 0, s);
  map_->set(wholeOf(kR5), 0, s);
  // R5 is flushed through its own register object, so the status is checked here before that
  // object is reached.
  if (!holdsError(s)) map_->fieldRegister(kR5.index)->flush(s, 1);
  for (const tField whole : {wholeOf(kR4), wholeOf(kR14), wholeOf(kR17)}) writeWhole(*map_, whole, 0, s);
  map_->strobe(kConfiguration, kAIClose, s);
}

// mode and select each fill a two-bit field, so both range from 0 to 3. Nothing is forced:
// repeating the same settings writes only the two bracket strobes, unless a register was dirty.
void tZarvoHelper::programAIFIFOMode(u32 mode, u32 select, u32 fifoFlag, tStatus2* s) {
  map_->strobe(kConfiguration, kAIOpen, s);
  map_->set(bitsOf(kR5, 1, 0), mode, s).set(bitsOf(kR5, 9, 8), select, s);
  if (!holdsError(s)) map_->fieldRegister(kR5.index)->flush(s, 0);
  flushField(*map_, bitOf(kR4, 10), fifoFlag, s);
  map_->strobe(kConfiguration, kAIClose, s);
}

void tZarvoHelper::setAIConfigStrobe(tStatus2* s) { flushField(*map_, bitOf(kAICommand, 2), 1, s); }

// Loads both convert counts with a command strobe while bit 7 of R2 is off, then sets that bit
// together with the mode. The bus write flushes keep the order: counts and cleared bit first, then
// the load command, then the new mode. Without them the command could overtake the counts it is
// meant to load.
void tZarvoHelper::loadConvertTimer(u32 first, u32 second, u32, u32 mode, tStatus2* s) {
  map_->strobe(kConfiguration, kAIOpen, s);
  // Written when it changed or was dirty; its softcopy is 0 afterwards, so the next load writes it.
  if (!holdsError(s) && (map_->softcopy(kConvertFirst) != first || map_->isDirty(kConvertFirst))) {
    map_->writeAndClear(kConvertFirst, first, s);
  }
  flushField(*map_, wholeOf(kConvertSecond), second, s);
  flushField(*map_, bitOf(kR2, 7), 0, s);
  flushWrites(*map_, s);
  flushField(*map_, bitOf(kAICommand, 9), 1, s);
  flushWrites(*map_, s);
  map_->set(bitsOf(kR2, 6, 4), mode, s).set(bitOf(kR2, 7), 1, s).flush(kR2, 1, s);
  map_->strobe(kConfiguration, kAIClose, s);
}

// Same scheme as loadConvertTimer: bit 9 of R2 is off during the load and command bit 11 does the
// loading. Bits 8 and 9 are then set in one write.
void tZarvoHelper::loadSampleIntervalTimer(u32 first, u32 second, u32, u32, tStatus2* s) {
  map_->strobe(kConfiguration, kAIOpen, s);
  flushField(*map_, wholeOf(kIntervalFirst), first, s);
  flushField(*map_, wholeOf(kIntervalSecond), second, s);
  flushField(*map_, bitOf(kR2, 9), 0, s);
  flushWrites(*map_, s);
  flushField(*map_, bitOf(kAICommand, 11), 1, s);
  flushWrites(*map_, s);
  map_->set(bitOf(kR2, 8), 1, s).set(bitOf(kR2, 9), 1, s).flush(kR2, 1, s);
  map_->strobe(kConfiguration, kAIClose, s);
}

void tZarvoHelper::loadDivisor(u32 value, tStatus2* s) {
  map_->strobe(kConfiguration, kAIOpen, s);
  flushField(*map_, wholeOf(kDivisor), value, s);
  flushWrites(*map_, s);
  // This goes out even when the divisor was unchanged and its own write was skipped, so calling
  // again with the same value still reloads it.
  flushField(*map_, bitOf(kAICommand, 7), 1, s);
  flushWrites(*map_, s);
  map_->strobe(kConfiguration, kAIClose, s);
}

// The two bits exclude each other: mode 1 gives R2 bit 13 alone, mode 2 gives R58 bit 1 alone, and
// any other mode clears both.
void tZarvoHelper::programAIStartMode(i32 mode, tStatus2* s) {
  flushField(*map_, bitOf(kR58, 1), flag(mode == 2), s);
  flushField(*map_, bitOf(kR2, 13), flag(mode == 1), s);
}

// Collects the command bits and sends them in one write. Starting from a softcopy of 0, both flags
// at 1 give 0x1540 and both at 0 give 0x0440. A flag counts only when it is exactly 1.
void tZarvoHelper::strobeAITimingCommands(u32, u32, u32 flagA, u32 flagB, tStatus2* s) {
  map_->set(bitOf(kAICommand, 6), 1, s)
      .set(bitOf(kAICommand, 10), 1, s)
      .set(bitOf(kAICommand, 12), flag(flagA == 1), s);
  map_->set(bitOf(kAICommand, 8), flag(flagB == 1), s).flush(kAICommand, 0, s);
}

void tZarvoHelper::strobeCommandBit0Locked(tStatus2* s) {
  locked([&] { flushField(*map_, bitOf(kAICommand, 0), 1, s); }, s);
}

void tZarvoHelper::writeStartStrobe4(tStatus2* s) { map_->strobe(kAIStrobe, 0x0004, s); }
void tZarvoHelper::writeStartStrobe1(tStatus2* s) { map_->strobe(kAIStrobe, 0x0001, s); }

// The whole bracket lies inside the lock, so no interrupt-time work falls between its open and
// close strobes.
void tZarvoHelper::strobeCommandBit13Locked(tStatus2* s) {
  locked(
      [&] {
        map_->strobe(kConfiguration, kAIOpen, s);
        flushField(*map_, bitOf(kAICommand, 13), 1, s);
        map_->strobe(kConfiguration, kAIClose, s);
      },
      s);
}

// Clears the analog output engine with lock group 4 held from before the reset strobe until the
// last acknowledge. R27 is zeroed in the loop and gets bit 4 back only afterwards, so that order
// must stay. The group is released before the bracket closes.
void tZarvoHelper::resetAOTimingEngine(tStatus2* s) {
  map_->strobe(kConfiguration, kAOOpen, s);
  // Released only when taken: a failed or skipped acquire leaves nothing to give back.
  const u32 held = holdsError(s) ? 0 : map_->acquireGroups(1u << kAOLockGroup, s);
  map_->strobe(kConfiguration, kAOReset, s);
  map_->set(bitOf(kR22, 13), 1, s).flush(kR22, 1, s);
  for (const tField whole : {wholeOf(kR27), wholeOf(kR22), wholeOf(kR21), wholeOf(kR23), wholeOf(kR24),
                             wholeOf(kR25), wholeOf(kR26), wholeOf(kR28), wholeOf(kR31)}) {
    writeWhole(*map_, whole, 0, s);
  }
  for (const tField enable : kBEnablesCleared) map_->set(enable, 0, s);
  map_->flush(kBEnables, 1, s);
  map_->setAndFlush(bitOf(kR27, 4), 1, 1, s);
  for (const u32 value : kBAcknowledges) map_->strobe(kBAcknowledge, value, s);
  for (const tField byte : kChannelOrder) writeWhole(*map_, byte, 0, s);
  for (const tField enable : kCEnablesCleared) map_->set(enable, 0, s);
  map_->flush(kCEnables, 1, s);
  for (const tField acknowledge : nZarvo::kR69Acknowledge) map_->setAndFlush(acknowledge, 1, 1, s);
  map_->releaseGroups(held);
  map_->strobe(kConfiguration, kAOClose, s);
}

void tZarvoHelper::programAOTimingModes(u32 a, u32 b, u32 c, u32 d, u32 e, tStatus2* s) {
  map_->strobe(kConfiguration, kAOOpen, s);
  flushField(*map_, bitsOf(kR25, 1, 0), a, s);
  map_->set(bitOf(kR27, 6), b, s)
      .set(bitOf(kR27, 5), c, s)
      .set(bitOf(kR27, 12), d, s)
      .set(bitOf(kR27, 10), e, s);
  map_->flush(kR27, 0, s);
  flushField(*map_, bitOf(kR26, 0), 1, s);
  map_->strobe(kConfiguration, kAOClose, s);
}

// The fields are gathered in the softcopies first, so each of the three registers is written at
// most once and the bracket stays short. source fills a five-bit field, 0 to 31.
void tZarvoHelper::programAOUpdateSource(u32 source, u32 f1, u32 f2, u32 f3, u32 f4, u32 f5, u32 f6,
                                         tStatus2* s) {
  map_->set(bitOf(kR23, 0), f5, s);
  map_->set(bitsOf(kR31, 4, 0), source, s).set(bitOf(kR31, 13), f1, s).set(bitOf(kR31, 5), f2, s);
  map_->set(bitOf(kR31, 6), f3, s).set(bitOf(kR31, 14), f4, s);
  map_->set(bitOf(kR26, 11), f6, s);
  map_->strobe(kConfiguration, kAOOpen, s);
  for (const tRegister r : {kR23, kR31, kR26}) map_->flush(r, 0, s);
  map_->strobe(kConfiguration, kAOClose, s);
}

// Counts are written as one less than asked, so count and first must be at least 1; a 0 would wrap
// to 0xFFFFFFFF. Each count is written before the R22 bit that follows it, bit 5 for the interval
// count and bit 7 for the update interval.
void tZarvoHelper::loadAOIntervalCounter(u32 mode, u32 first, u32 second, u32 count, tStatus2* s) {
  map_->strobe(kConfiguration, kAOOpen, s);
  flushField(*map_, bitOf(kR23, 1), mode, s);
  flushField(*map_, bitOf(kR24, 2), 0, s);
  flushField(*map_, wholeOf(kIntervalCount), count - 1, s);
  flushField(*map_, bitOf(kR22, 5), 1, s);
  flushField(*map_, bitOf(kR24, 11), 0, s);
  flushField(*map_, wholeOf(kUpdateInterval), first - 1, s);
  flushField(*map_, bitOf(kR22, 7), 1, s);
  // The same register takes the second interval after the strobe for the first. With mode 0, first
  // 1000 and second 2000, it receives 999, then the strobe, then 1999. A second of 0 leaves 999 in
  // place.
  if (mode == 0 && second != 0) flushField(*map_, wholeOf(kUpdateInterval), second - 1, s);
  map_->strobe(kConfiguration, kAOClose, s);
}

// The first count register is written twice, around the bit 9 strobe. With countA 5 and countB 3
// it gets 2, then the strobe, then 4, and the second register gets 2. Both counts must be at least
// 1, because 1 is subtracted.
void tZarvoHelper::loadAOBufferCounters(u32 sourceA, u32 flagA, u32 sourceB, u32 flagB, u32 countA, u32 flagC,
                                        u32 countB, tStatus2* s) {
  map_->set(bitOf(kR21, 11), flagC, s);
  map_->set(bitsOf(kR23, 15, 11), sourceA, s).set(bitOf(kR23, 4), flagA, s);
  map_->set(bitsOf(kR23, 10, 6), sourceB, s).set(bitOf(kR23, 3), flagB, s);
  map_->set(bitOf(kR24, 7), 0, s).set(bitsOf(kR24, 6, 4), 0, s);
  map_->strobe(kConfiguration, kAOOpen, s);
  for (const tRegister r : {kR21, kR23, kR24}) map_->flush(r, 0, s);
  flushField(*map_, wholeOf(kBufferCountA), countB - 1, s);
  flushField(*map_, bitOf(kR22, 9), 1, s);
  flushField(*map_, wholeOf(kBufferCountA), countA - 1, s);
  flushField(*map_, wholeOf(kBufferCountB), countB - 1, s);
  map_->strobe(kConfiguration, kAOClose, s);
}

void tZarvoHelper::programAOTriggerMode(u32 t1, u32 t2, u32 t3, tStatus2* s) {
  map_->set(bitOf(kR26, 3), t1, s).set(bitOf(kR26, 4), t2, s).set(bitOf(kR26, 5), t3, s);
  map_->strobe(kConfiguration, kAOOpen, s);
  map_->flush(kR26, 0, s);
  map_->strobe(kConfiguration, kAOClose, s);
}

void tZarvoHelper::programAOFIFOMode(u32, u32 depth, tStatus2* s) {
  map_->strobe(kConfiguration, kAOOpen, s);
  flushField(*map_, bitOf(kR23, 5), 1, s);
  flushField(*map_, bitsOf(kR25, 9, 6), depth, s);
  map_->strobe(kConfiguration, kAOClose, s);
}

void tZarvoHelper::programAOFIFOControl(u32 mode, u32 fifoFlag, tStatus2* s) {
  map_->set(bitsOf(kR24, 15, 14), mode, s).set(bitOf(kR24, 13), fifoFlag, s);
  map_->strobe(kConfiguration, kAOOpen, s);
  map_->flush(kR24, 0, s);
  map_->strobe(kConfiguration, kAOClose, s);
}

// Answers the code the status holds afterwards, including one from an earlier step; with an absent
// status it answers 0 whatever happened.
i32 tZarvoHelper::strobeRegister22Bit13(tStatus2* s) {
  map_->strobe(kConfiguration, kAOOpen, s);
  map_->set(bitOf(kR22, 13), 1, s).flush(kR22, 1, s);
  map_->strobe(kConfiguration, kAOClose, s);
  return s != nullptr ? s->getCode() : 0;
}

// Pulses R26 bit 2 and waits up to 1 ms for the busy bit to clear, then sets the step bits. The
// pulse and wait happen only when both arguments are nonzero; otherwise the step bits are written
// at once.
void tZarvoHelper::waitForRegisterBits(u32 waitWanted, u32 pulseWanted, tStatus2* s) {
  if (holdsError(s)) return;
  if (waitWanted != 0 && pulseWanted != 0) {
    i32 code = 0;
    tDeadlineTimer timer;
    timer.setTimeout(1, nKOSVA::kTimeUnitMilliseconds, &code);
    // Started before the pulse, so the two pulse writes count against the millisecond.
    timer.start(&code);
    map_->setAndFlush(kPulse, 1, 1, s);
    map_->setAndFlush(kPulse, 0, 1, s);
    // Ends: the bit clears, or the time-out passes on the platform clock.
    u32 value = map_->refresh(kBusy, s);
    while ((value & kBusyBit) != 0 && !holdsError(s) &&
           timer.getElapsedTime(timer.getTimeoutUnit(), &code) < timer.getTimeout()) {
      value = map_->refresh(kBusy, s);
    }
    // The last value read decides, not the timer: a bit seen clear on a late read still goes on to
    // the step. When it is still set, the step is skipped, and with an absent status the caller
    // gets no sign of it.
    if ((value & kBusyBit) != 0) {
      if (s != nullptr && !s->isFatal()) s->raise(nERTRC100::kStatusTimeout);
      return;
    }
  }
  // Bits 6, 8 and 10 go out together as 0x0540. The lock keeps the softcopy change and its write
  // in one piece with respect to interrupt-time code.
  locked([&] { map_->set(tZarvoMap::field(kR22, {kStepBits, 0}), kStepBits, s).flush(kR22, 1, s); }, s);
}

}  // namespace nACQRT100
