#pragma once
// The correlated digital interrupt transfers' way into the task's stream buffer. The input mover makes
// the buffer pull bytes from the input FIFO; the output mover makes the buffer deliver bytes into the
// output FIFO. The FIFO moves whole words of bytesPerSample bytes while the buffer counts bytes, so a
// word split at the end of the buffer's storage is kept in a carry and finished by the next piece.
// Called at interrupt level: they allocate nothing.
#include "platform/strma/iBufferReadable.h"
#include "platform/strma/iBufferWriteable.h"
#include "source/acqpm/cdio/iCDIOTransferPeers.h"
#include "source/acqpm/cdio/tBaseCDI_FIFOPrimitive.h"
#include "source/acqpm/cdio/tBaseCDO_FIFOPrimitive.h"

namespace nACQRT100 {

using nERTRC100::tStatus2;

// The bytes of a FIFO word that one piece did not take.
struct tWordCarry {
  u8 bytes[4] = {};
  u32 count = 0;
  u32 next = 0;
};

class tCDIDataMover final : public nKOSVA::tAllocated,
                            public nACQPM::iCDIODataMover,
                            private nSTRMA100::iSampleSource {
 public:
  // Both null while unlinked: the mover then moves nothing.
  void link(nSTRMA100::iBufferWriteable<u8>* buffer, nACQPM::tBaseCDI_FIFOPrimitive* fifo);
  void unlink() { link(nullptr, nullptr); }
  u32 move(u32 byteCount, tStatus2& status) override;
  void end(const tStatus2& endStatus, tStatus2& status) override;

 private:
  u32 read(void* destination, u32 count, tStatus2& status) override;
  u32 pendingCount(tStatus2&) override { return 0; }
  u32 availableGranule(tStatus2&) override { return 0; }
  void notifyMoved(u32, tStatus2&) override {}

  nSTRMA100::iBufferWriteable<u8>* buffer_ = nullptr;
  nACQPM::tBaseCDI_FIFOPrimitive* fifo_ = nullptr;
  tWordCarry carry_;
};

class tCDODataMover final : public nKOSVA::tAllocated,
                            public nACQPM::iCDIODataMover,
                            private nSTRMA100::iByteSink {
 public:
  void link(nSTRMA100::iBufferReadable<u8>* buffer, nSTRMA100::iReadable<u8>* readable,
            nACQPM::tBaseCDO_FIFOPrimitive* fifo);
  void unlink() { link(nullptr, nullptr, nullptr); }
  u32 move(u32 byteCount, tStatus2& status) override;
  void end(const tStatus2& endStatus, tStatus2& status) override;

 private:
  u32 write(const u8* data, u32 count, tStatus2& status) override;
  u32 writeOne(const u8* data, tStatus2& status) override { return write(data, 1, status); }

  nSTRMA100::iBufferReadable<u8>* buffer_ = nullptr;
  nSTRMA100::iReadable<u8>* readable_ = nullptr;
  nACQPM::tBaseCDO_FIFOPrimitive* fifo_ = nullptr;
  tWordCarry carry_;
};

}  // namespace nACQRT100
