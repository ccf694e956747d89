#pragma once
// The supervisors of a cartridge slot's three primitives, one template over the primitive. Each
// reserves its primitive by the general identifier of its settings followed by the prim data, so that
// tasks with equal data share it, hands the prim data to it, and turns commit and uncommit into
// firmware requests in the batch of the task's batch supervisor. The SPI supervisor also claims the
// cartridge's interconnect lines and routing terminals, and names its refusals with the chassis GUID.
#include "source/acqrn/modrak/tModrakCartridgeSettings.h"
#include "source/acqrn/modrak/tModrakTerminalMap.h"
#include "source/acqrn/modrak/tPrimDataIdentifier.h"
#include "source/acqrn/saldor/tLabStationLeafPool.h"
#include "source/acqrn/tVanticBatchSupervisor.h"
#include "source/toolbox/tInterconnectIntentReserver.h"
#include "source/toolbox/tLifeCycleSupervisor.h"
#include "source/toolbox/tMultiReserver.h"
#include "source/toolbox/tSingularReserver.h"

namespace nACQRT100 {

// The processor supervisor's control code that restarts the cartridge's program.
inline constexpr u32 kCartridgeProcessorRestart = 770;

// Replaces a failed cartridge reservation by what it means to the user: a resource held elsewhere
// (-50103, -200022, -54010, -54012) becomes -200022, a resource that is not there (-88708, -54000 to
// -54002, -54011) -200324, either naming the device by `device`. Other codes stay as they are.
void translateModrakReservationError(const nOBMOD100::tGUID& device, tStatus2& status);

// The reserved primitive's life cycle for one control call, its requests in the batch of the linked
// batch supervisor, or sent at once without one.
class tCartridgeControlTarget {
 public:
  void set(nVNTLB100::tAutoDeletingVanticBatch* batch, nACQPM::iCartridgeBatchPrimitive* primitive) {
    batch_ = batch;
    primitive_ = primitive;
  }
  void commit(tStatus2& status) { primitive_->commit(batch_, status); }
  void arm(tStatus2& status) { primitive_->arm(batch_, status); }
  void start(tStatus2& status) { primitive_->start(batch_, status); }
  void stop(tStatus2& status) { primitive_->stop(batch_, status); }
  void disarm(tStatus2& status) { primitive_->disarm(batch_, status); }
  void uncommit(tStatus2& status) { primitive_->uncommit(batch_, status); }

 private:
  nVNTLB100::tAutoDeletingVanticBatch* batch_ = nullptr;
  nACQPM::iCartridgeBatchPrimitive* primitive_ = nullptr;
};

// Finds the task's batch supervisor at link by its index in the supervisor map; 0xFFFFFFFF names none.
class tBatchSupervisorLinker final : public iLinker {
 public:
  static constexpr u32 kNoBatchSupervisor = 0xFFFFFFFF;

  void setIndex(u32 index) { index_ = index; }
  // -89000 when the entry is not a batch supervisor.
  void link(nRSLAY100::iPrimitiveSupervisorMap& map, tStatus2& status) override;
  void linkResource(tStatus2& /*status*/) override {}
  void unlinkResource(tStatus2& /*status*/) override {}
  void unlink(tStatus2& status) override {
    if (status.isNotFatal()) supervisor_ = nullptr;
  }
  // Null while no batch supervisor is linked.
  nVNTLB100::tAutoDeletingVanticBatch* batch() const {
    return supervisor_ != nullptr ? supervisor_->batch() : nullptr;
  }

 private:
  u32 index_ = kNoBatchSupervisor;
  tVanticBatchSupervisor* supervisor_ = nullptr;
};

template <class Settings, class Primitive>
class tModrakCartridgeSupervisor : public tLifeCycleSupervisor<Settings, tCartridgeControlTarget> {
  using tBase = tLifeCycleSupervisor<Settings, tCartridgeControlTarget>;

 public:
  using tData = typename Primitive::tData;

  tModrakCartridgeSupervisor() { reserveThrough(&reserver_); }

  // A task still committed is uncommitted first, each step's error merged.
  void unlinkResource(tStatus2& status) override {
    if (status.isFatal()) return;
    tSupervisorEventGuard guard(&this->getTracker(), nRSLAY100::kEventUnlinkResource, status);
    if (this->getTracker().getState() <= nRSLAY100::kStateResourcesLinked) return;
    tStatus2 scratch;
    unwindControlState(this->getTracker(), *this, scratch);
    status.merge(scratch);
    unwound(status);
  }

  // Null while nothing is reserved.
  Primitive* getPrimitive() const { return reserver_.getPrimitive(); }
  const nRSLAY100::tGeneralIdentifier& getIdentifier() const { return identifier_; }
  const tPrimDataIdentifier<tData>& getPrimDataIdentifier() const { return primData_; }

