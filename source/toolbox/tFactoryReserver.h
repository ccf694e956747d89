#pragma once
// The reserver of a supervisor whose primitive is made by a factory class that its settings name:
// reserve creates the factory through the class registry and lets it make the primitive; release
// lets the factory destroy the primitive and deletes the factory through its class.
#include "platform/kosva/tVector.h"
#include "platform/obmod/tClass.h"
#include "source/toolbox/iReserver.h"

namespace nACQRT100 {

// Factory offers Primitive* create(status) and destroy(Primitive*&).
template <class Factory, class Primitive>
class tFactoryReserver final : public iReserver {
 public:
  ~tFactoryReserver() override {
    tStatus2 scratch;
    release(scratch);
  }

  // False when the name could not be copied.
  bool setClassName(const nKOSVA::tString& name) { return className_.set(name.view()); }
  bool allocationFailed() const { return className_.allocationFailed(); }

  // The registry's error for a name it does not know; -89000 for a class that is not a Factory,
  // whose instance is deleted again. A primitive the factory cannot make leaves none held.
  void reserve(tStatus2& status) override {
    if (status.isFatal() || factory_ != nullptr) return;
    i32 code = 0;
    nOBMOD100::tClass type = nOBMOD100::tClass::forName(className_.view(), code);
    nOBMOD100::tObject* instance = nERTRC100::isFatal(code) ? nullptr : type.newInstance(code);
    if (nERTRC100::isFatal(code) || instance == nullptr) {
      status.raise(nERTRC100::isFatal(code) ? code : nERTRC100::kStatusMissingObject);
      return;
    }
    factory_ = nOBMOD100::cast<Factory>(instance);
    if (factory_ == nullptr) {
      i32 scratch = 0;
      type.deleteInstance(instance, scratch);
      status.raise(nERTRC100::kStatusWrongClass);
      return;
    }
    primitive_ = factory_->create(status);
  }

  void release(tStatus2& status) override {
    if (factory_ == nullptr) return;
    factory_->destroy(primitive_);
    i32 code = 0;
    nOBMOD100::tObject* object = static_cast<nOBMOD100::tObject*>(factory_);
    nOBMOD100::tClass type = object->getClass(code);
    if (!nERTRC100::isFatal(code)) type.deleteInstance(object, code);
    if (nERTRC100::isFatal(code)) status.raise(code);
    factory_ = nullptr;
    primitive_ = nullptr;
  }

  // Null while none is held.
  Primitive* getPrimitive() const { return primitive_; }

 private:
  nKOSVA::tString className_;
  Factory* factory_ = nullptr;
  Primitive* primitive_ = nullptr;
};

}  // namespace nACQRT100
