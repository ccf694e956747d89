/*
 * Adds a write redirector, taken from the resource pool, to the immediate digital supervisor it
 * builds on. The redirector is attached to the base's primitive at reservation, and commit and the
 * line controls then configure lines through it. Commit and the enable and disable codes share
 * enabledLineMask_, so a change made by a control also shapes the next commit.
 */
#include "source/acqrn/cdio/tCDIOImmedDigSupervisor.h"

#include "platform/ertrc/statusCodes.h"
#include "platform/rslay/supervisorCodes.h"
#include "platform/rslay/tResourcePool.h"
#include "source/acqrn/zarvo/orvik/tOrvikLeafPools.h"

namespace nACQRT100 {

namespace {
constexpr const char* kWriteRedirectorName = "ImmedDigWriteRedirector";
constexpr u32 kLineModeFIFO = 6;
constexpr u32 kLineModeFIFOOutput = 7;
using tRedirectorPool = tUnboundedLeafPool<nOBMOD100::tObject>;
}  // namespace

// Reserving and releasing both build their identifier here, so the pool is asked to take back
// exactly what it granted.
nRSLAY100::tGeneralIdentifier tCDIOImmedDigSupervisor::redirectorIdentifier(tStatus2& status) const {
  return nRSLAY100::tGeneralIdentifier(deviceGUID_, kWriteRedirectorName, 0, status);
}

void tCDIOImmedDigSupervisor::reserveResource(tStatus2& status) {
  // The base goes first because its primitive is what the redirector is attached to below.
  tImmedDigSup::reserveResource(status);
  if (status.isFatal()) return;
  nRSLAY100::tResourcePool* pool = nRSLAY100::tResourcePool::instance(status);
  if (pool == nullptr) return;
  const nRSLAY100::tGeneralIdentifier identifier = redirectorIdentifier(status);
  nRSLAY100::iResourcePool* granted = pool->reserveResource(&identifier, runtimeFacade_, status);
  if (granted == nullptr || status.isFatal()) return;
  const auto* leaf = nOBMOD100::cast<tRedirectorPool>(granted);
  nOBMOD100::tObject* held = leaf != nullptr ? leaf->getPrimitive() : nullptr;
  writeRedirector_ = nOBMOD100::cast<nACQPM::iCDIOStaticPort>(held);
  if (writeRedirector_ != nullptr) {
    writeRedirector_->attach(immedDigPrim_);
    return;
  }
  // A pool of the right class that holds no object counts as empty; any other mismatch is a wrong
  // class.
  status.raise(leaf != nullptr && held == nullptr ? nERTRC100::kStatusLeafPoolEmpty
                                                  : nERTRC100::kStatusWrongClass);
  // The pool did grant the resource, so it is returned; the scratch status keeps the error just
  // raised.
  tStatus2 scratch;
  pool->releaseResource(&identifier, runtimeFacade_, scratch);
}

void tCDIOImmedDigSupervisor::releaseResource(tStatus2& status) {
  if (writeRedirector_ != nullptr) {
    // Forgotten first, so a second release skips the pool. The work runs on a scratch status and
    // therefore takes place even when the caller's status already holds an error.
    writeRedirector_ = nullptr;
    tStatus2 scratch;
    nRSLAY100::tResourcePool* pool = nRSLAY100::tResourcePool::instance(scratch);
    if (pool != nullptr) {
      const nRSLAY100::tGeneralIdentifier identifier = redirectorIdentifier(scratch);
      pool->releaseResource(&identifier, runtimeFacade_, scratch);
    }
    status.merge(scratch);
  }
  tImmedDigSup::releaseResource(status);
}

void tCDIOImmedDigSupervisor::commit(tStatus2& status) {
  // When the flag is set, no line is touched and neither primitive nor redirector is needed; only
  // the state changes.
  if (leaveLinesUnconfigured_ == 0) {
    if (immedDigPrim_ == nullptr || writeRedirector_ == nullptr)
      return status.raise(nERTRC100::kStatusInvalidRequest);
    // The callees do nothing once the status holds an error, so the first error stays.
    writeRedirector_->configure(lineMask_ & ~enabledLineMask_, lineMode_ == kLineModeFIFO ? kLineModeFIFO : 0,
                                status);
    if (lineMode_ == nDIGRN110::kLineModeOutput || lineMode_ == kLineModeFIFOOutput) {
      if (presetWriteMask_ != 0) {
        // Levels are written before the enabled lines get their output mode, so those lines do not
        // begin with stale values. Current levels are the base and presets replace the masked
        // bits: levels 0xA, mask 0x3 and values 0x1 give 0x8 | 0x1 = 0x9.
        u32 levels = 0;
        immedDigPrim_->read(lineMask_, levels, status);
        if (presetMask_ != 0) levels = (levels & ~presetMask_) | (presetValues_ & presetMask_);
        if (lineMode_ == kLineModeFIFOOutput) {
          // In this mode the levels of all the task's lines go through the redirector; otherwise
          // only lines in presetWriteMask_ are written, directly on the primitive.
          writeRedirector_->write(lineMask_, levels, status);
        } else {
          immedDigPrim_->write(lineMask_ & presetWriteMask_, levels, status);
        }
      }
      writeRedirector_->configure(enabledLineMask_, lineMode_, status);
    }
  }
  if (status.isNotFatal()) state_ = kCommitted;
}

void tCDIOImmedDigSupervisor::control(u32 code, nRSLAY100::iControlParameterBlock* inBlock,
                                      nRSLAY100::iControlParameterBlock* outBlock, tStatus2& status) {
  if (status.isFatal()) return;
  switch (code) {
    case nRSLAY100::kCommit:
      return commit(status);
    case nRSLAY100::kUncommit:
      return;
    case nDIGRN110::kControlDisableLines:
    case nDIGRN110::kControlEnableLines: {
      if (inBlock == nullptr || writeRedirector_ == nullptr)
        return status.raise(nERTRC100::kStatusMissingObject);
      u32 word = 0;
      if (!readWord(inBlock, word, status)) return;
      // Bits outside the task's lines are dropped: with lineMask_ 0x0F, word 0x13 selects 0x03,
      // and disabling those turns an enabled mask of 0x0F into 0x0C.
      const u32 lines = word & lineMask_;
      if (code == nDIGRN110::kControlDisableLines) {
        enabledLineMask_ = enabledLineMask_ & ~word & lineMask_;
        writeRedirector_->configure(lines, 0, status);
      } else {
        enabledLineMask_ |= lines;
        // Enabled lines take the task's own mode again, whereas disabling sets mode 0.
        writeRedirector_->configure(lines, lineMode_, status);
      }
      return;
    }
    default:
      tImmedDigSup::control(code, inBlock, outBlock, status);
  }
}

}  // namespace nACQRT100
