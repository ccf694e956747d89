#pragma once
// A hash map of object-model objects under 32-bit keys that travels in the object stream and clones
// like settings. It points at its values and owns none of them; an owner that does own them uses
// clearAndDestroy and deepClone.
#include "source/general/tCloneableExternalizableVector.h"
#include "source/general/tHashTable.h"

namespace nGENPX4ACQRT100 {

// External form: the u32 count n, then n times the u32 key and the value as an object. Entries go out
// in iteration order, which carries no meaning.
class tCloneableExternalizableHashMap
    : public nOBMOD100::tClassHead<tCloneableExternalizableHashMap,
                                   "nGENPX4ACQRT100::tCloneableExternalizableHashMap",
                                   iCloneableExternalizable>,
      public tHashTable<iCloneableExternalizable*> {
 public:
  tCloneableExternalizableHashMap() = default;
  tCloneableExternalizableHashMap(const tCloneableExternalizableHashMap& other) = default;
  tCloneableExternalizableHashMap& operator=(const tCloneableExternalizableHashMap& other) = default;

  void writeExternal(iObjectWriter& writer, i32& status) const override;
  // Reads n pairs while the status is good. A null object is skipped; one of the wrong class gives
  // -89000 and is deleted; a repeated key keeps its first value and the later object is deleted.
  // -50352 when the map has failed to grow. A read that fails deletes the values it read and takes
  // their keys out again, leaving the map as it was.
  void readExternal(iObjectReader& reader, i32& status) override;
  // A copy sharing the values; null when memory runs out, without touching the status.
  tObject* clone(i32& status) const override;

  // Deletes every value through its class and empties the map. Runs on a copy of the status: nothing
  // with an error, and what it finds (-50352 once the map has failed to grow) stays with it.
  void clearAndDestroy(i32 status);
  // A new map with the same keys, each value replaced by its own clone (null where the value is null
  // or its clone fails or reports an error). Runs on a copy of the status: null with an error or when
  // the map cannot be allocated.
  tCloneableExternalizableHashMap* deepClone(i32 status) const;
  // Whether `copy`, a deep clone of this map, holds every entry: it did not fail to grow, and each
  // value that is not null here has a clone there.
  bool isCompleteCopy(const tCloneableExternalizableHashMap* copy) const;
};

}  // namespace nGENPX4ACQRT100
