#include "platform/obmod/tObject.h"

#include "platform/ertrc/tStatus2.h"

namespace nOBMOD100 {

tClass tObject::bindClass(tClassId id, i32& status) {
  const tClassImplementation* bound = class_.load();
  if (bound == nullptr && status >= 0) {
    bound = tClass::forId(id).getImplementation();
    // Whichever thread wins stores the same registration.
    const tClassImplementation* expected = nullptr;
    if (!class_.compare_exchange_strong(expected, bound)) bound = expected;
  }
  return tClass(bound);
}

void deleteInstance(tObject* object, i32& status) {
  if (status < 0 || object == nullptr) return;
  delete object;
}

tObject* abstractNewInstance(i32& status) {
  nERTRC100::mergeCode(status, nERTRC100::kStatusAbstractClass);
  return nullptr;
}

void abstractDeleteInstance(tObject*, i32& status) {
  nERTRC100::mergeCode(status, nERTRC100::kStatusAbstractClass);
}

}  // namespace nOBMOD100
