#pragma once
// Field metadata of the register maps: for each register with named fields, its field mask and
// field shift by field id. Constant data, read from any thread.
#include "platform/ertrc/tStatus2.h"
#include "source/acqrl/registerRows.h"

namespace nACQRT100 {

// The mask and shift lookups of one register. Ids at or beyond the table raise -50003 and answer
// 0xFFFFFFFF, as does every lookup under an error; a gap answers 0.
class tFieldInfo {
 public:
  constexpr explicit tFieldInfo(std::span<const tFieldRow> fields,
                                const char* component = nERTRC100::kComponentModule)
      : fields_(fields), component_(component) {}

  u32 getFieldMask(u32 fieldId, nERTRC100::tStatus2* status = nullptr) const {
    const tFieldRow* row = lookUp(fieldId, status);
    return row == nullptr ? 0xFFFFFFFF : row->mask;
  }
  u32 getFieldShift(u32 fieldId, nERTRC100::tStatus2* status = nullptr) const {
    const tFieldRow* row = lookUp(fieldId, status);
    return row == nullptr ? 0xFFFFFFFF : row->shift;
  }
  u32 fieldCount() const { return static_cast<u32>(fields_.size()); }

 private:
  const tFieldRow* lookUp(u32 fieldId, nERTRC100::tStatus2* status) const {
    if (status != nullptr && status->isFatal()) return nullptr;
    if (fieldId < fields_.size()) return &fields_[fieldId];
    if (status != nullptr) status->raise(nERTRC100::kStatusOutOfRange, component_);
    return nullptr;
  }

  std::span<const tFieldRow> fields_;
  const char* component_;
};

// The field id a field descriptor carries: bits 0-4 in bits 27-31, bit 5 in bit 26, bit 6 in bit 25.
constexpr u32 fieldIdOf(u32 descriptor) {
  return ((descriptor >> 27) & 31) | ((((descriptor >> 2) & 0x1000000) | (descriptor & 0x2000000)) >> 19);
}
constexpr u32 fieldDescriptor(u32 registerIndex, u32 fieldId) {
  return (registerIndex & 0x1FFFFFF) | ((fieldId & 31) << 27) | ((fieldId & 32) << 21) |
         ((fieldId & 64) << 19);
}

// The metadata of a map by register index; registers without named fields have none.
template <std::size_t N>
class tFieldInfoArray {
 public:
  // Errors are raised with `component`, the component of the map the rows describe.
  template <class Rows>
  consteval explicit tFieldInfoArray(const Rows& rows, const char* component = nERTRC100::kComponentModule)
      : component_(component) {
    for (std::size_t i = 0; i < N; ++i) fields_[i] = rows[i].fields;
  }
  consteval explicit tFieldInfoArray(std::initializer_list<std::pair<u32, std::span<const tFieldRow>>> rows) {
    for (const auto& [index, fields] : rows) fields_[index] = fields;
  }

  bool has(u32 index) const { return index < N && !fields_[index].empty(); }
  // Only for an index that has().
  tFieldInfo at(u32 index) const { return tFieldInfo(fields_[index], component_); }

  // The mask of the field a descriptor names: -50003 and 0xFFFFFFFF when its register index is out
  // of range or the register has no field metadata.
  u32 maskOf(u32 descriptor, nERTRC100::tStatus2* status) const {
    if (status != nullptr && status->isFatal()) return 0xFFFFFFFF;
    const u32 index = descriptor & 0x1FFFFFF;
    if (!has(index)) {
      if (status != nullptr) status->raise(nERTRC100::kStatusOutOfRange, component_);
      return 0xFFFFFFFF;
    }
    return at(index).getFieldMask(fieldIdOf(descriptor), status);
  }

 private:
  std::array<std::span<const tFieldRow>, N> fields_{};
  const char* component_ = nERTRC100::kComponentModule;
};

}  // namespace nACQRT100
