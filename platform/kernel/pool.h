#pragma once
// Pool memory over the platform allocator, so tests can make it fail. Every block carries the tag
// it was allocated with and is counted under it. A block may be freed with another driver's tag,
// except that freeing a protected block with any tag but its own stops the system, as in the kernel.
#include "platform/kosva/kosvaTypes.h"

namespace nKERNEL {

enum tPoolType : u32 { kNonPagedPool = 0, kPagedPool = 1 };

// The tag "abcd" as the kernel stores it: its first character in the lowest byte.
constexpr u32 poolTag(const char (&text)[5]) {
  return static_cast<u32>(static_cast<u8>(text[0])) | static_cast<u32>(static_cast<u8>(text[1])) << 8 |
         static_cast<u32>(static_cast<u8>(text[2])) << 16 | static_cast<u32>(static_cast<u8>(text[3])) << 24;
}

inline constexpr u32 kProtectedPoolTag = 0x80000000;

// A block of `size` bytes, or null when the pool is exhausted.
void* ExAllocatePoolWithTag(tPoolType type, std::size_t size, u32 tag);
void ExFreePoolWithTag(void* block, u32 tag);

// Blocks with this tag that are allocated and not yet freed.
u64 poolBlocksWithTag(u32 tag);

}  // namespace nKERNEL
