/*
 * Packs the settings into one block for the primitive; deploying settings and reserving a
 * primitive both lead here, and without a primitive nothing happens.
 */
#include "source/acqrn/ai/tBaseAIDeviceFIFOSupervisor.h"

namespace nACQRT100 {

tBaseAIDeviceFIFOSupervisor::tBaseAIDeviceFIFOSupervisor() { setUpAI({}); }

void tBaseAIDeviceFIFOSupervisor::configurePrimitive(tStatus2& status) {
  nACQPM::tBaseAIDeviceFIFOPrimitive* primitive = getPrimitive();
  if (status.isFatal() || primitive == nullptr) return;
  const tAIDeviceFIFOSettings& settings = getSettings();
  nACQPM::tAIDeviceFIFOConfig config;
  // Position matters: fifoMode is the first word and blockSize the sixth.
  config.words = {static_cast<u32>(settings.fifoMode),
                  static_cast<u32>(settings.threshold),
                  settings.word3,
                  settings.word4,
                  settings.word5,
                  settings.blockSize};
  primitive->configure(config, status);
}

}  // namespace nACQRT100
