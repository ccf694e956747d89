#pragma once
// Static digital I/O on the programmable-function (PFI) lines of the second family's boards. Besides
// the lines of the port, a task takes the lines' terminals "PFI0" to "PFI15" from the routing pool, so
// that no route drives them meanwhile. Boards whose connector has fewer lines with fixed directions
// map the task's line indexes to PFI indexes, one table for input and one for output lines.
#include "platform/digrn/iDigitalLineReserver.h"
#include "platform/digrn/tImmedDigSup.h"
#include "platform/obmod/tGUID.h"

namespace nACQRT100 {

using nERTRC100::tStatus2;

inline constexpr u32 kPFILineCount = 16;
// "PFI0" to "PFI15", by PFI index.
extern const char* const kPFITerminalNames[kPFILineCount];

// Reserves the terminals of a task's lines. A terminal that another holds: -200022 naming the device
// and that terminal, and the terminals taken before it are given back. With a map, a line beyond it:
// -50005 before anything is reserved; the release skips such lines.
class tZarvoPFIDigReserver final : public nDIGRN100::iDigitalLineReserver {
 public:
  tZarvoPFIDigReserver(const nOBMOD100::tGUID& device, const u32* map, u32 mapCount)
      : device_(device), map_(map), mapCount_(mapCount) {}

  void reserve(u32 lineMask, tStatus2& status) override;
  // Every line is released, also after a failure; the failures are merged.
  void release(u32 lineMask, tStatus2& status) override;

 private:
  u32 lineCount() const { return map_ != nullptr ? mapCount_ : kPFILineCount; }
  const char* terminalOf(u32 line) const { return kPFITerminalNames[map_ != nullptr ? map_[line] : line]; }

  nOBMOD100::tGUID device_;
  const u32* map_;
  u32 mapCount_;
};

// Reserves lines of the board's port 0 by mask in the resource pool, for the chassis link's routing.
class tZarvoFixedDirectionDigReserver final : public nDIGRN100::iDigitalLineReserver {
 public:
  explicit tZarvoFixedDirectionDigReserver(const nOBMOD100::tGUID& device) : device_(device) {}

  void reserve(u32 lineMask, tStatus2& status) override;
  void release(u32 lineMask, tStatus2& status) override;

 private:
  nOBMOD100::tGUID device_;
};

// Line i is PFI i. The terminals are taken with the lines, unless the task reads its lines as they
// are (mode 0 with the lines left unconfigured).
class tZarvoPFIDigSupervisor
    : public nOBMOD100::tClassHead<tZarvoPFIDigSupervisor, "nACQRT100::tZarvoPFIDigSupervisor",
                                   nDIGRN110::tImmedDigSup> {
 public:
  // A refused terminal gives the lines back.
  void reserveResource(tStatus2& status) override;
  // Gives back the lines and the terminals this task took, whatever the status holds.
  void releaseResource(tStatus2& status) override;

 protected:
  void setMaps(const u32* input, u32 inputCount, const u32* output, u32 outputCount);

 private:
  bool takesTerminals() const {
    return !(lineMode_ == nDIGRN110::kLineModeInput && leaveLinesUnconfigured_ != 0);
  }
  tZarvoPFIDigReserver reserverOfTask() const;

  u32 inputMapCount_ = 0;
  const u32* inputMap_ = nullptr;
  u32 outputMapCount_ = 0;
  const u32* outputMap_ = nullptr;
  u32 reservedTerminals_ = 0;
};

// Lines of fixed direction: commit makes the enabled lines outputs (mode 1) or the other task lines
// inputs; every other code is refused with -50256.
class tZarvoFixedDirectionDigSupervisor
    : public nOBMOD100::tClassHead<tZarvoFixedDirectionDigSupervisor,
                                   "nACQRT100::tZarvoFixedDirectionDigSupervisor", tZarvoPFIDigSupervisor> {
 public:
  // Commit without the port: -224629.
  void control(u32 code, nRSLAY100::iControlParameterBlock* inBlock,
               nRSLAY100::iControlParameterBlock* outBlock, tStatus2& status) override;
};

// Inputs on PFI 0-5, outputs on PFI 6-9.
class tZarvo37PinDigSupervisor final
    : public nOBMOD100::tClassHead<tZarvo37PinDigSupervisor, "nACQRT100::tZarvo37PinDigSupervisor",
                                   tZarvoFixedDirectionDigSupervisor> {
 public:
  tZarvo37PinDigSupervisor();
};

// Inputs on PFI 0-3 and 8-11, outputs on PFI 4-7 and 12-15.
class tPyrrinDigSupervisor final
    : public nOBMOD100::tClassHead<tPyrrinDigSupervisor, "nACQRT100::tPyrrinDigSupervisor",
                                   tZarvoFixedDirectionDigSupervisor> {
 public:
  tPyrrinDigSupervisor();
};

}  // namespace nACQRT100
