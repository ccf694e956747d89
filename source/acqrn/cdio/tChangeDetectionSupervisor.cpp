/*
 * Takes a change-detection task through its life cycle around one reserved primitive: keys from
 * the settings become peers in link, peers are attached to the primitive in linkResource, and
 * control then allocates, starts, stops and frees. Teardown runs the same path backwards. state_
 * records how far the task has come, and the cancel methods decide by it. Cleanup after a failure
 * writes to a scratch status, so the caller keeps the error that caused it, while ordinary
 * teardown merges its errors into the caller's status.
 */
#include "source/acqrn/cdio/tChangeDetectionSupervisor.h"

#include "platform/ertrc/statusCodes.h"
#include "platform/kosva/memory.h"
#include "platform/rslay/supervisorCodes.h"
#include "platform/rslay/tResourcePool.h"
#include "source/acqrn/ao/tAOSupervisor.h"
#include "source/acqrn/zarvo/orvik/tOrvikLeafPools.h"

namespace nACQRT100 {

using nERTRC100::kStatusMissingObject;
using nERTRC100::kStatusWrongClass;
using tWritable = nRSLAY110::iSoftwareActionStreamWritable;
using tChangePool = tCountedLeafPool<nOBMOD100::tObject>;

// Frees a sample block that no uncommit has freed. A destructor has no caller status, so errors
// end in the scratch one.
tChangeDetectionSupervisor::~tChangeDetectionSupervisor() {
  tStatus2 scratch;
  freeBuffers(scratch);
}

void tChangeDetectionSupervisor::initialize(const nRSLAY100::tPrimitiveSettings* settings,
                                            nRSLAY100::iRuntimeFacade* runtimeFacade, tStatus2& status) {
  if (status.isFatal()) return;
  runtimeFacade_ = runtimeFacade;
  // Looked up before anything else because reserveResource and linkResource use softwareAction_
  // without testing it for null.
  softwareAction_ = nAOSupervisor::findSoftwareActions(runtimeFacade, status);
  if (softwareAction_ == nullptr) return;
  deploy(settings, status);
  if (status.isNotFatal()) state_ = kAOInitialized;
}

void tChangeDetectionSupervisor::deploy(const nRSLAY100::tPrimitiveSettings* settings, tStatus2& status) {
  if (status.isFatal()) return;
  const auto* typed = nOBMOD100::cast<tChangeDetectionSettings>(settings);
  if (typed == nullptr) return status.raise(kStatusWrongClass);
  readableSupervisorKey_ = typed->readableSupervisorKey;
  transferSupervisorKey_ = typed->transferSupervisorKey;
  schedulerSupervisorKey_ = typed->schedulerSupervisorKey;
  identifier_ = typed->identifier;
  // The copied identifier reports an allocation failure only when asked. At this point the three
  // keys are already replaced, while the edge lines and the fields after them still hold their
  // former values.
  if (identifier_.allocationFailed()) return status.raise(nERTRC100::kStatusAllocationFailed);
  edgeLinesA_ = typed->edgeLinesA;
  edgeLinesB_ = typed->edgeLinesB;
  streamDisabled_ = typed->streamDisabled;
  sampleBytes_ = typed->sampleBytes;
  finite_ = typed->finite;
  sampleLimit_ = typed->sampleLimit;
}

// kNoKey skips a peer, and the first failed lookup ends the later ones. The common exit then
// clears all three pointers, so linkResource cannot connect part of a set.
void tChangeDetectionSupervisor::link(nRSLAY100::iPrimitiveSupervisorMap& map, tStatus2& status) {
  if (status.isFatal()) return;
  if (readableSupervisorKey_ != kNoKey) {
    readableSupervisor_ = nOBMOD100::cast<nDIGRN100::iDigReadablePrimSup>(map.find(readableSupervisorKey_));
    if (readableSupervisor_ == nullptr) status.raise(kStatusWrongClass);
  }
  if (transferSupervisorKey_ != kNoKey && status.isNotFatal()) {
    transferSupervisor_ = nOBMOD100::cast<iCDI_DMATransferSupervisor>(map.find(transferSupervisorKey_));
    if (transferSupervisor_ == nullptr) status.raise(kStatusWrongClass);
  }
  schedulerAction_ = nullptr;
  if (schedulerSupervisorKey_ != kNoKey && status.isNotFatal()) {
    auto* scheduler =
        nOBMOD100::cast<nSCHDA100::iSchedulerActionSupervisor>(map.find(schedulerSupervisorKey_));
    if (scheduler == nullptr) {
      status.raise(kStatusWrongClass);
    } else {
      // Only the action is kept, not its supervisor. drivesPrimitive tests this pointer, so it
      // also decides whether start and stop reach the primitive.
      schedulerAction_ = scheduler->getSchedulerAction(status);
    }
  }
  if (status.isFatal()) {
    readableSupervisor_ = nullptr;
    transferSupervisor_ = nullptr;
    schedulerAction_ = nullptr;
    return;
  }
  state_ = kAOLinked;
}

void tChangeDetectionSupervisor::reserveResource(tStatus2& status) {
  if (status.isFatal()) return;
  nRSLAY100::tResourcePool* pool = nRSLAY100::tResourcePool::instance(status);
  if (pool == nullptr) return;
  nRSLAY100::iResourcePool* granted = pool->reserveResource(&identifier_, runtimeFacade_, status);
  if (status.isFatal()) return;
  // A pool that grants nothing leaves the supervisor reserved without a primitive; its control
  // codes then answer -50004.
  if (granted != nullptr) {
    const auto* leaf = nOBMOD100::cast<tChangePool>(granted);
    if (leaf == nullptr) {
      status.raise(kStatusWrongClass);
    } else {
      primitive_ = nOBMOD100::cast<nACQPM::tChangeDetectionPrimitive>(leaf->getPrimitive());
      if (primitive_ == nullptr)
        status.raise(leaf->getPrimitive() == nullptr ? nERTRC100::kStatusRequiredObjectMissing
                                                     : kStatusWrongClass);
    }
    // The grant goes back directly, since release returns it to the pool only when primitive_ is
    // set.
    if (primitive_ == nullptr) {
      tStatus2 scratch;
      pool->releaseResource(&identifier_, runtimeFacade_, scratch);
      return;
    }
  }
  // The done event is registered only with the stream enabled and no sync context whose eventFlag
  // is set. doneEventEnabled_ remembers a registration that succeeded, so release undoes exactly
  // that one.
  const nACQPM::tDeviceSyncContext* sync = primitive_ != nullptr ? primitive_->getSyncContext() : nullptr;
  if (primitive_ != nullptr && streamDisabled_ == 0 && (sync == nullptr || sync->eventFlag == 0)) {
    softwareAction_->registerEvent(nRSLAY110::kEventKindDone, status);
    if (status.isNotFatal()) doneEventEnabled_ = 1;
  }
  if (status.isNotFatal()) {
    state_ = kAOReserved;
    return;
  }
  tStatus2 scratch;
  release(scratch);
}

// Undoes only what was recorded, the grant through primitive_ and the event through
// doneEventEnabled_, so a second call does nothing. An error from the pool does not keep the event
// from being unregistered.
void tChangeDetectionSupervisor::release(tStatus2& status) {
  if (primitive_ != nullptr) {
    tStatus2 scratch;
    nRSLAY100::tResourcePool* pool = nRSLAY100::tResourcePool::instance(scratch);
    if (pool != nullptr && scratch.isNotFatal()) pool->releaseResource(&identifier_, runtimeFacade_, scratch);
    status.merge(scratch);
  }
  primitive_ = nullptr;
  if (doneEventEnabled_ != 0) {
    tStatus2 scratch;
    softwareAction_->unregisterEvent(nRSLAY110::kEventKindDone, scratch);
    status.merge(scratch);
    doneEventEnabled_ = 0;
  }
}

void tChangeDetectionSupervisor::releaseResource(tStatus2& status) {
  if (status.isFatal()) return;
  release(status);
  state_ = kAOLinked;
}

void tChangeDetectionSupervisor::linkResource(tStatus2& status) {
  if (status.isFatal()) return;
  if (primitive_ == nullptr) return status.raise(kStatusMissingObject);
  if (readableSupervisor_ != nullptr)
    primitive_->setReadablePrimitive(readableSupervisor_->getDigReadablePrim(status), status);
  // The key is tested rather than the pointer: a transfer that the settings name but that is not
  // linked becomes an error instead of a run without it.
  if (transferSupervisorKey_ != kNoKey && status.isNotFatal()) {
    if (transferSupervisor_ == nullptr) {
      status.raise(kStatusMissingObject);
    } else {
      primitive_->setTransferPrimitive(transferSupervisor_->getTransferPrimitive());
    }
  }
  primitive_->configureEdges(edgeLinesA_, edgeLinesB_, status);
  primitive_->setLimit(finite_, sampleLimit_);
  if (streamDisabled_ == 0) primitive_->setSoftwareAction(softwareAction_);
  if (status.isNotFatal()) {
    state_ = kAOResourcesLinked;
    return;
  }
  tStatus2 scratch;
  unlinkPrimitive(scratch);
}

// Works for a link that failed halfway as well as for a complete one, so linkResource uses it as
// its rollback. The scheduler action cleared here was set by start, not by linkResource.
void tChangeDetectionSupervisor::unlinkPrimitive(tStatus2& status) {
  if (primitive_ == nullptr) return;
  tStatus2 scratch;
  primitive_->detachEvents(scratch);
  primitive_->setEdgeLinesA(edgeLinesA_, 0, scratch);
  primitive_->setEdgeLinesB(edgeLinesB_, 0, scratch);
  primitive_->setTransferPrimitive(nullptr);
  primitive_->setReadablePrimitive(nullptr, scratch);
  primitive_->setSchedulerAction(nullptr, scratch);
  if (streamDisabled_ == 0) primitive_->setSoftwareAction(nullptr);
  status.merge(scratch);
}

void tChangeDetectionSupervisor::unlinkResource(tStatus2& status) {
  if (status.isFatal()) return;
  unlinkPrimitive(status);
  state_ = kAOReserved;
}

void tChangeDetectionSupervisor::unlink(tStatus2& status) {
  if (status.isFatal()) return;
  state_ = kAOInitialized;
  readableSupervisor_ = nullptr;
  transferSupervisor_ = nullptr;
  schedulerAction_ = nullptr;
}

void tChangeDetectionSupervisor::freeBuffers(tStatus2& status) {
  if (buffers_ == nullptr) return;
  // The change path stops writing before the block goes.
  if (primitive_ != nullptr) primitive_->setSampleBuffers(nullptr, 0, status);
  nKOSVA::memDelete(buffers_);
  buffers_ = nullptr;
}

// Serves both the stop code and a start that failed. The primitive stops before the scheduler
// action, the reverse of start. primitive_ is used untested, so callers must come through control,
// which refuses a null one.
void tChangeDetectionSupervisor::stopSequence(tStatus2& status) {
  if (drivesPrimitive()) {
    tStatus2 scratch;
    primitive_->stop(scratch);
    status.merge(scratch);
    if (schedulerAction_ != nullptr) schedulerAction_->stop(status);
  }
  if (streamDisabled_ == 0 && status.isNotFatal()) {
    const tStatus2 operation;
    primitive_->reportDone(operation, status);
  }
}

void tChangeDetectionSupervisor::control(u32 code, nRSLAY100::iControlParameterBlock*,
                                         nRSLAY100::iControlParameterBlock* outBlock, tStatus2& status) {
  if (status.isFatal()) return;
  if (primitive_ == nullptr) return status.raise(kStatusMissingObject);
  switch (code) {
    case nRSLAY100::kCommit: {
      if (streamDisabled_ == 0) {
        // Two samples, sized in 64 bits so that a huge sample size cannot wrap. A sample size of 0
        // gives samples without bytes.
        const u64 bytes = 2 * u64(sampleBytes_);
        // A sample size of 4 asks for 8 bytes. 0x80000000 gives 0x100000000, which is over the
        // limit and ends as an allocation failure; in 32 bits it would have become 0.
        u8* block = bytes <= 0xFFFFFFFFu
                        ? static_cast<u8*>(nKOSVA::memNewUsingCRT(std::size_t(bytes), 0, nullptr))
                        : nullptr;
        if (block == nullptr) return status.raise(nERTRC100::kStatusAllocationFailed);
        // The former block goes only after the new one has been obtained, so a failed allocation
        // leaves the earlier buffers in place.
        freeBuffers(status);
        buffers_ = block;
        primitive_->setSampleBuffers(block, sampleBytes_, status);
      }
      if (status.isNotFatal()) {
        state_ = kAOCommitted;
      } else {
        tStatus2 scratch;
        freeBuffers(scratch);
      }
      break;
    }
    case nRSLAY100::kStart:
      // With neither a readable key nor a scheduler action, start changes only the state.
      // Otherwise the action is started before the primitive gets it, and the primitive starts
      // last.
      if (drivesPrimitive()) {
        primitive_->resetRun();
        if (schedulerAction_ != nullptr) {
          schedulerAction_->start(status);
          if (status.isNotFatal()) primitive_->setSchedulerAction(schedulerAction_, status);
        }
        primitive_->start(status);
      }
      if (status.isNotFatal()) {
        state_ = kAOStarted;
      } else {
        tStatus2 scratch;
        stopSequence(scratch);
      }
      break;
    case nRSLAY100::kStop:
      stopSequence(status);
      // Set even when stopping failed, so that commitCancel can still go on to uncommit.
      state_ = kAOCommitted;
      break;
    case nRSLAY100::kUncommit:
      if (streamDisabled_ == 0) freeBuffers(status);
      state_ = kAOResourcesLinked;
      break;
    case kControlTakeLostSamples: {
      // Tested before takeLostSamples, which clears the flag, so a call without a block does not
      // lose it.
      if (outBlock == nullptr) return status.raise(kStatusMissingObject);
      i32 written = 0;
      outBlock->writeU32(primitive_->takeLostSamples(), written);
      if (written < 0) status.raise(written);
      if (written == nERTRC100::kStatusBlockTooShort) status.raise(nERTRC100::kStatusInvalidRequest);
      break;
    }
    default:
      status.raise(nERTRC100::kStatusUnsupported);
      break;
  }
}

void tChangeDetectionSupervisor::requestCancel(tStatus2& status) {
  if (state_ == kAOStarted && primitive_ != nullptr) primitive_->requestAbort(status);
}

// Two separate tests, not an else: stop sets the state to committed, so a started task passes
// through both and ends with its resources linked, while a committed one is only uncommitted.
void tChangeDetectionSupervisor::commitCancel(tStatus2& status) {
  if (state_ == kAOStarted) control(nRSLAY100::kStop, nullptr, nullptr, status);
  if (state_ == kAOCommitted) control(nRSLAY100::kUncommit, nullptr, nullptr, status);
}

// Null while no primitive is reserved.
nSTRMA100::iInputStream* tChangeDetectionSupervisor::getInputStream(tStatus2&) { return primitive_; }

}  // namespace nACQRT100
