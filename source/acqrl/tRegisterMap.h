#pragma once
// The register engine shared by every register map. A map is a table of rows (registerRows.h) and a
// layout type that names it; the engine keeps a softcopy and a dirty byte per register, the lock
// groups and the field interface, and reaches the hardware only through the mmio functions.
//
// Field changes touch only the softcopy; a flush writes the whole register with one access of its
// width when it is dirty or forced. Every operation does nothing when the status already holds an
// error; a null status counts as no error, and errors are then not reported. Nothing here allocates
// or locks: whoever changes a grouped register takes its group's lock.
//
// A layout provides: kRegisters (an array of tRegisterRow in index order), kGroupCount, kComponent
// (the component errors are raised with) and kStrobeFlushDoesNothing (whether flush of a strobe
// register is accepted and ignored rather than refused). It may give kUnsupportedStatus, the one code
// that an operation the register's kind does not support raises, in place of -50012 and -50009, and
// kUnsupportedReadKeepsErrorValue, when getField and readField of a register that cannot be read
// answer 0xFFFFFFFF under an error, as every other getter does, rather than 0xDEADBEEF.
//
// A map whose registers lie behind a bus rather than in a mapped window attaches a register port;
// its accesses then go through the port and can fail, which a flush reports and leaves the register
// dirty for.
//
// An operation on a register whose row is known at compile time folds to its softcopy work and the
// one mmio call: it tests the status once, and the row's width, kind, offset and after-write rule
// become constants. The helpers on that path are inlined by force, since the compiler weighs them
// before the row folds; the port's accesses and the raising of errors stay out of line.
#include <atomic>
#include <concepts>
#include <initializer_list>
#include <thread>

#include "platform/ertrc/tStatus2.h"
#include "platform/kosva/tSync.h"
#include "source/acqrl/mmio.h"
#include "source/acqrl/registerRows.h"

namespace nACQRT100 {

using nERTRC100::tStatus2;

inline bool holdsError(const tStatus2* status) { return status != nullptr && status->isFatal(); }

// Registers reached through requests to a device instead of loads and stores. `space` is the map's
// address space, passed on unread. Both do nothing (a read answers 0) when the status is an error.
class iRegisterPort {
 public:
  virtual void writeRegister(u32 space, u32 offset, u32 value, tStatus2& status) = 0;
  virtual u32 readRegister(u32 space, u32 offset, tStatus2& status) = 0;

