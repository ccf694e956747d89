#pragma once
// The only way the module touches a memory-mapped register. Each call is exactly one access of the
// stated width at the given address, which the caller has taken from a mapped window; nothing is
// checked, aligned or translated. A write is followed by a full memory barrier, so it reaches the
// device before any later access of the caller; a read has no barrier. They hold no state and may be
// called from any thread and at interrupt level.
//
// The definitions are chosen at link time: the shared library links the hardware accesses, the tests
// and the host program link accesses that reach a virtual board.
#include "platform/kosva/kosvaTypes.h"

void mmioWrite8(volatile void* address, u8 value);
void mmioWrite16(volatile void* address, u16 value);
void mmioWrite32(volatile void* address, u32 value);
u8 mmioRead8(const volatile void* address);
u16 mmioRead16(const volatile void* address);
u32 mmioRead32(const volatile void* address);
