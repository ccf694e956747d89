// Register accesses of the shared library: one volatile access each. The barrier is a locked
// read-modify-write that changes nothing, on a word of the caller's stack, after the store.
#include "source/acqrl/mmio.h"

#include <atomic>

namespace {

inline void fullBarrierAfterWrite() {
  u32 word = 0;
  std::atomic_ref<u32>(word).fetch_or(0, std::memory_order_seq_cst);
}

template <class T>
inline void store(volatile void* address, T value) {
  *static_cast<volatile T*>(address) = value;
  fullBarrierAfterWrite();
}

template <class T>
inline T load(const volatile void* address) {
  return *static_cast<const volatile T*>(address);
}

}  // namespace

void mmioWrite8(volatile void* address, u8 value) { store(address, value); }
void mmioWrite16(volatile void* address, u16 value) { store(address, value); }
void mmioWrite32(volatile void* address, u32 value) { store(address, value); }
u8 mmioRead8(const volatile void* address) { return load<u8>(address); }
u16 mmioRead16(const volatile void* address) { return load<u16>(address); }
u32 mmioRead32(const volatile void* address) { return load<u32>(address); }
