/*
 * Keeps an owned map of objects and three words beside the general settings, and copies, updates
 * and streams them. Copy construction, assignment and update requests all go through updateFrom,
 * which finishes a deep copy before the held map is given up. Replacement then goes through
 * setContents, which destroys the old map with its values. On the stream, a u32 flag tells the
 * reader whether a map follows.
 */
#include "source/general/tEEPROMSettings.h"

#include <new>

#include "platform/ertrc/newObject.h"

namespace nGENPX4ACQRT100 {
namespace {

using namespace nERTRC100;

void destroy(tCloneableExternalizableHashMap* contents) {
  if (contents == nullptr) return;
  contents->clearAndDestroy(kStatusSuccess);
  delete contents;
}

}  // namespace

tEEPROMSettings::tEEPROMSettings() : contents_(new (std::nothrow) tCloneableExternalizableHashMap()) {}

// The words are also set in the initializer list because updateFrom changes nothing when it fails;
// the new settings then hold the words and a null map.
tEEPROMSettings::tEEPROMSettings(const tEEPROMSettings& other)
    : tObject(other),
      tClassHead(other),
      firstWord(other.firstWord),
      secondWord(other.secondWord),
      thirdWord(other.thirdWord) {
  tStatus2 scratch;
  updateFrom(other, scratch);
}

tEEPROMSettings& tEEPROMSettings::operator=(const tEEPROMSettings& other) {
  if (this == &other) return *this;
  tGeneralPrimitiveSettings::operator=(other);
  tStatus2 scratch;
  updateFrom(other, scratch);
  return *this;
}

tEEPROMSettings::~tEEPROMSettings() { destroy(contents_); }

void tEEPROMSettings::setContents(tCloneableExternalizableHashMap* contents) {
  // Setting the map already held must do nothing, or it would be destroyed and then kept.
  if (contents == contents_) return;
  destroy(contents_);
  contents_ = contents;
}

void tEEPROMSettings::updateFrom(const tGeneralPrimitiveSettings& other, tStatus2& status) {
  if (status.isFatal()) return;
  const auto* settings = nOBMOD100::cast<tEEPROMSettings>(&other);
  if (settings == nullptr) return status.merge(tStatus2(kStatusWrongClass));
  if (settings == this) return;
  // The copy is made first, so that a failed one leaves these settings as they were.
  tCloneableExternalizableHashMap* copy = nullptr;
  if (settings->contents_ != nullptr) {
    copy = settings->contents_->deepClone(kStatusSuccess);
    // deepClone is given a constant as its status, so a partial copy is found by comparing it with
    // its source.
    if (!settings->contents_->isCompleteCopy(copy)) {
      destroy(copy);
      return status.merge(tStatus2(kStatusAllocationFailed));
    }
  }
  // The copy is still null when the other settings hold no map, and the map held here is then
  // dropped.
  setContents(copy);
  firstWord = settings->firstWord;
  secondWord = settings->secondWord;
  thirdWord = settings->thirdWord;
}

void tEEPROMSettings::writeExternal(iObjectWriter& writer, i32& status) const {
  nACQRT100::writeItems(*this, writer, status);
}

void tEEPROMSettings::readExternal(iObjectReader& reader, i32& status) {
  nACQRT100::readItems(*this, reader, status);
}

tObject* tEEPROMSettings::clone(i32& status) const {
  tStatus2 allocation(status);
  tEEPROMSettings* copy = newObject<tEEPROMSettings>(allocation, *this);
  mergeCode(status, allocation.getCode());
  return copy == nullptr ? nullptr : copy->getTObject();
}

void tEEPROMSettings::writeContents(iObjectWriter& writer, i32& status) const {
  writer.writeU32(contents_ != nullptr ? 1 : 0, status);
  if (contents_ != nullptr) writer.writeObject(contents_, status);
}

void tEEPROMSettings::readContents(iObjectReader& reader, i32& status) {
  setContents(nullptr);
  if (reader.readU32(status) == 0 || nERTRC100::isFatal(status)) return;
  tObject* object = reader.readObject(status);
  auto* contents = nOBMOD100::cast<tCloneableExternalizableHashMap>(object);
  if (contents == nullptr && object != nullptr) {
    nOBMOD100::deleteObject(object);
    mergeCode(status, kStatusWrongClass);
  } else if (contents == nullptr) {
    mergeCode(status, kStatusWrongClass);
  }
  // Stored whatever the status, so a map that arrives together with an error still has an owner
  // that destroys it.
  contents_ = contents;
}

}  // namespace nGENPX4ACQRT100
