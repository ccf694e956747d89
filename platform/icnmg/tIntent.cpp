#include "platform/icnmg/tIntent.h"

namespace nICNMG100 {

nOBMOD100::tObject* tIntentWriter::clone(i32& status) const {
  auto* copy = nOBMOD100::newRegisteredInstance<tIntentWriter>(status);
  if (copy != nullptr) *copy = *this;
  return copy;
}

void tIntentFactory::destroy(iIntent* intent, tStatus2& status) {
  if (status.isFatal()) return;
  nOBMOD100::deleteObject(intent);
}

}  // namespace nICNMG100