 protected:
  ~iRegisterPort() = default;
};

template <class Layout>
constexpr i32 unsupportedStatus(i32 otherwise) {
  if constexpr (requires { Layout::kUnsupportedStatus; }) {
    return Layout::kUnsupportedStatus;
  } else {
    return otherwise;
  }
}

// A port access with the caller's status, or with a scratch one when the caller gave none.
void writePort(iRegisterPort& port, u32 space, u32 offset, u32 value, tStatus2* status);
u32 readPort(iRegisterPort& port, u32 space, u32 offset, tStatus2* status);

// The mmio access of one word of the given type.
template <class Word>
Word mmioReadWord(const volatile void* at) {
  if constexpr (sizeof(Word) == 1) {
    return mmioRead8(at);
  } else if constexpr (sizeof(Word) == 2) {
    return mmioRead16(at);
  } else {
    return mmioRead32(at);
  }
}
template <class Word>
void mmioWriteWord(volatile void* at, Word value) {
  if constexpr (sizeof(Word) == 1) {
    mmioWrite8(at, value);
  } else if constexpr (sizeof(Word) == 2) {
    mmioWrite16(at, value);
  } else {
    mmioWrite32(at, value);
  }
}

// The value every operation by field id answers for an operation its register does not support.
inline constexpr u32 kUnsupportedFieldValue = 0xDEADBEEF;
// The value a getter answers when the status already holds an error.
inline constexpr u32 kErrorFieldValue = 0xFFFFFFFF;
// Register ids carry the register index in their low 25 bits.
inline constexpr u32 kRegisterIndexMask = 0x1FFFFFF;

// The lock that guards the registers of one group. `owner` is the thread that holds it, so that a
// release by a thread that never took it changes nothing.
struct tRegisterGroup {
  u32 number = 0;
  nKOSVA::tSync* lock = nullptr;
  std::atomic<std::thread::id> owner{};
};

// A register addressed by field id; id 0 is the whole register. An operation the register's kind
// does not support raises -50012 on the write side and -50009 on the read side (getField and
// readField then answer 0xDEADBEEF), into a status that holds no error yet.
class iFieldRegister {
 public:
  virtual ~iFieldRegister() = default;
  virtual void flush(tStatus2* status, u32 force) = 0;
  virtual u32 refresh(tStatus2* status) = 0;
  virtual void setField(u32 fieldId, u32 value, tStatus2* status) = 0;
  virtual void setFieldAndFlush(u32 fieldId, u32 value, tStatus2* status, u32 force) = 0;
  virtual u32 getField(u32 fieldId, tStatus2* status) = 0;
  virtual u32 readField(u32 fieldId, tStatus2* status) = 0;
  virtual tRegisterGroup* getLockGroup() = 0;
  virtual bool isWritable() = 0;
  virtual bool isReadable() = 0;
};

template <class Layout>
class tRegisterMap {
 public:
  static constexpr std::span<const tRegisterRow> kRows{Layout::kRegisters};
  static constexpr u32 kRegisterCount = Layout::kRegisters.size();
  static constexpr u32 kGroupCount = Layout::kGroupCount;
  static_assert(kGroupCount < 32, "groups are kept as bits of one word");
  static constexpr i32 kNotWritable = unsupportedStatus<Layout>(nERTRC100::kStatusNotWritable);
  static constexpr i32 kNotReadable = unsupportedStatus<Layout>(nERTRC100::kStatusNotReadable);
  static constexpr bool kUnsupportedReadKeepsErrorValue = [] {
    if constexpr (requires { Layout::kUnsupportedReadKeepsErrorValue; }) {
      return Layout::kUnsupportedReadKeepsErrorValue;
    } else {
      return false;
    }
  }();

  // A register of this map, by index.
  struct tRegister {
    u32 index;
  };
  // A named field of a register of this map: the bits a named setter keeps of its value.
  struct tField {
    u32 index;
    u32 mask;
    u32 shift;
  };

  static consteval tRegister reg(u32 index) {
    if (index >= kRegisterCount) throw "no such register";
    return {index};
  }
  static consteval tField field(tRegister r, tFieldRow bits) {
    if ((bits.mask & ~kRows[r.index].wholeMask()) != 0) throw "the field lies outside its register";
    return {r.index, bits.mask, bits.shift};
  }
  static consteval tField whole(tRegister r) { return {r.index, kRows[r.index].wholeMask(), 0}; }
  // Field `id` of the register's own field table, as its field interface knows it.
  static consteval tField numbered(tRegister r, u32 id) {
    const std::span<const tFieldRow> fields = kRows[r.index].fields;
    if (id == 0 || id >= fields.size() || fields[id].mask == 0) throw "the register has no such field";
    return {r.index, fields[id].mask, fields[id].shift};
  }

  // The window offset of a register by index; -50003 and 0xFFFFFFFF for an index out of range.
  static u32 offsetOf(u32 index, tStatus2* status) {
    if (index < kRegisterCount) return kRows[index].offset;
    if (status != nullptr && !status->isFatal())
      status->raise(nERTRC100::kStatusOutOfRange, Layout::kComponent);
    return 0xFFFFFFFF;
  }

  tRegisterMap(const tRegisterMap&) = delete;
  tRegisterMap& operator=(const tRegisterMap&) = delete;

