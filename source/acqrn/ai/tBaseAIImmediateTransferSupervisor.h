#pragma once
// Supervises an immediate (on-demand) analog-input transfer over the primitive class P, and is itself
// the input stream the task reads through: each read hands the reader's time record the time stamp
// of its first sample and the interval between samples. How the primitive is reserved and what it is
// given of the settings is the derived class's: the three operations of the provider part. The
// subsystem supervisor drives the primitive, so every life-cycle code is refused here, after it has
// reached the primitive.
#include "platform/kosva/tSysInfo.h"
#include "platform/kosva/tTimerTimebase.h"
#include "platform/strma/iStreamPrimitiveSupervisor.h"
#include "source/acqrn/ai/tAIImmediateTransferSettings.h"
#include "source/toolbox/tDoneAndErrorEventRegistrarAndLinker.h"
#include "source/toolbox/tForwardingReserver.h"
#include "source/toolbox/tLifeCycleSupervisor.h"
#include "source/toolbox/tMultiReserver.h"

namespace nACQPM {
class tBaseAIImmediateTransferPrimitive;
class tBaseAIImmediateDMATransferPrimitive;
}  // namespace nACQPM

namespace nACQRT100 {

// The registered names of the template's instances.
template <class P>
struct tImmediateSupervisorName;
template <>
struct tImmediateSupervisorName<nACQPM::tBaseAIImmediateTransferPrimitive> {
  static constexpr nOBMOD100::tClassName kName{
      "nACQRT100::tBaseAIImmediateTransferSupervisor<nACQPM::tBaseAIImmediateTransferPrimitive>"};
};
template <>
struct tImmediateSupervisorName<nACQPM::tBaseAIImmediateDMATransferPrimitive> {
  static constexpr nOBMOD100::tClassName kName{
      "nACQRT100::tBaseAIImmediateTransferSupervisor<nACQPM::tBaseAIImmediateDMATransferPrimitive>"};
};

// A signed 64.64 fixed-point value times a signed count, and the sum of two, as time stamps are
// advanced; both wrap as 128-bit integers do.
__extension__ typedef unsigned __int128 tU128;
inline nSTRMA100::tTime128 multiplyInt128(const nSTRMA100::tTime128& value, i64 count) {
  // Two's complement: the low 128 bits of the product do not depend on the signs.
  const tU128 wide = (static_cast<tU128>(value.high) << 64) | value.low;
  const tU128 product = wide * static_cast<tU128>(count);
  return {static_cast<u64>(product), static_cast<u64>(product >> 64)};
}
inline nSTRMA100::tTime128 addInt128(const nSTRMA100::tTime128& a, const nSTRMA100::tTime128& b) {
  const u64 low = a.low + b.low;
  return {low, a.high + b.high + (low < a.low ? 1 : 0)};
}

template <class P>
class tBaseAIImmediateTransferSupervisor
    : public nOBMOD100::tClassHead<
          tBaseAIImmediateTransferSupervisor<P>, tImmediateSupervisorName<P>::kName,
          tLifeCycleSupervisor<tAIImmediateTransferSettings, P, nSTRMA100::iInputStreamPrimitiveSupervisor>,
          nSTRMA100::iInputStream> {
  using tSkeleton =
      tLifeCycleSupervisor<tAIImmediateTransferSettings, P, nSTRMA100::iInputStreamPrimitiveSupervisor>;

 public:
  tBaseAIImmediateTransferSupervisor() {
    this->setUp({}, &reservers_, &registrar_, tUndoScope::kPrimitiveCallOnly, source_);
  }

  // The stream is the supervisor itself; null under an error.
  nSTRMA100::iInputStream* getInputStream(tStatus2& status) override {
    return status.isFatal() ? nullptr : static_cast<nSTRMA100::iInputStream*>(this);
  }

  // The provider part: the bare template has no primitive to give.
  virtual void reservePrimitive(tStatus2& status) { source_.raise(status, nERTRC100::kStatusUnsupported); }
  virtual void releasePrimitive(tStatus2& status) { source_.raise(status, nERTRC100::kStatusUnsupported); }
  // Also the skeleton's hook after deploy copied the settings; only a held primitive is written.
  void applySettings(tStatus2&) override {}

  void deploy(const nRSLAY100::tPrimitiveSettings* settings, tStatus2& status) override {
    tSkeleton::deploy(settings, status);
    if (status.isFatal()) return;
    const tAIImmediateTransferSettings& copy = this->getSettings();
    registrar_.setRuntimeFacade(this->getRuntimeFacade());
    const u32 events = copy.eventsInhibit == 0 ? 1 : 0;
    registrar_.setEventFlags(events, events);
    increment_ = {copy.timeIncrement.low, static_cast<u64>(copy.timeIncrement.high)};
  }

  void releaseResource(tStatus2& status) override {
    if (status.isNotFatal()) registrar_.setPrimitive(nullptr);
    tSkeleton::releaseResource(status);
  }

  // Ends a read that waits, once the task has committed.
  void requestCancel(tStatus2& status) override {
    if (status.isFatal() || this->getState() < 40 || primitive_ == nullptr) return;
    if constexpr (requires(P & p) { p.cancel(status); }) primitive_->cancel(status);
  }

  // `timeout` counts milliseconds. The first nonzero answer after an arm clears the primitive's
  // first-read flag; a read that stamps the time also moves the stamp on by the samples it read.
  u32 read(u32 count, u32 timeout, void* destination, void* /*options*/, nSTRMA100::iTimeRecord* timeRecord,
           tStatus2& status) override {
    if (status.isFatal()) return 0;
    const tAIImmediateTransferSettings& settings = this->getSettings();
    if (timeRecord != nullptr && (isFirstRead() || settings.readOption1 != 0)) stamp_ = now();
    const u32 answer = readPrimitive(count, timeout, destination, status);
    if (timeRecord == nullptr) return answer;
    if (settings.readOption1 != 0) increment_ = {};
    if (answer != 0) {
      tStatus2 scratch;
      timeRecord->setTimeStamp(stamp_, scratch);
      status.merge(scratch);
      scratch.clear();
      timeRecord->setTimeIncrement(increment_, scratch);
      status.merge(scratch);
    }
    stamp_ = addInt128(stamp_, multiplyInt128(increment_, answer));
    return answer;
  }
  u32 rejectUnsupported(tStatus2& status) override {
    if (status.isNotFatal()) source_.raise(status, nERTRC100::kStatusStreamOperationUnsupported);
    return 0;
  }

  P* getPrimitive() const { return primitive_; }
  const nSTRMA100::tTime128& timeStamp() const { return stamp_; }

 protected:
  using tRegistrar = tDoneAndErrorEventRegistrarAndLinker<&P::setSoftwareAction>;

  static nSTRMA100::tTime128 now() {
    const nKOSVA::tAbsoluteTime time = nKOSVA::tKOSVASysInfo::getTime();
    return {time.fraction, static_cast<u64>(time.seconds)};
  }

  // The registrar's reservation, the provider's and the primitive's hooks, in that order.
  void prepare(tStatus2& status) override {
    if (status.isFatal()) return;
    reservers_.checkAllocation(status);
    reservers_.clearReservers(status);
    reservers_.addReserver(&registrar_, status);
    reservers_.addReserver(&providerReserver_, status);
    reservers_.addReserver(&primitiveReserver_, status);
  }
  // A refusal the pool answered without an error leaves nothing held.
  void prepareReserved(tStatus2& status) override {
    if (status.isFatal()) return;
    if (primitive_ == nullptr) return status.raise(nERTRC100::kStatusMissingObject);
    registrar_.setPrimitive(primitive_);
    applySettings(status);
  }
  P* getControlledPrimitive() override { return primitive_; }
  // The primitive's read, as the instance over P makes it; a primitive without one reads nothing.
  virtual u32 readPrimitive(u32 count, u32 timeout, void* destination, tStatus2& status) {
    if constexpr (requires(P & p, u32 & bytes) { p.read(destination, count, status, bytes, timeout, 3u); }) {
      if (primitive_ == nullptr) {
        status.raise(nERTRC100::kStatusMissingObject);
        return 0;
      }
      u32 bytes = 0;
      const u32 answer =
          primitive_->read(destination, count, status, bytes, timeout, nKOSVA::kTimeUnitMilliseconds);
      if (primitive_->firstRead() != 0 && answer != 0 && status.isNotFatal()) primitive_->clearFirstRead();
      return answer;
    } else {
      return 0;
    }
  }

  bool isFirstRead() const {
    if constexpr (requires(P & p) { p.firstRead(); }) {
      return primitive_ != nullptr && primitive_->firstRead() != 0;
    } else {
      return false;
    }
  }
  // Reserves through the derived class's reserver with this task's facade and identifier; the
  // primitive it holds then (null after a refusal) becomes the supervisor's.
  template <class Reserver>
  void reserveWith(Reserver& reserver, tStatus2& status) {
    if (status.isFatal()) return;
    reserver.setRuntimeFacade(this->getRuntimeFacade());
    reserver.setIdentifier(&this->getSettings().identifier);
    reserver.reserve(status);
    primitive_ = reserver.getPrimitive();
  }
  // For a derived class that links more than the registrar.
  void setLinker(iLinker* linker) {
    this->setUp({}, &reservers_, linker, tUndoScope::kPrimitiveCallOnly, source_);
  }

  P* primitive_ = nullptr;
  tRegistrar registrar_;
  nSTRMA100::tTime128 increment_;
  nSTRMA100::tTime128 stamp_;

 private:
  tSourceLocation source_ = tSourceLocation::here();
  // Calls the provider part, as the derived class makes it.
  tForwardingReserver<&tBaseAIImmediateTransferSupervisor::reservePrimitive,
                      &tBaseAIImmediateTransferSupervisor::releasePrimitive>
      providerReserver_{this};
  tForwardingReserver<&P::acquire, &P::release, P> primitiveReserver_{&primitive_};
  tMultiReserver reservers_;
};

}  // namespace nACQRT100
