/*
 * One supervisor template serves both directions; the traits supply the settings, the primitive,
 * the face and the two steps that differ, configure and dataMoved. Calls run from the life-cycle
 * methods down to the reserved primitive, while news of the end crosses the observer both ways,
 * out to the coordinator's sink and back from it. linkResource joins these parts, so it needs the
 * peers from link and the primitive from reserveResource. state_ records the progress, and
 * cancelCommitted reads it to see how much to undo.
 */
#pragma once
// The supervisors of the correlated digital DMA transfers, input and output twins. Each reserves its
// transfer primitive, links a DMA channel supervisor and a transfer coordinator supervisor, hands the
// primitive the channel and an end observer, and runs the life-cycle codes on the primitive. When the
// coordinator reports that all data have moved, the input transfer is aborted and the output transfer
// told that its last sample has been handed over.
#include "platform/dmaco/iDMATransferCoordinatorSupervisor.h"
#include "platform/ertrc/newObject.h"
#include "platform/rslay/supervisorCodes.h"
#include "source/acqpm/cdio/tBaseCDO_DMATransferPrimitive.h"
#include "source/acqrn/ao/tAOSupervisor.h"
#include "source/acqrn/cdio/iCDI_DMATransferSupervisor.h"
#include "source/acqrn/cdio/tCDI_DMATransferSettings.h"

namespace nACQRT100 {

// The faces each twin offers, holding the reservation so that the input twin can answer for it.
class tCDIDMAFace : public iCDI_DMATransferSupervisor {
 public:
  // The change-detection supervisor asks for this in its linkResource, so the input transfer has
  // to be reserved before that for it to receive a primitive.
  nACQPM::tBaseCDI_DMATransferPrimitive* getTransferPrimitive() override { return reservation_.get(); }

 protected:
  tAOReservation<nACQPM::tBaseCDI_DMATransferPrimitive> reservation_;
};
class tCDODMAFace : public nRSLAY100::iPrimitiveSupervisor {
 public:
  // Null while none is held.
  nACQPM::tBaseCDO_DMATransferPrimitive* getTransferPrimitive() const { return reservation_.get(); }

