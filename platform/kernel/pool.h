#pragma once
// Pool memory over the platform allocator, so tests can make it fail. Every block carries the tag
// it was allocated with; freeing it with another tag is a fault that stops the system, as it does
// in the kernel.
#include "platform/kosva/kosvaTypes.h"

namespace nKERNEL {

enum tPoolType : u32 { kNonPagedPool = 0, kPagedPool = 1 };

// The tag "abcd" as the kernel stores it: its first character in the lowest byte.
constexpr u32 poolTag(const char (&text)[5]) {
  return static_cast<u32>(static_cast<u8>(text[0])) | static_cast<u32>(static_cast<u8>(text[1])) << 8 |
         static_cast<u32>(static_cast<u8>(text[2])) << 16 | static_cast<u32>(static_cast<u8>(text[3])) << 24;
}

// A block of `size` bytes, or null when the pool is exhausted.
void* ExAllocatePoolWithTag(tPoolType type, std::size_t size, u32 tag);
void ExFreePoolWithTag(void* block, u32 tag);

// Blocks with this tag that are allocated and not yet freed.
u64 poolBlocksWithTag(u32 tag);

}  // namespace nKERNEL
