#pragma once
// The settings base of the general-primitive library: framework settings that also name the resource
// a general primitive supervisor reserves.
#include "platform/ertrc/tStatus2.h"
#include "platform/rslay/iResourceIdentifier.h"
#include "platform/rslay/tPrimitiveSettings.h"
#include "source/general/tSettingsPart.h"
#include "source/records/itemStream.h"

namespace nGENPX4ACQRT100 {

using nERTRC100::tStatus2;
using nOBMOD100::iObjectReader;
using nOBMOD100::iObjectWriter;
using nOBMOD100::tObject;
using nRSLAY100::iResourceIdentifier;

// External form: the runtime primitive id, then u32 1 and the identifier as an object, or u32 0 when
// none is held.
class tGeneralPrimitiveSettings
    : public nOBMOD100::tClassHead<tGeneralPrimitiveSettings, "nGENPX4ACQRT100::tGeneralPrimitiveSettings",
                                   nRSLAY100::tPrimitiveSettings> {
 public:
  tGeneralPrimitiveSettings() = default;
  // Takes the base part and a clone of the other's identifier; a clone that fails leaves none, and
  // is not reported.
  tGeneralPrimitiveSettings(const tGeneralPrimitiveSettings& other);
  tGeneralPrimitiveSettings& operator=(const tGeneralPrimitiveSettings& other);
  ~tGeneralPrimitiveSettings() override;

  // Null when none is held.
  const iResourceIdentifier* getResourceIdentifier() const { return identifier_; }
  // Holds a clone of `identifier`, or none for null or when the clone fails.
  void setResourceIdentifier(const iResourceIdentifier* identifier);

  // Hands new settings to these: control code 257 of the supervisor calls it. Nothing here.
  virtual void updateFrom(const tGeneralPrimitiveSettings& other, tStatus2& status);

  void writeExternal(iObjectWriter& writer, i32& status) const override;
  // An identifier object of another class is deleted, and none is held; no error.
  void readExternal(iObjectReader& reader, i32& status) override;
  // A copy; null when memory runs out, without touching the status.
  tObject* clone(i32& status) const override;

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(base(self), identifierPart(self));
  }

 protected:
  // The items of the base part and of the identifier, for the list of a derived class.
  template <class S>
  static auto base(S& self) {
    return partOf<tGeneralPrimitiveSettings, &tGeneralPrimitiveSettings::writeBase,
                  &tGeneralPrimitiveSettings::readBase>(self);
  }
  template <class S>
  static auto identifierPart(S& self) {
    return partOf<tGeneralPrimitiveSettings, &tGeneralPrimitiveSettings::writeIdentifier,
                  &tGeneralPrimitiveSettings::readIdentifier>(self);
  }

 private:
  void writeIdentifier(iObjectWriter& writer, i32& status) const;
  void readIdentifier(iObjectReader& reader, i32& status);
  void dropIdentifier();

  iResourceIdentifier* identifier_ = nullptr;  // owned
};

}  // namespace nGENPX4ACQRT100