  // Named setter: keeps the bits of the value that fall into the field, drops the rest; marks the
  // register dirty only when its softcopy changes.
  tRegisterMap& set(tField f, u32 value, tStatus2* status) {
    if (!holdsError(status)) store(f.index, merged(softcopy_[f.index], f.mask, f.shift, value), status);
    return *this;
  }
  // The setter, then a flush. For the whole register a changed value forces the write.
  tRegisterMap& setAndFlush(tField f, u32 value, u32 force, tStatus2* status) {
    if (holdsError(status)) return *this;
    if (f.mask == kRows[f.index].wholeMask()) {
      flushWhole(f.index, value & f.mask, force, status);
    } else {
      store(f.index, merged(softcopy_[f.index], f.mask, f.shift, value), status);
      flushRegister(f.index, force, status);
    }
    return *this;
  }
  void flush(tRegister r, u32 force, tStatus2* status) {
    if (!holdsError(status)) flushRegister(r.index, force, status);
  }
  // Stores the value and writes it whatever the dirty byte says; the softcopy is 0 afterwards.
  void writeAndClear(tRegister r, u32 value, tStatus2* status) {
    if (holdsError(status)) return;
    store(r.index, value & kRows[r.index].wholeMask(), status);
    flushRegister(r.index, 1, status);
    if (!holdsError(status)) softcopy_[r.index] = 0;
  }
  // Writes a strobe register at once; nothing is remembered.
  void strobe(tRegister r, u32 value, tStatus2* status) {
    if (!holdsError(status)) writeHardware(r.index, value, status);
  }
  // Reads a read register into its softcopy and answers it; under an error the softcopy becomes all
  // ones and nothing is read.
  u32 refresh(tRegister r, tStatus2* status) { return refreshRegister(r.index, status); }
  // Reads the register once for each element of `into`, one access of its width each, as that many
  // refreshes would; the softcopy keeps the last value read. Nothing is read and nothing changes
  // under an error; a port's failed read ends the burst, its value uncounted. Answers how many were
  // stored.
  template <std::integral T, std::size_t N>
  u32 readFifo(tRegister r, std::span<T, N> into, tStatus2* status) {
    if (holdsError(status) || into.empty()) return 0;
    if (port_ != nullptr) {
      u32 stored = 0;
      for (; stored < into.size(); ++stored) {
        const u32 value = refreshRegister(r.index, status);
        if (holdsError(status)) break;
        into[stored] = static_cast<T>(value);
      }
      return stored;
    }
    const u32 last = byWidth(r.index, [&](auto word) {
      const volatile void* at = address(r.index);
      u32 value = 0;
      for (T& element : into) {
        value = mmioReadWord<decltype(word)>(at);
        element = static_cast<T>(value);
      }
      return value;
    });
    std::atomic_ref<u32>(softcopy_[r.index]).store(last, std::memory_order_relaxed);
    return static_cast<u32>(into.size());
  }
  // Writes each value as that many writeAndClear calls would, in order, one access of the register's
  // width each, masked by its whole mask; the softcopy is 0 and the register clean afterwards.
  // Nothing is written under an error. Answers how many values it took before an error stopped it.
  template <std::integral T, std::size_t N>
  u32 writeFifo(tRegister r, std::span<const T, N> values, tStatus2* status) {
    if (holdsError(status) || values.empty()) return 0;
    if (port_ != nullptr || !isWriteKind(kRows[r.index].kind) || !checkId(r.index, nullptr)) {
      u32 taken = 0;
      for (const T value : values) {
        writeAndClear(r, static_cast<u32>(value), status);
        if (holdsError(status)) break;
        ++taken;
      }
      return taken;
    }
    byWidth(r.index, [&](auto word) {
      volatile void* at = address(r.index);
      for (const T value : values) mmioWriteWord(at, static_cast<decltype(word)>(value));
    });
    softcopy_[r.index] = 0;
    dirty_[r.index] = 0;
    return static_cast<u32>(values.size());
  }
  // Reads a read register once and leaves its softcopy alone, for status that several threads test
  // at once; 0 under an error.
  u32 readOnce(tRegister r, tStatus2* status) const {
    return holdsError(status) ? 0 : readHardware(r.index, status);
  }
  // The field as the softcopy holds it, or 0xFFFFFFFF under an error.
  u32 get(tField f, const tStatus2* status) const {
    return holdsError(status) ? 0xFFFFFFFF : (loadSoftcopy(f.index) & f.mask) >> f.shift;
  }
  void markDirty(u32 registerId, tStatus2* status) {
    if (holdsError(status)) return;
    const u32 index = registerId & kRegisterIndexMask;
    if (index >= kRegisterCount) return raise(nERTRC100::kStatusOutOfRange, status);
    dirty_[index] = 1;
  }

