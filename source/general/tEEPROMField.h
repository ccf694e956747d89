#pragma once
// One field of an EEPROM image: where its first element lies, how large each element is, how many
// there are and how far apart. It reads and writes elements in an image its caller passes and holds
// no data of its own. Element i occupies size bytes at offset + stride * i.
#include "platform/ertrc/tStatus2.h"
#include "platform/obmod/iExternalizable.h"

namespace nGENPX4ACQRT100 {

using nERTRC100::tStatus2;

// The type codes only fix the element size; type 6 takes the size its creator gives.
enum tEEPROMFieldType : u32 {
  kEEPROMFieldType32A = 1,
  kEEPROMFieldType16 = 2,
  kEEPROMFieldType8 = 3,
  kEEPROMFieldType32B = 4,
  kEEPROMFieldType32C = 5,
  kEEPROMFieldTypeSized = 6,
  kEEPROMFieldType128 = 7,
};

// External form: type, offset, size, auxiliary word, last index and stride as u32 words.
class tEEPROMField : public nOBMOD100::tClassHead<tEEPROMField, "nGENPX4ACQRT100::tEEPROMField",
                                                  nOBMOD100::iCloneableExternalizable> {
 public:
  tEEPROMField() = default;
  // Runs define unless the status holds an error.
  tEEPROMField(u32 type, u32 offset, tStatus2& status, u32 auxWord = 0, u32 size = 0, u32 lastIndex = 0,
               u32 stride = 0);
  tEEPROMField(const tEEPROMField& other) = default;
  tEEPROMField& operator=(const tEEPROMField& other) = default;

  // Stores the words and derives the size from the type: -228910 for type 6 with size 0, -228914 for
  // an unknown type (the size word then stays), -228915 for a given size that the type contradicts,
  // -228919 for a stride below the size; a stride of 0 becomes the size. With an error status the
  // words are still stored and derived, and nothing is raised.
  virtual void define(u32 type, u32 offset, tStatus2& status, u32 auxWord = 0, u32 size = 0,
                      u32 lastIndex = 0, u32 stride = 0);
  // 1 when both descriptors are the same and their elements hold the same bytes in their images.
  virtual u32 isEqual(const u8* image, const tEEPROMField& other, const u8* otherImage,
                      tStatus2& status) const;
  // Copy size bytes of element `index` out of or into the image; -228918 past the last element.
  virtual void readElement(const u8* image, u8* destination, tStatus2& status, u32 index = 0) const;
  virtual void writeElement(u8* image, const u8* source, tStatus2& status, u32 index = 0) const;
  virtual u32 getType() const { return type_; }
  // offset + stride * index; 0 and -228918 past the last element, whatever the status held.
  virtual u32 getOffset(tStatus2& status, u32 index = 0) const;
  virtual u32 getSize() const { return size_; }
  virtual u32 getAuxWord() const { return auxWord_; }
  virtual u32 getLastIndex() const { return lastIndex_; }
  virtual u32 getStride() const { return stride_; }

  void writeExternal(nOBMOD100::iObjectWriter& writer, i32& status) const override;
  // Takes the six words as they stand, without the checks of define.
  void readExternal(nOBMOD100::iObjectReader& reader, i32& status) override;
  nOBMOD100::tObject* clone(i32& status) const override;

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.type_, self.offset_, self.size_, self.auxWord_, self.lastIndex_, self.stride_);
  }

 private:
  u32 type_ = 0;
  u32 offset_ = 0;
  u32 size_ = 0;
  u32 auxWord_ = 0;
  u32 lastIndex_ = 0;
  u32 stride_ = 0;
};

}  // namespace nGENPX4ACQRT100
