#pragma once
// The skeleton of the supervisors of the lab station's function generator and power-supply channels.
// It reserves the instrument from its leaf pool under the settings' identifier with the settings'
// number attached (0 shares the instrument, any other number holds it alone), hands it the
// configuration, runs the six life-cycle codes on it, and, as the one holder that may, makes it report
// the end of its runs into the task's event stream. A supervisor built on it adds its own control codes.
#include <memory>

#include "platform/ertrc/newObject.h"
#include "source/acqrn/saldor/tAONumberIdentifier.h"
#include "source/acqrn/saldor/tLabStationLeafPool.h"
#include "source/toolbox/tDoneAndStatusObserver.h"
#include "source/toolbox/tLifeCycleSupervisor.h"
#include "source/toolbox/tParameterBlockValidateHelper.h"
#include "source/toolbox/tSingularReserver.h"

namespace nACQRT100 {

// The codes both instruments serve alike: the mode set from a u8 and two u16, the mode's low byte read
// back, and the instrument's u16 value.
enum tSaldorModeCode : u32 { kSaldorSetMode = 259, kSaldorGetMode = 260, kSaldorReadValue = 261 };

// Settings gives `config` (the instrument's configuration), `identifier` and getReservationNumber().
template <class Settings, class Instrument>
class tSaldorInstrumentSupervisor : public tLifeCycleSupervisor<Settings, Instrument> {
  using tBase = tLifeCycleSupervisor<Settings, Instrument>;

 public:
  tSaldorInstrumentSupervisor() {
    this->setUp({1, 1, 1, 1, 1, 1}, &reserver_, nullptr, tUndoScope::kWholeControl);
    reserved_.setNextIdentifier(&reservedNumber_);
    reserver_.setIdentifier(&reserved_);
  }

  // The identifier and number in force when the reservation is made are the ones it is released with,
  // whatever a later deploy brings.
  void reserveResource(tStatus2& status) override {
    if (status.isFatal()) return;
    reserved_ = this->getSettings().identifier;
    reservedNumber_.setNumber(this->getSettings().getReservationNumber());
    if (reserved_.allocationFailed()) {
      tSupervisorEventGuard guard(&this->getTracker(), nRSLAY100::kEventReserveResource, status);
      return status.raise(nERTRC100::kStatusAllocationFailed);
    }
    tBase::reserveResource(status);
  }

  // Takes the done observer back, returns the instrument and gives back the event kinds, each step
  // under a scratch status merged into `status`.
  void releaseResource(tStatus2& status) override {
    if (status.isFatal()) return;
    tSupervisorEventGuard guard(&this->getTracker(), nRSLAY100::kEventReleaseResource, status);
    Instrument* held = reserver_.getPrimitive();
    const bool events = held != nullptr && followsEvents(*held);
    tStatus2 scratch;
    if (held != nullptr && holdsAlone()) held->setDoneObserver(nullptr, scratch);
    status.merge(scratch);
    scratch.clear();
    reserver_.release(scratch);
    status.merge(scratch);
    if (events) giveBackEvents(status);
  }

  // A code the supervisor neither takes part in nor serves itself is refused with -50256 whether or
  // not an instrument is held; the codes it does take need the instrument (-50004).
  void control(u32 code, nRSLAY100::iControlParameterBlock* inBlock,
               nRSLAY100::iControlParameterBlock* outBlock, tStatus2& status) override {
    if (status.isFatal()) return;
    tStatus2 asked;
    if (servesCode(code) || this->getTracker().isControlCodeFlagged(code, asked) != 0)
      return tBase::control(code, inBlock, outBlock, status);
    tSupervisorEventGuard guard(&this->getTracker(), controlEventOf(code), status);
    status.raise(nERTRC100::kStatusUnsupported);
  }

  // Ends an instrument call that another thread waits in.
  void requestCancel(tStatus2& status) override {
    if (status.isFatal()) return;
    if (Instrument* held = reserver_.getPrimitive()) held->abort(status);
  }

  // The instrument held; null while none is.
  Instrument* getInstrument() const { return reserver_.getPrimitive(); }

 protected:
  Instrument* getControlledPrimitive() override { return reserver_.getPrimitive(); }
  // Whether `code` is one of the supervisor's own codes, which controlParameter serves.
  virtual bool servesCode(u32 code) const = 0;

