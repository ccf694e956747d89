// The register access functions of the test programs and the host program: each access reaches the
// virtual board whose register space holds the address.
#include "simulator/tMappedSpace.h"

using nACQSIM::tMappedSpace;

void mmioWrite8(volatile void* address, u8 value) { tMappedSpace::write(address, 8, value); }
void mmioWrite16(volatile void* address, u16 value) { tMappedSpace::write(address, 16, value); }
void mmioWrite32(volatile void* address, u32 value) { tMappedSpace::write(address, 32, value); }
u8 mmioRead8(const volatile void* address) { return static_cast<u8>(tMappedSpace::read(address, 8)); }
u16 mmioRead16(const volatile void* address) { return static_cast<u16>(tMappedSpace::read(address, 16)); }
u32 mmioRead32(const volatile void* address) { return tMappedSpace::read(address, 32); }
