#pragma once
// The library's hash table: unique 32-bit keys, hashed by their own value. Like the platform's
// vectors it never fails an operation: a refused allocation leaves the table as it was and sets a
// flag that stays set for the table's life; the owner turns the flag into -50352.
#include <functional>
#include <unordered_map>

#include "platform/kosva/tPlatformAllocator.h"

namespace nGENPX4ACQRT100 {

template <class V>
class tHashTable {
 public:
  static constexpr std::size_t kExpectedEntries = 100;

  tHashTable() {
    guard([&] { entries_.reserve(kExpectedEntries); });
  }
  tHashTable(const tHashTable& other) { assign(other); }
  tHashTable& operator=(const tHashTable& other) {
    if (this != &other) assign(other);
    return *this;
  }
  ~tHashTable() = default;

  bool allocationFailed() const { return failed_; }

  // Enters a new key; false when the key is there already (its value stays) or storage is refused.
  bool insert(u32 key, V value) {
    bool inserted = false;
    guard([&] { inserted = entries_.emplace(key, value).second; });
    return inserted;
  }
  // Enters the key or gives it the new value.
  void set(u32 key, V value) {
    guard([&] { entries_.insert_or_assign(key, value); });
  }
  // The value of the key, or null when it is not there.
  V* find(u32 key) {
    auto found = entries_.find(key);
    return found == entries_.end() ? nullptr : &found->second;
  }
  const V* find(u32 key) const { return const_cast<tHashTable*>(this)->find(key); }
  bool contains(u32 key) const { return entries_.count(key) != 0; }
  void erase(u32 key) { entries_.erase(key); }
  void clear() { entries_.clear(); }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  auto begin() { return entries_.begin(); }
  auto end() { return entries_.end(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

 private:
  struct tIdentity {
    std::size_t operator()(u32 key) const { return key; }
  };
  using tEntries = std::unordered_map<u32, V, tIdentity, std::equal_to<>,
                                      nKOSVA::tPlatformAllocator<std::pair<const u32, V>>>;

  // Empties this table, then copies the other's entries and its failure flag.
  void assign(const tHashTable& other) {
    entries_.clear();
    guard([&] { entries_ = other.entries_; });
    failed_ = failed_ || other.failed_;
  }
  template <class F>
  void guard(F&& change) {
    try {
      change();
    } catch (const std::bad_alloc&) {
      failed_ = true;
    }
  }

  tEntries entries_;
  bool failed_ = false;
};

}  // namespace nGENPX4ACQRT100
