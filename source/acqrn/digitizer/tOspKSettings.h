#pragma once
// A configuration of the digitizer that the module only keeps and carries; nothing in it is read.
#include "source/acqrn/tSettings.h"
#include "source/records/tByteBlock.h"
#include "source/records/tOwnedIdentifier.h"

namespace nDGZRT4ACQRT100 {

using nERTRC100::tStatus2;

// An entry of the first list: a block and its values, each value a 4-byte block.
struct tOspEntry {
  nACQRT100::tByteBlock<16> block;
  nKOSVA::tVector<nACQRT100::tByteBlock<4>> values;
  tOspEntry() { block.putU32(8, 65535); }

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.block, self.values);
  }
};

class tOspKSettings : public nACQRT100::tSettings<tOspKSettings, "nDGZRT4ACQRT100::tOspKSettings"> {
 public:
  using tValues = nKOSVA::tVector<nACQRT100::tByteBlock<4>>;

  tOspKSettings();

  u32 flagA = 1;
  nKOSVA::tVector<tOspEntry> listA;
  nKOSVA::tVector<nACQRT100::tByteBlock<32>> listB;
  tValues vectorA;
  tValues vectorB;
  tValues vectorC;
  nACQRT100::tByteBlock<96> blockA;
  nACQRT100::tByteBlock<8> blockB;
  nACQRT100::tByteBlock<52> blockC;
  nACQRT100::tOwnedIdentifier identifier;

  // Resizes both lists (new entries empty); -50352 when they cannot be had.
  virtual void setListCounts(u32 countA, u32 countB, tStatus2& status);
  virtual u32 packedSize() const;

  // The two list counts, and then the lists without counts of their own.
  static void writeLists(const tOspKSettings& settings, nOBMOD100::iObjectWriter& writer, i32& status);
  static void readLists(tOspKSettings& settings, nOBMOD100::iObjectReader& reader, i32& status);
  template <class S>
  struct tLists {
    S& settings;
    void write(nOBMOD100::iObjectWriter& writer, i32& status) const { writeLists(settings, writer, status); }
    void read(nOBMOD100::iObjectReader& reader, i32& status) const { readLists(settings, reader, status); }
  };
  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(base(self), self.flagA, tLists<Self>{self}, self.vectorA, self.vectorB, self.vectorC, self.blockA,
           self.blockB, self.blockC, self.identifier);
  }
};

}  // namespace nDGZRT4ACQRT100
