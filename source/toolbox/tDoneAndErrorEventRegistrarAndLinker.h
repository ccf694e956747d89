#pragma once
// Connects a primitive to the task's event stream. As a linker it finds the stream writable on the
// runtime facade and hands it to the primitive's setter kSetWritable; as a reserver it registers,
// and gives back, the done and error events that the supervisor reports.
//
//   tDoneAndErrorEventRegistrarAndLinker<&iTransferPrimitive::setDoneAndErrorTarget> events;
#include "platform/rslay/iSoftwareActionStreamWritable.h"
#include "source/toolbox/iLinker.h"
#include "source/toolbox/iReserver.h"
#include "source/toolbox/tMemberFunction.h"

namespace nACQRT100 {

template <auto kSetWritable>
class tDoneAndErrorEventRegistrarAndLinker final : public iLinker, public iReserver {
 public:
  using tPrimitive = tClassOf<kSetWritable>;
  using tWritable = nRSLAY110::iSoftwareActionStreamWritable;

  // Set by the supervisor's deploy.
  void setRuntimeFacade(nRSLAY100::iRuntimeFacade* facade) { runtimeFacade_ = facade; }
  void setEventFlags(u32 registerDone, u32 registerError) {
    registerDone_ = registerDone;
    registerError_ = registerError;
  }
  void setPrimitive(tPrimitive* primitive) { primitive_ = primitive; }
  tWritable* getWritable() const { return writable_; }

  // The map is not used. -50004 without a runtime facade; -89000, with nothing kept, when the
  // facade has no event stream writable.
  void link(nRSLAY100::iPrimitiveSupervisorMap&, tStatus2& status) override {
    if (status.isFatal()) return;
    if (runtimeFacade_ == nullptr) return status.raise(nERTRC100::kStatusMissingObject);
    i32 code = 0;
    nOBMOD100::tObject* object = runtimeFacade_->getObject(tWritable::staticGetClass(code));
    writable_ = nOBMOD100::cast<tWritable>(object);
    if (writable_ == nullptr) status.raise(nERTRC100::kStatusWrongClass);
  }

  // -50004 without a primitive.
  void linkResource(tStatus2& status) override { handOver(writable_, status); }
  void unlinkResource(tStatus2& status) override { handOver(nullptr, status); }

  void unlink(tStatus2& status) override {
    if (status.isFatal()) return;
    writable_ = nullptr;
  }

  // -50004 when an event is to be registered and no writable is linked. When the error event cannot
  // be registered, the done event registered before it is given back.
  void reserve(tStatus2& status) override {
    if (status.isFatal() || !writableFor(status)) return;
    if (registerDone_ != 0) writable_->registerEvent(nRSLAY110::kEventKindDone, status);
    const bool doneHeld = registerDone_ != 0 && status.isNotFatal();
    if (registerError_ != 0) writable_->registerEvent(nRSLAY110::kEventKindError, status);
    if (!doneHeld || status.isNotFatal()) return;
    tStatus2 scratch;
    writable_->unregisterEvent(nRSLAY110::kEventKindDone, scratch);
  }

  // One scratch status serves both events, so after an error giving back the first the second is
  // asked with that error.
  void release(tStatus2& status) override {
    if (status.isFatal() || !writableFor(status)) return;
    tStatus2 scratch;
    if (registerDone_ != 0) {
      writable_->unregisterEvent(nRSLAY110::kEventKindDone, scratch);
      status.merge(scratch);
    }
    if (registerError_ != 0) {
      writable_->unregisterEvent(nRSLAY110::kEventKindError, scratch);
      status.merge(scratch);
    }
  }

 private:
  void handOver(tWritable* writable, tStatus2& status) {
    if (status.isFatal()) return;
    if (primitive_ == nullptr) return status.raise(nERTRC100::kStatusMissingObject);
    (primitive_->*kSetWritable)(writable, status);
  }
  bool writableFor(tStatus2& status) const {
    if (writable_ != nullptr || (registerDone_ == 0 && registerError_ == 0)) return true;
    status.raise(nERTRC100::kStatusMissingObject);
    return false;
  }

  nRSLAY100::iRuntimeFacade* runtimeFacade_ = nullptr;
  tPrimitive* primitive_ = nullptr;
  tWritable* writable_ = nullptr;
  u32 registerDone_ = 0;
  u32 registerError_ = 0;
};

}  // namespace nACQRT100