  u32 softcopy(tRegister r) const { return loadSoftcopy(r.index); }
  bool isDirty(tRegister r) const { return dirty_[r.index] != 0; }

  // The register's field interface, or null when it has none (or the index is out of range).
  iFieldRegister* fieldRegister(u32 index) const {
    return index < kRegisterCount ? fieldTable_[index] : nullptr;
  }
  tRegisterGroup* lockGroup(u32 number) {
    if constexpr (kGroupCount == 0) {
      return nullptr;
    } else {
      return number >= 1 && number <= kGroupCount ? &groups_[number - 1] : nullptr;
    }
  }

  // flags[g] nonzero asks for group g (entry 0 belongs to no group). Groups are taken in ascending
  // order, each awaited without limit, and given back in descending order; the timeout is ignored.
  // Only the locks that this thread holds are released, whatever the status says, so a writer that
  // failed half-way still lets the next one in.
  void acquireLocks(std::span<const u32, kGroupCount + 1> flags, u32 /*timeout*/, tStatus2* status) {
    acquireGroups(groupBits(flags), status);
  }
  void releaseLocks(std::span<const u32, kGroupCount + 1> flags, tStatus2* /*status*/) {
    releaseGroups(groupBits(flags));
  }

  // Groups as bits: bit g for group g.
  u32 acquireGroups(u32 wanted, tStatus2* status) {
    u32 taken = 0;
    for (u32 g = 1; g <= kGroupCount; ++g) {
      if ((wanted & (1u << g)) == 0 || groups_[g - 1].lock == nullptr) continue;
      i32 code = status == nullptr ? 0 : status->getCode();
      // Without limit: a group is held only around a short register sequence that waits for nothing
      // else, and every holder takes its groups in this same ascending order.
      if (groups_[g - 1].lock->acquire(nKOSVA::kSyncForever, &code) != 1) {
        if (status != nullptr && code != status->getCode()) status->raise(code, Layout::kComponent);
        break;
      }
      groups_[g - 1].owner.store(std::this_thread::get_id());
      taken |= 1u << g;
    }
    return taken;
  }
  void releaseGroups(u32 held) {
    for (u32 g = kGroupCount; g >= 1; --g) {
      tRegisterGroup& group = groups_[g - 1];
      if ((held & (1u << g)) == 0 || group.owner.load() != std::this_thread::get_id()) continue;
      group.owner.store(std::thread::id{});
      group.lock->release(nullptr);
    }
  }
  static u32 groupOf(tRegister r) { return kRows[r.index].group; }
  static u32 groupBits(std::span<const u32, kGroupCount + 1> flags) {
    u32 wanted = 0;
    for (u32 g = 1; g <= kGroupCount; ++g) wanted |= flags[g] != 0 ? 1u << g : 0;
    return wanted;
  }

