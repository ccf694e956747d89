/*
 * Drives one input and one output FIFO through registers 56 and 100 to 105 of the board's register
 * map, and builds and tears down the set of objects that transfer through them. The FIFO
 * primitives turn an operation into a status-bit test, a command strobe, or a field write followed
 * by a flush. Interrupt sources, numbered 1 to 7, all go through one dispatcher: attaching
 * handlers and enabling a source are separate calls. The static port sends single words through
 * the output FIFO. Operations generally do nothing once the status is fatal, so a caller can chain
 * several and check once.
 */
#include "source/acqpm/zarvo/cdio/tZarvoCDIOSet.h"

#include "platform/ertrc/newObject.h"

namespace nACQPM {

namespace {

using nACQRT100::bit;
using nACQRT100::bits;
using nACQRT100::tZarvoMap;
using tField = nACQRT100::nZarvo::tField;
using tRegister = nACQRT100::nZarvo::tRegister;

// The controller's registers of the two FIFOs.
constexpr tRegister kDMASelectRegister = tZarvoMap::reg(56);
// The two FIFOs share this register, four bits each: a code of 5 is 0x05 for the input and 0x50
// for the output. Any write has to keep the other half.
constexpr tField kInputDMASelect = tZarvoMap::field(kDMASelectRegister, bits(3, 0));
constexpr tField kOutputDMASelect = tZarvoMap::field(kDMASelectRegister, bits(7, 4));
constexpr tRegister kDataRead = tZarvoMap::reg(100);
constexpr tRegister kDataWrite = tZarvoMap::reg(101);
constexpr tRegister kStatus = tZarvoMap::reg(102);
constexpr tRegister kCommand = tZarvoMap::reg(103);
constexpr tRegister kInputConfig = tZarvoMap::reg(104);
constexpr tRegister kOutputConfig = tZarvoMap::reg(105);
constexpr tField kInputSettingA = tZarvoMap::field(kInputConfig, bit(9));
constexpr tField kInputInterruptMode = tZarvoMap::field(kInputConfig, bit(11));
constexpr tField kOutputModeBit8 = tZarvoMap::field(kOutputConfig, bit(8));
constexpr tField kOutputModeBit9 = tZarvoMap::field(kOutputConfig, bit(9));
constexpr tField kOutputInterruptMode = tZarvoMap::field(kOutputConfig, bit(11));

// Status bits.
constexpr u32 kOutputEmpty = 0, kOutputFull = 1, kOutputCanTakeBlock = 2, kOutputError = 3, kOutputFlag4 = 4;
// These are bit positions, used as shift counts by statusBit(), while the commands below are masks
// that are strobed as they stand. Both FIFOs report in the one status register, the output from
// bit 0 and the input from bit 16.
constexpr u32 kInputEmpty = 16, kInputFlag17 = 17, kInputBlockReady = 18, kInputError = 19, kInputStop = 20;
// Commands.
constexpr u32 kInputStart = 0x8, kInputStopCommand = 0x4, kInputClear = 0x20;
constexpr u32 kOutputStart = 0x2, kOutputStopCommand = 0x1, kOutputClear = 0x10, kOutputStrobe = 0x80000,
              kOutputClearFlag4 = 0x4000;

// False means either that the bit is clear or that the status is fatal, before or after the read,
// so a caller that waits for a bit must check the status as well. For example, a register value of
// 0x00050000 has bits 16 and 18 set, and k = 18 gives (0x00050000 >> 18) & 1 = 1.
bool statusBit(nACQRT100::tZarvo* map, u32 k, tStatus2& status) {
  if (status.isFatal()) return false;
  // The interrupt path, the completion thread and the supervisor's thread test the status at once.
  return ((map->readOnce(kStatus, &status) >> k) & 1) != 0 && status.isNotFatal();
}

void command(nACQRT100::tZarvo* map, u32 value, tStatus2& status) { map->strobe(kCommand, value, &status); }

// The nibble of the DMA select register, under its group lock; the other FIFO's nibble stays.
void selectDMA(nACQRT100::tZarvo* map, tField nibble, u32 code, tStatus2& status) {
  // This also stops a start with a bad channel: channelCode() has raised the status by then, and
  // the 0 it returned must not reach the register, where it would deselect the current channel.
  if (status.isFatal()) return;
  {
    // Input and output can start or stop at the same time. Without the lock, one could write the
    // register back with an outdated nibble for the other and undo its selection.
    nACQRT100::nZarvo::tGroupLocks lock(*map, {kDMASelectRegister}, &status);
    map->set(nibble, code, &status);
    map->flush(kDMASelectRegister, 1, &status);
  }
  // The bus flush comes after the block, so the group lock is not held while it runs.
  map->getBus()->flushWrites(status);
}

// The range check has to come before the lookup, since the channel is the table index. The 0
// returned on failure is also the code that stopDMA() writes, so it is the status that tells a
// failure apart.
u32 channelCode(u32 channel, tStatus2& status) {
  if (channel > 15) {
    status.raise(nERTRC100::kStatusValueOutOfRange);
    return 0;
  }
  return kDMAChannelSelectCodes[channel];
}

// The field has to be set in the map before this call; the bus flush follows only if the register
// flush succeeded.
void flushConfig(nACQRT100::tZarvo* map, tRegister r, u32 force, tStatus2& status) {
  map->flush(r, force, &status);
  if (status.isNotFatal()) map->getBus()->flushWrites(status);
}

namespace nSource = nZarvoInterruptSource;

// Each source as the dispatcher's strobed interrupt, by source number 1 to 7; 0 for none.
constexpr u32 kDispatcherSources[8] = {0,
                                       nSource::kStrobed8b,
                                       nSource::kStrobed6b,
                                       nSource::kStrobed6c,
                                       nSource::kStrobed8a,
                                       nSource::kStrobed12,
                                       nSource::kStrobed6a,
                                       nSource::kStrobed10};

// Guards the index into the eight-entry table above, so callers run it before using the source
// number. A null status is accepted and then only the result reports the bad number; a status that
// is already fatal keeps its first error.
bool isSource(u32 source, tStatus2* status) {
  if (source >= 1 && source <= 7) return true;
  if (status != nullptr && status->isNotFatal()) status->raise(nERTRC100::kStatusValueOutOfRange);
  return false;
}

// Enables or disables the source through the dispatcher's own operation for it.
void arm(tZarvoInterruptDispatcher& d, u32 source, bool on, tStatus2* s) {
  // This switch and kDispatcherSources must agree on the interrupt behind each source: handlers
  // are attached through the table but enabled here, and a mismatch would enable an interrupt
  // whose handler is registered elsewhere. The default takes whatever number has no case of its
  // own; 0 and numbers above 7 cannot reach it, because both callers run isSource() first.
  switch (source) {
    case nCDIOSource::kInputError:
      return on ? d.enableStrobedInterrupt8b(s) : d.disableStrobedInterrupt8b(s);
    case nCDIOSource::kOutputError:
      return on ? d.enableStrobedInterrupt6b(s) : d.disableStrobedInterrupt6b(s);
    case nCDIOSource::kOutputFourth:
      return on ? d.enableStrobedInterrupt6c(s) : d.disableStrobedInterrupt6c(s);
    case nCDIOSource::kInputStop:
      return on ? d.enableStrobedInterrupt8a(s) : d.disableStrobedInterrupt8a(s);
    case nCDIOSource::kInputData:
      return on ? d.enableStrobedInterrupt12(s) : d.disableStrobedInterrupt12(s);
    case nCDIOSource::kOutputStop:
      return on ? d.enableStrobedInterrupt6a(s) : d.disableStrobedInterrupt6a(s);
    default:
      return on ? d.enableStrobedInterrupt10(s) : d.disableStrobedInterrupt10(s);
  }
}

}  // namespace

void tZarvoCDIOInterruptSources::enable(u32 source, tStatus2& status) {
  if (status.isFatal() || !isSource(source, &status)) return;
  // The lambda passes on the status pointer it is handed, not the caller's, so that
  // underInterruptLock() decides where errors go.
  underInterruptLock(*dispatcher_, &status,
                     [this, source](tStatus2* s) { arm(*dispatcher_, source, true, s); });
}

// Unlike enable(), this accepts a null status, so a caller with nowhere to report an error can
// still turn a source off. With a status that is already fatal, the source is left as it is.
void tZarvoCDIOInterruptSources::disable(u32 source, tStatus2* status) {
  if ((status != nullptr && status->isFatal()) || !isSource(source, status)) return;
  underInterruptLock(*dispatcher_, status,
                     [this, source](tStatus2* s) { arm(*dispatcher_, source, false, s); });
}

void tZarvoCDIOInterruptSources::detachPrimary(u32 source, tStatus2& status) {
  if (status.isFatal() || !isSource(source, &status)) return;
  // No disconnect follows here, so the connection made when attaching stays; detach() is the call
  // that gives it up.
  dispatcher_->clearPrimaryHandler(kDispatcherSources[source], status);
}

void tZarvoCDIOInterruptSources::detach(u32 source, tStatus2& status) {
  if (status.isFatal() || !isSource(source, &status)) return;
  // The reverse of attach(): the handlers go first, while the dispatcher is still connected, and
  // the disconnect follows even if clearing them failed.
  dispatcher_->clearHandlers(kDispatcherSources[source], status);
  dispatcher_->disconnect(&status, 0);
}

void tZarvoCDIOInterruptSources::attachPrimary(u32 source, nIRQSV100::iInterruptHandler* primary,
                                               tStatus2& status) {
  if (status.isFatal() || !isSource(source, &status)) return;
  // A handler is registered only on a dispatcher that connected; if the connection fails, the
  // source keeps its earlier handlers.
  dispatcher_->connect(status);
  if (status.isNotFatal()) dispatcher_->setPrimaryHandler(kDispatcherSources[source], primary, status);
}

void tZarvoCDIOInterruptSources::attach(u32 source, nIRQSV100::iInterruptHandler* primary,
                                        nIRQSV100::iSecondaryInterruptHandler* secondary, tStatus2& status) {
  if (status.isFatal() || !isSource(source, &status)) return;
  dispatcher_->connect(status);
  if (status.isNotFatal()) dispatcher_->setHandlers(kDispatcherSources[source], primary, secondary, status);
}

bool tZarvoCDI_FIFOPrimitive::isConsistent() const {
  return map_ != nullptr && tBaseCDI_FIFOPrimitive::isConsistent();
}

// Each register read yields one sample, stored low byte first: with two bytes per sample, the word
// 0x1234 becomes 0x34, 0x12. byteCount has to be a whole number of samples, as the loop advances
// by whole samples. The fill state is not tested, so the caller must know that the samples are
// there. A sample size of 0 returns 0 instead of looping forever, and a failed read is not counted
// in the result.
u32 tZarvoCDI_FIFOPrimitive::readSamples(u8* buffer, u32 byteCount, tStatus2& status) {
  const u32 bytesPerSample = this->bytesPerSample();
  u32 stored = 0;
  while (status.isNotFatal() && stored < byteCount && bytesPerSample != 0) {
    const u32 word = map_->refresh(kDataRead, &status);
    if (status.isFatal()) break;
    for (u32 k = 0; k < bytesPerSample; ++k) buffer[stored + k] = static_cast<u8>(word >> (8 * k));
    stored += bytesPerSample;
  }
  return stored;
}

bool tZarvoCDI_FIFOPrimitive::isStopConditionSet(tStatus2& status) {
  return statusBit(map_, kInputStop, status);
}
bool tZarvoCDI_FIFOPrimitive::isErrorConditionSet(tStatus2& status) {
  return statusBit(map_, kInputError, status);
}
bool tZarvoCDI_FIFOPrimitive::isEmpty(tStatus2& status) { return statusBit(map_, kInputEmpty, status); }
bool tZarvoCDI_FIFOPrimitive::isFlag17Set(tStatus2& status) { return statusBit(map_, kInputFlag17, status); }
bool tZarvoCDI_FIFOPrimitive::isBlockReady(tStatus2& status) {
  return statusBit(map_, kInputBlockReady, status);
}
void tZarvoCDI_FIFOPrimitive::startFIFO(tStatus2& status) { command(map_, kInputStart, status); }
void tZarvoCDI_FIFOPrimitive::stopFIFO(tStatus2& status) { command(map_, kInputStopCommand, status); }
void tZarvoCDI_FIFOPrimitive::clearFIFO(tStatus2& status) { command(map_, kInputClear, status); }

bool tZarvoCDI_FIFOPrimitive::getInterruptMode(tStatus2& status) {
  // With a fatal status the register is not read and the answer is true, so the result means
  // something only while the status is good.
  if (status.isFatal()) return true;
  return map_->get(kInputInterruptMode, &status) != 0;
}

void tZarvoCDI_FIFOPrimitive::startDMA(u32 channel, tStatus2& status) {
  if (status.isFatal()) return;
  const u32 code = channelCode(channel, status);
  selectDMA(map_, kInputDMASelect, code, status);
}

// The channel is ignored: writing code 0 to the input nibble drops whichever channel was selected.
void tZarvoCDI_FIFOPrimitive::stopDMA(u32, tStatus2& status) { selectDMA(map_, kInputDMASelect, 0, status); }

void tZarvoCDI_FIFOPrimitive::applyInterruptMode(tStatus2& status) {
  // Only 0 and 1 can go into the one-bit field. Any other value leaves the register untouched and
  // raises no error.
  if (status.isFatal() || interruptMode > 1) return;
  map_->set(kInputInterruptMode, interruptMode, &status);
  flushConfig(map_, kInputConfig, 1, status);
}

void tZarvoCDI_FIFOPrimitive::applySettingA(tStatus2& status) {
  if (status.isFatal()) return;
  // Only the lowest bit counts: 3 is written as 1, and 2 as 0.
  map_->set(kInputSettingA, settingA & 1, &status);
  flushConfig(map_, kInputConfig, 0, status);
}

bool tZarvoCDO_FIFOPrimitive::isConsistent() const {
  return map_ != nullptr && tBaseCDO_FIFOPrimitive::isConsistent();
}

// The result is the number of buffer bytes the sample stands for, not the width of the register
// write, and 0 means that it failed. writeSamples() relies on that 0 to stop.
u32 tZarvoCDO_FIFOPrimitive::writeSample(u32 word, tStatus2& status) {
  if (status.isFatal()) return 0;
  map_->writeAndClear(kDataWrite, word, &status);
  return status.isNotFatal() ? bytesPerSample() : 0;
}

u32 tZarvoCDO_FIFOPrimitive::writeSamples(const u8* buffer, u32 byteCount, tStatus2& status) {
  const u32 bytesPerSample = this->bytesPerSample();
  u32 taken = 0;
  while (status.isNotFatal() && taken < byteCount && bytesPerSample != 0) {
    u32 word = 0;
    // The first byte goes lowest, mirroring readSamples(): 0x34, 0x12 become 0x1234. The cast to
    // u32 comes before the shift because a u8 would be promoted to a signed int, which a shift by
    // 24 can overflow.
    for (u32 k = 0; k < bytesPerSample; ++k) word |= u32(buffer[taken + k]) << (8 * k);
    // A sample that fails is left out of the count, so the result tells the caller how many bytes
    // were accepted.
    if (writeSample(word, status) == 0) break;
    taken += bytesPerSample;
  }
  return taken;
}

bool tZarvoCDO_FIFOPrimitive::isFlag4Set(tStatus2& status) { return statusBit(map_, kOutputFlag4, status); }
bool tZarvoCDO_FIFOPrimitive::isErrorConditionSet(tStatus2& status) {
  return statusBit(map_, kOutputError, status);
}
bool tZarvoCDO_FIFOPrimitive::isEmpty(tStatus2& status) { return statusBit(map_, kOutputEmpty, status); }
bool tZarvoCDO_FIFOPrimitive::isFull(tStatus2& status) { return statusBit(map_, kOutputFull, status); }
bool tZarvoCDO_FIFOPrimitive::canTakeBlock(tStatus2& status) {
  return statusBit(map_, kOutputCanTakeBlock, status);
}
void tZarvoCDO_FIFOPrimitive::startFIFO(tStatus2& status) { command(map_, kOutputStart, status); }
void tZarvoCDO_FIFOPrimitive::stopFIFO(tStatus2& status) { command(map_, kOutputStopCommand, status); }
void tZarvoCDO_FIFOPrimitive::clearFIFO(tStatus2& status) { command(map_, kOutputClear, status); }
void tZarvoCDO_FIFOPrimitive::strobeOutput(tStatus2& status) { command(map_, kOutputStrobe, status); }
void tZarvoCDO_FIFOPrimitive::clearFlag4(tStatus2& status) { command(map_, kOutputClearFlag4, status); }

void tZarvoCDO_FIFOPrimitive::startDMA(u32 channel, tStatus2& status) {
  if (status.isFatal()) return;
  const u32 code = channelCode(channel, status);
  selectDMA(map_, kOutputDMASelect, code, status);
}

void tZarvoCDO_FIFOPrimitive::stopDMA(u32, tStatus2& status) { selectDMA(map_, kOutputDMASelect, 0, status); }

void tZarvoCDO_FIFOPrimitive::applyInterruptMode(tStatus2& status) {
  // The output modes are 1 and 2, not 0 and 1 as for the input: mode 1 sets the bit and mode 2
  // clears it. Other values change nothing and raise no error. getInterruptMode() does the reverse
  // mapping and answers 1 when the status is already fatal.
  if (status.isFatal() || (interruptMode != 1 && interruptMode != 2)) return;
  map_->set(kOutputInterruptMode, interruptMode == 1 ? 1 : 0, &status);
  flushConfig(map_, kOutputConfig, 0, status);
}

void tZarvoCDO_FIFOPrimitive::applyModeBit8(tStatus2& status) {
  if (status.isFatal()) return;
  map_->set(kOutputModeBit8, modeBit8 & 1, &status);
  flushConfig(map_, kOutputConfig, 0, status);
}

void tZarvoCDO_FIFOPrimitive::applyModeBit9(tStatus2& status) {
  if (status.isFatal()) return;
  map_->set(kOutputModeBit9, modeBit9 & 1, &status);
  flushConfig(map_, kOutputConfig, 0, status);
}

u32 tZarvoCDO_FIFOPrimitive::getInterruptMode(tStatus2& status) {
  if (status.isFatal()) return 1;
  return map_->get(kOutputInterruptMode, &status) != 0 ? 1 : 2;
}

// Run before each use of the two pointers. A missing one becomes an error status instead of a null
// dereference, and an earlier fatal status is kept rather than replaced.
bool tZarvoCDIOStaticPort::hasTarget(tStatus2& status) const {
  if (status.isFatal()) return false;
  if (target_ != nullptr && fifo_ != nullptr) return true;
  status.raise(nERTRC100::kStatusMissingObject);
  return false;
}

u32 tZarvoCDIOStaticPort::read(u32 mask, u32& value, tStatus2& status) {
  // Cleared first, so that the caller gets 0 and not an old value when there is no target.
  value = 0;
  return hasTarget(status) ? target_->read(mask, value, status) : 0;
}

u32 tZarvoCDIOStaticPort::write(u32 mask, u32 value, tStatus2& status) {
  if (!hasTarget(status)) return 0;
  // The port shares this FIFO with the output transfers. Clearing it drops any samples still
  // queued, so that the strobe below acts on the word written here; a static write therefore does
  // not mix with a running output transfer.
  fifo_->clearFIFO(status);
  u32 current = 0;
  target_->read(0xFFFFFFFF, current, status);
  // Lines outside the mask keep their present state, which is why they are read first. With
  // current 0xA5, mask 0x0F and value 0x3C, the word is 0xA0 | 0x0C = 0xAC. If the read left a
  // fatal status, writeSample() writes nothing and returns 0.
  const u32 written = fifo_->writeSample((current & ~mask) | (value & mask), status);
  fifo_->strobeOutput(status);
  return written;
}

void tZarvoCDIOStaticPort::configure(u32 mask, u32 mode, tStatus2& status) {
  if (hasTarget(status)) target_->configure(mask, mode, status);
}

void tZarvoCDIOStaticPort::readDirect(u32 mask, u32& value, tStatus2& status) {
  value = 0;
  if (hasTarget(status)) target_->readDirect(mask, value, status);
}

void tZarvoCDIOStaticPort::initialize(const nDIGPM100::tLineGroupConfig* config, u32 useConfig,
                                      tStatus2& status) {
  if (hasTarget(status)) target_->initialize(config, useConfig, status);
}

tZarvoCDIOSet::tZarvoCDIOSet(const tCDIOFIFOConfig* config, const tZarvoBusResources& bus,
                             const tDeviceSyncContext* syncContext, tStatus2& status) {
  // With a status that is already fatal nothing is built, and isComplete() then returns false.
  if (status.isFatal()) return;
  // Each member is built with a status of its own, so that one failure leaves only that member out.
  const auto build = [&](auto& member, auto&&... arguments) {
    nERTRC100::makeMember(member, status, std::forward<decltype(arguments)>(arguments)...);
  };
  const nOBMOD100::tGUID* guid = &bus.guid();
  // The order of construction follows the raw pointers handed on: the sources come before the
  // FIFOs that take them, and each FIFO before its transfers. Moving a line up past the member it
  // uses would pass a null pointer.
  sources_ = nERTRC100::makeOwned<tZarvoCDIOInterruptSources>(status, bus.dispatcher());
  build(cdiFIFO_, config, sources_.get(), bus.map());
  build(cdiInterrupt_, config, cdiFIFO_.get(), guid);
  build(cdiImmediate_, syncContext, guid, config, cdiFIFO_.get());
  build(cdiDMA_, syncContext, cdiFIFO_.get(), guid);
  build(cdoFIFO_, config, sources_.get(), bus.map());
  build(cdoInterrupt_, config, guid, cdoFIFO_.get());
  build(cdoDMA_, guid, cdoFIFO_.get(), syncContext);
  build(cdoImmediate_, config, guid, cdoFIFO_.get(), syncContext);
  // A fresh status keeps an earlier member's failure from reaching the port's construction; the
  // merge then brings the port's own error back to the caller. If the output FIFO is missing, the
  // port holds a null pointer, which hasTarget() reports on use.
  tStatus2 local;
  staticPort_ = nERTRC100::makeOwned<tZarvoCDIOStaticPort>(local, cdoFIFO_.get());
  status.merge(local);
}

tZarvoCDIOSet::~tZarvoCDIOSet() {
  // The completion thread calls the output transfers; it ends before they go.
  if (cdoFIFO_ != nullptr) cdoFIFO_->endCompletionThread();
  // The transfers were given raw pointers to their FIFOs, and the FIFOs one to the sources, so
  // they are released in that order: transfers, FIFOs, sources. Releasing a FIFO earlier would
  // leave its transfers with a dangling pointer during their own destruction.
  cdiInterrupt_.reset();
  cdiDMA_.reset();
  cdiImmediate_.reset();
  cdoInterrupt_.reset();
  cdoDMA_.reset();
  cdoImmediate_.reset();
  cdiFIFO_.reset();
  cdoFIFO_.reset();
  staticPort_.reset();
  sources_.reset();
}

// The constructor can leave single members null, so this is how to tell a full set from a partial
// one. The static port is not part of the test: a set can be complete without it.
bool tZarvoCDIOSet::isComplete() const {
  return sources_ != nullptr && cdiFIFO_ != nullptr && cdiInterrupt_ != nullptr && cdiImmediate_ != nullptr &&
         cdiDMA_ != nullptr && cdoFIFO_ != nullptr && cdoInterrupt_ != nullptr && cdoDMA_ != nullptr &&
         cdoImmediate_ != nullptr;
}

}  // namespace nACQPM
