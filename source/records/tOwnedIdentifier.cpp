#include "source/records/tOwnedIdentifier.h"

namespace nACQRT100 {

tOwnedIdentifier& tOwnedIdentifier::operator=(const tOwnedIdentifier& other) {
  if (this != &other) set(other.get());
  return *this;
}

void tOwnedIdentifier::drop() {
  nOBMOD100::deleteObject(identifier_);
  identifier_ = nullptr;
}

void tOwnedIdentifier::set(const nRSLAY100::iResourceIdentifier* identifier) {
  nRSLAY100::iResourceIdentifier* copy = nullptr;
  if (identifier != nullptr) {
    i32 scratch = 0;
    nOBMOD100::tObject* object = identifier->clone(scratch);
    copy = nOBMOD100::cast<nRSLAY100::iResourceIdentifier>(object);
    if (copy == nullptr) nOBMOD100::deleteObject(object);
  }
  drop();
  identifier_ = copy;
}

void tOwnedIdentifier::write(nOBMOD100::iObjectWriter& writer, i32& status) const {
  writer.writeU32(identifier_ != nullptr ? 1 : 0, status);
  if (identifier_ != nullptr) writer.writeObject(identifier_, status);
}

void tOwnedIdentifier::read(nOBMOD100::iObjectReader& reader, i32& status) {
  const u32 present = reader.readU32(status);
  if (nERTRC100::isFatal(status)) return;
  drop();
  if (present == 0) return;
  nOBMOD100::tObject* object = reader.readObject(status);
  identifier_ = nOBMOD100::cast<nRSLAY100::iResourceIdentifier>(object);
  if (identifier_ == nullptr) nOBMOD100::deleteObject(object);
}

}  // namespace nACQRT100
