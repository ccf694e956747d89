#include "platform/kosva/memory.h"

#include <atomic>
#include <cstdlib>

#include "platform/kosva/statusWord.h"

namespace nKOSVA {
namespace {

std::atomic<u64> attemptCount{0};
std::atomic<u64> failAt{0};
std::atomic<bool> failOnward{false};
std::atomic<u64> liveCount{0};

bool shouldFail() noexcept {
  const u64 attempt = attemptCount.fetch_add(1) + 1;
  const u64 target = failAt.load();
  if (target == 0) return false;
  return failOnward.load() ? attempt >= target : attempt == target;
}

}  // namespace

void* memNewUsingCRT(std::size_t size, u32, i32* status) noexcept {
  void* block = shouldFail() ? nullptr : std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) {
    failStatus(status, kStatusAllocationFailed);
    return nullptr;
  }
  liveCount.fetch_add(1);
  return block;
}

void memDelete(void* block) noexcept {
  if (block == nullptr) return;
  liveCount.fetch_sub(1);
  std::free(block);
}

void tAllocationControl::failNth(u64 n) noexcept {
  failOnward = false;
  failAt = n == 0 ? 0 : attemptCount.load() + n;
}

void tAllocationControl::failFrom(u64 n) noexcept {
  failOnward = true;
  failAt = attemptCount.load() + n;
}

void tAllocationControl::reset() noexcept {
  failAt = 0;
  failOnward = false;
  attemptCount = 0;
}

u64 tAllocationControl::attempts() noexcept { return attemptCount.load(); }
u64 tAllocationControl::liveBlocks() noexcept { return liveCount.load(); }

}  // namespace nKOSVA
