#pragma once
// The shape every analog-input supervisor shares: one primitive of its kind, reserved from the leaf
// pool the driver placed it in (the driver's pools hold plain objects, which the reserver casts to
// the kind), and control that runs a life-cycle code on the primitive and never undoes it. A
// supervisor built on it names the codes it takes part in and what it hands its primitive.
#include "source/acqrn/zarvo/orvik/tOrvikLeafPools.h"
#include "source/toolbox/tLifeCycleSupervisor.h"
#include "source/toolbox/tSingularReserver.h"

namespace nACQRT100 {

template <class Primitive>
using tAIPrimitiveReserver = tSingularReserver<tCountedLeafPool<nOBMOD100::tObject>, Primitive>;

template <class Settings, class Primitive>
class tAISupervisor : public tLifeCycleSupervisor<Settings, Primitive> {
 public:
  // Null while nothing is reserved.
  Primitive* getPrimitive() const { return reserver_.getPrimitive(); }

 protected:
  // Called in the constructor of the supervisor built on it, whose file its refusals then name.
  // `linker` and `reserver` (not owned, may be null) are usually the derived class's members; a
  // supervisor that reserves more than its primitive names a reserver that holds getReserver().
  void setUpAI(tControlFlags flags, iLinker* linker = nullptr, iReserver* reserver = nullptr,
               tSourceLocation source = tSourceLocation::here()) {
    this->setUp(flags, reserver != nullptr ? reserver : &reserver_, linker, tUndoScope::kPrimitiveCallOnly,
                source);
  }
  iReserver& getReserver() { return reserver_; }

  Primitive* getControlledPrimitive() override { return reserver_.getPrimitive(); }
  void prepare(tStatus2& status) override {
    if (status.isFatal()) return;
    reserver_.setRuntimeFacade(this->getRuntimeFacade());
    reserver_.setIdentifier(&this->getSettings().identifier);
  }

 private:
  tAIPrimitiveReserver<Primitive> reserver_;
};

}  // namespace nACQRT100
