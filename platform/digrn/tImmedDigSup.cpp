/*
 * Carries a task's lines from its settings to a port. deploy copies the settings, reserveResource
 * gets the port from the pool, and control then commits, writes and reads through it until
 * releaseResource lets it go. A non-null immedDigPrim_ marks the reservation as held, and control,
 * the release and the line reader test it first. The enabled lines start as the whole line mask;
 * disable and enable requests move them only within that mask, and commit and writes follow them.
 */
#include "platform/digrn/tImmedDigSup.h"

#include "platform/ertrc/statusCodes.h"
#include "platform/rslay/supervisorCodes.h"
#include "platform/rslay/tResourcePool.h"

namespace nDIGRN110 {

using nERTRC100::kStatusInvalidRequest;
using nERTRC100::kStatusMissingObject;

void tImmedDigSup::initialize(const nRSLAY100::tPrimitiveSettings* settings,
                              nRSLAY100::iRuntimeFacade* runtimeFacade, tStatus2& status) {
  if (status.isFatal()) return;
  runtimeFacade_ = runtimeFacade;
  deploy(settings, status);
  if (status.isNotFatal()) state_ = kInitialized;
}

void tImmedDigSup::deploy(const nRSLAY100::tPrimitiveSettings* settings, tStatus2& status) {
  if (status.isFatal()) return;
  const auto* typed = nOBMOD100::cast<tImmedDigSettings>(settings);
  if (typed == nullptr) return status.raise(nERTRC100::kStatusWrongClass);
  identifier_ = typed->identifier;
  if (identifier_.allocationFailed()) return status.raise(nERTRC100::kStatusAllocationFailed);
  deviceGUID_ = identifier_.getGUID();
  lineMask_ = typed->lineMask;
  lineMode_ = typed->lineMode;
  // Every line of the task starts enabled, so a new deploy also forgets earlier disable requests.
  enabledLineMask_ = typed->lineMask;
  presetMask_ = typed->presetMask;
  presetValues_ = typed->presetValues;
  presetWriteMask_ = typed->presetWriteMask;
  leaveLinesUnconfigured_ = typed->leaveLinesUnconfigured;
}

void tImmedDigSup::reserveResource(tStatus2& status) {
  if (status.isFatal()) return;
  nRSLAY100::tResourcePool* pool = nRSLAY100::tResourcePool::instance(status);
  if (pool == nullptr) return;
  reservedLines_.setMask(lineMask_);
  // The line mask travels behind the port's identifier, so one request names both; the release
  // passes the same chain.
  identifier_.setNextIdentifier(&reservedLines_);
  nRSLAY100::iResourcePool* granted = pool->reserveResource(&identifier_, runtimeFacade_, status);
  if (granted == nullptr || status.isFatal()) return;
  const auto* leaf = nOBMOD100::cast<tImmedDigLeafPool>(granted);
  immedDigPrim_ = leaf != nullptr ? leaf->getPrimitive() : nullptr;
  if (immedDigPrim_ != nullptr) {
    state_ = kReserved;
    return;
  }
  // The pool has granted by now, but immedDigPrim_ is null and releaseResource would return at
  // once, so the grant must go back here. The scratch status keeps the error just raised as the
  // one reported.
  status.raise(leaf == nullptr ? nERTRC100::kStatusWrongClass : nERTRC100::kStatusLeafPoolEmpty);
  tStatus2 scratch;
  pool->releaseResource(&identifier_, runtimeFacade_, scratch);
}

void tImmedDigSup::releaseResource(tStatus2& status) {
  if (immedDigPrim_ == nullptr) return;
  immedDigPrim_ = nullptr;
  // A separate status lets the pool be asked even when the caller's status is already fatal; its
  // outcome is merged afterwards.
  tStatus2 scratch;
  nRSLAY100::tResourcePool* pool = nRSLAY100::tResourcePool::instance(scratch);
  if (pool != nullptr) pool->releaseResource(&identifier_, runtimeFacade_, scratch);
  status.merge(scratch);
  if (state_ > kInitialized) state_ = kInitialized;
}

nDIGRN100::iDigReadablePrim* tImmedDigSup::getDigReadablePrim(tStatus2& status) {
  if (status.isFatal() || immedDigPrim_ == nullptr) return nullptr;
  return &reader_;
}

void tImmedDigSup::tLineReader::readLines(u32 group, u8* buffer, u32 bytes, u32 mask, tStatus2& status) {
  nDIGPM100::iImmedDigPrim* port = owner_.immedDigPrim_;
  if (status.isFatal() || port == nullptr || buffer == nullptr) return;
  u32 levels = 0;
  // For a group other than 0 the levels stay 0, so the buffer is filled with zeros and the port is
  // not read.
  if (group == 0) port->readDirect(owner_.lineMask_ & mask, levels, status);
  // The low byte goes first: levels 0xA1B2 with two bytes give 0xB2, then 0xA1. Bytes past the
  // fourth are zero, which also avoids shifting by 32 bits or more.
  for (u32 i = 0; i < bytes; ++i) buffer[i] = i < sizeof(u32) ? u8(levels >> (8 * i)) : 0;
}

bool tImmedDigSup::readWord(nRSLAY100::iControlParameterBlock* block, u32& word, tStatus2& status) {
  if (block == nullptr) {
    status.raise(kStatusMissingObject);
    return false;
  }
  if (block->getSize() < sizeof(u32)) {
    status.raise(kStatusInvalidRequest);
    return false;
  }
  i32 code = 0;
  word = block->readU32(code);
  if (code < 0) status.raise(code);
  return code >= 0;
}

void tImmedDigSup::writeWord(nRSLAY100::iControlParameterBlock* block, u32 word, tStatus2& status) {
  if (block == nullptr) return status.raise(kStatusMissingObject);
  if (block->getSize() < sizeof(u32)) return status.raise(kStatusInvalidRequest);
  i32 code = 0;
  block->writeU32(word, code);
  if (code < 0) status.raise(code);
}

void tImmedDigSup::commit(tStatus2& status) {
  if (leaveLinesUnconfigured_ == 0) {
    if (presetWriteMask_ != 0) {
      u32 levels = 0;
      immedDigPrim_->read(lineMask_, levels, status);
      // Lines outside the preset mask keep the level just read: with 1010 read, mask 0011 and
      // values 0001, the result is 1001. The write comes before configure because output lines
      // could otherwise drive their old levels first.
      levels = (levels & ~presetMask_) | (presetValues_ & presetMask_);
      immedDigPrim_->write(lineMask_ & presetWriteMask_, levels, status);
    }
    immedDigPrim_->configure(lineMask_ & ~enabledLineMask_, kLineModeInput, status);
    immedDigPrim_->configure(enabledLineMask_, lineMode_, status);
  }
  if (status.isNotFatal()) state_ = kCommitted;
}

void tImmedDigSup::control(u32 code, nRSLAY100::iControlParameterBlock* inBlock,
                           nRSLAY100::iControlParameterBlock* outBlock, tStatus2& status) {
  if (status.isFatal()) return;
  if (immedDigPrim_ == nullptr) return status.raise(kStatusMissingObject);
  u32 word = 0;
  switch (code) {
    case nRSLAY100::kCommit:
      commit(status);
      break;
    case nRSLAY100::kUncommit:
      break;
    case kControlDisableLines:
      if (!readWord(inBlock, word, status)) return;
      // The request is cut to the task's own lines, so a stray bit cannot switch a line that
      // another task holds on the same port.
      enabledLineMask_ &= ~(word & lineMask_);
      immedDigPrim_->configure(word & lineMask_, kLineModeInput, status);
      break;
    case kControlEnableLines:
      if (!readWord(inBlock, word, status)) return;
      enabledLineMask_ |= word & lineMask_;
      immedDigPrim_->configure(word & lineMask_, lineMode_, status);
      break;
    case kControlWriteLines:
      if (!readWord(inBlock, word, status)) return;
      // Bits of disabled lines in the word have no effect, since the mask leaves them out.
      immedDigPrim_->write(enabledLineMask_, word, status);
      break;
    case kControlReadLines:
      // Reads all of the task's lines, disabled ones included; the output block is left untouched
      // when the read fails.
      immedDigPrim_->read(lineMask_, word, status);
      if (status.isNotFatal()) writeWord(outBlock, word, status);
      break;
    default:
      status.raise(nERTRC100::kStatusUnsupported);
      break;
  }
}

}  // namespace nDIGRN110
