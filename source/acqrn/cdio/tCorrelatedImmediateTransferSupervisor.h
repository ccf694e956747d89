#pragma once
// The supervisors of the correlated digital transfers by programmed I/O. The input twin is an input
// stream whose read fills the caller's buffer from the input FIFO and reports the time stamp of the
// first sample read; the output twin is an output stream whose write hands samples to the output
// FIFO. Both arm the primitive's time-out for each call and report the end of a finite transfer as a
// done event in the task's event stream.
#include <utility>

#include "platform/ertrc/newObject.h"
#include "platform/kosva/tSysInfo.h"
#include "platform/rslay/supervisorCodes.h"
#include "platform/strma/iStreamPrimitiveSupervisor.h"
#include "source/acqpm/cdio/tBaseCDIImmediateTransferPrimitive.h"
#include "source/acqpm/cdio/tBaseCDOImmediateTransferPrimitive.h"
#include "source/acqrn/ao/tAOSupervisor.h"
#include "source/acqrn/cdio/tCDIImmediateTransferSettings.h"
#include "source/toolbox/tDoneAndStatusObserver.h"

namespace nACQRT100 {

// The signed 64.64 fixed-point product a x b, stored into a: rounded half away from zero to the last
// place.
void multiplyInt128(nSTRMA100::tTime128& a, const nSTRMA100::tTime128& b);

// The primitive's done notice, as a done event in the task's event stream.
class tCDIODoneNotifier final : public nKOSVA::tAllocated, public nACQPM::iCDIODoneNotifier {
 public:
  explicit tCDIODoneNotifier(nRSLAY110::iSoftwareActionStreamWritable* writable) : done_(writable) {}
  void notifyDone(const tStatus2&) override { done_.notifyDone(); }

 private:
  tDoneObserver done_;
};

// What both twins share: the reservation, the done event and the state word, which has no arm step.
template <class Settings, class Primitive, class Interface>
class tCorrelatedImmediateSupervisor : public tAOSupervisor<Settings, Interface> {
 public:
  ~tCorrelatedImmediateSupervisor() override { reservation_.giveBack(); }

  void initialize(const nRSLAY100::tPrimitiveSettings* settings, nRSLAY100::iRuntimeFacade* runtimeFacade,
                  tStatus2& status) override {
    if (status.isFatal()) return;
    this->runtimeFacade_ = runtimeFacade;
    softwareActions_ = nAOSupervisor::findSoftwareActions(runtimeFacade, status);
    if (status.isFatal()) return;
    doneNotifier_ = nERTRC100::makeOwned<tCDIODoneNotifier>(status, softwareActions_);
    deploy(settings, status);
    if (status.isNotFatal()) this->state_.store(kAOInitialized);
  }
  void deploy(const nRSLAY100::tPrimitiveSettings* settings, tStatus2& status) override {
    if (nAOSupervisor::copySettings(settings, this->settings_, status) == nullptr) return;
    identifier_ = this->settings_.identifier;
    if (Primitive* primitive = reservation_.get()) configurePrimitive(*primitive, status);
    deployed();
  }
  // The done event is registered unless the device's sync context carries its flag. A failure after
  // the grant gives back all that was taken.
  void reserveResource(tStatus2& status) override {
    if (status.isFatal()) return;
    reservation_.reserve(&identifier_, this->runtimeFacade_, status);
    Primitive* primitive = reservation_.get();
    if (primitive == nullptr || status.isFatal()) return;
    primitive->doneNotifier = doneNotifier_.get();
    if (!hasEventFlag(*primitive) && softwareActions_ != nullptr) {
      softwareActions_->registerEvent(nRSLAY110::kEventKindDone, status);
      doneEventRegistered_ = status.isNotFatal();
    }
    configurePrimitive(*primitive, status);
    if (status.isFatal()) {
      tStatus2 scratch;
      releaseResource(scratch);
      return;
    }
    this->state_.store(kAOReserved);
  }
  // Withdraws the done event only when the reservation registered it: a leaf that held no primitive
  // registered none.
  void releaseResource(tStatus2& status) override {
    if (status.isFatal()) return;
    if (Primitive* primitive = reservation_.get()) primitive->doneNotifier = nullptr;
    reservation_.release(status);
    if (std::exchange(doneEventRegistered_, false)) {
      tStatus2 scratch;
      softwareActions_->unregisterEvent(nRSLAY110::kEventKindDone, scratch);
      status.merge(scratch);
    }
    this->state_.store(kAOLinked);
  }
  // Ends a blocked read or write.
  void requestCancel(tStatus2& status) override {
    Primitive* primitive = reservation_.get();
    if (status.isNotFatal() && primitive != nullptr && this->state_.load() >= kAOResourcesLinked)
      primitive->cancelled.store(1);
  }

