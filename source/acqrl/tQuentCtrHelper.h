#pragma once
// The per-counter field view of a counter pair: each counter has 81 numbered fields, and the chip
// variant in use says in which register and field each one lives. Variant 0 boards keep the
// counter's interrupt enables (numbers 23-25, 55 and 56) in the chip; variant 1 boards keep them in
// their board controller and use the second field layouts at 0xB0 and 0xB2.
//
// The view and its tables are constant after construction and may be read from any thread and the
// interrupt path.
#include "platform/ctrrn/iQuentCounter.h"
#include "source/acqrl/tCtrPair.h"

namespace nCTRCP100 {

// A counter field in one word: the register index in bits 0-24 and the field id spread over bits
// 25-31 (see nACQRT100::fieldDescriptor). All ones marks a field the variant does not have.
using tCtrFieldDescriptor = u32;
inline constexpr tCtrFieldDescriptor kAbsentCounterField = 0xFFFFFFFF;
inline constexpr u32 kCounterFieldCount = 81;

using tCounterFieldTable = std::array<tCtrFieldDescriptor, kCounterFieldCount>;
// The tables of counter 0 and counter 1.
using tCounterFieldTables = std::array<tCounterFieldTable, 2>;

consteval tCounterFieldTables counterFieldTables(bool alternateLayout) {
  using nACQRT100::fieldDescriptor;
  tCounterFieldTables t{};
  for (tCounterFieldTable& table : t) table.fill(kAbsentCounterField);
  auto each = [&t](u32 number, u32 register0, u32 field0, u32 register1, u32 field1) {
    t[0][number] = fieldDescriptor(register0, field0);
    t[1][number] = fieldDescriptor(register1, field1);
  };
  auto mirrored = [&each](u32 number, u32 register0, u32 register1, u32 field) {
    each(number, register0, field, register1, field);
  };
  mirrored(0, kWrite88, kWrite8A, 0);
  constexpr u32 kCommandFields[] = {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 1, 2, 5};
  for (u32 k = 0; k < 14; ++k) mirrored(1 + k, kWrite0C, kWrite0E, kCommandFields[k]);
  if (alternateLayout) {
    constexpr u32 kFields[] = {1, 3, 4, 5, 6, 7, 8, 9};
    for (u32 k = 0; k < 8; ++k) mirrored(15 + k, kWriteB0Alt, kWriteB2Alt, kFields[k]);
  } else {
    constexpr u32 kFields[] = {1, 3, 4, 5, 6, 8, 9, 10};
    for (u32 k = 0; k < 8; ++k) mirrored(15 + k, kWriteB0, kWriteB2, kFields[k]);
    for (u32 k = 0; k < 3; ++k) mirrored(23 + k, kWriteB8, kWriteBA, 1 + k);
    each(55, kWrite92, 2, kWrite96, 2);
    each(56, kWrite92, 4, kWrite96, 3);
  }
  for (u32 k = 0; k < 8; ++k) mirrored(26 + k, kWrite48, kWrite4A, 1 + k);
  mirrored(34, kWrite38x32, kWrite40x32, 0);
  mirrored(35, kWrite3Cx32, kWrite44x32, 0);
  for (u32 k = 0; k < 11; ++k) mirrored(36 + k, kWrite34, kWrite36, 1 + k);
  mirrored(47, kWriteB4, kWriteB6, 1);
  mirrored(48, kWriteB4, kWriteB6, 3);
  mirrored(49, kWriteB4, kWriteB6, 5);
  each(50, kWrite90, 2, kWrite90, 3);
  constexpr u32 kStrobeFields[] = {2, 3, 5, 6};
  for (u32 k = 0; k < 4; ++k) mirrored(51 + k, kStrobe04, kStrobe06, kStrobeFields[k]);
  for (u32 k = 0; k < 3; ++k) mirrored(57 + k, kReadB8, kReadBA, 2 + k);
  constexpr u32 kCounts0[] = {kRead10x32, kRead10, kRead12, kRead18x32, kRead18, kRead1A};
  constexpr u32 kCounts1[] = {kRead14x32, kRead14, kRead16, kRead1Cx32, kRead1C, kRead1E};
  for (u32 k = 0; k < 6; ++k) mirrored(60 + k, kCounts0[k], kCounts1[k], 1);
  mirrored(66, kRead04, kRead06, 2);
  mirrored(67, kRead04, kRead06, 3);
  // The shared status registers: counter 0 takes the odd fields, counter 1 the even ones.
  each(68, kRead36, 1, kRead36, 2);
  each(69, kRead36, 3, kRead36, 4);
  each(70, kRead3A, 1, kRead3A, 2);
  each(71, kRead3A, 4, kRead3A, 5);
  each(72, kRead3A, 6, kRead3A, 7);
  for (u32 k = 0; k < 8; ++k) each(73 + k, kRead08, 2 * k + 1, kRead08, 2 * k + 2);
  return t;
}

inline constexpr tCounterFieldTables kCounterFieldsVariant0 = counterFieldTables(false);
inline constexpr tCounterFieldTables kCounterFieldsVariant1 = counterFieldTables(true);

// A counter field resolved to its register and the field id within it.
struct tCounterField {
  nACQRT100::iFieldRegister* registerObject = nullptr;
  u32 fieldId = 0;
};

class tQuentCtrHelper final : public nKOSVA::tAllocated, public nCTRRN100::iQuentCounterAccess {
 public:
  // Variant 0 selects the variant-0 tables, any other value variant 1. The status is not used.
  tQuentCtrHelper(u32 variant, tCtrPair& map, tStatus2* /*status*/)
      : map_(map),
        variant_(variant),
        tables_(variant == 0 ? &kCounterFieldsVariant0 : &kCounterFieldsVariant1) {}

  tCtrPair& map() const { return map_; }
  u32 variant() const { return variant_; }
  const tCounterFieldTables& tables() const { return *tables_; }

  // Counter field `number` of counter `counter` (its bit 0 counts). A number beyond the table, or a
  // field the variant does not have, raises -50003 and answers no register.
  tCounterField resolve(u32 counter, u32 number, tStatus2* status) const {
    if (nACQRT100::holdsError(status)) return {};
    const tCtrFieldDescriptor descriptor =
        number < kCounterFieldCount ? (*tables_)[counter & 1][number] : kAbsentCounterField;
    nACQRT100::iFieldRegister* found = map_.getRegister(descriptor & nACQRT100::kRegisterIndexMask);
    if (found == nullptr) {
      if (status != nullptr) status->raise(nERTRC100::kStatusOutOfRange, kComponentCounterChip, "tCtrPair");
      return {};
    }
    return {found, nACQRT100::fieldIdOf(descriptor)};
  }

  // The counter runtime's access: setFieldAndFlush (not forced) and readField of the resolved field.
  void writeField(u32 counter, u32 number, u32 value, tStatus2& status) override {
    const tCounterField field = resolve(counter, number, &status);
    if (field.registerObject != nullptr)
      field.registerObject->setFieldAndFlush(field.fieldId, value, &status, 0);
  }
  u32 readField(u32 counter, u32 number, tStatus2& status) override {
    const tCounterField field = resolve(counter, number, &status);
    return field.registerObject != nullptr ? field.registerObject->readField(field.fieldId, &status) : 0;
  }

 private:
  tCtrPair& map_;
  u32 variant_;
  const tCounterFieldTables* tables_;
};

}  // namespace nCTRCP100
