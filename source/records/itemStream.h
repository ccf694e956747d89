#pragma once
// The item lists of settings classes and records. A class names its external form once, as a static
//
//   template <class Self, class Stream>
//   static void items(Self& self, Stream& stream) { stream(self.count, as<u8>(self.stride), base(self)); }
//
// and the streams below write, read, check and measure it. An item is one of:
//   - a u8, i16, u16, i32, u32 or u64 member, through the writer and reader operation of its type;
//   - as<K>(member): a member held wider or narrower than the kind K it travels as (a read is
//     stored converted, so an unsigned kind is zero-extended);
//   - a tFixedPoint128: four u32 words, the most significant first;
//   - a std::array: its elements, one item each;
//   - a tVector<u32>: its count and each element as u32; a tVector of records: its count and each
//     record's items;
//   - a tString (byte vector) or tWString (16-bit vector), as one item;
//   - an embedded object (an identifier, a GUID): its own writeExternal and readExternal;
//   - a record: a type with a static items of its own, whose items stand in place;
//   - a part with write(writer, status) and read(reader, status) of its own (the base part).
// Once the status holds an error, nothing more is written and no member is changed by a read: the
// members read before the error keep what was read, the others what they held.
#include <array>
#include <concepts>
#include <limits>
#include <type_traits>

#include "platform/ertrc/statusCodes.h"
#include "platform/kosva/tVector.h"
#include "platform/obmod/iExternalizable.h"

namespace nACQRT100 {

using nOBMOD100::iObjectReader;
using nOBMOD100::iObjectWriter;

// A member that travels as the kind K.
template <class K, class T>
struct tAs {
  T& value;
};
template <class K, class T>
tAs<K, T> as(T& value) {
  return {value};
}

// A signed 128-bit fixed-point value held as two 64-bit words; it travels as four u32 words, the
// most significant first, and only while the status is good.
struct tFixedPoint128 {
  u64 low = 0;
  i64 high = 0;
  bool operator==(const tFixedPoint128&) const = default;
};

template <class T>
concept tRecord = requires(T& record, int& stream) {
  T::items(record, stream);
};
template <class T>
concept tEmbeddedObject = std::derived_from<std::remove_const_t<T>, nOBMOD100::iExternalizable>;
template <class T>
concept tOwnPart = requires(T& part, iObjectWriter& writer, iObjectReader& reader, i32& status) {
  part.write(writer, status);
  part.read(reader, status);
};

// Puts the items through a writer. A container whose allocation failed is to be refused before
// (tAllocationCheck); a count beyond 32 bits gives -50175 and goes out as its low 32 bits.
class tItemWriter {
 public:
  tItemWriter(iObjectWriter& writer, i32& status) : writer_(writer), status_(status) {}

  template <class... T>
  void operator()(const T&... items) {
    (put(items), ...);
  }

 private:
  void put(u8 value) { writer_.writeU8(value, status_); }
  void put(i16 value) { writer_.writeI16(value, status_); }
  void put(u16 value) { writer_.writeU16(value, status_); }
  void put(i32 value) { writer_.writeI32(value, status_); }
  void put(u32 value) { writer_.writeU32(value, status_); }
  void put(u64 value) { writer_.writeU64(value, status_); }
  template <class K, class T>
  void put(const tAs<K, T>& item) {
    put(static_cast<K>(item.value));
  }
  void put(const tFixedPoint128& value) {
    if (nERTRC100::isFatal(status_)) return;
    const u64 high = static_cast<u64>(value.high);
    (*this)(static_cast<u32>(high >> 32), static_cast<u32>(high), static_cast<u32>(value.low >> 32),
            static_cast<u32>(value.low));
  }
  void putCount(std::size_t count) {
    if (count > std::numeric_limits<u32>::max())
      nERTRC100::mergeCode(status_, nERTRC100::kStatusCountTooLarge);
    put(static_cast<u32>(count));
  }
  template <class E, std::size_t N>
  void put(const std::array<E, N>& elements) {
    for (const E& element : elements) put(element);
  }
  template <class E>
  void put(const nKOSVA::tVector<E>& elements) {
    putCount(elements.size());
    for (const E& element : elements) {
      if (nERTRC100::isFatal(status_)) return;
      put(element);
    }
  }
  void put(const nKOSVA::tString& text) {
    writer_.writeByteVector({reinterpret_cast<const u8*>(text.view().data()), text.size()}, status_);
  }
  void put(const nKOSVA::tWString& text) {
    writer_.writeU16Vector({reinterpret_cast<const u16*>(text.view().data()), text.size()}, status_);
  }
  template <tEmbeddedObject T>
  void put(const T& object) {
    if (nERTRC100::isFatal(status_)) return;
    object.writeExternal(writer_, status_);
  }
  template <tRecord T>
  void put(const T& record) {
    T::items(record, *this);
  }
  template <tOwnPart T>
  void put(const T& part) {
    if (nERTRC100::isFatal(status_)) return;
    part.write(writer_, status_);
  }

