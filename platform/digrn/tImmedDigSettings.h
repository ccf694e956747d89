#pragma once
// Settings of an immediate-digital task: the port (device GUID, kImmedDigPrimName, port number), the
// task's lines and their mode, the levels to preset at commit, and whether commit leaves the lines
// as they are.
#include "platform/rslay/tGeneralIdentifier.h"
#include "platform/rslay/tPlainSettings.h"

namespace nDIGRN110 {

// Line modes.
inline constexpr u32 kLineModeInput = 0;
inline constexpr u32 kLineModeOutput = 1;

class tImmedDigSettings
    : public nRSLAY100::tPlainSettings<tImmedDigSettings, "nDIGRN110::tImmedDigSettings"> {
 public:
  nRSLAY100::tGeneralIdentifier identifier;
  u32 lineMask = 0;
  u32 lineMode = kLineModeInput;
  // At commit, the lines of presetWriteMask are written: their present levels, with those of
  // presetMask replaced by presetValues.
  u32 presetMask = 0;
  u32 presetValues = 0;
  u32 presetWriteMask = 0;
  u32 leaveLinesUnconfigured = 0;

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.identifier, self.lineMask, self.lineMode, self.presetMask, self.presetValues,
           self.presetWriteMask, self.leaveLinesUnconfigured);
  }
};

}  // namespace nDIGRN110
