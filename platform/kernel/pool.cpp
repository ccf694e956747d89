#include "platform/kernel/pool.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "platform/kosva/memory.h"

namespace nKERNEL {
namespace {

struct alignas(16) tPoolHeader {
  u32 tag;
  u32 type;
  u64 size;
};

// Live blocks per tag. A tag takes a free slot on first use; tags beyond the table are not counted.
struct tTagCount {
  std::atomic<u32> tag{0};
  std::atomic<u64> live{0};
};
std::array<tTagCount, 32> tagCounts;

std::atomic<u64>* countOf(u32 tag) {
  for (tTagCount& slot : tagCounts) {
    u32 seen = slot.tag.load();
    if (seen == 0 && slot.tag.compare_exchange_strong(seen, tag)) return &slot.live;
    if (seen == tag) return &slot.live;
  }
  return nullptr;
}

}  // namespace

void* ExAllocatePoolWithTag(tPoolType type, std::size_t size, u32 tag) {
  void* block = nKOSVA::memNewUsingCRT(sizeof(tPoolHeader) + size, 0, nullptr);
  if (block == nullptr) return nullptr;
  auto* header = new (block) tPoolHeader{tag, type, size};
  if (std::atomic<u64>* live = countOf(tag)) live->fetch_add(1);
  return header + 1;
}

void ExFreePoolWithTag(void* block, u32 tag) {
  if (block == nullptr) return;
  tPoolHeader* header = static_cast<tPoolHeader*>(block) - 1;
  if ((header->tag & kProtectedPoolTag) != 0 && header->tag != tag) {
    std::fprintf(stderr, "protected pool block tagged %08x freed with tag %08x\n", header->tag, tag);
    std::abort();
  }
  if (std::atomic<u64>* live = countOf(header->tag)) live->fetch_sub(1);
  nKOSVA::memDelete(header);
}

u64 poolBlocksWithTag(u32 tag) {
  const std::atomic<u64>* live = countOf(tag);
  return live == nullptr ? 0 : live->load();
}

}  // namespace nKERNEL
