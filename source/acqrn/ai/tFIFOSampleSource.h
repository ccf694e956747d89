#pragma once
// What a transfer leaves in the board's device FIFO, as a place for the stream or the transfer
// coordinator to read from. The FIFO's read setting is the factor that converts counts of stream
// elements into FIFO reads; the counts here are bytes of the byte stream, so the source reads whole
// FIFO samples of the width the FIFO stores, whatever the factor. The empty source stands in where
// the FIFO is not to be read.
#include "platform/kosva/memory.h"
#include "platform/strma/iBufferWriteable.h"
#include "source/acqpm/ai/tBaseAIDeviceFIFOPrimitive.h"
#include "source/acqrn/ai/tBaseAIDeviceFIFOSupervisor.h"

namespace nACQRT100 {

class tFIFOSampleSource final : public nKOSVA::tAllocated, public nSTRMA100::iSampleSource {
 public:
  // Takes the primitive that `supervisor` holds and its read setting as the factor. -50004 without a
  // supervisor or a primitive; -50005 for a factor of 0. Nothing changes on an error.
  void link(const tBaseAIDeviceFIFOSupervisor* supervisor, tStatus2& status);
  void unlink() { fifo_ = nullptr; }
  nACQPM::tBaseAIDeviceFIFOPrimitive* getFIFO() const { return fifo_; }
  u32 getFactor() const { return factor_; }
  // The bytes of one FIFO sample, of the linked FIFO or, before a link, of the widest there is.
  u32 getSampleBytes() const { return sampleBytes_; }

  // Reads the whole samples that fit into `count` bytes; answers the bytes stored. -50004 without a
  // FIFO.
  u32 read(void* destination, u32 count, tStatus2& status) override;
  u32 pendingCount(tStatus2& /*status*/) override { return 0; }
  // One sample's bytes, or 0 when the FIFO is empty, absent or the status an error.
  u32 availableGranule(tStatus2& status) override;
  void notifyMoved(u32 /*count*/, tStatus2& /*status*/) override {}

 private:
  nACQPM::tBaseAIDeviceFIFOPrimitive* fifo_ = nullptr;
  u32 factor_ = 1;
  u32 sampleBytes_ = 4;
};

// The device FIFO supervisor at `key` in the map; -89000, and null, when there is none there.
tBaseAIDeviceFIFOSupervisor* findDeviceFIFOSupervisor(nRSLAY100::iPrimitiveSupervisorMap& map, u32 key,
                                                      tStatus2& status);

class tEmptySampleSource final : public nKOSVA::tAllocated, public nSTRMA100::iSampleSource {
 public:
  u32 read(void* /*destination*/, u32 /*count*/, tStatus2& /*status*/) override { return 0; }
  u32 pendingCount(tStatus2& /*status*/) override { return 0; }
  u32 availableGranule(tStatus2& /*status*/) override { return 0; }
  void notifyMoved(u32 /*count*/, tStatus2& /*status*/) override {}
};

}  // namespace nACQRT100
