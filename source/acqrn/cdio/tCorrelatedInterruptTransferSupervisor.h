/*
 * Takes one interrupt transfer through its life cycle in either direction; the traits structs
 * supply the types and the steps that differ. Settings reach the primitive from deploy or
 * reserveResource, whichever comes later. link finds the two partner supervisors, linkResource
 * ties the mover to their buffer and FIFO and adds the listeners, and control then runs commit,
 * arm and start, undone by stop, disarm and uncommit. The FIFO supervisor must have reserved its
 * FIFO before linkResource runs. The mover is owned here and lent to the primitive while that is
 * reserved.
 */
#pragma once
// The supervisors of the correlated digital interrupt transfers, input and output twins. Each links
// the stream supervisor that owns the task's buffer and the FIFO supervisor whose FIFO the transfer
// serves, gives the primitive a data mover between the two, puts the primitive's listeners into the
// FIFO's lists and moves the primitive's state for the life-cycle codes.
#include "platform/ertrc/newObject.h"
#include "platform/rslay/supervisorCodes.h"
#include "source/acqpm/cdio/tBaseCDIInterruptTransferPrimitive.h"
#include "source/acqpm/cdio/tBaseCDOInterruptTransferPrimitive.h"
#include "source/acqrn/cdio/tCDIInterruptTransferSettings.h"
#include "source/acqrn/cdio/tCDIODataMover.h"
#include "source/acqrn/cdio/tCorrelatedFIFOSupervisor.h"

namespace nACQRT100 {

// Input needs no work at commit, and arming only clears the end mark of an earlier run, so neither
// step can fail.
struct tCDIInterruptTraits {
  static constexpr nOBMOD100::tClassName kName{"nACQRT100::tBaseCDIInterruptTransferSupervisor"};
  using tSettings = tCDIInterruptTransferSettings;
  using tPrimitive = nACQPM::tBaseCDIInterruptTransferPrimitive;
  using tFIFOSupervisor = tBaseCDI_FIFOSupervisor;
  using tMover = tCDIDataMover;
  using tSourceSupervisor = nSTRMA100::iBufferWriteablePrimitiveSupervisor<u8>;

  static void configureMore(tPrimitive&, const tSettings&) {}
  static void linkMover(tMover& mover, nRSLAY100::iPrimitiveSupervisor* source,
                        typename tFIFOSupervisor::tPrimitive* fifo, tStatus2& status);
  static void commit(tPrimitive&, tStatus2&) {}
  static void arm(tPrimitive& primitive, tMover&, tStatus2&) { primitive.finished = 0; }
};

struct tCDOInterruptTraits {
  static constexpr nOBMOD100::tClassName kName{"nACQRT100::tBaseCDOInterruptTransferSupervisor"};
  using tSettings = tCDOInterruptTransferSettings;
  using tPrimitive = nACQPM::tBaseCDOInterruptTransferPrimitive;
  using tFIFOSupervisor = tBaseCDO_FIFOSupervisor;
  using tMover = tCDODataMover;
  using tSourceSupervisor = nSTRMA100::iBufferReadablePrimitiveSupervisor<u8>;

