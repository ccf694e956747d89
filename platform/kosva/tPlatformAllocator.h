#pragma once
// A standard allocator over the platform allocator. It throws std::bad_alloc, which never leaves the
// containers of tVector.h: they catch it and keep a sticky allocation-failed flag instead.
#include <new>

#include "platform/kosva/memory.h"

namespace nKOSVA {

template <class T>
class tPlatformAllocator {
 public:
  using value_type = T;

  tPlatformAllocator() noexcept = default;
  template <class U>
  tPlatformAllocator(const tPlatformAllocator<U>&) noexcept {}

  T* allocate(std::size_t count) {
    // T may itself be a pointer: the element's size is what is meant.
    void* block = memNewUsingCRT(count * sizeof(T), 0, nullptr);  // NOLINT(bugprone-sizeof-expression)
    if (block == nullptr) throw std::bad_alloc();
    return static_cast<T*>(block);
  }
  void deallocate(T* block, std::size_t) noexcept { memDelete(block); }

  template <class U>
  bool operator==(const tPlatformAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace nKOSVA