 protected:
  tRegisterMap() {
    for (u32 i = 0; i < kRegisterCount; ++i) {
      ids_[i] = kRows[i].generic ? 0xFFFFFFFF : i;
      fieldRegisters_[i].bind(this, i);
    }
  }
  ~tRegisterMap() {
    for (u32 g = kGroupCount; g >= 1; --g) nKOSVA::syncClose(groups_[g - 1].lock, nullptr);
  }

  // Opens the group locks; a lock the platform cannot open fails with its error (-50150 if none).
  void openLocks(tStatus2* status) {
    for (tRegisterGroup& group : groups_) {
      i32 code = 0;
      group.lock = nKOSVA::syncOpen(nKOSVA::tSyncParam{0, 1, 0}, &code);
      if (group.lock == nullptr && status != nullptr) {
        status->raise(code < 0 ? code : nERTRC100::kStatusInvalidRequest, Layout::kComponent);
      }
    }
  }
  // Gives every generic record its id, numbers the groups, fills the field-interface table and
  // clears the dirty bytes.
  void initializeRecords(volatile u8* windowBase) {
    base_ = windowBase;
    for (u32 i = 0; i < kRegisterCount; ++i) {
      ids_[i] = i;
      fieldTable_[i] = kRows[i].fields.empty() ? nullptr : &fieldRegisters_[i];
      dirty_[i] = 0;
    }
    for (u32 g = 0; g < kGroupCount; ++g) groups_[g].number = g + 1;
  }
  void attachPort(iRegisterPort* port, u32 space) {
    port_ = port;
    space_ = space;
  }
  void resetRegisters(tStatus2* status) {
    for (u32 i = 0; i < kRegisterCount && !holdsError(status); ++i) {
      switch (kRows[i].reset) {
        case tResetAction::kZeroAndMarkDirty:
          store(i, 0, status);
          [[fallthrough]];
        case tResetAction::kMarkDirty:
          markDirtyOf(i, status);
          break;
        case tResetAction::kClear:
          softcopy_[i] = 0;
          break;
        case tResetAction::kNone:
          break;
      }
    }
  }

  void raise(i32 code, tStatus2* status) const {
    if (status != nullptr && !status->isFatal()) status->raise(code, Layout::kComponent);
  }

 private:
  // The field interface of one register, driven by its row.
  class tFieldRegister final : public iFieldRegister {
   public:
    void bind(tRegisterMap* map, u32 index) {
      map_ = map;
      index_ = index;
    }
    void flush(tStatus2* status, u32 force) override { map_->flushById(index_, status, force); }
    u32 refresh(tStatus2* status) override {
      if (isReadKind(kind())) return map_->refreshRegister(index_, status);
      map_->raise(kNotReadable, status);
      return 0;
    }
    void setField(u32 fieldId, u32 value, tStatus2* status) override {
      if (kind() == tRegisterKind::kStrobe) return map_->raise(kNotWritable, status);
      map_->setFieldById(index_, fieldId, value, status);
    }
    void setFieldAndFlush(u32 fieldId, u32 value, tStatus2* status, u32 force) override {
      if (kind() == tRegisterKind::kRead) return map_->raise(kNotWritable, status);
      map_->setFieldAndFlushById(index_, fieldId, value, status, force);
    }
    u32 getField(u32 fieldId, tStatus2* status) override { return get(fieldId, status, false); }
    u32 readField(u32 fieldId, tStatus2* status) override { return get(fieldId, status, isReadKind(kind())); }
    tRegisterGroup* getLockGroup() override {
      return kind() == tRegisterKind::kRead ? nullptr : map_->lockGroup(kRows[index_].group);
    }
    bool isWritable() override { return kind() != tRegisterKind::kRead; }
    bool isReadable() override { return isReadKind(kind()); }

   private:
    tRegisterKind kind() const { return kRows[index_].kind; }
    u32 get(u32 fieldId, tStatus2* status, bool readFirst) {
      if (kind() != tRegisterKind::kStrobe) return map_->getFieldById(index_, fieldId, status, readFirst);
      if (kUnsupportedReadKeepsErrorValue && holdsError(status)) return kErrorFieldValue;
      map_->raise(kNotReadable, status);
      return kUnsupportedFieldValue;
    }
    tRegisterMap* map_ = nullptr;
    u32 index_ = 0;
  };

