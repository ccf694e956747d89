/*
 * Routes register accesses by address. Each tMappedSpace allocates a block and enters its span in
 * one process-wide table, which the static read and write search to reach the owner's
 * iRegisterSpace with an offset. Mapping and unmapping take the table's lock exclusively, so a
 * target must not create or destroy a space from inside its own read or write.
 */
#include "simulator/tMappedSpace.h"

#include <atomic>
#include <mutex>
#include <shared_mutex>

namespace nACQSIM {

namespace {

struct tRange {
  std::uintptr_t begin = 0;
  std::uintptr_t end = 0;
  iRegisterSpace* target = nullptr;
};

constexpr u32 kMaxRanges = 256;

// Accesses hold the lock shared for their duration, so a space is never unmapped under one.
std::shared_mutex rangesLock;
tRange ranges[kMaxRanges];
std::atomic<u64> strays{0};

template <class F>
bool decode(const volatile void* address, u32 width, F&& access) {
  const auto where = reinterpret_cast<std::uintptr_t>(address);
  std::shared_lock guard(rangesLock);
  for (const tRange& range : ranges) {
    // The whole access must fit: in a range of 0x100 bytes a 32-bit access at offset 0xFC is
    // decoded, one at 0xFE is a stray.
    if (range.target == nullptr || where < range.begin || where + width / 8 > range.end) continue;
    access(*range.target, static_cast<u32>(where - range.begin));
    return true;
  }
  strays.fetch_add(1);
  return false;
}

}  // namespace

tMappedSpace::tMappedSpace(iRegisterSpace& target, u32 size) : base_(new u8[size]), size_(size) {
  std::unique_lock guard(rangesLock);
  for (tRange& range : ranges) {
    if (range.target != nullptr) continue;
    const auto begin = reinterpret_cast<std::uintptr_t>(base_.get());
    range = {begin, begin + size, &target};
    return;
  }
}

tMappedSpace::~tMappedSpace() {
  std::unique_lock guard(rangesLock);
  for (tRange& range : ranges) {
    if (range.begin == reinterpret_cast<std::uintptr_t>(base_.get())) range = {};
  }
}

u32 tMappedSpace::read(const volatile void* address, u32 width) {
  // Width is in bits, 1 to 32; 16 gives 0xFFFF, which remains the answer when no range matches.
  u32 value = 0xFFFFFFFF >> (32 - width);
  decode(address, width, [&](iRegisterSpace& target, u32 offset) { value = target.read(offset, width); });
  return value;
}

void tMappedSpace::write(volatile void* address, u32 width, u32 value) {
  decode(address, width, [&](iRegisterSpace& target, u32 offset) { target.write(offset, width, value); });
}

u64 tMappedSpace::strayAccesses() { return strays.load(); }

}  // namespace nACQSIM
