#pragma once
// The factory classes that a transfer supervisor's settings name: each makes one kind of transfer
// primitive, from the platform allocator, and deletes it again. One the allocator refuses is not
// made, and that is no error.
#include <type_traits>

#include "platform/ertrc/newObject.h"
#include "platform/obmod/tObject.h"

namespace nACQPM {

using nERTRC100::tStatus2;

// A factory of Primitive behind the factory interface FactoryInterface.
template <class Self, nOBMOD100::tClassName kName, class FactoryInterface, class Primitive>
class tPrimitiveFactory : public nOBMOD100::tClassHead<Self, kName, FactoryInterface> {
 public:
  using tMade =
      std::remove_pointer_t<decltype(std::declval<FactoryInterface&>().create(std::declval<tStatus2&>()))>;

  tMade* create(tStatus2& status) override {
    if (status.isFatal()) return nullptr;
    tStatus2 allocation;
    if constexpr (std::is_constructible_v<Primitive, tStatus2&>) {
      Primitive* made = nERTRC100::newObject<Primitive>(allocation, status);
      // One that could not be set up is not handed out.
      if (made == nullptr || status.isNotFatal()) return made;
      delete made;
      return nullptr;
    } else {
      return nERTRC100::newObject<Primitive>(allocation);
    }
  }
  void destroy(tMade*& primitive) override {
    delete primitive;
    primitive = nullptr;
  }
};

}  // namespace nACQPM
