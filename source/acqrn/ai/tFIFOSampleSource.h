#pragma once
// What a transfer leaves in the board's device FIFO, as a place for the stream or the transfer
// coordinator to read from. The FIFO's read setting is the factor that converts counts of stream
// elements into FIFO reads: a read of n elements takes n / factor FIFO units and answers the units
// times the factor. The stream counts bytes and each unit stores one sample of the FIFO's width, so
// the factor must be that width. The empty source stands in where the FIFO is not to be read.
#include "platform/kosva/memory.h"
#include "platform/strma/iBufferWriteable.h"
#include "source/acqpm/ai/tBaseAIDeviceFIFOPrimitive.h"
#include "source/acqrn/ai/tBaseAIDeviceFIFOSupervisor.h"

namespace nACQRT100 {

class tFIFOSampleSource final : public nKOSVA::tAllocated, public nSTRMA100::iSampleSource {
 public:
  // Takes the primitive that `supervisor` holds and its read setting as the factor. -50004 without a
  // supervisor or a primitive; -50005 for a factor other than the bytes of one FIFO sample: 0 would
  // read nothing, a smaller one would store more than the piece of the stream it was given, a larger
  // one would leave part of that piece unwritten. Nothing changes on an error.
  void link(const tBaseAIDeviceFIFOSupervisor* supervisor, tStatus2& status);
  void unlink() { fifo_ = nullptr; }
  nACQPM::tBaseAIDeviceFIFOPrimitive* getFIFO() const { return fifo_; }
  u32 getFactor() const { return factor_; }

  // Reads `count` / factor FIFO units; answers the units read times the factor. -50004 without a
  // FIFO.
  u32 read(void* destination, u32 count, tStatus2& status) override;
  u32 pendingCount(tStatus2& /*status*/) override { return 0; }
  // The factor, or 0 when the FIFO is empty, absent or the status an error.
  u32 availableGranule(tStatus2& status) override;
  void notifyMoved(u32 /*count*/, tStatus2& /*status*/) override {}

 private:
  nACQPM::tBaseAIDeviceFIFOPrimitive* fifo_ = nullptr;
  u32 factor_ = 1;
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