  iObjectWriter& writer_;
  i32& status_;
};

// The least number of bytes the items take in a stream: it bounds the counts that a reader believes.
// An embedded object or own part counts as nothing, which keeps the bound a lower one.
class tItemSize {
 public:
  template <class... T>
  void operator()(const T&... items) {
    (add(items), ...);
  }
  u64 bytes = 0;

 private:
  template <class T>
  requires std::is_arithmetic_v<T>
  void add(const T&) { bytes += sizeof(T); }
  template <class K, class T>
  void add(const tAs<K, T>&) {
    bytes += sizeof(K);
  }
  void add(const tFixedPoint128&) { bytes += 16; }
  template <class E, std::size_t N>
  void add(const std::array<E, N>& elements) {
    for (const E& element : elements) add(element);
  }
  template <class E>
  void add(const nKOSVA::tVector<E>&) {
    bytes += 4;
  }
  template <class C>
  void add(const nKOSVA::tBasicString<C>&) {
    bytes += 4;
  }
  template <tEmbeddedObject T>
  void add(const T&) {}
  template <tRecord T>
  void add(const T& record) {
    T::items(record, *this);
  }
  template <tOwnPart T>
  void add(const T&) {}
};

template <class T>
u64 minimumSize(const T& element) {
  if constexpr (std::is_arithmetic_v<T>) {
    return sizeof(T);
  } else if constexpr (requires { T::kStreamSize; }) {
    return T::kStreamSize;
  } else {
    tItemSize size;
    T::items(element, size);
    return size.bytes;
  }
}

// Reads the items back. A count that the rest of the stream cannot hold is refused with -50352
// before anything is allocated; a vector is emptied, given room for the count and filled while the
// status is good; a failed allocation sets the container's flag and gives -50352.
class tItemReader {
 public:
  tItemReader(iObjectReader& reader, i32& status) : reader_(reader), status_(status) {}

  template <class... T>
  void operator()(T&&... items) {
    (get(items), ...);
  }

 private:
  bool good() const { return !nERTRC100::isFatal(status_); }
  void raise(i32 code) { nERTRC100::mergeCode(status_, code); }

