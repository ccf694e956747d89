#include "source/records/tDigitizerConfig.h"

namespace nACQRT100 {

tDigitizerConfig::tDigitizerConfig() {
  generalBlock.fill({0, 8, 12, 16, 20, 24}, 1);
  generalBlock.fill({4, 40}, 2);
  for (u32 entry = 0; entry < 4; ++entry) {
    triggerSourceBlock.putU32(16 * entry + 8, 2);
    triggerSourceBlock.putU32(16 * entry + 12, 3);
  }
  for (u32 k = 0; k < 8; ++k) {
    triggerSourceBlock.putU32(64 + 20 * k + 4, 1);
    triggerSourceBlock.putU32(64 + 20 * k + 12, 15);
  }

  tByteBlock<240>& h = horizontalBlock;
  h.fill({0, 100, 108, 128, 132, 136, 144, 148, 152, 156, 208, 212, 228, 232}, 1);
  h.putU32(8, 10001);
  h.putU32(12, 10000);
  h.fill({16, 20}, 100000);
  h.put<u64>(24, 1);
  h.fill({32, 36, 224}, 512);
  h.putU32(88, 2);
  h.fill({92, 96}, 4);
  h.put<u64>(168, 1);
  h.put<u64>(176, 1);
  h.putU32(220, 800);

  tByteBlock<160>& a = acquisitionBlock;
  a.fill({0, 4, 20, 44, 48, 144, 148, 152}, 1);
  a.fill({8, 16}, 4);
  a.putU32(24, 2);
  a.put<u64>(64, 10000000);
  a.put<u64>(72, 200000);
  a.put<u64>(80, 100000000);

  tByteBlock<72>& t = triggerBlock;
  t.fill({0, 4}, 2048);
  t.fill({8, 16}, 2);
  t.fill({12, 24, 28, 32, 44, 48}, 1);
  t.putU32(40, 4);
  t.putU32(60, 8);
  t.putU32(64, 32);

  extensionBlock.putU32(0, 1);
}

}  // namespace nACQRT100
