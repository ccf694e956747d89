#pragma once
// Memory blocks that a bus master can reach: each block has a bus ("physical") address, under which a
// board's DMA engine finds its bytes, and can be mapped a second time, for a client, at another address
// of the same process. Blocks are page-granular; a block holds one allocation at a time.
#include "platform/kosva/memory.h"

namespace nKOSVA {

// Allocation flags. A block that may be the target of a 32-bit descriptor needs kMemBlockBelow4GB; a
// block without it lies above 4 GiB of the bus address space.
inline constexpr u32 kMemBlockContiguous = 0x08;
inline constexpr u32 kMemBlockBelow4GB = 0x20;
inline constexpr u32 kMemBlockForDMA = kMemBlockContiguous | kMemBlockBelow4GB;

class tMemBlockReferenceBase {
 public:
  tMemBlockReferenceBase() = default;
  // Frees the block.
  ~tMemBlockReferenceBase();
  tMemBlockReferenceBase(const tMemBlockReferenceBase&) = delete;
  tMemBlockReferenceBase& operator=(const tMemBlockReferenceBase&) = delete;

  // Allocates `size` bytes (at least 1) at an address aligned to `alignment` (a power of two up to
  // the page size). -50150 when the reference already holds a block or for a bad alignment, -50352
  // when the platform refuses the memory.
  void allocate(u32 size, u32 flags, u32 alignment, i32* status);
  // Gives the block back; a client mapping still in place is removed and counted as a fault.
  void free();

  bool isAllocated() const { return pointer_ != nullptr; }
  u8* getPointer() const { return pointer_; }
  u32 getSize() const { return size_; }
  u64 getPhysicalAddress() const { return physical_; }

  // Maps the block once more, at a new address that the client uses; answers it, or 0 with -50004
  // without a block and -50352 when no mapping can be made.
  u64 mapMemoryToUserMode(i32* status);
  // Removes a mapping made by mapMemoryToUserMode; -50150 for an address that is no mapping of this
  // block.
  void unmapMemoryFromUserMode(u64 address, i32* status);
  u32 userMappingCount() const { return mappingCount_; }

  // What a bus master sees: the bytes at bus address [address, address + length) of one live block, or
  // null when no block holds the whole range.
  static u8* busAddressToPointer(u64 address, u32 length);
  // Blocks freed while a client still had them mapped, since the process started.
  static u64 freedWhileMapped();

 private:
  static constexpr u32 kMaxMappings = 4;

  int file_ = -1;
  u8* pointer_ = nullptr;
  u32 size_ = 0;
  u32 mappedSize_ = 0;
  u64 physical_ = 0;
  u8* mappings_[kMaxMappings] = {};
  u32 mappingCount_ = 0;
};

}  // namespace nKOSVA
