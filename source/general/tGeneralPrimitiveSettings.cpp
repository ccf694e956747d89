/*
 * Holds a private clone of a resource identifier and manages its lifetime through copying,
 * replacement and streaming. Copying and assignment go through setResourceIdentifier, so that each
 * settings object owns its own identifier, and dropIdentifier frees the held one.
 */
#include "source/general/tGeneralPrimitiveSettings.h"

#include <new>

namespace nGENPX4ACQRT100 {

tGeneralPrimitiveSettings::tGeneralPrimitiveSettings(const tGeneralPrimitiveSettings& other)
    : tObject(other), tClassHead(other) {
  // identifier_ is still null from its member initializer here, so there is no old one to free.
  setResourceIdentifier(other.identifier_);
}

tGeneralPrimitiveSettings& tGeneralPrimitiveSettings::operator=(const tGeneralPrimitiveSettings& other) {
  if (this == &other) return *this;
  tPrimitiveSettings::operator=(other);
  setResourceIdentifier(other.identifier_);
  return *this;
}

tGeneralPrimitiveSettings::~tGeneralPrimitiveSettings() { dropIdentifier(); }

void tGeneralPrimitiveSettings::dropIdentifier() {
  nOBMOD100::deleteObject(identifier_);
  identifier_ = nullptr;
}

void tGeneralPrimitiveSettings::setResourceIdentifier(const iResourceIdentifier* identifier) {
  iResourceIdentifier* copy = nullptr;
  if (identifier != nullptr) {
    // The clone is made before the old identifier is freed, so the argument may be the identifier
    // held now.
    i32 scratch = 0;
    tObject* object = identifier->clone(scratch);
    copy = nOBMOD100::cast<iResourceIdentifier>(object);
    if (copy == nullptr) nOBMOD100::deleteObject(object);
  }
  dropIdentifier();
  identifier_ = copy;
}

void tGeneralPrimitiveSettings::updateFrom(const tGeneralPrimitiveSettings&, tStatus2&) {}

void tGeneralPrimitiveSettings::writeExternal(iObjectWriter& writer, i32& status) const {
  nACQRT100::writeItems(*this, writer, status);
}

void tGeneralPrimitiveSettings::readExternal(iObjectReader& reader, i32& status) {
  nACQRT100::readItems(*this, reader, status);
}

tObject* tGeneralPrimitiveSettings::clone(i32&) const {
  auto* copy = new (std::nothrow) tGeneralPrimitiveSettings(*this);
  return copy == nullptr ? nullptr : copy->getTObject();
}

void tGeneralPrimitiveSettings::writeIdentifier(iObjectWriter& writer, i32& status) const {
  writer.writeU32(identifier_ != nullptr ? 1 : 0, status);
  if (identifier_ != nullptr) writer.writeObject(identifier_, status);
}

void tGeneralPrimitiveSettings::readIdentifier(iObjectReader& reader, i32& status) {
  // The old identifier goes first, so a zero flag or a failed read leaves none rather than the
  // earlier one.
  dropIdentifier();
  if (reader.readU32(status) == 0 || nERTRC100::isFatal(status)) return;
  tObject* object = reader.readObject(status);
  identifier_ = nOBMOD100::cast<iResourceIdentifier>(object);
  if (identifier_ == nullptr) nOBMOD100::deleteObject(object);
}

}  // namespace nGENPX4ACQRT100
