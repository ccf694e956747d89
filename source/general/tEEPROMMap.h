#pragma once
// The byte image of one EEPROM region with the catalogue of the fields laid out in it. Values are
// read and written by field id and element index; a write that changes bytes makes its field dirty,
// and the dirty set lists the fields whose bytes still have to reach the device. The map travels in
// the object stream with its contents and dirty set.
//
// Every element that is read or written is checked against the image, since fields read from a
// stream, or kept over a smaller image, need not lie inside it.
#include "platform/kosva/tVector.h"
#include "source/general/tCloneableExternalizableHashMap.h"
#include "source/general/tEEPROMField.h"

namespace nGENPX4ACQRT100 {

// External form: base address, image size n, n image bytes as u8, the field map as an object (values
// are tEEPROMField), the dirty count m and m dirty field ids, all u32 unless said.
class tEEPROMMap
    : public nOBMOD100::tClassHead<tEEPROMMap, "nGENPX4ACQRT100::tEEPROMMap", iCloneableExternalizable> {
 public:
  tEEPROMMap();
  // A copy has its own fields; its dirty set names them. A failed copy holds -50352 in its
  // construction status and empty maps.
  tEEPROMMap(const tEEPROMMap& other);
  tEEPROMMap& operator=(const tEEPROMMap& other);
  ~tEEPROMMap() override;

  // Every operation does nothing, answering 0 or null, when its status holds an error. A field id
  // that names no field gives -228934, an entry that is no field -89000, an element outside the image
  // -228930, an index past the field's last element -228918.
  virtual void readField(u32 id, void* destination, tStatus2& status, u32 index = 0) const;
  // Marks the field dirty only when the bytes change.
  virtual void writeField(u32 id, const void* source, tStatus2& status, u32 index = 0);
  virtual u8* getImage(tStatus2& status);
  // Copies image-size bytes over the image; the dirty set stays.
  virtual void setImage(const void* source, tStatus2& status);
  virtual tEEPROMField* getField(u32 id, tStatus2& status) const;
  virtual u32 getBaseAddress(tStatus2& status) const;
  virtual u32 getImageSize(tStatus2& status) const;
  // Empty `ids` and append the ids of the field map or of the dirty set; -50352 when `ids` has failed
  // to grow.
  virtual void getFieldIds(nKOSVA::tVector<u32>& ids, tStatus2& status) const;
  // The device address of the element: its offset plus the base address.
  virtual u32 getAbsoluteAddress(u32 id, tStatus2& status, u32 index = 0) const;
  virtual void getDirtyFieldIds(nKOSVA::tVector<u32>& ids, tStatus2& status) const;
  // The dirty-set operations end with -50352 once the dirty set has failed to grow.
  virtual void clearDirty(u32 id, tStatus2& status);
  virtual void clearAllDirty(tStatus2& status);
  virtual void markDirty(u32 id, tStatus2& status);
  virtual void markAllDirty(tStatus2& status);
  // A new zeroed image of `size` bytes in place of the old one; -228932 and no image (size 0) when it
  // cannot be allocated. Fields are not checked against the new size.
  virtual void allocateImage(u32 size, u32 baseAddress, tStatus2& status);
  // A new field, which is dirty: -228935 for an id in use, define's errors, -228930 when its last
  // element would end past the image.
  virtual void addField(u32 id, u32 type, u32 offset, tStatus2& status, u32 auxWord = 0, u32 size = 0,
                        u32 lastIndex = 0, u32 stride = 0);

  void writeExternal(iObjectWriter& writer, i32& status) const override;
  void readExternal(iObjectReader& reader, i32& status) override;
  // A new map from the class registry holding a copy; its construction status is merged into `status`.
  tObject* clone(i32& status) const override;

  const tStatus2& getConstructionStatus() const { return constructionStatus_; }

 private:
  using tMap = tCloneableExternalizableHashMap;

  // The field of the id, or null with -228934 or -89000.
  tEEPROMField* lookUp(u32 id, tStatus2& status) const;
  // The field of the id when its element `index` lies inside the image, or null with an error.
  tEEPROMField* lookUpElement(u32 id, u32 index, tStatus2& status) const;
  // Destroys the fields and both maps' entries, and holds an empty field map.
  void dropFields();
  void releaseImage();
  bool takeImage(u32 size);
  void checkDirtySet(tStatus2& status) const;
  void checkDirtySet(i32& status) const;

  tStatus2 constructionStatus_;
  tMap* fields_ = nullptr;  // owns the fields; null only when storage was refused
  tMap* dirty_ = nullptr;   // points at fields of fields_
  u32 baseAddress_ = 0;
  u32 imageSize_ = 0;
  nKOSVA::tVector<u8> image_;
};

}  // namespace nGENPX4ACQRT100
