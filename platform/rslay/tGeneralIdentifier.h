#pragma once
// The framework's identifiers. A device's resources are named by a general identifier: the device
// GUID, a name and a number. A bare GUID identifier names the whole device, so it equals every general
// identifier with that GUID.
#include <string_view>

#include "platform/obmod/tGUID.h"
#include "platform/rslay/iResourceIdentifier.h"

namespace nRSLAY100 {

// External form: the GUID's own form.
class tGUIDIdentifier : public tIdentifierHead<tGUIDIdentifier, "nRSLAY100::tGUIDIdentifier"> {
 public:
  tGUIDIdentifier() = default;
  explicit tGUIDIdentifier(const nOBMOD100::tGUID& guid) : guid_(guid) {}

  const nOBMOD100::tGUID& getGUID() const { return guid_; }
  void setGUID(const nOBMOD100::tGUID& guid) { guid_ = guid; }

  u32 hash() const override;
  // 1 for a GUID identifier or a general identifier that carries the same GUID.
  u32 equalTo(const iResourceIdentifier* other) const override;
  bool sameValue(const tGUIDIdentifier& other) const { return guid_ == other.guid_; }
  void writeExternal(nOBMOD100::iObjectWriter& writer, i32& status) const override;
  void readExternal(nOBMOD100::iObjectReader& reader, i32& status) override;

 private:
  nOBMOD100::tGUID guid_;
};

// External form: the text as a byte vector.
class tStringIdentifier : public tIdentifierHead<tStringIdentifier, "nRSLAY100::tStringIdentifier"> {
 public:
  tStringIdentifier() = default;

  // Replaces the text; -50352 when the storage has ever failed to grow.
  void setText(std::string_view text, tStatus2& status);
  std::string_view getText() const { return {reinterpret_cast<const char*>(text_.data()), text_.size()}; }
  bool allocationFailed() const { return text_.allocationFailed(); }

  u32 hash() const override;
  bool sameValue(const tStringIdentifier& other) const { return getText() == other.getText(); }
  void writeExternal(nOBMOD100::iObjectWriter& writer, i32& status) const override;
  void readExternal(nOBMOD100::iObjectReader& reader, i32& status) override;

 private:
  nKOSVA::tVector<u8> text_;
};

// An identifier whose value is one 32-bit word. External form: the word as a u32.
template <class Self, nOBMOD100::tClassName kName>
class tWordIdentifier : public tIdentifierHead<Self, kName> {
 public:
  u32 hash() const override { return word_; }
  bool sameValue(const Self& other) const { return word_ == other.word_; }
  void writeExternal(nOBMOD100::iObjectWriter& writer, i32& status) const override {
    writer.writeU32(word_, status);
  }
  void readExternal(nOBMOD100::iObjectReader& reader, i32& status) override {
    word_ = reader.readU32(status);
  }

 protected:
  tWordIdentifier() = default;
  explicit tWordIdentifier(u32 word) : word_(word) {}

  u32 word_ = 0;
};

class tNumberIdentifier : public tWordIdentifier<tNumberIdentifier, "nRSLAY100::tNumberIdentifier"> {
 public:
  tNumberIdentifier() = default;
  explicit tNumberIdentifier(u32 number) : tWordIdentifier(number) {}

  u32 getNumber() const { return word_; }
  void setNumber(u32 number) { word_ = number; }
};

// External form: the GUID, the name and the number, each in its identifier's form.
class tGeneralIdentifier : public tIdentifierHead<tGeneralIdentifier, "nRSLAY100::tGeneralIdentifier"> {
 public:
  tGeneralIdentifier() = default;
  tGeneralIdentifier(const nOBMOD100::tGUID& guid, std::string_view name, u32 number, tStatus2& status);

  const nOBMOD100::tGUID& getGUID() const { return guid_.getGUID(); }
  void setGUID(const nOBMOD100::tGUID& guid) { guid_.setGUID(guid); }
  std::string_view getText() const { return name_.getText(); }
  void setText(std::string_view text, tStatus2& status) { name_.setText(text, status); }
  u32 getNumber() const { return number_.getNumber(); }
  void setNumber(u32 number) { number_.setNumber(number); }
  bool allocationFailed() const { return name_.allocationFailed(); }

  // The GUID's hash, so that a general identifier and a GUID identifier that are equal hash alike.
  u32 hash() const override { return guid_.hash(); }
  bool sameValue(const tGeneralIdentifier& other) const {
    return guid_.sameValue(other.guid_) && name_.sameValue(other.name_) && number_.sameValue(other.number_);
  }
  void writeExternal(nOBMOD100::iObjectWriter& writer, i32& status) const override;
  void readExternal(nOBMOD100::iObjectReader& reader, i32& status) override;

 private:
  tGUIDIdentifier guid_;
  tStringIdentifier name_;
  tNumberIdentifier number_;
};

}  // namespace nRSLAY100
