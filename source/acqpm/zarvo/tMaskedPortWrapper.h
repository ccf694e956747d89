#pragma once
// A port seen through a mask: reads answer the port's value AND the caller's mask, whatever the port
// answered for other lines; everything else goes to the port unchanged.
#include "platform/digpm/iImmedDigPrim.h"

namespace nACQPM {

using nERTRC100::tStatus2;

class tMaskedPortWrapper final
    : public nOBMOD100::tClassHead<tMaskedPortWrapper, "nACQPM::tMaskedPortWrapper",
                                   nDIGPM100::iImmedDigPrim> {
 public:
  // The port (not owned) outlives the wrapper.
  explicit tMaskedPortWrapper(nDIGPM100::iImmedDigPrim* port) : port_(port) {}

  u32 read(u32 mask, u32& value, tStatus2& status) override {
    const u32 answer = port_->read(mask, value, status);
    value &= mask;
    return answer;
  }
  u32 write(u32 mask, u32 value, tStatus2& status) override { return port_->write(mask, value, status); }
  void configure(u32 mask, u32 mode, tStatus2& status) override { port_->configure(mask, mode, status); }
  void readDirect(u32 mask, u32& value, tStatus2& status) override {
    port_->readDirect(mask, value, status);
    value &= mask;
  }
  void initialize(const nDIGPM100::tLineGroupConfig* config, u32 useConfig, tStatus2& status) override {
    port_->initialize(config, useConfig, status);
  }

 private:
  nDIGPM100::iImmedDigPrim* port_;
};

}  // namespace nACQPM
