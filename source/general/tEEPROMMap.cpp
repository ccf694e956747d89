/*
 * Keeps a byte image of an EEPROM together with fields, found by id, that describe parts of it,
 * and remembers which fields are dirty. fields_ owns the field objects; dirty_ points at the same
 * objects under the same ids and owns none, so dropFields empties it before deleting them. Access
 * by id looks the field up, checks the element against the image and lets the field copy the
 * bytes; a write that changes bytes marks the field dirty. The image must be allocated before
 * fields are added, since a new field has to fit in it.
 */
#include "source/general/tEEPROMMap.h"

#include <cstring>
#include <new>

#include "platform/ertrc/newObject.h"
#include "source/toolbox/tSourceLocation.h"

namespace nGENPX4ACQRT100 {
namespace {

using nACQRT100::tSourceLocation;
using namespace nERTRC100;

constexpr tSourceLocation kImageAllocationFailed{"tEEPROMMap", 149};
constexpr tSourceLocation kFieldNotFound{"tEEPROMMap", 615};
constexpr tSourceLocation kFieldExists{"tEEPROMMap", 886};
constexpr tSourceLocation kFieldOutsideImage{"tEEPROMMap", 910};

void raiseBare(tStatus2& status, i32 code) { status.merge(tStatus2(code)); }

// Where element `index` ends, counted in 64 bits so that no field can wrap back into the image.
u64 elementEnd(const tEEPROMField& field, u32 index) {
  tStatus2 scratch;
  // Offset 0xFFFFFFF0 with size 0x20 ends at 0x100000010, past any image, where 32 bits would give
  // 0x10. Even with all words at their maximum the sum is 2^64 - 1, so it cannot overflow. Index 0
  // is never past the last element, so getOffset raises nothing here.
  return u64{field.getOffset(scratch, 0)} + u64{field.getStride()} * index + field.getSize();
}

}  // namespace

tEEPROMMap::tEEPROMMap() : fields_(new (std::nothrow) tMap()), dirty_(new (std::nothrow) tMap()) {
  // The constructor has no status to report through, so a failed allocation is kept in the object;
  // clone merges it into its caller's status.
  if (fields_ == nullptr || dirty_ == nullptr) constructionStatus_.setCode(kStatusAllocationFailed);
}

tEEPROMMap::tEEPROMMap(const tEEPROMMap& other) : tEEPROMMap() { *this = other; }

tEEPROMMap::~tEEPROMMap() {
  // Only the values of fields_ are deleted, because dirty_ points at the same objects.
  if (fields_ != nullptr) fields_->clearAndDestroy(kStatusSuccess);
  delete fields_;
  delete dirty_;
}

tEEPROMMap& tEEPROMMap::operator=(const tEEPROMMap& other) {
  if (this == &other || constructionStatus_.isFatal()) return *this;
  baseAddress_ = other.baseAddress_;
  dropFields();
  if (!takeImage(other.imageSize_)) {
    constructionStatus_.setCode(kStatusAllocationFailed);
    return *this;
  }
  if (imageSize_ != 0) std::memcpy(image_.data(), other.image_.data(), imageSize_);
  if (other.fields_ == nullptr) return *this;
  tMap* copy = other.fields_->deepClone(constructionStatus_.getCode());
  // The copy replaces the emptied map only when each field was cloned. Otherwise the clones made
  // so far are deleted, and this map keeps the copied image but no fields.
  if (!other.fields_->isCompleteCopy(copy)) {
    if (copy != nullptr) copy->clearAndDestroy(kStatusSuccess);
    delete copy;
    constructionStatus_.setCode(kStatusAllocationFailed);
    return *this;
  }
  delete fields_;
  fields_ = copy;
  if (other.dirty_ != nullptr && dirty_ != nullptr) {
    for (const auto& entry : *other.dirty_) {
      // Only the ids are carried over; the pointers are looked up anew, since those in the other
      // map belong to its own fields.
      iCloneableExternalizable* const* field = fields_->find(entry.first);
      dirty_->insert(entry.first, field == nullptr ? nullptr : *field);
    }
  }
  checkDirtySet(constructionStatus_);
  return *this;
}

tEEPROMField* tEEPROMMap::lookUp(u32 id, tStatus2& status) const {
  if (status.isFatal()) return nullptr;
  iCloneableExternalizable* const* entry = fields_ == nullptr ? nullptr : fields_->find(id);
  if (entry == nullptr) {
    kFieldNotFound.raise(status, kStatusEEPROMFieldNotFound);
    return nullptr;
  }
  auto* field = nOBMOD100::cast<tEEPROMField>(*entry);
  if (field == nullptr) raiseBare(status, kStatusWrongClass);
  return field;
}

tEEPROMField* tEEPROMMap::lookUpElement(u32 id, u32 index, tStatus2& status) const {
  tEEPROMField* field = lookUp(id, status);
  if (field == nullptr) return nullptr;
  if (index > field->getLastIndex()) {
    // Called for the error it raises, not for its result.
    field->getOffset(status, index);
    return nullptr;
  }
  // Checked on each access, since the check in addField does not last: allocateImage can bring a
  // smaller image while the fields stay, and a field read from a stream never passed it.
  if (elementEnd(*field, index) > imageSize_) {
    kFieldOutsideImage.raise(status, kStatusEEPROMFieldOutsideImage);
    return nullptr;
  }
  return field;
}

void tEEPROMMap::readField(u32 id, void* destination, tStatus2& status, u32 index) const {
  const tEEPROMField* field = lookUpElement(id, index, status);
  if (field != nullptr) field->readElement(image_.data(), static_cast<u8*>(destination), status, index);
}

void tEEPROMMap::writeField(u32 id, const void* source, tStatus2& status, u32 index) {
  const tEEPROMField* field = lookUpElement(id, index, status);
  if (field == nullptr || field->getSize() == 0) return;
  const u32 offset = field->getOffset(status, index);
  // Writing the bytes that are already there does not mark the field dirty.
  if (std::memcmp(image_.data() + offset, source, field->getSize()) == 0) return;
  field->writeElement(image_.data(), static_cast<const u8*>(source), status, index);
  if (status.isNotFatal()) markDirty(id, status);
}

u8* tEEPROMMap::getImage(tStatus2& status) { return status.isFatal() ? nullptr : image_.data(); }

void tEEPROMMap::setImage(const void* source, tStatus2& status) {
  if (status.isFatal() || imageSize_ == 0) return;
  // The source must hold imageSize_ bytes. The dirty set is not touched; markAllDirty marks the
  // fields where that is wanted.
  std::memcpy(image_.data(), source, imageSize_);
}

tEEPROMField* tEEPROMMap::getField(u32 id, tStatus2& status) const { return lookUp(id, status); }

u32 tEEPROMMap::getBaseAddress(tStatus2& status) const { return status.isFatal() ? 0 : baseAddress_; }

u32 tEEPROMMap::getImageSize(tStatus2& status) const { return status.isFatal() ? 0 : imageSize_; }

namespace {

void listIds(const tCloneableExternalizableHashMap* map, nKOSVA::tVector<u32>& ids, tStatus2& status) {
  if (status.isFatal()) return;
  ids.clear();
  if (map != nullptr) {
    for (const auto& entry : *map) ids.pushBack(entry.first);
  }
  if (ids.allocationFailed()) raiseBare(status, kStatusAllocationFailed);
}

}  // namespace

void tEEPROMMap::getFieldIds(nKOSVA::tVector<u32>& ids, tStatus2& status) const {
  listIds(fields_, ids, status);
}

void tEEPROMMap::getDirtyFieldIds(nKOSVA::tVector<u32>& ids, tStatus2& status) const {
  listIds(dirty_, ids, status);
}

u32 tEEPROMMap::getAbsoluteAddress(u32 id, tStatus2& status, u32 index) const {
  const tEEPROMField* field = lookUp(id, status);
  if (field == nullptr) return 0;
  // Only the index is checked, not whether the element lies inside the image. Base address 0x100,
  // offset 8, stride 4 and index 2 give 0x110.
  const u32 offset = field->getOffset(status, index);
  return status.isFatal() ? 0 : offset + baseAddress_;
}

void tEEPROMMap::checkDirtySet(tStatus2& status) const {
  // insert also answers false for an id that is already present, which is no error for this set.
  // Its answer is therefore ignored, and this test finds the real failures.
  if (dirty_ == nullptr || dirty_->allocationFailed()) raiseBare(status, kStatusAllocationFailed);
}

void tEEPROMMap::checkDirtySet(i32& status) const {
  if (dirty_ == nullptr || dirty_->allocationFailed()) mergeCode(status, kStatusAllocationFailed);
}

void tEEPROMMap::clearDirty(u32 id, tStatus2& status) {
  if (lookUp(id, status) == nullptr && status.isFatal()) return;
  if (dirty_ != nullptr) dirty_->erase(id);
  checkDirtySet(status);
}

void tEEPROMMap::clearAllDirty(tStatus2& status) {
  if (status.isFatal()) return;
  if (dirty_ != nullptr) dirty_->clear();
  checkDirtySet(status);
}

void tEEPROMMap::markDirty(u32 id, tStatus2& status) {
  tEEPROMField* field = lookUp(id, status);
  if (field == nullptr) return;
  if (dirty_ != nullptr) dirty_->insert(id, field);
  checkDirtySet(status);
}

void tEEPROMMap::markAllDirty(tStatus2& status) {
  if (status.isFatal()) return;
  if (dirty_ != nullptr && fields_ != nullptr) {
    dirty_->clear();
    for (const auto& entry : *fields_) dirty_->insert(entry.first, entry.second);
  }
  checkDirtySet(status);
}

void tEEPROMMap::releaseImage() {
  image_ = nKOSVA::tVector<u8>();
  imageSize_ = 0;
}

bool tEEPROMMap::takeImage(u32 size) {
  // The old image goes first, so a failure leaves no image and size 0. The bounds checks take
  // imageSize_ for the length of image_, so the two must change together.
  releaseImage();
  nKOSVA::tVector<u8> image;
  if (!image.resize(size)) return false;
  image_ = std::move(image);
  imageSize_ = size;
  return true;
}

void tEEPROMMap::allocateImage(u32 size, u32 baseAddress, tStatus2& status) {
  if (status.isFatal()) return;
  baseAddress_ = baseAddress;
  if (!takeImage(size)) kImageAllocationFailed.raise(status, kStatusEEPROMImageAllocationFailed);
}

void tEEPROMMap::addField(u32 id, u32 type, u32 offset, tStatus2& status, u32 auxWord, u32 size,
                          u32 lastIndex, u32 stride) {
  if (status.isFatal()) return;
  if (fields_ != nullptr && fields_->contains(id))
    return kFieldExists.raise(status, kStatusEEPROMFieldExists);
  tEEPROMField* field = newObject<tEEPROMField>(status);
  if (field == nullptr) return;
  field->define(type, offset, status, auxWord, size, lastIndex, stride);
  // The last element ends furthest, so testing it covers the others.
  if (status.isNotFatal() && elementEnd(*field, lastIndex) > imageSize_) {
    kFieldOutsideImage.raise(status, kStatusEEPROMFieldOutsideImage);
  }
  if (status.isNotFatal() && (fields_ == nullptr || !fields_->insert(id, field))) {
    raiseBare(status, kStatusAllocationFailed);
  }
  // Failures from define onwards meet here. The field is in neither map yet, so it can be deleted
  // directly.
  if (status.isFatal()) {
    delete field;
    return;
  }
  // A new field starts out dirty, before anything is written to it.
  if (dirty_ != nullptr) dirty_->insert(id, field);
  checkDirtySet(status);
  if (fields_->allocationFailed()) raiseBare(status, kStatusAllocationFailed);
}

void tEEPROMMap::dropFields() {
  if (dirty_ != nullptr) dirty_->clear();
  if (fields_ != nullptr) {
    fields_->clearAndDestroy(kStatusSuccess);
    return;
  }
  fields_ = new (std::nothrow) tMap();
}

void tEEPROMMap::writeExternal(iObjectWriter& writer, i32& status) const {
  if (nERTRC100::isFatal(status)) return;
  writer.writeU32(baseAddress_, status);
  writer.writeU32(imageSize_, status);
  for (u32 i = 0; i < imageSize_ && !nERTRC100::isFatal(status); ++i) writer.writeU8(image_[i], status);
  writer.writeObject(fields_, status);
  writer.writeU32(dirty_ == nullptr ? 0 : static_cast<u32>(dirty_->size()), status);
  if (dirty_ == nullptr) return;
  // Ids go out without their fields; readExternal finds these again by id in the map written
  // before.
  for (const auto& entry : *dirty_) writer.writeU32(entry.first, status);
}

void tEEPROMMap::readExternal(iObjectReader& reader, i32& status) {
  if (nERTRC100::isFatal(status)) return;
  releaseImage();
  baseAddress_ = reader.readU32(status);
  const u32 size = reader.readU32(status);
  if (nERTRC100::isFatal(status)) return;
  // An image larger than the rest of the stream cannot be read, so it is not allocated either.
  if (size > reader.getRemaining() || !takeImage(size)) {
    tStatus2 raised(status);
    kImageAllocationFailed.raise(raised, kStatusEEPROMImageAllocationFailed);
    status = raised.getCode();
    return;
  }
  for (u32 i = 0; i < size && !nERTRC100::isFatal(status); ++i) image_[i] = reader.readU8(status);
  // The old fields go before the new ones are read, so a failure from here on leaves none of them
  // behind.
  dropFields();
  tObject* object = reader.readObject(status);
  auto* fields = nOBMOD100::cast<tMap>(object);
  if (fields == nullptr) {
    nOBMOD100::deleteObject(object);
    mergeCode(status, kStatusWrongClass);
    return;
  }
  delete fields_;
  fields_ = fields;
  const u32 count = reader.readU32(status);
  if (nERTRC100::isFatal(status)) return;
  // An id takes 4 bytes, so 5 ids need 20 remaining. The product is taken in 64 bits, where a
  // count of 0x40000000 does not come out as 0.
  if (u64{count} * sizeof(u32) > reader.getRemaining()) {
    mergeCode(status, kStatusAllocationFailed);
    return;
  }
  for (u32 i = 0; i < count && !nERTRC100::isFatal(status); ++i) {
    const u32 id = reader.readU32(status);
    if (nERTRC100::isFatal(status) || dirty_ == nullptr) break;
    // An id that names no field enters both maps without one; using it later gives -89000.
    iCloneableExternalizable* const* field = fields_->find(id);
    // Inserts only when nothing was found, so a pointer into fields_ is not used after the map has
    // changed.
    if (field == nullptr) fields_->insert(id, nullptr);
    dirty_->insert(id, field == nullptr ? nullptr : *field);
  }
  checkDirtySet(status);
}

tObject* tEEPROMMap::clone(i32& status) const {
  tEEPROMMap* copy = nOBMOD100::newRegisteredInstance<tEEPROMMap>(status);
  if (copy == nullptr) return nullptr;
  *copy = *this;
  // The copy is returned even when its assignment failed. The merged status tells the caller, and
  // deepClone deletes such a copy.
  mergeCode(status, copy->constructionStatus_.getCode());
  return copy->getTObject();
}

}  // namespace nGENPX4ACQRT100
