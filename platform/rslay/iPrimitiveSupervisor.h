#pragma once
// The framework's supervisor interface and the objects a supervisor is handed: its settings, the
// facade of the running task, the map of the task's other supervisors and control parameter blocks.
#include "platform/ertrc/tStatus2.h"
#include "platform/obmod/iExternalizable.h"

namespace nRSLAY100 {

using nERTRC100::tStatus2;
class tPrimitiveSettings;
class iPrimitiveSupervisor;

// The task's supervisors by their 32-bit index.
class iPrimitiveSupervisorMap {
 public:
  virtual ~iPrimitiveSupervisorMap() = default;
  // The supervisor with that index, or null.
  virtual iPrimitiveSupervisor* find(u32 index) = 0;
};

// The running task as its supervisors see it.
class iRuntimeFacade {
 public:
  virtual ~iRuntimeFacade() = default;
  // The task's object of that class (an event writable, a stream, ...), or null.
  virtual nOBMOD100::tObject* getObject(const nOBMOD100::tClass& type) = 0;
  // Whether a wait for the next sample clock that a supervisor offers its caller is to run now;
  // nonzero runs it, and endSampleClockWait follows. A task without such a policy lets every wait run.
  virtual u32 beginSampleClockWait(tStatus2& status) { return status.isFatal() ? 0 : 1; }
  virtual void endSampleClockWait(tStatus2& /*status*/) {}
};

// The block passed in and out of control: read through its reader face, written through its writer
// face. Reading or writing past its end reports 88800, a warning the caller turns into -50150.
class iControlParameterBlock : public nOBMOD100::iObjectReader, public nOBMOD100::iObjectWriter {
 public:
  virtual const u8* getData() const = 0;
  // The same bytes, for an operation that fills an output block in place.
  virtual u8* getWritableData() = 0;
  virtual u32 getSize() const = 0;
};

class iPrimitiveSupervisor
    : public nOBMOD100::tClassHead<iPrimitiveSupervisor, "nRSLAY100::iPrimitiveSupervisor"> {
 public:
  virtual void initialize(const tPrimitiveSettings* settings, iRuntimeFacade* runtimeFacade,
                          tStatus2& status) = 0;
  virtual void deploy(const tPrimitiveSettings* settings, tStatus2& status) = 0;
  virtual void link(iPrimitiveSupervisorMap& map, tStatus2& status) = 0;
  virtual void reserveResource(tStatus2& status) = 0;
  virtual void linkResource(tStatus2& status) = 0;
  virtual void unlinkResource(tStatus2& status) = 0;
  virtual void releaseResource(tStatus2& status) = 0;
  virtual void unlink(tStatus2& status) = 0;
  virtual void control(u32 code, iControlParameterBlock* inBlock, iControlParameterBlock* outBlock,
                       tStatus2& status) = 0;
  virtual void requestCancel(tStatus2& status) = 0;
  virtual void commitCancel(tStatus2& status) = 0;
};

}  // namespace nRSLAY100
