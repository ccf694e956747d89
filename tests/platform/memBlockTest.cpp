/*
 * Takes a DMA memory block through its life: allocation, access by bus address, mapping for a
 * client, unmapping and freeing. Calls report through an i32 status, which the tests set back to 0
 * after an expected error so that the next check starts from success. The bus address lookup
 * follows the block: it finds the bytes while the block lives and gives null once it is freed.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/kosva/tMemBlock.h"

namespace {

using nKOSVA::tMemBlockReferenceBase;

TEST(MemBlock, BusAddressReachesTheBlockAndAClientMappingSharesItsBytes) {
  tMemBlockReferenceBase block;
  i32 status = 0;
  block.allocate(20047, nKOSVA::kMemBlockForDMA, 8, &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(block.getSize(), 20047u);
  EXPECT_LT(block.getPhysicalAddress() + block.getSize(), 0x100000000ULL);
  EXPECT_EQ(tMemBlockReferenceBase::busAddressToPointer(block.getPhysicalAddress() + 44, 4),
            block.getPointer() + 44);
  // The range asked for must fit whole: 20044 + 4 is 20048, one byte past the size of 20047, so
  // the lookup gives null.
  EXPECT_EQ(tMemBlockReferenceBase::busAddressToPointer(block.getPhysicalAddress() + 20044, 4), nullptr);

  const u64 user = block.mapMemoryToUserMode(&status);
  ASSERT_NE(user, 0u);
  EXPECT_NE(user, reinterpret_cast<std::uintptr_t>(block.getPointer()));
  std::memset(block.getPointer(), 0xAA, 16);
  EXPECT_EQ(reinterpret_cast<const u8*>(user)[15], 0xAA);
  reinterpret_cast<u8*>(user)[0] = 0x55;
  EXPECT_EQ(block.getPointer()[0], 0x55);
  EXPECT_EQ(block.userMappingCount(), 1u);

  // Unmapping takes the exact address that mapping returned. An address 4 bytes further in is
  // refused and the mapping stays, which is why the next unmap still succeeds.
  block.unmapMemoryFromUserMode(user + 4, &status);
  EXPECT_EQ(status, -50150);
  status = 0;
  block.unmapMemoryFromUserMode(user, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(block.userMappingCount(), 0u);
  const u64 before = tMemBlockReferenceBase::freedWhileMapped();
  block.free();
  EXPECT_EQ(tMemBlockReferenceBase::freedWhileMapped(), before);
  EXPECT_FALSE(block.isAllocated());
}

TEST(MemBlock, ABlockWithoutTheLowFlagLiesAbove4GiB) {
  tMemBlockReferenceBase block;
  i32 status = 0;
  block.allocate(64, 0, 8, &status);
  EXPECT_GE(block.getPhysicalAddress(), 0x100000000ULL);
}

TEST(MemBlock, FreeingAMappedBlockIsCountedAndRemovesTheMapping) {
  tMemBlockReferenceBase block;
  i32 status = 0;
  block.allocate(100, nKOSVA::kMemBlockForDMA, 8, &status);
  const u64 physical = block.getPhysicalAddress();
  block.mapMemoryToUserMode(&status);
  const u64 before = tMemBlockReferenceBase::freedWhileMapped();
  block.free();
  EXPECT_EQ(tMemBlockReferenceBase::freedWhileMapped(), before + 1);
  EXPECT_EQ(tMemBlockReferenceBase::busAddressToPointer(physical, 4), nullptr);
}

TEST(MemBlock, RefusalsLeaveNoBlock) {
  tMemBlockReferenceBase block;
  i32 status = 0;
  EXPECT_EQ(block.mapMemoryToUserMode(&status), 0u);
  EXPECT_EQ(status, -50004);
  status = 0;
  block.allocate(16, 0, 3, &status);
  EXPECT_EQ(status, -50150);
  status = 0;
  nKOSVA::tAllocationControl::failNth(1);
  block.allocate(16, 0, 8, &status);
  nKOSVA::tAllocationControl::reset();
  EXPECT_EQ(status, -50352);
  EXPECT_FALSE(block.isAllocated());
  status = 0;
  block.allocate(16, 0, 8, &status);
  // The block already holds memory from the call before, so a second allocate is refused.
  block.allocate(16, 0, 8, &status);
  EXPECT_EQ(status, -50150);
}

}  // namespace
