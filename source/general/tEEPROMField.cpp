/*
 * Computes where the elements of a field lie in an EEPROM image and copies or compares their
 * bytes. define settles size and stride, getOffset turns an index into a position, and both
 * element copies go through getOffset, which refuses a bad index. The length of the image is
 * unknown here, so the caller must know that the element lies inside it. Streaming bypasses
 * define, so a field that was read may hold words that define would refuse.
 */
#include "source/general/tEEPROMField.h"

#include <cstring>

#include "platform/ertrc/newObject.h"
#include "platform/kosva/tVector.h"
#include "source/records/itemStream.h"
#include "source/toolbox/tSourceLocation.h"

namespace nGENPX4ACQRT100 {
namespace {

using nACQRT100::tSourceLocation;
using namespace nERTRC100;

constexpr tSourceLocation kSizeZero{"tEEPROMField", 123};
constexpr tSourceLocation kTypeInvalid{"tEEPROMField", 160};
constexpr tSourceLocation kSizeMismatch{"tEEPROMField", 168};
constexpr tSourceLocation kStrideTooSmall{"tEEPROMField", 180};
constexpr tSourceLocation kIndexOutOfRange{"tEEPROMField.h", 432};

// The element size of a type with a fixed one; 0 for type 6 and unknown types.
u32 fixedSize(u32 type) {
  switch (type) {
    case kEEPROMFieldType32A:
    case kEEPROMFieldType32B:
    case kEEPROMFieldType32C:
      return 4;
    case kEEPROMFieldType16:
      return 2;
    case kEEPROMFieldType8:
      return 1;
    case kEEPROMFieldType128:
      return 16;
    default:
      return 0;
  }
}

}  // namespace

tEEPROMField::tEEPROMField(u32 type, u32 offset, tStatus2& status, u32 auxWord, u32 size, u32 lastIndex,
                           u32 stride) {
  if (status.isNotFatal()) define(type, offset, status, auxWord, size, lastIndex, stride);
}

// lastIndex is an index and not a count, so 0 means one element. Type 2 at offset 8 with last
// index 3, and size and stride left at 0, gets size 2 and stride 2, hence elements at 8, 10, 12
// and 14.
void tEEPROMField::define(u32 type, u32 offset, tStatus2& status, u32 auxWord, u32 size, u32 lastIndex,
                          u32 stride) {
  type_ = type;
  offset_ = offset;
  auxWord_ = auxWord;
  lastIndex_ = lastIndex;
  stride_ = stride;
  if (type == kEEPROMFieldTypeSized) {
    if (size == 0) return kSizeZero.raise(status, kStatusEEPROMFieldSizeZero);
    size_ = size;
  } else {
    const u32 derived = fixedSize(type);
    if (derived == 0) return kTypeInvalid.raise(status, kStatusEEPROMFieldTypeInvalid);
    // A given size may repeat that of the type but not change it: type 2 accepts 0 or 2, and
    // raises on 4 while keeping 2.
    if (size != 0 && size != derived) {
      size_ = derived;
      return kSizeMismatch.raise(status, kStatusEEPROMFieldSizeMismatch);
    }
    size_ = derived;
  }
  // Filled in before the check, so that 0 means elements without gaps and is not refused as too
  // small.
  if (stride_ == 0) stride_ = size_;
  if (stride_ < size_) kStrideTooSmall.raise(status, kStatusEEPROMStrideTooSmall);
}

u32 tEEPROMField::isEqual(const u8* image, const tEEPROMField& other, const u8* otherImage,
                          tStatus2& status) const {
  if (status.isFatal()) return 0;
  if (type_ != other.type_ || offset_ != other.offset_ || size_ != other.size_ ||
      auxWord_ != other.auxWord_ || lastIndex_ != other.lastIndex_ || stride_ != other.stride_) {
    return 0;
  }
  nKOSVA::tVector<u8> mine;
  nKOSVA::tVector<u8> theirs;
  if (!mine.resize(size_) || !theirs.resize(size_)) return 0;
  // Counted in 64 bits: a last index of 0xFFFFFFFF would never end a 32-bit loop.
  for (u64 index = 0; index <= lastIndex_; ++index) {
    // The descriptors are equal by now, so one size and one index range serve both fields, while
    // each reads from its own image.
    readElement(image, mine.data(), status, static_cast<u32>(index));
    other.readElement(otherImage, theirs.data(), status, static_cast<u32>(index));
    if (status.isFatal() || std::memcmp(mine.data(), theirs.data(), size_) != 0) return 0;
  }
  return 1;
}

void tEEPROMField::readElement(const u8* image, u8* destination, tStatus2& status, u32 index) const {
  if (status.isFatal()) return;
  const u32 offset = getOffset(status, index);
  // A field read from a stream may have elements of no bytes, in an image of none.
  if (status.isNotFatal() && size_ != 0) std::memcpy(destination, image + offset, size_);
}

void tEEPROMField::writeElement(u8* image, const u8* source, tStatus2& status, u32 index) const {
  if (status.isFatal()) return;
  const u32 offset = getOffset(status, index);
  if (status.isNotFatal() && size_ != 0) std::memcpy(image + offset, source, size_);
}

u32 tEEPROMField::getOffset(tStatus2& status, u32 index) const {
  if (index > lastIndex_) {
    kIndexOutOfRange.raise(status, kStatusEEPROMIndexOutOfRange);
    return 0;
  }
  // Computed in 32 bits, so large words can wrap; tEEPROMMap checks the end of the element in 64
  // bits before it reads or writes.
  return offset_ + stride_ * index;
}

void tEEPROMField::writeExternal(nOBMOD100::iObjectWriter& writer, i32& status) const {
  nACQRT100::writeItems(*this, writer, status);
}

void tEEPROMField::readExternal(nOBMOD100::iObjectReader& reader, i32& status) {
  nACQRT100::readItems(*this, reader, status);
}

nOBMOD100::tObject* tEEPROMField::clone(i32& status) const {
  // newObject reports through a tStatus2 while clone is given a plain code, so the code is wrapped
  // here and merged back afterwards.
  tStatus2 allocation(status);
  tEEPROMField* copy = newObject<tEEPROMField>(allocation, *this);
  mergeCode(status, allocation.getCode());
  return copy == nullptr ? nullptr : copy->getTObject();
}

}  // namespace nGENPX4ACQRT100
