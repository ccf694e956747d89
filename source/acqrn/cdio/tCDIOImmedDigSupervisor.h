#pragma once
// Software-timed access to the correlated lines of a PCI or PXI board: the digital runtime's
// immediate-digital supervisor, which also reserves the lines' static port ("ImmedDigWriteRedirector")
// and attaches it to the reserved port, so that the task's writes go out through the output FIFO.
// Commit configures and presets the lines through the static port; uncommit leaves them as they are.
#include "platform/digrn/tImmedDigSup.h"
#include "source/acqpm/cdio/iCDIOStaticPort.h"

namespace nACQRT100 {

using nERTRC100::tStatus2;

class tCDIOImmedDigSupervisor final
    : public nOBMOD100::tClassHead<tCDIOImmedDigSupervisor, "nACQRT100::tCDIOImmedDigSupervisor",
                                   nDIGRN110::tImmedDigSup> {
 public:
  // The static port after the lines: a pool of another class -89000, a pool without a port -88708,
  // and the pool is handed back; the lines stay reserved until releaseResource.
  void reserveResource(tStatus2& status) override;
  // The static port first, then the lines; whatever the status holds.
  void releaseResource(tStatus2& status) override;
  // 1: without the port or the static port -50150; 4: nothing; 256 and 257: without a block or the
  // static port -50004, a block under 4 bytes -50150; other codes go to the base.
  void control(u32 code, nRSLAY100::iControlParameterBlock* inBlock,
               nRSLAY100::iControlParameterBlock* outBlock, tStatus2& status) override;

  nACQPM::iCDIOStaticPort* getWriteRedirector() const { return writeRedirector_; }

 private:
  nRSLAY100::tGeneralIdentifier redirectorIdentifier(tStatus2& status) const;
  void commit(tStatus2& status);

  nACQPM::iCDIOStaticPort* writeRedirector_ = nullptr;
};

}  // namespace nACQRT100