  template <class T>
  void store(T& member, T value) {
    if (good()) member = value;
  }
  void get(u8& member) { store(member, good() ? reader_.readU8(status_) : u8{}); }
  void get(i16& member) { store(member, good() ? reader_.readI16(status_) : i16{}); }
  void get(u16& member) { store(member, good() ? reader_.readU16(status_) : u16{}); }
  void get(i32& member) { store(member, good() ? reader_.readI32(status_) : i32{}); }
  void get(u32& member) { store(member, good() ? reader_.readU32(status_) : u32{}); }
  void get(u64& member) { store(member, good() ? reader_.readU64(status_) : u64{}); }
  template <class K, class T>
  void get(tAs<K, T> item) {
    K value{};
    get(value);
    store(item.value, static_cast<T>(value));
  }
  void get(tFixedPoint128& member) {
    if (!good()) return;
    std::array<u32, 4> words{};
    for (u32& word : words) get(word);
    if (!good()) return;
    member.high = static_cast<i64>(u64{words[0]} << 32 | words[1]);
    member.low = u64{words[2]} << 32 | words[3];
  }
  template <class E, std::size_t N>
  void get(std::array<E, N>& elements) {
    for (E& element : elements) get(element);
  }
  template <class E>
  void get(nKOSVA::tVector<E>& elements) {
    u32 count = 0;
    get(count);
    if (!good()) return;
    elements.clear();
    if (u64{count} * minimumSize(E{}) > reader_.getRemaining() || !elements.reserve(count)) {
      raise(nERTRC100::kStatusAllocationFailed);
      return;
    }
    for (u32 i = 0; i < count && good(); ++i) {
      E element{};
      get(element);
      // A record that failed part way is kept as far as it was read, as a member would be.
      if (good() || tRecord<E>) elements.pushBack(std::move(element));
    }
    if (elements.allocationFailed()) raise(nERTRC100::kStatusAllocationFailed);
  }
  void get(nKOSVA::tString& text) {
    if (!good()) return;
    const nKOSVA::tVector<u8> bytes = reader_.readByteVector(status_);
    if (!good()) return;
    if (!text.set({reinterpret_cast<const char*>(bytes.data()), bytes.size()})) {
      raise(nERTRC100::kStatusAllocationFailed);
    }
  }
  void get(nKOSVA::tWString& text) {
    if (!good()) return;
    const nKOSVA::tVector<u16> values = reader_.readU16Vector(status_);
    if (!good()) return;
    if (!text.set({reinterpret_cast<const char16_t*>(values.data()), values.size()})) {
      raise(nERTRC100::kStatusAllocationFailed);
    }
  }
  template <tEmbeddedObject T>
  void get(T& object) {
    if (good()) object.readExternal(reader_, status_);
  }
  template <tRecord T>
  void get(T& record) {
    T::items(record, *this);
  }
  template <tOwnPart T>
  void get(T&& part) {
    if (good()) part.read(reader_, status_);
  }

  iObjectReader& reader_;
  i32& status_;
};

// Whether a container or an identifier among the items failed to allocate, at construction, copy or
// reading.
class tAllocationCheck {
 public:
  template <class... T>
  void operator()(const T&... items) {
    (check(items), ...);
  }
  bool failed = false;

 private:
  template <class T>
  void check(const T&) {}
  template <class E>
  void check(const nKOSVA::tVector<E>& elements) {
    failed = failed || elements.allocationFailed();
    if constexpr (tRecord<E>) {
      for (const E& element : elements) check(element);
    }
  }
  template <class C>
  void check(const nKOSVA::tBasicString<C>& text) {
    failed = failed || text.allocationFailed();
  }
  template <tRecord T>
  void check(const T& record) {
    T::items(record, *this);
  }
  // An identifier whose name could not be stored.
  template <tEmbeddedObject T>
  void check(const T& object) {
    if constexpr (requires { object.allocationFailed(); }) failed = failed || object.allocationFailed();
  }
};

template <class T>
bool anyAllocationFailed(const T& holder) {
  tAllocationCheck check;
  T::items(holder, check);
  return check.failed;
}

// -50352 when a container of `holder` failed to allocate; true when the status is still good.
template <class T>
bool checkAllocation(const T& holder, i32& status) {
  if (anyAllocationFailed(holder)) nERTRC100::mergeCode(status, nERTRC100::kStatusAllocationFailed);
  return !nERTRC100::isFatal(status);
}

// The writer and reader of a record, for holders that stream it by hand.
template <class T>
void writeItems(const T& holder, iObjectWriter& writer, i32& status) {
  if (nERTRC100::isFatal(status)) return;
  tItemWriter stream(writer, status);
  T::items(holder, stream);
}
template <class T>
void readItems(T& holder, iObjectReader& reader, i32& status) {
  if (nERTRC100::isFatal(status)) return;
  tItemReader stream(reader, status);
  T::items(holder, stream);
}

// The external-form writer and reader of a record that is also streamed on its own: nothing with an
// error status, -50352 while one of its containers failed to allocate, else its items.
template <class Self>
struct tRecordForm {
  bool operator==(const tRecordForm&) const = default;
  void writeExternal(iObjectWriter& writer, i32& status) const {
    const Self& self = static_cast<const Self&>(*this);
    if (!nERTRC100::isFatal(status) && checkAllocation(self, status)) writeItems(self, writer, status);
  }
  void readExternal(iObjectReader& reader, i32& status) {
    Self& self = static_cast<Self&>(*this);
    if (!nERTRC100::isFatal(status) && checkAllocation(self, status)) readItems(self, reader, status);
  }
};

}  // namespace nACQRT100
