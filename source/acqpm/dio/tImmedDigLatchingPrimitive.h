#pragma once
// A port as its latching pool offers it: reads answer the latched word through the caller's mask
// without touching the lines; writes, drive modes and power-up states go to the port unchanged. Nothing
// latches into the word on a register-level board, so it stays as built, 0.
#include "platform/digpm/iImmedDigPrim.h"

namespace nACQPM {

using nERTRC100::tStatus2;

class tImmedDigLatchingPrimitive final
    : public nOBMOD100::tClassHead<tImmedDigLatchingPrimitive, "nACQPM::tImmedDigLatchingPrimitive",
                                   nDIGPM100::iImmedDigPrim> {
 public:
  // The port (not owned) outlives the adaptor.
  explicit tImmedDigLatchingPrimitive(nDIGPM100::iImmedDigPrim* port) : port_(port) {}

  u32 read(u32 mask, u32& value, tStatus2& status) override {
    value = 0;
    if (status.isFatal()) return 0;
    value = latched_ & mask;
    return 1;
  }
  u32 write(u32 mask, u32 value, tStatus2& status) override { return port_->write(mask, value, status); }
  void configure(u32 mask, u32 mode, tStatus2& status) override { port_->configure(mask, mode, status); }
  void readDirect(u32 mask, u32& value, tStatus2& status) override { read(mask, value, status); }
  void initialize(const nDIGPM100::tLineGroupConfig* config, u32 useConfig, tStatus2& status) override {
    port_->initialize(config, useConfig, status);
  }

 private:
  nDIGPM100::iImmedDigPrim* port_;
  u32 latched_ = 0;
};

}  // namespace nACQPM
