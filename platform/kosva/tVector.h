#pragma once
// Containers that do not fail an insertion: when the platform allocator refuses, the container stays
// as it was and records the failure in a flag that stays set. The owner turns the flag into -50352.
#include <algorithm>
#include <span>
#include <string_view>
#include <vector>

#include "platform/kosva/tPlatformAllocator.h"

namespace nKOSVA {

template <class T>
class tVector {
 public:
  using tStorage = std::vector<T, tPlatformAllocator<T>>;

  tVector() = default;
  tVector(const tVector& other) { assign(other); }
  tVector(tVector&& other) noexcept = default;
  tVector& operator=(const tVector& other) {
    if (this != &other) assign(other);
    return *this;
  }
  tVector& operator=(tVector&& other) noexcept = default;

  bool allocationFailed() const { return failed_; }
  void setAllocationFailed() { failed_ = true; }

  // Each of these returns false, and leaves the contents unchanged, when storage is refused.
  bool pushBack(const T& value) {
    return guard([&] { items_.push_back(value); });
  }
  bool pushBack(T&& value) {
    return guard([&] { items_.push_back(std::move(value)); });
  }
  bool resize(std::size_t count) {
    return guard([&] { items_.resize(count); });
  }
  bool resize(std::size_t count, const T& value) {
    return guard([&] { items_.resize(count, value); });
  }
  bool reserve(std::size_t count) {
    return guard([&] { items_.reserve(count); });
  }
  bool insert(std::size_t index, const T& value) {
    return guard([&] { items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), value); });
  }
  bool assign(std::span<const T> values) {
    return guard([&] { items_.assign(values.begin(), values.end()); });
  }
  // Copies contents and the failure flag. The copy replaces everything this vector held, so its flag
  // afterwards is the copy's own: set when the copy was refused or the source holds less than it was
  // given, and clear otherwise, whatever failed here before.
  bool assign(const tVector& other) {
    const bool copied = assign(std::span<const T>(other.items_));
    failed_ = !copied || other.failed_;
    return copied;
  }

  void clear() { items_.clear(); }
  void popBack() { items_.pop_back(); }
  void erase(std::size_t index) { items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index)); }

  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  T& operator[](std::size_t index) { return items_[index]; }
  const T& operator[](std::size_t index) const { return items_[index]; }
  T& back() { return items_.back(); }
  const T& back() const { return items_.back(); }
  T* data() { return items_.data(); }
  const T* data() const { return items_.data(); }
  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }
  std::span<T> span() { return items_; }
  std::span<const T> span() const { return items_; }

  bool operator==(const tVector& other) const { return items_ == other.items_; }

 private:
  template <class F>
  bool guard(F&& change) {
    try {
      change();
      return true;
    } catch (const std::bad_alloc&) {
      failed_ = true;
      return false;
    }
  }

  tStorage items_;
  bool failed_ = false;
};

// An 8-bit or 16-bit character string with the same failure behaviour; never holds a NUL inside.
template <class C>
class tBasicString {
 public:
  tBasicString() = default;
  explicit tBasicString(std::basic_string_view<C> text) { set(text); }

  bool set(std::basic_string_view<C> text) {
    chars_.clear();
    if (!chars_.reserve(text.size() + 1)) return false;
    chars_.assign(std::span<const C>(text.data(), text.size()));
    chars_.pushBack(C{});
    return true;
  }
  bool allocationFailed() const { return chars_.allocationFailed(); }
  std::size_t size() const { return chars_.empty() ? 0 : chars_.size() - 1; }
  bool empty() const { return size() == 0; }
  std::basic_string_view<C> view() const { return {chars_.data(), size()}; }
  const C* c_str() const {
    static constexpr C kEmpty{};
    return chars_.empty() ? &kEmpty : chars_.data();
  }
  bool operator==(std::basic_string_view<C> other) const { return view() == other; }

 private:
  tVector<C> chars_;
};

using tString = tBasicString<char>;
using tWString = tBasicString<char16_t>;

}  // namespace nKOSVA
