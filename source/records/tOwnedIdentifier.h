#pragma once
// A resource identifier that a settings object owns: copied as a clone, written as a u32 presence
// flag (0 or 1) and then the identifier as a polymorphic object.
#include "platform/obmod/iExternalizable.h"
#include "platform/rslay/iResourceIdentifier.h"

namespace nACQRT100 {

class tOwnedIdentifier {
 public:
  tOwnedIdentifier() = default;
  tOwnedIdentifier(const tOwnedIdentifier& other) { set(other.get()); }
  tOwnedIdentifier& operator=(const tOwnedIdentifier& other);
  ~tOwnedIdentifier() { drop(); }

  const nRSLAY100::iResourceIdentifier* get() const { return identifier_; }
  // Holds a clone of `identifier`, or none for null. A clone that is no identifier is deleted and
  // leaves none, with -89000 into a status that is then dropped.
  void set(const nRSLAY100::iResourceIdentifier* identifier);

  void write(nOBMOD100::iObjectWriter& writer, i32& status) const;
  // An object of another class is deleted and leaves none; no error.
  void read(nOBMOD100::iObjectReader& reader, i32& status);

 private:
  void drop();
  nRSLAY100::iResourceIdentifier* identifier_ = nullptr;
};

}  // namespace nACQRT100
