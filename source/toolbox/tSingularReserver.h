#pragma once
// Reserves one primitive from the framework's pool of pools: the pool that grants must be a
// LeafPool, whose getPrimitive() is the primitive the supervisor then holds, or, when the pool holds
// plain objects, the object cast to Primitive. The reserver gives nothing back when it is destroyed;
// its supervisor's releaseResource does.
#include <type_traits>

#include "platform/rslay/tResourcePool.h"
#include "source/toolbox/iReserver.h"

namespace nACQRT100 {

template <class LeafPool,
          class Primitive = std::remove_pointer_t<decltype(std::declval<const LeafPool&>().getPrimitive())>>
class tSingularReserver final : public iReserver {
 public:
  using tPrimitive = Primitive;

  void setRuntimeFacade(nRSLAY100::iRuntimeFacade* facade) { runtimeFacade_ = facade; }
  // `identifier` (not owned) is usually the one in the supervisor's settings.
  void setIdentifier(const nRSLAY100::iResourceIdentifier* identifier) { identifier_ = identifier; }
  // Null while nothing is held.
  tPrimitive* getPrimitive() const { return primitive_; }

  // A refusal answered without an error leaves nothing held and the status good. A grant by a pool
  // of another class or holding an object of another class (-89000), or without a primitive (-1),
  // is given back at once.
  void reserve(tStatus2& status) override {
    if (status.isFatal()) return;
    nRSLAY100::tResourcePool* pool = nRSLAY100::tResourcePool::instance(status);
    if (pool == nullptr || status.isFatal()) return;
    nRSLAY100::iResourcePool* granted = pool->reserveResource(identifier_, runtimeFacade_, status);
    if (granted == nullptr || status.isFatal()) return;
    const LeafPool* leaf = nOBMOD100::cast<LeafPool>(granted);
    const bool empty = leaf != nullptr && leaf->getPrimitive() == nullptr;
    tPrimitive* held = leaf == nullptr || empty ? nullptr : heldAs(leaf->getPrimitive());
    if (held != nullptr) {
      primitive_ = held;
      return;
    }
    status.raise(empty ? -1 : nERTRC100::kStatusWrongClass);
    tStatus2 scratch;
    pool->releaseResource(identifier_, runtimeFacade_, scratch);
  }

  void release(tStatus2& status) override {
    if (status.isFatal() || primitive_ == nullptr) return;
    tStatus2 scratch;
    nRSLAY100::tResourcePool* pool = nRSLAY100::tResourcePool::instance(scratch);
    status.merge(scratch);
    if (pool != nullptr && scratch.isNotFatal()) {
      scratch.clear();
      pool->releaseResource(identifier_, runtimeFacade_, scratch);
      status.merge(scratch);
    }
    primitive_ = nullptr;
  }

 private:
  template <class Held>
  static tPrimitive* heldAs(Held* held) {
    if constexpr (std::is_convertible_v<Held*, tPrimitive*>) {
      return held;
    } else {
      return nOBMOD100::cast<tPrimitive>(held);
    }
  }

  nRSLAY100::iRuntimeFacade* runtimeFacade_ = nullptr;
  const nRSLAY100::iResourceIdentifier* identifier_ = nullptr;
  tPrimitive* primitive_ = nullptr;
};

}  // namespace nACQRT100
