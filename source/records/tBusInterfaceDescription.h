#pragma once
// The bus-interface block of a board description: whether the board's bus-interface chip runs DMA
// channels, and how many.
#include "platform/kosva/kosvaTypes.h"

namespace nACQRT100 {

struct tBusInterfaceDescription {
  // Null or pointing at 0 when the board has no bus-interface DMA channels.
  const u32* dmaFlag = nullptr;
  i32 dmaChannelCount = 0;

  bool hasDmaChannels() const { return dmaFlag != nullptr && *dmaFlag != 0; }
};

}  // namespace nACQRT100