  static constexpr u32 merged(u32 softcopy, u32 mask, u32 shift, u32 value) {
    return (softcopy & ~mask) | ((value << shift) & mask);
  }

  volatile void* address(u32 index) const { return base_ + kRows[index].offset; }
  // Calls `access` with a zero of the unsigned type as wide as the register.
  template <class Access>
  [[gnu::always_inline]] static auto byWidth(u32 index, Access access) {
    switch (kRows[index].width) {
      case 8:
        return access(u8{});
      case 16:
        return access(u16{});
      default:
        return access(u32{});
    }
  }
  [[gnu::always_inline]] void writeHardware(u32 index, u32 value, tStatus2* status) const {
    if (port_ != nullptr) return writePort(*port_, space_, kRows[index].offset, value, status);
    byWidth(index, [&](auto word) { mmioWriteWord(address(index), static_cast<decltype(word)>(value)); });
  }
  [[gnu::always_inline]] u32 readHardware(u32 index, tStatus2* status) const {
    if (port_ != nullptr) return readPort(*port_, space_, kRows[index].offset, status);
    return byWidth(index, [&](auto word) -> u32 { return mmioReadWord<decltype(word)>(address(index)); });
  }

  // Generic records reach their dirty byte through the id they carry; every other record's id is its
  // index from construction on.
  bool checkId(u32 index, tStatus2* status) const {
    if (!kRows[index].generic || (ids_[index] & kRegisterIndexMask) < kRegisterCount) return true;
    raise(nERTRC100::kStatusOutOfRange, status);
    return false;
  }
  // The four below expect a status in which their caller found no error. The one error that store
  // raises, a generic record's unset id, stops the flush that may follow it as well.
  void markDirtyOf(u32 index, tStatus2* status) {
    if (checkId(index, status)) dirty_[index] = 1;
  }
  [[gnu::always_inline]] void store(u32 index, u32 value, tStatus2* status) {
    if (value == softcopy_[index]) return;
    softcopy_[index] = value;
    if (isWriteKind(kRows[index].kind)) markDirtyOf(index, status);
  }
  [[gnu::always_inline]] void flushRegister(u32 index, u32 force, tStatus2* status) {
    if (!isWriteKind(kRows[index].kind) || !checkId(index, status)) return;
    if (force == 0 && dirty_[index] == 0) return;
    const bool throughPort = port_ != nullptr;
    writeHardware(index, softcopy_[index], status);
    softcopy_[index] &= kRows[index].keepAfterWrite;
    // Only a port's write can fail.
    if (!throughPort || !holdsError(status)) dirty_[index] = 0;
  }
  [[gnu::always_inline]] void flushWhole(u32 index, u32 value, u32 force, tStatus2* status) {
    const bool changed = value != softcopy_[index];
    softcopy_[index] = value;
    flushRegister(index, changed || force != 0 ? 1 : 0, status);
  }
  [[gnu::always_inline]] u32 refreshRegister(u32 index, tStatus2* status) {
    const u32 value = holdsError(status) ? kRows[index].wholeMask() : readHardware(index, status);
    std::atomic_ref<u32>(softcopy_[index]).store(value, std::memory_order_relaxed);
    return value;
  }
  // A status register is refreshed by the interrupt level and the caller's thread alike, and the
  // interrupt level reads softcopies the configuration path keeps.
  u32 loadSoftcopy(u32 index) const {
    return std::atomic_ref<const u32>(softcopy_[index]).load(std::memory_order_relaxed);
  }

