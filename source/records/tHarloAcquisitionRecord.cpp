#include "source/records/tHarloAcquisitionRecord.h"

#include <type_traits>

namespace nACQRT100 {

void tHarloAcquisitionRecord::load(std::span<const u8, kSize> bytes) {
  fields(*this, [&](u32 at, auto& field) {
    using T = std::make_unsigned_t<std::remove_reference_t<decltype(field)>>;
    T value = 0;
    for (u32 i = 0; i < sizeof(T); ++i) value |= static_cast<T>(T{bytes[at + i]} << (8 * i));
    field = static_cast<std::remove_reference_t<decltype(field)>>(value);
  });
}

void tHarloAcquisitionRecord::store(std::span<u8, kSize> bytes) const {
  fields(*this, [&](u32 at, const auto& field) {
    using T = std::make_unsigned_t<std::remove_cvref_t<decltype(field)>>;
    const T value = static_cast<T>(field);
    for (u32 i = 0; i < sizeof(T); ++i) bytes[at + i] = static_cast<u8>(value >> (8 * i));
  });
}

}  // namespace nACQRT100