 protected:
  using tReserver = tSingularReserver<tCartridgePrimitivePool<Primitive>>;

  // The reserver of reserveResource and releaseResource, when it is not the primitive's alone.
  void reserveThrough(iReserver* reserver) {
    this->setUp({.commit = 1, .uncommit = 1}, reserver, &linker_, tUndoScope::kWholeControl);
  }
  tReserver& primitiveReserver() { return reserver_; }
  nVNTLB100::tAutoDeletingVanticBatch* batch() const { return linker_.batch(); }
  // After unlinkResource had to uncommit the task.
  virtual void unwound(tStatus2& /*status*/) {}

  tCartridgeControlTarget* getControlledPrimitive() override {
    Primitive* primitive = getPrimitive();
    if (primitive == nullptr) return nullptr;
    target_.set(linker_.batch(), primitive);
    return &target_;
  }

  void prepare(tStatus2& /*status*/) override {
    reserver_.setRuntimeFacade(this->getRuntimeFacade());
    reserver_.setIdentifier(&identifier_);
    identifier_.setNextIdentifier(&primData_);
  }

  // A reserved primitive takes the new data first (-224603 while other tasks hold other data); the
  // identifiers then name the new data. -50352 when they cannot hold it.
  void applySettings(tStatus2& status) override {
    const Settings& settings = this->getSettings();
    if (Primitive* primitive = getPrimitive()) primitive->configure(settings.primData, status);
    if (status.isFatal()) return;
    identifier_ = settings.identifier;
    primData_.record = settings.primData;
    linker_.setIndex(settings.batchSupervisorKey);
    if (identifier_.allocationFailed() || primData_.allocationFailed())
      status.raise(nERTRC100::kStatusAllocationFailed);
  }

  void prepareReserved(tStatus2& status) override {
    if (Primitive* primitive = getPrimitive()) primitive->configure(primData_.record, status);
  }

 private:
  tReserver reserver_;
  nRSLAY100::tGeneralIdentifier identifier_;
  tPrimDataIdentifier<tData> primData_;
  tBatchSupervisorLinker linker_;
  tCartridgeControlTarget target_;
};

class tModrakCartridgeMiscSupervisor final
    : public nOBMOD100::tClassHead<
          tModrakCartridgeMiscSupervisor, "nACQRT100::tModrakCartridgeMiscSupervisor",
          tModrakCartridgeSupervisor<tModrakCartridgeMiscSettings, nACQPM::tCartridgeMiscPrimitive>> {};

// Takes control code 770 too, which restarts the program.
class tModrakCartridgeProcessorSupervisor final
    : public nOBMOD100::tClassHead<tModrakCartridgeProcessorSupervisor,
                                   "nACQRT100::tModrakCartridgeProcessorSupervisor",
                                   tModrakCartridgeSupervisor<tModrakCartridgeProcessorSettings,
                                                              nACQPM::tCartridgeProcessorPrimitive>> {
 protected:
  void controlParameter(u32 code, nRSLAY100::iControlParameterBlock* inBlock,
                        nRSLAY100::iControlParameterBlock* outBlock, tStatus2& status) override;
};

// Reserves the primitive, then, while the settings' route flag is set, the cartridge's eight
// interconnect lines of its slot (the low 8 bits of the SPI options) and its routing terminals (bit n
// of the options for terminal n), these made non-routable; released in reverse.
class tModrakCartridgeSPISupervisor final
    : public nOBMOD100::tClassHead<
          tModrakCartridgeSPISupervisor, "nACQRT100::tModrakCartridgeSPISupervisor",
          tModrakCartridgeSupervisor<tModrakCartridgeSPISettings, nACQPM::tCartridgeSPIPrimitive>> {
 public:
  tModrakCartridgeSPISupervisor() { reserveThrough(&reservers_); }

  // A refusal is translated (translateModrakReservationError) with the device GUID.
  void reserveResource(tStatus2& status) override;

  const tInterconnectIntentReserver& getIntentReserver() const { return intents_; }
  const tRoutingTerminalReserver& getTerminalReserver() const { return terminals_; }
  const tModrakTerminalMap& getTerminalMap() const { return terminalMap_; }

 protected:
  // -50352 when a reserver failed to allocate.
  void prepare(tStatus2& status) override;
  void applySettings(tStatus2& status) override;
  // -224622: the task was still committed.
  void unwound(tStatus2& status) override;

 private:
  void setUpReservation(tStatus2& status);

  tInterconnectIntentReserver intents_;
  tRoutingTerminalReserver terminals_;
  tModrakTerminalMap terminalMap_;
  tMultiReserver reservers_;
};

}  // namespace nACQRT100
