#pragma once
// The identifiers by which the cartridge supervisors reserve their primitives: one prim-data record,
// equal to another identifier of the same record type that holds the same record.
#include "platform/rslay/iResourceIdentifier.h"
#include "source/records/tModrakCartridgePrimData.h"

namespace nACQRT100 {

template <class T>
struct tPrimDataClassName;
template <>
struct tPrimDataClassName<nACQPM::tModrakCartridgeMiscPrimData> {
  static constexpr nOBMOD100::tClassName kName{
      "nACQRT100::tPrimDataIdentifier<nACQPM::tModrakCartridgeMiscPrimData>"};
};
template <>
struct tPrimDataClassName<nACQPM::tModrakCartridgeProcessorPrimData> {
  static constexpr nOBMOD100::tClassName kName{
      "nACQRT100::tPrimDataIdentifier<nACQPM::tModrakCartridgeProcessorPrimData>"};
};
template <>
struct tPrimDataClassName<nACQPM::tModrakCartridgeSPIPrimData> {
  static constexpr nOBMOD100::tClassName kName{
      "nACQRT100::tPrimDataIdentifier<nACQPM::tModrakCartridgeSPIPrimData>"};
};

// The external form is the record's, item for item.
template <class T>
class tPrimDataIdentifier
    : public nRSLAY100::tIdentifierHead<tPrimDataIdentifier<T>, tPrimDataClassName<T>::kName> {
 public:
  T record;

  u32 hash() const override { return 0; }
  bool sameValue(const tPrimDataIdentifier& other) const { return record == other.record; }
  bool allocationFailed() const { return anyAllocationFailed(record); }
  void writeExternal(nOBMOD100::iObjectWriter& writer, i32& status) const override {
    record.writeExternal(writer, status);
  }
  void readExternal(nOBMOD100::iObjectReader& reader, i32& status) override {
    record.readExternal(reader, status);
  }
};

}  // namespace nACQRT100