 protected:
  tCorrelatedImmediateSupervisor() = default;

  virtual void configurePrimitive(Primitive& primitive, tStatus2& status) = 0;
  virtual void deployed() {}
  static bool hasEventFlag(const Primitive& primitive) {
    return primitive.syncContext() != nullptr && primitive.syncContext()->eventFlag != 0;
  }
  // Codes 2 and 3, which both twins run alike: start the primitive and then its FIFO; stop them.
  // Answers false for any other code.
  bool runStartOrStop(u32 code, Primitive& primitive, tStatus2& status) {
    if (code == nRSLAY100::kStart) {
      primitive.start(status);
      if (status.isFatal()) return true;
      primitive.finished = 0;
      primitive.doneNotified = 0;
      primitive.fifo()->startFIFO(status);
      if (status.isNotFatal()) this->state_.store(kAOStarted);
      return true;
    }
    if (code != nRSLAY100::kStop) return false;
    stopSequence(primitive, status);
    this->state_.store(kAOCommitted);
    return true;
  }
  // Code 3: the primitive's stop, then the FIFO's end sequence with a status that is dropped.
  static void stopSequence(Primitive& primitive, tStatus2& status) {
    primitive.stop(status);
    tStatus2 local;
    primitive.fifo()->stopFIFO(local);
    primitive.fifo()->clearFIFO(local);
    primitive.state = 3;
  }

  tAOReservation<Primitive> reservation_;
  nRSLAY100::tGeneralIdentifier identifier_;
  nRSLAY110::iSoftwareActionStreamWritable* softwareActions_ = nullptr;
  std::unique_ptr<tCDIODoneNotifier> doneNotifier_;
  bool doneEventRegistered_ = false;
};

class tBaseCDIImmediateTransferSupervisor final
    : public nOBMOD100::tClassHead<tBaseCDIImmediateTransferSupervisor,
                                   "nACQRT100::tBaseCDIImmediateTransferSupervisor",
                                   tCorrelatedImmediateSupervisor<tCDIImmediateTransferSettings,
                                                                  nACQPM::tBaseCDIImmediateTransferPrimitive,
                                                                  nSTRMA100::iInputStreamPrimitiveSupervisor>,
                                   nSTRMA100::iInputStream> {
 public:
  void control(u32 code, nRSLAY100::iControlParameterBlock* inBlock,
               nRSLAY100::iControlParameterBlock* outBlock, tStatus2& status) override;
  // Reads within `timeout` (ms; 0 no wait, all ones for ever); a time record gets the stamp of the
  // first sample and the sample period, and the next stamp moves on by the samples read.
  u32 read(u32 count, u32 timeout, void* destination, void* options, nSTRMA100::iTimeRecord* timeRecord,
           tStatus2& status) override;
  u32 rejectUnsupported(tStatus2& status) override;
  nSTRMA100::iInputStream* getInputStream(tStatus2& status) override {
    return status.isNotFatal() ? this : nullptr;
  }

  const nSTRMA100::tTime128& nextTimestamp() const { return nextTimestamp_; }

 private:
  void configurePrimitive(nACQPM::tBaseCDIImmediateTransferPrimitive& primitive, tStatus2& status) override;
  void deployed() override;
  void cancelCommitted(tStatus2& status) override;

  nSTRMA100::tTime128 samplePeriod_;
  nSTRMA100::tTime128 nextTimestamp_;
};

class tBaseCDOImmediateTransferSupervisor final
    : public nOBMOD100::tClassHead<
          tBaseCDOImmediateTransferSupervisor, "nACQRT100::tBaseCDOImmediateTransferSupervisor",
          tCorrelatedImmediateSupervisor<tCDOImmediateTransferSettings,
                                         nACQPM::tBaseCDOImmediateTransferPrimitive,
                                         nSTRMA100::iOutputStreamPrimitiveSupervisor>,
          nSTRMA100::iOutputStream> {
 public:
  void control(u32 code, nRSLAY100::iControlParameterBlock* inBlock,
               nRSLAY100::iControlParameterBlock* outBlock, tStatus2& status) override;
  u32 write(u32 count, u32 timeout, const void* data, const u16* enableMask, tStatus2& status) override;
  u32 rejectUnsupported(tStatus2& status) override;
  nSTRMA100::iOutputStream* getOutputStream(tStatus2& status) override {
    return status.isNotFatal() ? this : nullptr;
  }

 private:
  void configurePrimitive(nACQPM::tBaseCDOImmediateTransferPrimitive& primitive, tStatus2& status) override;
  void cancelCommitted(tStatus2& status) override;
};

}  // namespace nACQRT100
