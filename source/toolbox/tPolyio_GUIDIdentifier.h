#pragma once
// The module's identifier of a whole device: its GUID. It equals the framework's GUID identifier and
// every general identifier that carry the same GUID.
#include "platform/obmod/tGUID.h"
#include "platform/rslay/iResourceIdentifier.h"

namespace nACQRT100 {

class tPolyio_GUIDIdentifier
    : public nRSLAY100::tIdentifierHead<tPolyio_GUIDIdentifier, "nACQRT100::tPolyio_GUIDIdentifier"> {
 public:
  tPolyio_GUIDIdentifier() = default;
  explicit tPolyio_GUIDIdentifier(const nOBMOD100::tGUID& guid) : guid_(guid) {}

  const nOBMOD100::tGUID& getGUID() const { return guid_; }

  // The XOR of the GUID's four 32-bit words.
  u32 hash() const override;
  u32 equalTo(const nRSLAY100::iResourceIdentifier* other) const override;
  bool sameValue(const tPolyio_GUIDIdentifier& other) const { return guid_ == other.guid_; }
  // A u32 0, then the GUID's own form.
  void writeExternal(nOBMOD100::iObjectWriter& writer, i32& status) const override;
  // A u32 count of 8-bit items that are skipped, then the GUID's own form; the skipping stops at the
  // first error.
  void readExternal(nOBMOD100::iObjectReader& reader, i32& status) override;

 private:
  nOBMOD100::tGUID guid_;
};

}  // namespace nACQRT100
