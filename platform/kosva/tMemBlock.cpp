/*
 * Backs each block with an anonymous memory file, so that the same pages can be mapped at several
 * addresses and a write through one shows in the others. Allocating also assigns a simulated bus
 * address and enters the block in a process-wide map; freeing takes it out again. Bus lookups
 * search that map, which one mutex guards together with the two address counters.
 */
#include "platform/kosva/tMemBlock.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>

#include "platform/kosva/statusWord.h"

namespace nKOSVA {
namespace {

constexpr i32 kStatusMissingObject = -50004;
constexpr i32 kStatusInvalidRequest = -50150;
constexpr u32 kPageSize = 4096;
// Bus addresses handed out, below and above 4 GiB; each block gets its own pages and a guard page.
constexpr u64 kLowBusBase = 0x00100000;
constexpr u64 kHighBusBase = 0x100000000ULL;

struct tBusMap {
  std::mutex lock;  // guards everything below
  std::map<u64, tMemBlockReferenceBase*> blocks;
  u64 nextLow = kLowBusBase;
  u64 nextHigh = kHighBusBase;
};

tBusMap& busMap() {
  static tBusMap map;
  return map;
}

std::atomic<u64> freedMapped{0};

// 1 and 4096 both give 4096; 4097 gives 8192.
u32 pageRound(u32 size) { return (size + kPageSize - 1) / kPageSize * kPageSize; }

}  // namespace

tMemBlockReferenceBase::~tMemBlockReferenceBase() { free(); }

void tMemBlockReferenceBase::allocate(u32 size, u32 flags, u32 alignment, i32* status) {
  if (isFatalStatus(status)) return;
  // Alignment needs only this check: memory and bus addresses both start on a page boundary, which
  // meets every power of two up to 4096. An alignment of 0 passes too.
  if (pointer_ != nullptr || (alignment & (alignment - 1)) != 0 || alignment > kPageSize) {
    failStatus(status, kStatusInvalidRequest);
    return;
  }
  // The block's bookkeeping comes from the platform allocator, so a test can refuse the block.
  void* token = memNewUsingCRT(1, flags, status);
  if (token == nullptr) return;
  memDelete(token);
  // mmap refuses a length of 0, so an empty block still gets one page, while size_ keeps the size
  // asked for.
  const u32 mapped = pageRound(size == 0 ? 1 : size);
  file_ = memfd_create("memblock", MFD_CLOEXEC);
  void* view = MAP_FAILED;
  if (file_ >= 0 && ftruncate(file_, mapped) == 0) {
    view = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_SHARED, file_, 0);
  }
  if (view == MAP_FAILED) {
    if (file_ >= 0) close(file_);
    file_ = -1;
    failStatus(status, kStatusAllocationFailed);
    return;
  }
  pointer_ = static_cast<u8*>(view);
  size_ = size;
  mappedSize_ = mapped;
  tBusMap& map = busMap();
  std::lock_guard guard(map.lock);
  // A reference, so that the advance below reaches the shared counter. The first low block, of
  // 5000 bytes, maps 8192, gets 0x100000 and moves the counter to 0x103000. Freed addresses are
  // not handed out again.
  u64& next = (flags & kMemBlockBelow4GB) != 0 ? map.nextLow : map.nextHigh;
  physical_ = next;
  next += mapped + kPageSize;
  map.blocks[physical_] = this;
}

void tMemBlockReferenceBase::free() {
  if (pointer_ == nullptr) return;
  {
    tBusMap& map = busMap();
    std::lock_guard guard(map.lock);
    // The block leaves the map before its memory goes, so a later lookup cannot find it.
    map.blocks.erase(physical_);
  }
  // Counts the block once, however many mappings it still has.
  if (mappingCount_ != 0) freedMapped.fetch_add(1);
  for (u8*& mapping : mappings_) {
    if (mapping != nullptr) munmap(mapping, mappedSize_);
    mapping = nullptr;
  }
  mappingCount_ = 0;
  munmap(pointer_, mappedSize_);
  close(file_);
  file_ = -1;
  pointer_ = nullptr;
  size_ = 0;
  mappedSize_ = 0;
  physical_ = 0;
}

u64 tMemBlockReferenceBase::mapMemoryToUserMode(i32* status) {
  if (isFatalStatus(status)) return 0;
  if (pointer_ == nullptr) {
    failStatus(status, kStatusMissingObject);
    return 0;
  }
  for (u8*& mapping : mappings_) {
    if (mapping != nullptr) continue;
    void* view = mmap(nullptr, mappedSize_, PROT_READ | PROT_WRITE, MAP_SHARED, file_, 0);
    if (view == MAP_FAILED) break;
    mapping = static_cast<u8*>(view);
    ++mappingCount_;
    return reinterpret_cast<std::uintptr_t>(mapping);
  }
  // Reached when all slots are taken as well as when mmap fails.
  failStatus(status, kStatusAllocationFailed);
  return 0;
}

void tMemBlockReferenceBase::unmapMemoryFromUserMode(u64 address, i32* status) {
  if (isFatalStatus(status)) return;
  for (u8*& mapping : mappings_) {
    if (mapping == nullptr || reinterpret_cast<std::uintptr_t>(mapping) != address) continue;
    munmap(mapping, mappedSize_);
    mapping = nullptr;
    --mappingCount_;
    return;
  }
  failStatus(status, kStatusInvalidRequest);
}

u8* tMemBlockReferenceBase::busAddressToPointer(u64 address, u32 length) {
  tBusMap& map = busMap();
  std::lock_guard guard(map.lock);
  // The first block beyond the address; the one before it is the only candidate. With 5000 bytes
  // at 0x100000, address 0x101000 has offset 4096, so a length of 904 fits and 905 answers null.
  auto found = map.blocks.upper_bound(address);
  if (found == map.blocks.begin()) return nullptr;
  --found;
  const tMemBlockReferenceBase& block = *found->second;
  const u64 offset = address - found->first;
  if (offset + length > block.size_) return nullptr;
  return block.pointer_ + offset;
}

u64 tMemBlockReferenceBase::freedWhileMapped() { return freedMapped.load(); }

}  // namespace nKOSVA
