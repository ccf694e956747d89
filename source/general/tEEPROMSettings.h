#pragma once
// The library's settings for EEPROM work: general primitive settings that also carry objects under
// 32-bit keys and three words to the primitive. Control code 257 with new such settings replaces the
// contents and the words through updateFrom, while the resource identifier stays.
#include "source/general/tCloneableExternalizableHashMap.h"
#include "source/general/tGeneralPrimitiveSettings.h"

namespace nGENPX4ACQRT100 {

// External form: the general settings' form, then u32 1 and the contents map as an object, or u32 0
// when no map is held, then the three words as u32.
class tEEPROMSettings : public nOBMOD100::tClassHead<tEEPROMSettings, "nGENPX4ACQRT100::tEEPROMSettings",
                                                     tGeneralPrimitiveSettings> {
 public:
  // Starts with an empty map, or with none when memory runs out.
  tEEPROMSettings();
  // The general part, then the contents and words by updateFrom; a failed copy is not reported.
  tEEPROMSettings(const tEEPROMSettings& other);
  tEEPROMSettings& operator=(const tEEPROMSettings& other);
  ~tEEPROMSettings() override;

  // The contents (owned, with their values); null when none is held.
  tCloneableExternalizableHashMap* getContents() const { return contents_; }
  // Takes ownership of `contents` and its values, destroying those held.
  void setContents(tCloneableExternalizableHashMap* contents);

  u32 firstWord = 0;
  u32 secondWord = 0;
  u32 thirdWord = 1;

  // Takes a deep copy of the other's contents and its words; the identifier and the base part stay.
  // -89000 for other settings than these; -50352 when the contents cannot be copied, and nothing
  // changes.
  void updateFrom(const tGeneralPrimitiveSettings& other, tStatus2& status) override;

  void writeExternal(iObjectWriter& writer, i32& status) const override;
  // A contents object of another class gives -89000 and is deleted.
  void readExternal(iObjectReader& reader, i32& status) override;
  tObject* clone(i32& status) const override;

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(base(self), identifierPart(self), contentsPart(self), self.firstWord, self.secondWord,
           self.thirdWord);
  }

 private:
  template <class S>
  static auto contentsPart(S& self) {
    return partOf<tEEPROMSettings, &tEEPROMSettings::writeContents, &tEEPROMSettings::readContents>(self);
  }

  void writeContents(iObjectWriter& writer, i32& status) const;
  void readContents(iObjectReader& reader, i32& status);

  tCloneableExternalizableHashMap* contents_ = nullptr;
};

}  // namespace nGENPX4ACQRT100
