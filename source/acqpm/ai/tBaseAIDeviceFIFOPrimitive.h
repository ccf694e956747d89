#pragma once
// The analog-input sample FIFO of a board: its data condition and threshold, its status, reading and
// clearing it, and its two interrupt sources offered to the transfer primitives: errors on list A,
// data on list B. Start and stop are refused: the FIFO runs while the timing controller runs.
#include <array>

#include "platform/kosva/tSync.h"
#include "source/acqpm/tInterruptAdaptorPair.h"
#include "source/acqpm/tListenerList.h"
#include "source/acqpm/tPrimitive.h"
#include "source/records/tOrvikBoardDescription.h"

namespace nACQPM {

// The six FIFO settings as the supervisor deploys them: the data condition, the threshold selector
// (0 empty, 1 half, 2 full), three words kept for the readers, and the read factor (all ones: the
// board's).
struct tAIDeviceFIFOConfig {
  std::array<u32, 6> words{0, 0, 1, 0, 0, 0xFFFFFFFF};
  u32 dataCondition() const { return words[0]; }
  u32 thresholdSelector() const { return words[1]; }
  u32 readFactor() const { return words[5]; }
  bool operator==(const tAIDeviceFIFOConfig&) const = default;
};

class tBaseAIDeviceFIFOPrimitive
    : public nOBMOD100::tClassHead<tBaseAIDeviceFIFOPrimitive, "nACQPM::tBaseAIDeviceFIFOPrimitive",
                                   tPrimitive>,
      protected iInterruptPairOwner {
 public:
  ~tBaseAIDeviceFIFOPrimitive() override = default;

  virtual bool isValid() const;
  virtual void configure(const tAIDeviceFIFOConfig& config, tStatus2& status);
  // Start and stop belong to the timing controller.
  void start(tStatus2& status) override { refuse(status); }
  void stop(tStatus2& status) override { refuse(status); }
  // The data condition 0 to 2; all ones under an error.
  virtual u32 getDataCondition(tStatus2& status) = 0;
  virtual void setDataCondition(u32 value, tStatus2& status, u32 apply) = 0;
  virtual void setThreshold(u32 threshold, tStatus2& status, u32 apply) = 0;
  // Status bits, each read fresh; 0 under an error.
  virtual u32 readStatusBit10(tStatus2& status) = 0;
  virtual u32 isEmpty(tStatus2& status) = 0;
  virtual u32 isFull(tStatus2& status) = 0;
  virtual u32 isHalfFull(tStatus2& status) = 0;
  virtual void enableDataInterrupt(tStatus2& status) = 0;
  virtual void disableDataInterrupt(tStatus2* status) = 0;
  // Reads up to `count` samples into `destination` (u32 elements for 32-bit samples, else u16);
  // answers how many were stored before an error.
  virtual u32 readSamples(void* destination, u32 count, tStatus2& status) = 0;
  virtual bool readSample(void* destination, tStatus2& status) {
    return readSamples(destination, 1, status) == 1;
  }
  virtual void clear(tStatus2& status) = 0;
  virtual void refusedOperation(u32 /*argument*/, tStatus2& status) { refuse(status); }
  virtual void applyConfiguration(tStatus2& status) = 0;
  virtual void enableErrorInterrupt(tStatus2& status) = 0;
  virtual void disableErrorInterrupt(tStatus2* status) = 0;

  // A new listener needs a fresh commit to be connected.
  void addErrorListener(iPrimitiveListener* listener, tStatus2& status);
  void addDataListener(iPrimitiveListener* listener, tStatus2& status);
  // Removal too asks for a fresh commit, which connects only the lists still listened to.
  void removeErrorListener(iPrimitiveListener* listener, tStatus2& status);
  void removeDataListener(iPrimitiveListener* listener, tStatus2& status);

  // Whether data can be read, by the test the threshold selected.
  u32 isDataAvailable(tStatus2& status) { return (this->*dataAvailable_)(status); }
  const tAIDeviceFIFOConfig& config() const { return config_; }
  u32 fifoSize() const { return fifoSize_; }
  // The bytes readSamples stores per sample.
  u32 sampleBytes() const { return descriptor_ != nullptr && descriptor_->sampleFormat == 4 ? 4 : 2; }
  u32 threshold() const { return threshold_; }
  u32 lifeCycle() const { return lifeCycle_.get(); }
  u32 isErrorConnected() const { return errorPair_.isConnected(); }
  u32 isDataConnected() const { return dataPair_.isConnected(); }
  // Set while an immediate DMA transfer takes the FIFO's samples, cleared when it lets go.
  void setDMAClaim(u32 value) { words_[1] = value; }
  u32 dmaClaim() const { return words_[1]; }

 protected:
  static constexpr u32 kErrorPair = 0, kDataPair = 1;
  using tDataTest = u32 (tBaseAIDeviceFIFOPrimitive::*)(tStatus2&);

  // The class head constructs bases by default; the derived constructor calls initialize first.
  tBaseAIDeviceFIFOPrimitive() = default;
  void initialize(const nACQRT100::tAIFIFODescription* descriptor, tStatus2& status);
  u32 isNotEmpty(tStatus2& status) { return isEmpty(status) == 0 ? 1 : 0; }

  const nACQRT100::tAIFIFODescription* descriptor_ = nullptr;
  tAIDeviceFIFOConfig config_;
  u32 fifoSize_ = 0;
  // Read by the handlers while the configuration path changes it.
  nKOSVA::tSyncAtomicU32 lifeCycle_{0};
  u32 threshold_ = 0;
  std::array<u32, 2> words_{};
  tDataTest dataAvailable_ = &tBaseAIDeviceFIFOPrimitive::isNotEmpty;
  tInterruptAdaptorPair errorPair_{*this, kErrorPair};
  tInterruptAdaptorPair dataPair_{*this, kDataPair};
  tListenerList errorListeners_;
  tListenerList dataListeners_;
};

}  // namespace nACQPM
