#pragma once
// Converts between the analog-output FIFO's 16-bit samples and the byte counts of the stream and DMA
// side: the FIFO asks it for samples, it asks the linked stream buffer to deliver the bytes into the
// FIFO, and it hands the generation's final status to the stream or to the DMA transfer. Its calls
// come from interrupt level and allocate nothing.
#include "platform/dmaco/iDMATransferCoordinatorSupervisor.h"
#include "platform/rslay/tGeneralIdentifier.h"
#include "platform/strma/iBufferReadable.h"
#include "source/acqpm/ao/tBaseAO_FIFOPrimitive.h"

namespace nACQRT100 {

using nERTRC100::tStatus2;

class tAO_FIFOSampleAdaptor final : public nKOSVA::tAllocated,
                                    public nACQPM::iAOSampleSource,
                                    private nSTRMA100::iByteSink {
 public:
  // Where the final status goes: the DMA transfer, or the stream.
  static constexpr u32 kModeDMA = 0;
  static constexpr u32 kModeStream = 1;

  explicit tAO_FIFOSampleAdaptor(const nRSLAY100::tGeneralIdentifier& identifier) {
    identifier_ = identifier;
  }
  ~tAO_FIFOSampleAdaptor() override = default;
  tAO_FIFOSampleAdaptor(const tAO_FIFOSampleAdaptor&) = delete;
  tAO_FIFOSampleAdaptor& operator=(const tAO_FIFOSampleAdaptor&) = delete;

  // Samples the stream delivered into the FIFO; 0 without a stream.
  u32 fillFIFO(u32 count, tStatus2& status) override;
  u32 fillOne(tStatus2& status) override;
  // The status goes on with a scratch status of its own: the FIFO hears nothing back.
  void reportFinalStatus(const tStatus2& finalStatus) override;

  void linkDMA(nDMACO100::iCompletionSink* transfer);
  void linkStream(nSTRMA100::iReadable<u8>* readable, nSTRMA100::iBufferReadable<u8>* bufferReadable,
                  nACQPM::tBaseAO_FIFOPrimitive* fifo);
  u32 getMode() const { return mode_; }

 private:
  u32 write(const u8* data, u32 count, tStatus2& status) override;
  u32 writeOne(const u8* data, tStatus2& status) override;

  nACQPM::tBaseAO_FIFOPrimitive* fifo_ = nullptr;
  nSTRMA100::iReadable<u8>* readable_ = nullptr;
  nSTRMA100::iBufferReadable<u8>* bufferReadable_ = nullptr;
  nDMACO100::iCompletionSink* transfer_ = nullptr;
  u32 mode_ = kModeStream;
  nRSLAY100::tGeneralIdentifier identifier_;
};

}  // namespace nACQRT100
