#pragma once
// The supervisors of the correlated digital FIFOs, input and output twins: each sets the FIFO's
// interrupt mode and bit-9 value, and runs its commit (code 1), start (4100), stop (4101) and
// uncommit (4). Codes 2 and 3 belong to the transfer supervisor. The interrupt transfer supervisors
// find the FIFO through getPrimitive.
#include "platform/rslay/supervisorCodes.h"
#include "source/acqpm/cdio/tBaseCDI_FIFOPrimitive.h"
#include "source/acqpm/cdio/tBaseCDO_FIFOPrimitive.h"
#include "source/acqrn/ao/tAOSupervisor.h"
#include "source/acqrn/cdio/tCDI_FIFOSettings.h"

namespace nACQRT100 {

struct tCDIFIFOTraits {
  static constexpr nOBMOD100::tClassName kName{"nACQRT100::tBaseCDI_FIFOSupervisor"};
  using tSettings = tCDI_FIFOSettings;
  using tFIFO = nACQPM::tBaseCDI_FIFOPrimitive;
  static void setBit9(tFIFO& fifo, u32 value) { fifo.settingA = value; }
  // The input FIFO is stopped and uncommitted on a cancel only while the status is good.
  static constexpr bool kCancelsUnderError = false;
};

struct tCDOFIFOTraits {
  static constexpr nOBMOD100::tClassName kName{"nACQRT100::tBaseCDO_FIFOSupervisor"};
  using tSettings = tCDO_FIFOSettings;
  using tFIFO = nACQPM::tBaseCDO_FIFOPrimitive;
  static void setBit9(tFIFO& fifo, u32 value) { fifo.modeBit9 = value; }
  static constexpr bool kCancelsUnderError = true;
};

// State: 0 created, 1 initialized, 2 linked, 3 reserved, 4 resources linked, 5 committed, 6 started.
template <class Traits>
class tCorrelatedFIFOSupervisor final
    : public nOBMOD100::tClassHead<
          tCorrelatedFIFOSupervisor<Traits>, Traits::kName,
          tAOSupervisor<typename Traits::tSettings, nRSLAY100::iPrimitiveSupervisor>> {
  using tFIFO = typename Traits::tFIFO;

 public:
  using tPrimitive = tFIFO;

  tCorrelatedFIFOSupervisor() = default;
  ~tCorrelatedFIFOSupervisor() override { reservation_.giveBack(); }
  tCorrelatedFIFOSupervisor(const tCorrelatedFIFOSupervisor&) = delete;
  tCorrelatedFIFOSupervisor& operator=(const tCorrelatedFIFOSupervisor&) = delete;

  void initialize(const nRSLAY100::tPrimitiveSettings* settings, nRSLAY100::iRuntimeFacade* runtimeFacade,
                  tStatus2& status) override {
    if (status.isFatal()) return;
    this->runtimeFacade_ = runtimeFacade;
    deploy(settings, status);
    if (status.isNotFatal()) this->state_.store(kAOInitialized);
  }
  void deploy(const nRSLAY100::tPrimitiveSettings* settings, tStatus2& status) override {
    if (nAOSupervisor::copySettings(settings, this->settings_, status) == nullptr) return;
    identifier_ = this->settings_.identifier;
    configure(status);
  }
  // A grant that is no FIFO of this direction goes back at once, with -89000.
  void reserveResource(tStatus2& status) override {
    if (status.isFatal()) return;
    reservation_.reserve(&identifier_, this->runtimeFacade_, status);
    configure(status);
    if (reservation_.isGranted() && status.isNotFatal()) this->state_.store(kAOReserved);
  }
  void releaseResource(tStatus2& status) override {
    if (status.isFatal()) return;
    reservation_.release(status);
    this->state_.store(kAOLinked);
  }
  void control(u32 code, nRSLAY100::iControlParameterBlock*, nRSLAY100::iControlParameterBlock*,
               tStatus2& status) override {
    if (status.isFatal()) return;
    tFIFO* fifo = reservation_.get();
    if (fifo == nullptr) return status.raise(nERTRC100::kStatusMissingObject);
    switch (code) {
      case nRSLAY100::kCommit:
        fifo->commit(status);
        if (status.isNotFatal()) this->state_.store(kAOCommitted);
        return;
      case nRSLAY100::kArm:
        fifo->start(status);
        if (status.isNotFatal()) this->state_.store(kAOArmed);
        return;
      case nRSLAY100::kDisarm:
        fifo->stop(status);
        this->state_.store(kAOCommitted);
        return;
      case nRSLAY100::kUncommit:
        fifo->uncommit(status);
        this->state_.store(kAOResourcesLinked);
        return;
      default:
        status.raise(nERTRC100::kStatusUnsupported);
    }
  }
  void commitCancel(tStatus2& status) override {
    if (!Traits::kCancelsUnderError && status.isFatal()) return;
    const u32 state = this->state_.load();
    if (state <= kAOResourcesLinked) return;
    tFIFO* fifo = reservation_.get();
    if (fifo != nullptr && state <= kAOArmed) {
      if (state == kAOArmed) fifo->stop(status);
      fifo->uncommit(status);
    }
    this->state_.store(kAOResourcesLinked);
  }

  // Null while none is reserved.
  tFIFO* getPrimitive() const { return reservation_.get(); }

 private:
  void configure(tStatus2& status) {
    tFIFO* fifo = reservation_.get();
    if (fifo == nullptr || status.isFatal()) return;
    fifo->interruptMode = static_cast<u32>(this->settings_.interruptMode);
    Traits::setBit9(*fifo, this->settings_.configBit9);
  }

  tAOReservation<tFIFO> reservation_;
  nRSLAY100::tGeneralIdentifier identifier_;
};

using tBaseCDI_FIFOSupervisor = tCorrelatedFIFOSupervisor<tCDIFIFOTraits>;
using tBaseCDO_FIFOSupervisor = tCorrelatedFIFOSupervisor<tCDOFIFOTraits>;

}  // namespace nACQRT100
