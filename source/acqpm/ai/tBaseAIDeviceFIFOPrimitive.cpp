#include "source/acqpm/ai/tBaseAIDeviceFIFOPrimitive.h"

namespace nACQPM {

void tBaseAIDeviceFIFOPrimitive::initialize(const nACQRT100::tAIFIFODescription* descriptor,
                                            tStatus2& status) {
  descriptor_ = descriptor;
  fifoSize_ = descriptor != nullptr ? descriptor->size : 0;
  if (status.isNotFatal()) {
    errorListeners_.reserve(3);
    dataListeners_.reserve(3);
  }
  lifeCycle_.set(1);
}

bool tBaseAIDeviceFIFOPrimitive::isValid() const {
  const u32 word = lifeCycle_.get();
  return word >= 1 && word <= 3 && descriptor_ != nullptr;
}

void tBaseAIDeviceFIFOPrimitive::configure(const tAIDeviceFIFOConfig& config, tStatus2& status) {
  if (status.isFatal()) return;
  if (&config != &config_) config_ = config;
  setDataCondition(config_.dataCondition(), status, 0);
  if (status.isNotFatal()) {
    const u32 selector = config_.thresholdSelector();
    const u32 threshold = selector == 0   ? 0
                          : selector == 1 ? fifoSize_ / 2
                          : selector == 2 ? fifoSize_
                                          : 0xFFFFFFFF;
    setThreshold(threshold, status, 0);
  }
  if (config_.words[5] == 0xFFFFFFFF && descriptor_ != nullptr) config_.words[5] = descriptor_->readFallback;
}

void tBaseAIDeviceFIFOPrimitive::addErrorListener(iPrimitiveListener* listener, tStatus2& status) {
  errorListeners_.add(listener, status);
  lifeCycle_.set(1);
}

void tBaseAIDeviceFIFOPrimitive::addDataListener(iPrimitiveListener* listener, tStatus2& status) {
  dataListeners_.add(listener, status);
  lifeCycle_.set(1);
}

void tBaseAIDeviceFIFOPrimitive::removeErrorListener(iPrimitiveListener* listener, tStatus2& status) {
  errorListeners_.remove(listener, status);
  lifeCycle_.set(1);
}

void tBaseAIDeviceFIFOPrimitive::removeDataListener(iPrimitiveListener* listener, tStatus2& status) {
  dataListeners_.remove(listener, status);
  lifeCycle_.set(1);
}

}  // namespace nACQPM