 protected:
  tAOReservation<nACQPM::tBaseCDO_DMATransferPrimitive> reservation_;
};

struct tCDIDMATraits {
  static constexpr nOBMOD100::tClassName kName{"nACQRT100::tBaseCDI_DMATransferSupervisor"};
  using tSettings = tCDI_DMATransferSettings;
  using tPrimitive = nACQPM::tBaseCDI_DMATransferPrimitive;
  using tInterface = tCDIDMAFace;
  static void configure(tPrimitive& primitive, const tSettings& settings, tStatus2& status) {
    primitive.setSampleMode(static_cast<u32>(settings.sampleMode), status);
  }
  static void dataMoved(tPrimitive& primitive, tStatus2& status) { primitive.abort(status); }
};

struct tCDODMATraits {
  static constexpr nOBMOD100::tClassName kName{"nACQRT100::tBaseCDO_DMATransferSupervisor"};
  using tSettings = tCDO_DMATransferSettings;
  using tPrimitive = nACQPM::tBaseCDO_DMATransferPrimitive;
  using tInterface = tCDODMAFace;
  // The counts follow only when the mode was accepted, so a refused mode does not leave new counts
  // beside the former mode.
  static void configure(tPrimitive& primitive, const tSettings& settings, tStatus2& status) {
    primitive.setSampleMode(static_cast<u32>(settings.sampleMode), status);
    if (status.isNotFatal()) primitive.countA = settings.countA;
    if (status.isNotFatal()) primitive.countB = settings.countB;
  }
  static void dataMoved(tPrimitive& primitive, tStatus2& status) { primitive.transferComplete(status); }
};

// The observer a transfer primitive reports its end to: it passes the end on to the coordinator's
// completion sink, and the coordinator's notice that all data have moved on to the primitive.
template <class Traits>
class tCDIOEndObserver final
    : public nOBMOD100::tClassHead<tCDIOEndObserver<Traits>, "nACQRT100::tCDIOEndObserver",
                                   nDMACO100::iCoordinatorDataMovementCompleteObserver>,
      public nACQPM::iCDIOEndObserver {
 public:
  // Has to come before attach, which registers with the sink only if there is one. Without a sink,
  // transferEnded drops the end status.
  void setCompletionSink(nDMACO100::iCompletionSink* sink) { sink_ = sink; }
  void transferEnded(const tStatus2& endStatus, tStatus2& status) override {
    if (sink_ != nullptr) sink_->complete(endStatus, status);
  }
  void attach(nACQPM::tPrimitive* primitive, tStatus2& status) override {
    // A primitive of another class leaves null here, and notifyDataMovementComplete then does
    // nothing.
    primitive_ = nOBMOD100::cast<typename Traits::tPrimitive>(primitive);
    if (sink_ != nullptr) sink_->setDataMovementObserver(this, status);
  }
  // The status that comes with the notice is not looked at: dataMoved runs whatever it holds.
  void notifyDataMovementComplete(const tStatus2&, tStatus2& status) override {
    if (primitive_ != nullptr) Traits::dataMoved(*primitive_, status);
  }

 private:
  nDMACO100::iCompletionSink* sink_ = nullptr;
  typename Traits::tPrimitive* primitive_ = nullptr;
};

// State: 0 created, 1 initialized, 2 linked, 3 reserved, 4 resources linked, 5 committed, 6 armed,
// 7 running.
template <class Traits>
class tCorrelatedDMATransferSupervisor final
    : public nOBMOD100::tClassHead<tCorrelatedDMATransferSupervisor<Traits>, Traits::kName,
                                   tAOSupervisor<typename Traits::tSettings, typename Traits::tInterface>> {
  using tPrimitive = typename Traits::tPrimitive;

 public:
  tCorrelatedDMATransferSupervisor() = default;
  // The reservation goes back in the body, before the members are destroyed, so endObserver_ still
  // exists while the primitive is being given up.
  ~tCorrelatedDMATransferSupervisor() override { this->reservation_.giveBack(); }
  tCorrelatedDMATransferSupervisor(const tCorrelatedDMATransferSupervisor&) = delete;
  tCorrelatedDMATransferSupervisor& operator=(const tCorrelatedDMATransferSupervisor&) = delete;

  void initialize(const nRSLAY100::tPrimitiveSettings* settings, nRSLAY100::iRuntimeFacade* runtimeFacade,
                  tStatus2& status) override {
    if (status.isFatal()) return;
    this->runtimeFacade_ = runtimeFacade;
    deploy(settings, status);
    if (status.isFatal()) return;
    // linkResource dereferences the observer without a test, so the state becomes initialized only
    // once it exists.
    endObserver_ = nERTRC100::makeOwned<tCDIOEndObserver<Traits>>(status);
    if (status.isNotFatal()) this->state_.store(kAOInitialized);
  }
  // A settings object of another class: -89000; a primitive already linked refuses the new sample
  // mode with -223748, with the copy already updated.
  void deploy(const nRSLAY100::tPrimitiveSettings* settings, tStatus2& status) override {
    if (nAOSupervisor::copySettings(settings, this->settings_, status) == nullptr) return;
    identifier_ = this->settings_.identifier;
    // A primitive already held takes the new mode and counts at once; otherwise reserveResource
    // applies them. New channel and coordinator keys count only from the next link.
    if (tPrimitive* primitive = this->reservation_.get())
      Traits::configure(*primitive, this->settings_, status);
  }
  // The channel and the coordinator supervisor, each -89000 when missing or of another class.
  void link(nRSLAY100::iPrimitiveSupervisorMap& map, tStatus2& status) override {
    if (status.isFatal()) return;
    // A failed lookup leaves null in its pointer, which linkResource later refuses.
    channelSupervisor_ =
        nOBMOD100::cast<nDMACO100::iDMAChannelSupervisor>(map.find(this->settings_.channelKey));
    if (channelSupervisor_ == nullptr) return status.raise(nERTRC100::kStatusWrongClass);
    coordinatorSupervisor_ = nOBMOD100::cast<nDMACO100::iDMATransferCoordinatorSupervisor>(
        map.find(this->settings_.coordinatorKey));
    if (coordinatorSupervisor_ == nullptr) return status.raise(nERTRC100::kStatusWrongClass);
    this->state_.store(kAOLinked);
  }
  void reserveResource(tStatus2& status) override {
    if (status.isFatal()) return;
    this->reservation_.reserve(&identifier_, this->runtimeFacade_, status);
    if (tPrimitive* primitive = this->reservation_.get())
      Traits::configure(*primitive, this->settings_, status);
    // Covers a failed reservation and a refused configure alike, so an error leaves nothing held.
    // If nothing was granted and no error was raised, the state stays as it was.
    if (status.isFatal()) this->reservation_.giveBack();
    if (this->reservation_.isGranted() && status.isNotFatal()) this->state_.store(kAOReserved);
  }
  void linkResource(tStatus2& status) override {
    if (status.isFatal()) return;
    tPrimitive* primitive = this->reservation_.get();
    // The primitive comes from reserveResource and the two supervisors from link, so this catches
    // either step having been left out or having failed.
    if (primitive == nullptr || channelSupervisor_ == nullptr || coordinatorSupervisor_ == nullptr)
      return status.raise(nERTRC100::kStatusMissingObject);
    primitive->setChannel(channelSupervisor_->getChannel(status));
    if (status.isNotFatal()) primitive->setEndObserver(endObserver_.get(), status);
    completionSink_ = coordinatorSupervisor_->getCompletionSink(status);
    // The observer gets its sink before the primitive is linked, because attach needs the sink to
    // register for the data-movement notice.
    if (status.isNotFatal()) endObserver_->setCompletionSink(completionSink_);
    if (status.isNotFatal()) this->state_.store(kAOResourcesLinked);
    primitive->link(status);
  }
  // Unlike its neighbours it runs under a fatal status too, so a failure elsewhere does not keep
  // the primitive linked.
  void unlinkResource(tStatus2& status) override {
    if (tPrimitive* primitive = this->reservation_.get()) primitive->unlink(status);
    this->state_.store(kAOReserved);
  }
  void releaseResource(tStatus2& status) override {
    if (status.isFatal()) return;
    this->reservation_.release(status);
    this->state_.store(kAOLinked);
  }
  void control(u32 code, nRSLAY100::iControlParameterBlock*, nRSLAY100::iControlParameterBlock*,
               tStatus2& status) override {
    if (status.isFatal()) return;
    tPrimitive* primitive = this->reservation_.get();
    if (primitive == nullptr) return status.raise(nERTRC100::kStatusMissingObject);
    // Forward codes pass false and advance the state only on success; backward codes pass true and
    // lower it even on an error. A failed start at 6 stays at 6, while a failed stop at 7 still
    // goes to 6, so a later cancel disarms and uncommits without stopping again. The current state
    // is recorded here, not checked against the code.
    const auto run = [&](void (tPrimitive::*operation)(tStatus2&), u32 next, bool always) {
      (primitive->*operation)(status);
      if (always || status.isNotFatal()) this->state_.store(next);
    };
    switch (code) {
      case nRSLAY100::kCommit:
        return run(&tPrimitive::commit, kAOCommitted, false);
      case nRSLAY100::kArm:
        return run(&tPrimitive::arm, kAOArmed, false);
      case nRSLAY100::kDisarm:
        return run(&tPrimitive::disarm, kAOCommitted, true);
      case nRSLAY100::kUncommit:
        return run(&tPrimitive::uncommit, kAOResourcesLinked, true);
      case nRSLAY100::kStart:
        return run(&tPrimitive::start, kAORunning, false);
      case nRSLAY100::kStop:
        return run(&tPrimitive::stop, kAOArmed, true);
      default:
        status.raise(nERTRC100::kStatusUnsupported);
    }
  }

 private:
  // Undoes the steps in reverse from the state read once at the top: 7 stops, disarms and
  // uncommits, 6 disarms and uncommits, 5 only uncommits. A state above 7 leaves the primitive
  // alone. The state itself is not changed here.
  void cancelCommitted(tStatus2& status) override {
    tPrimitive* primitive = this->reservation_.get();
    const u32 state = this->state_.load();
    if (primitive == nullptr || state > kAORunning) return;
    if (state == kAORunning) primitive->stop(status);
    if (state >= kAOArmed) primitive->disarm(status);
    primitive->uncommit(status);
  }

  nRSLAY100::tGeneralIdentifier identifier_;
  // Both supervisors belong to the map given to link and are not owned here.
  nDMACO100::iDMAChannelSupervisor* channelSupervisor_ = nullptr;
  nDMACO100::iDMATransferCoordinatorSupervisor* coordinatorSupervisor_ = nullptr;
  nDMACO100::iCompletionSink* completionSink_ = nullptr;
  // Owned here, while the primitive and the completion sink are handed plain pointers to it, so it
  // must outlive their use of it.
  std::unique_ptr<tCDIOEndObserver<Traits>> endObserver_;
};

using tBaseCDI_DMATransferSupervisor = tCorrelatedDMATransferSupervisor<tCDIDMATraits>;
using tBaseCDO_DMATransferSupervisor = tCorrelatedDMATransferSupervisor<tCDODMATraits>;

}  // namespace nACQRT100