  // -89000 when the task offers no event stream.
  void prepare(tStatus2& status) override {
    reserver_.setRuntimeFacade(this->getRuntimeFacade());
    if (status.isFatal()) return;
    i32 code = 0;
    nRSLAY100::iRuntimeFacade* facade = this->getRuntimeFacade();
    nOBMOD100::tObject* found =
        facade != nullptr ? facade->getObject(tWritable::staticGetClass(code)) : nullptr;
    writable_ = nOBMOD100::cast<tWritable>(found);
    if (writable_ == nullptr) return status.raise(nERTRC100::kStatusWrongClass);
    observer_ = nERTRC100::makeOwned<tDoneAndStatusObserver>(status, writable_);
  }

  void applySettings(tStatus2& status) override {
    reserver_.setRuntimeFacade(this->getRuntimeFacade());
    if (Instrument* held = reserver_.getPrimitive())
      held->setConfiguration(this->getSettings().config, status);
  }

  // When a step fails, what the steps before it did is undone here, under scratch statuses; the
  // reservation itself is given back by the skeleton.
  void prepareReserved(tStatus2& status) override {
    Instrument* held = reserver_.getPrimitive();
    if (held == nullptr) return;
    held->setConfiguration(this->getSettings().config, status);
    const bool observed = holdsAlone() && status.isNotFatal();
    if (observed) held->setDoneObserver(observer_.get(), status);
    u32 registered = 0;
    if (followsEvents(*held)) {
      for (const u32 kind : {nRSLAY110::kEventKindDone, nRSLAY110::kEventKindError}) {
        if (status.isFatal()) break;
        writable_->registerEvent(kind, status);
        if (status.isNotFatal()) ++registered;
      }
    }
    if (status.isNotFatal()) return;
    tStatus2 scratch;
    if (observed) held->setDoneObserver(nullptr, scratch);
    if (registered > 0) writable_->unregisterEvent(nRSLAY110::kEventKindDone, scratch);
  }

  // One of the codes both instruments serve alike. -50004 without the block the code needs or without
  // the instrument, -50150 for a block too short.
  void controlMode(u32 code, nRSLAY100::iControlParameterBlock* inBlock,
                   nRSLAY100::iControlParameterBlock* outBlock, tStatus2& status) {
    Instrument* held = getInstrument();
    if (!hasAll(code == kSaldorSetMode ? inBlock : outBlock, held, status)) return;
    if (code == kSaldorSetMode) {
      u8 mode = 0;
      u16 first = 0, second = 0;
      validated(*inBlock, status, [&](tBlockItems& in) {
        mode = in.readU8();
        first = in.readU16();
        second = in.readU16();
      });
      return held->setMode(mode, first, second, status);
    }
    if (code == kSaldorGetMode)
      return validated(*outBlock, status,
                       [&](tBlockItems& out) { out.writeU8(static_cast<u8>(held->getMode())); });
    const u16 value = held->readValue(status);
    validated(*outBlock, status, [&](tBlockItems& out) { out.writeU16(value); });
  }

  // The parameter block's code by the rule of tParameterBlockValidateHelper, or straight into the
  // caller's status.
  template <class Items>
  static void validated(nRSLAY100::iControlParameterBlock& block, tStatus2& status, Items items) {
    tBlockItems typed(block);
    items(typed);
    typed.merge(status);
  }
  template <class Items>
  static void reported(nRSLAY100::iControlParameterBlock& block, tStatus2& status, Items items) {
    i32 code = 0;
    items(block, code);
    if (code != 0) status.raise(code);
  }
  // -50004 without the instrument, or the block, a parameter code needs.
  static bool holds(const Instrument* held, tStatus2& status) { return hasAll(held, held, status); }
  static bool hasAll(const void* block, const Instrument* held, tStatus2& status) {
    if (block != nullptr && held != nullptr) return true;
    status.raise(nERTRC100::kStatusMissingObject);
    return false;
  }

 private:
  using tWritable = nRSLAY110::iSoftwareActionStreamWritable;

  bool holdsAlone() const { return reservedNumber_.getNumber() != 0; }
  // A simulated device raises no events, so the task's event kinds are not registered for it.
  static bool followsEvents(const Instrument& held) {
    const tDriverDeviceContext* context = held.getDeviceContext();
    return context == nullptr || context->simulated == 0;
  }
  void giveBackEvents(tStatus2& status) {
    if (writable_ == nullptr) return;
    for (const u32 kind : {nRSLAY110::kEventKindDone, nRSLAY110::kEventKindError}) {
      tStatus2 scratch;
      writable_->unregisterEvent(kind, scratch);
      status.merge(scratch);
    }
  }

  tSingularReserver<tLabStationInstrumentPool<Instrument>> reserver_;
  std::unique_ptr<tDoneAndStatusObserver> observer_;
  tWritable* writable_ = nullptr;
  nRSLAY100::tGeneralIdentifier reserved_;
  tAONumberIdentifier reservedNumber_;
};

}  // namespace nACQRT100
