/*
 * Connects a data mover to the stream buffer and the FIFO for linkResource, and clears and
 * prefills the output FIFO when control gets the arm code.
 */
#include "source/acqrn/cdio/tCorrelatedInterruptTransferSupervisor.h"

namespace nACQRT100 {

void tCDIInterruptTraits::linkMover(tMover& mover, nRSLAY100::iPrimitiveSupervisor* source,
                                    nACQPM::tBaseCDI_FIFOPrimitive* fifo, tStatus2& status) {
  // The cast goes unchecked because linkResource has already refused a source of another class.
  nSTRMA100::iBufferWriteable<u8>* buffer = nOBMOD100::cast<tSourceSupervisor>(source)->getBuffer(status);
  if (buffer == nullptr && status.isNotFatal()) status.raise(nERTRC100::kStatusMissingObject);
  if (status.isNotFatal()) mover.link(buffer, fifo);
}

void tCDOInterruptTraits::linkMover(tMover& mover, nRSLAY100::iPrimitiveSupervisor* source,
                                    nACQPM::tBaseCDO_FIFOPrimitive* fifo, tStatus2& status) {
  nSTRMA100::iBufferReadable<u8>* buffer =
      nOBMOD100::cast<tSourceSupervisor>(source)->getBufferReadable(status);
  if (buffer == nullptr && status.isNotFatal()) status.raise(nERTRC100::kStatusMissingObject);
  auto* readable = nOBMOD100::cast<nSTRMA100::iReadablePrimitiveSupervisor<u8>>(source);
  // A source without this second interface is linked with a null ending.
  nSTRMA100::iReadable<u8>* ending = readable != nullptr ? readable->getReadable(status) : nullptr;
  if (status.isNotFatal()) mover.link(buffer, ending, fifo);
}

void tCDOInterruptTraits::arm(tPrimitive& primitive, tMover& mover, tStatus2& status) {
  nACQPM::tBaseCDO_FIFOPrimitive* fifo = primitive.fifo();
  if (fifo == nullptr) return status.raise(nERTRC100::kStatusMissingObject);
  fifo->clearFIFO(status);
  primitive.emptied = 0;
  const u32 bytesPerSample = fifo->bytesPerSample();
  // Widened to 64 bits so that the range check works: 0x40000000 samples of 4 bytes give 2^32,
  // which would wrap to 0 in 32 bits.
  const u64 bytes = u64(primitive.prefillSamples) * bytesPerSample;
  if (bytes > 0xFFFFFFFF) return status.raise(nERTRC100::kStatusValueOutOfRange);
  const u32 moved = bytes != 0 ? mover.move(u32(bytes), status) : 0;
  // Counts whole samples: 10 bytes moved at 4 bytes per sample give 2.
  primitive.samplesMoved = bytesPerSample != 0 ? moved / bytesPerSample : 0;
  primitive.completionPending = 0;
}

}  // namespace nACQRT100