  static void configureMore(tPrimitive& primitive, const tSettings& settings) {
    // Tells arm how many samples to move into the FIFO before the start; 0 means no prefill.
    primitive.prefillSamples = settings.prefillSamples;
  }
  static void linkMover(tMover& mover, nRSLAY100::iPrimitiveSupervisor* source,
                        typename tFIFOSupervisor::tPrimitive* fifo, tStatus2& status);
  // The output FIFO's bit-8 mode serves no data requests.
  static void commit(tPrimitive& primitive, tStatus2& status) {
    // sampleMode was copied by configure, so mode 2 sets the bit and other modes clear it. A
    // missing FIFO passes here and is reported by arm.
    if (status.isNotFatal() && primitive.fifo() != nullptr)
      primitive.fifo()->modeBit8 = primitive.sampleMode == 2;
  }
  // Clears the FIFO and prefills it from the stream.
  static void arm(tPrimitive& primitive, tMover& mover, tStatus2& status);
};

// State: 0 created, 1 initialized, 2 linked, 3 reserved, 4 resources linked, 5 committed, 6 armed,
// 7 running.
template <class Traits>
class tCorrelatedInterruptTransferSupervisor final
    : public nOBMOD100::tClassHead<
          tCorrelatedInterruptTransferSupervisor<Traits>, Traits::kName,
          tAOSupervisor<typename Traits::tSettings, nRSLAY100::iPrimitiveSupervisor>> {
  using tPrimitive = typename Traits::tPrimitive;

 public:
  tCorrelatedInterruptTransferSupervisor() = default;
  ~tCorrelatedInterruptTransferSupervisor() override {
    // mover_ dies with this object while the primitive is handed back, so the primitive must lose
    // its pointer first.
    if (tPrimitive* primitive = reservation_.get()) primitive->dataMover = nullptr;
    reservation_.giveBack();
  }
  // Copies would share one reservation and leave the primitive pointing at one copy's mover.
  tCorrelatedInterruptTransferSupervisor(const tCorrelatedInterruptTransferSupervisor&) = delete;
  tCorrelatedInterruptTransferSupervisor& operator=(const tCorrelatedInterruptTransferSupervisor&) = delete;

  void initialize(const nRSLAY100::tPrimitiveSettings* settings, nRSLAY100::iRuntimeFacade* runtimeFacade,
                  tStatus2& status) override {
    if (status.isFatal()) return;
    this->runtimeFacade_ = runtimeFacade;
    deploy(settings, status);
    if (status.isFatal()) return;
    // Made after the settings are accepted and before a primitive is reserved, so reserveResource
    // has a mover to lend.
    mover_ = nERTRC100::makeOwned<typename Traits::tMover>(status);
    if (status.isNotFatal()) this->state_.store(kAOInitialized);
  }
  void deploy(const nRSLAY100::tPrimitiveSettings* settings, tStatus2& status) override {
    if (nAOSupervisor::copySettings(settings, this->settings_, status) == nullptr) return;
    identifier_ = this->settings_.identifier;
    configure(status);
  }
  void link(nRSLAY100::iPrimitiveSupervisorMap& map, tStatus2& status) override {
    if (status.isFatal()) return;
    // The supervisors found are kept unchecked; linkResource tests their classes.
    sourceSupervisor_ = map.find(this->settings_.transfer.sourceKey);
    fifoSupervisor_ = map.find(this->settings_.transfer.fifoSupervisorKey);
    this->state_.store(kAOLinked);
  }
  // A grant that is no interrupt transfer of this direction goes back at once, with -89000.
  void reserveResource(tStatus2& status) override {
    if (status.isFatal()) return;
    reservation_.reserve(&identifier_, this->runtimeFacade_, status);
    if (tPrimitive* primitive = reservation_.get(); primitive != nullptr && status.isNotFatal())
      primitive->dataMover = mover_.get();
    configure(status);
    if (reservation_.isGranted() && status.isNotFatal()) this->state_.store(kAOReserved);
  }
  // The stream and FIFO supervisors must be of the direction's classes (-89000).
  void linkResource(tStatus2& status) override {
    if (status.isFatal()) return;
    tPrimitive* primitive = reservation_.get();
    if (primitive == nullptr || mover_ == nullptr) return status.raise(nERTRC100::kStatusMissingObject);
    auto* source = nOBMOD100::cast<typename Traits::tSourceSupervisor>(sourceSupervisor_);
    auto* fifoSupervisor = nOBMOD100::cast<typename Traits::tFIFOSupervisor>(fifoSupervisor_);
    if (source == nullptr || fifoSupervisor == nullptr) return status.raise(nERTRC100::kStatusWrongClass);
    if (fifoSupervisor->getPrimitive() == nullptr) return status.raise(nERTRC100::kStatusMissingObject);
    Traits::linkMover(*mover_, source, fifoSupervisor->getPrimitive(), status);
    if (status.isFatal()) return;
    // Listeners go in after the mover has both its ends, so a FIFO notice does not meet an
    // unlinked mover.
    primitive->addListeners(status);
    primitive->state = 2;
    if (status.isFatal()) {
      // status is already fatal, so the undo runs on a fresh one; the caller keeps the first error
      // and state_ stays at 3.
      tStatus2 scratch;
      primitive->unlink(scratch);
      return;
    }
    this->state_.store(kAOResourcesLinked);
  }
  void unlinkResource(tStatus2& status) override {
    // Undoes linkResource in reverse, even under an error: the primitive is unlinked first, then
    // the mover drops its ends.
    if (tPrimitive* primitive = reservation_.get()) primitive->unlink(status);
    if (mover_ != nullptr) mover_->unlink();
    this->state_.store(kAOReserved);
  }
  void releaseResource(tStatus2& status) override {
    if (status.isFatal()) return;
    // Cleared while the primitive is still held; after the release it is no longer this object's
    // to write.
    if (tPrimitive* primitive = reservation_.get()) primitive->dataMover = nullptr;
    reservation_.release(status);
    this->state_.store(kAOLinked);
  }
  // Two state words move here: from state_ 4 and primitive state 2, commit gives 5 and 3, arm
  // gives 6 and 4, and start takes state_ to 7. The codes that lead back down store their state_
  // even if the step failed, so that teardown can go on.
  void control(u32 code, nRSLAY100::iControlParameterBlock*, nRSLAY100::iControlParameterBlock*,
               tStatus2& status) override {
    if (status.isFatal()) return;
    tPrimitive* primitive = reservation_.get();
    if (primitive == nullptr) return status.raise(nERTRC100::kStatusMissingObject);
    switch (code) {
      case nRSLAY100::kCommit:
        primitive->state = 3;
        Traits::commit(*primitive, status);
        if (status.isFatal()) {
          // Takes back the 3 set above, so a failed commit leaves the primitive at 2 and state_ at
          // 4.
          primitive->state = 2;
          return;
        }
        this->state_.store(kAOCommitted);
        return;
      case nRSLAY100::kArm:
        Traits::arm(*primitive, *mover_, status);
        // A failed arm falls back to 3, the committed value, and state_ stays at 5.
        primitive->state = status.isNotFatal() ? 4 : 3;
        if (status.isNotFatal()) this->state_.store(kAOArmed);
        return;
      case nRSLAY100::kStart:
        primitive->start(status);
        if (status.isNotFatal()) this->state_.store(kAORunning);
        return;
      case nRSLAY100::kStop:
        primitive->stop(status);
        this->state_.store(kAOArmed);
        return;
      case nRSLAY100::kDisarm:
        primitive->state = 3;
        this->state_.store(kAOCommitted);
        return;
      case nRSLAY100::kUncommit:
        primitive->state = 2;
        this->state_.store(kAOResourcesLinked);
        return;
      default:
        status.raise(nERTRC100::kStatusUnsupported);
    }
  }

 private:
  // Does nothing until a primitive is reserved, which is why reserveResource calls it again after
  // deploy has stored the settings.
  void configure(tStatus2& status) {
    tPrimitive* primitive = reservation_.get();
    if (primitive == nullptr || status.isFatal()) return;
    const tCorrelatedInterruptTransfer& transfer = this->settings_.transfer;
    primitive->sampleMode = static_cast<u32>(transfer.sampleMode);
    primitive->maxSamplesPerPass = transfer.maxSamplesPerPass;
    primitive->targetSamples = transfer.targetSamples;
    primitive->blockSamples = transfer.blockSamples;
    Traits::configureMore(*primitive, this->settings_);
  }
  void cancelCommitted(tStatus2& status) override {
    tPrimitive* primitive = reservation_.get();
    const u32 state = this->state_.load();
    if (primitive == nullptr || state > kAORunning) return;
    // The stop comes before the state drops to 2 and is called even under an error; committed and
    // armed transfers need only the new state.
    if (state == kAORunning) primitive->stop(status);
    primitive->state = 2;
  }

  tAOReservation<tPrimitive> reservation_;
  // Lent to the primitive as a raw pointer from reserveResource to releaseResource.
  std::unique_ptr<typename Traits::tMover> mover_;
  nRSLAY100::tGeneralIdentifier identifier_;
  // Both partners are set by link and not owned; linkResource uses them again, so they must live
  // until then.
  nRSLAY100::iPrimitiveSupervisor* sourceSupervisor_ = nullptr;
  nRSLAY100::iPrimitiveSupervisor* fifoSupervisor_ = nullptr;
};

using tBaseCDIInterruptTransferSupervisor = tCorrelatedInterruptTransferSupervisor<tCDIInterruptTraits>;
using tBaseCDOInterruptTransferSupervisor = tCorrelatedInterruptTransferSupervisor<tCDOInterruptTraits>;

}  // namespace nACQRT100
