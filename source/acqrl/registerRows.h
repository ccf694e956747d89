#pragma once
// The constant description of a register map: a row per register and, for registers with fields, a
// table of fields by field id. Maps are written as constexpr tables of these rows; the engine in
// tRegisterMap.h and the mask and shift lookups in tFieldInfo.h read nothing else.
#include <array>
#include <bit>
#include <initializer_list>
#include <span>

#include "platform/kosva/kosvaTypes.h"

namespace nACQRT100 {

enum class tRegisterKind : u8 {
  kWrite,      // softcopy and dirty byte; the hardware is written on flush
  kRead,       // softcopy holds the value last read; never flushed
  kStrobe,     // no softcopy: every write goes to the hardware at once
  kReadWrite,  // written on flush like kWrite; a read by field id reads the hardware first
};

constexpr bool isWriteKind(tRegisterKind kind) {
  return kind == tRegisterKind::kWrite || kind == tRegisterKind::kReadWrite;
}
constexpr bool isReadKind(tRegisterKind kind) {
  return kind == tRegisterKind::kRead || kind == tRegisterKind::kReadWrite;
}

// What the map's reset does to a register.
enum class tResetAction : u8 {
  kMarkDirty,
  kZeroAndMarkDirty,
  kClear,  // read registers: softcopy 0, dirty byte untouched
  kNone,   // strobe registers
};

// One field of a register: a contiguous run of bits. A mask of 0 is a gap: no field has that id.
struct tFieldRow {
  u32 mask = 0;
  u32 shift = 0;
  // False for ids that the map's metadata knows but that operations by field id reject.
  bool byNumber = true;

  constexpr u32 width() const { return mask == 0 ? 0 : std::bit_width(mask >> shift); }
  // The largest value a field operation by id accepts.
  constexpr u32 limit() const { return mask >> shift; }
};

// Bits high down to low, checked at compile time.
consteval tFieldRow bits(u32 high, u32 low) {
  if (high < low || high > 31) throw "a field runs from its high bit down to its low bit, within 32 bits";
  const u32 run = high - low + 1;
  return {run == 32 ? 0xFFFFFFFFu : ((1u << run) - 1) << low, low};
}
consteval tFieldRow bit(u32 k) { return bits(k, k); }

constexpr u32 allOnes(u32 width) { return width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1; }

struct tFieldEntry {
  u32 id = 0;
  tFieldRow row;
};

// The field table of one register: entry 0 is the whole register with `wholeMask`; `byNumber` lists
// the ids the field interface accepts, `metadataOnly` those only the mask and shift tables carry.
template <std::size_t N>
consteval std::array<tFieldRow, N> fieldTable(u32 wholeMask, std::initializer_list<tFieldEntry> byNumber,
                                              std::initializer_list<tFieldEntry> metadataOnly = {}) {
  std::array<tFieldRow, N> table{};
  table[0] = {wholeMask, 0, true};
  for (const tFieldEntry& entry : byNumber) {
    if (entry.id == 0 || entry.id >= N || table[entry.id].mask != 0) throw "field id taken or out of range";
    table[entry.id] = entry.row;
  }
  for (const tFieldEntry& entry : metadataOnly) {
    if (entry.id == 0 || entry.id >= N || table[entry.id].mask != 0) throw "field id taken or out of range";
    table[entry.id] = {entry.row.mask, entry.row.shift, false};
  }
  for (const tFieldRow& row : table) {
    if ((row.mask & ~wholeMask) != 0) throw "a field lies outside its register";
  }
  return table;
}

// Ids first .. first+count-1 as equal runs of `width` bits from `lowBit` upwards.
template <std::size_t N>
consteval std::array<tFieldRow, N> fieldRuns(u32 wholeMask, u32 first, u32 count, u32 width, u32 lowBit = 0) {
  std::array<tFieldRow, N> table{};
  table[0] = {wholeMask, 0, true};
  for (u32 k = 0; k < count; ++k) {
    const u32 low = lowBit + k * width;
    table[first + k] = bits(low + width - 1, low);
  }
  return table;
}

struct tRegisterRow {
  u32 offset = 0;  // byte offset in the map's window
  u8 width = 16;   // bits: 8, 16 or 32; also the width of the softcopy
  tRegisterKind kind = tRegisterKind::kWrite;
  u8 group = 0;  // lock group 1..n, 0 for none
  tResetAction reset = tResetAction::kMarkDirty;
  // After each write of the register its softcopy keeps only these bits, for bits that act once.
  u32 keepAfterWrite = 0xFFFFFFFF;
  // Generic records carry their offset and id at run time and check the id on each dirty-byte access.
  bool generic = false;
  // Fields by id; empty when the register has no field metadata and no field interface.
  std::span<const tFieldRow> fields = {};

  constexpr u32 wholeMask() const { return allOnes(width); }

  constexpr tRegisterRow zeroedOnReset() const {
    tRegisterRow row = *this;
    row.reset = tResetAction::kZeroAndMarkDirty;
    return row;
  }
  constexpr tRegisterRow keeping(u32 mask) const {
    tRegisterRow row = *this;
    row.keepAfterWrite = mask;
    return row;
  }
  constexpr tRegisterRow genericRecord() const {
    tRegisterRow row = *this;
    row.generic = true;
    return row;
  }
  constexpr tRegisterRow withFields(std::span<const tFieldRow> table) const {
    tRegisterRow row = *this;
    row.fields = table;
    return row;
  }
};

constexpr tRegisterRow writeRegister(u32 offset, u8 width, u8 group = 0) {
  return {offset, width, tRegisterKind::kWrite, group, tResetAction::kMarkDirty};
}
constexpr tRegisterRow readRegister(u32 offset, u8 width) {
  return {offset, width, tRegisterKind::kRead, 0, tResetAction::kClear};
}
constexpr tRegisterRow readWriteRegister(u32 offset, u8 width) {
  return {offset, width, tRegisterKind::kReadWrite, 0, tResetAction::kZeroAndMarkDirty};
}
constexpr tRegisterRow strobeRegister(u32 offset, u8 width, u8 group = 0) {
  return {offset, width, tRegisterKind::kStrobe, group, tResetAction::kNone};
}

}  // namespace nACQRT100
