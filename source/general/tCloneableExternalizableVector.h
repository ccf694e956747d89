#pragma once
// A container of object-model objects that travels in the object stream and clones like settings. It
// points at its elements and owns none of them.
#include "platform/kosva/tVector.h"
#include "platform/obmod/iExternalizable.h"

namespace nGENPX4ACQRT100 {

using nOBMOD100::iCloneableExternalizable;
using nOBMOD100::iObjectReader;
using nOBMOD100::iObjectWriter;
using nOBMOD100::tObject;

// External form: the u32 count n, then each element as an object in vector order (a null element as
// the null object). A reader appends to what the vector holds.
class tCloneableExternalizableVector
    : public nOBMOD100::tClassHead<tCloneableExternalizableVector,
                                   "nGENPX4ACQRT100::tCloneableExternalizableVector",
                                   iCloneableExternalizable>,
      public nKOSVA::tVector<iCloneableExternalizable*> {
 public:
  tCloneableExternalizableVector() = default;
  tCloneableExternalizableVector(const tCloneableExternalizableVector& other) = default;
  tCloneableExternalizableVector& operator=(const tCloneableExternalizableVector& other) = default;

  void writeExternal(iObjectWriter& writer, i32& status) const override;
  // Reads n objects while the status is good: a null object adds nothing; one that is not cloneable
  // and externalizable gives -89000 and is deleted. -50352 when the vector has failed to grow. A read
  // that fails deletes the objects it read and leaves the vector as it was.
  void readExternal(iObjectReader& reader, i32& status) override;
  // A copy sharing the elements; null when memory runs out, without touching the status.
  tObject* clone(i32& status) const override;
};

// Reads one object for a container: the element, or null with -89000 and the object deleted when it
// is not cloneable and externalizable. `present` tells whether the stream held an object at all.
iCloneableExternalizable* readContainedObject(iObjectReader& reader, i32& status, bool& present);

}  // namespace nGENPX4ACQRT100