  // The field of an operation by id, or null after raising -50003 (unknown id) or -50005 (a value
  // wider than the field).
  const tFieldRow* fieldById(u32 index, u32 fieldId, tStatus2* status) const {
    const std::span<const tFieldRow> fields = kRows[index].fields;
    if (fieldId >= fields.size() || fields[fieldId].mask == 0 || !fields[fieldId].byNumber) {
      raise(nERTRC100::kStatusOutOfRange, status);
      return nullptr;
    }
    return &fields[fieldId];
  }
  const tFieldRow* fieldForValue(u32 index, u32 fieldId, u32 value, tStatus2* status) const {
    const tFieldRow* row = fieldById(index, fieldId, status);
    if (row != nullptr && value > row->limit()) {
      raise(nERTRC100::kStatusValueOutOfRange, status);
      return nullptr;
    }
    return row;
  }
  void flushById(u32 index, tStatus2* status, u32 force) {
    const tRegisterKind kind = kRows[index].kind;
    if (isWriteKind(kind)) return flush({index}, force, status);
    if (kind == tRegisterKind::kStrobe && Layout::kStrobeFlushDoesNothing) return;
    raise(kNotWritable, status);
  }
  void setFieldById(u32 index, u32 fieldId, u32 value, tStatus2* status) {
    if (holdsError(status)) return;
    const tFieldRow* row = fieldForValue(index, fieldId, value, status);
    if (row == nullptr) return;
    store(index, merged(softcopy_[index], row->mask, row->shift, value), status);
  }
  void setFieldAndFlushById(u32 index, u32 fieldId, u32 value, tStatus2* status, u32 force) {
    if (holdsError(status)) return;
    const tFieldRow* row = fieldForValue(index, fieldId, value, status);
    if (row == nullptr) return;
    if (kRows[index].kind == tRegisterKind::kStrobe)
      return writeHardware(index, (value << row->shift) & row->mask, status);
    if (fieldId == 0) return flushWhole(index, value, force, status);
    store(index, merged(softcopy_[index], row->mask, row->shift, value), status);
    flushRegister(index, force, status);
  }
  u32 getFieldById(u32 index, u32 fieldId, tStatus2* status, bool readFirst) {
    if (holdsError(status)) return kErrorFieldValue;
    const tFieldRow* row = fieldById(index, fieldId, status);
    if (row == nullptr) return kRows[index].wholeMask();
    if (readFirst) refreshRegister(index, status);
    if (holdsError(status)) return kErrorFieldValue;
    return (softcopy_[index] & row->mask) >> row->shift;
  }

  u32 softcopy_[kRegisterCount] = {};
  u8 dirty_[kRegisterCount] = {};
  // Register id of each record: the index, or 0xFFFFFFFF on a generic record until initialization.
  u32 ids_[kRegisterCount] = {};
  volatile u8* base_ = nullptr;
  iRegisterPort* port_ = nullptr;
  u32 space_ = 0;
  tRegisterGroup groups_[kGroupCount == 0 ? 1 : kGroupCount];
  tFieldRegister fieldRegisters_[kRegisterCount];
  iFieldRegister* fieldTable_[kRegisterCount] = {};
};

// Holds the lock groups of the registers it is given, taken in ascending order, and gives back
// exactly those it took when it ends. Registers outside every group need no lock.
template <class Map>
class tGroupLocks {
 public:
  tGroupLocks(Map& map, std::initializer_list<typename Map::tRegister> registers, tStatus2* status)
      : map_(map) {
    u32 wanted = 0;
    for (const auto& r : registers) wanted |= Map::groupOf(r) == 0 ? 0 : 1u << Map::groupOf(r);
    held_ = map_.acquireGroups(wanted, status);
  }
  ~tGroupLocks() { map_.releaseGroups(held_); }
  tGroupLocks(const tGroupLocks&) = delete;
  tGroupLocks& operator=(const tGroupLocks&) = delete;

 private:
  Map& map_;
  u32 held_ = 0;
};

}  // namespace nACQRT100
