#pragma once
// The platform allocator. Every allocation of the module goes through memNewUsingCRT, so tests can
// count live blocks and make the n-th allocation fail.
#include <new>

#include "platform/kosva/kosvaTypes.h"

namespace nKOSVA {

inline constexpr i32 kStatusAllocationFailed = -50352;

// Returns a block of at least `size` bytes, or null. On failure a non-null `status` that holds no
// error becomes -50352. `flags` are kept for callers that pass them; they change nothing here.
void* memNewUsingCRT(std::size_t size, u32 flags, i32* status) noexcept;
void memDelete(void* block) noexcept;

// Fault injection and accounting for tests.
class tAllocationControl {
 public:
  // The n-th allocation from now (1 = the next) fails; 0 disarms.
  static void failNth(u64 n) noexcept;
  // Every allocation from the n-th on fails, until reset.
  static void failFrom(u64 n) noexcept;
  static void reset() noexcept;
  // Allocations attempted since the last reset.
  static u64 attempts() noexcept;
  // Blocks allocated and not yet freed.
  static u64 liveBlocks() noexcept;
};

// Base of every class that is created on the heap: the only way to create one is the nothrow form,
// which goes through the platform allocator and gives null on failure.
class tAllocated {
 public:
  static void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return memNewUsingCRT(size, 0, nullptr);
  }
  static void* operator new(std::size_t, void* where) noexcept { return where; }
  static void operator delete(void* block) noexcept { memDelete(block); }
  static void operator delete(void* block, const std::nothrow_t&) noexcept { memDelete(block); }
  static void operator delete(void*, void*) noexcept {}
  static void* operator new(std::size_t) = delete;
  static void* operator new[](std::size_t) = delete;
};

}  // namespace nKOSVA
