#pragma once
// The task's event stream: supervisors register the event kinds they will report, and primitives'
// observers write software actions into it when an operation ends.
#include "platform/ertrc/tStatus2.h"
#include "platform/obmod/tObject.h"

namespace nRSLAY110 {

using nERTRC100::tStatus2;

enum tSoftwareEventKind : u32 {
  kEventKindDone = 1,
  kEventKindError = 2,
};

class iSoftwareAction {
 public:
  virtual ~iSoftwareAction() = default;
  virtual tSoftwareEventKind getKind() const = 0;
};

// Tells the task that the operation has ended.
class tSoftwareActionForIsDoneEvent final : public iSoftwareAction {
 public:
  explicit tSoftwareActionForIsDoneEvent(tStatus2&) {}
  tSoftwareEventKind getKind() const override { return kEventKindDone; }
};

// Tells the task why the operation ended: it carries the reported status.
class tSoftwareActionForStatusEvent final : public iSoftwareAction {
 public:
  tSoftwareActionForStatusEvent(const tStatus2& reported, tStatus2&) : reported_(reported) {}
  tSoftwareEventKind getKind() const override { return kEventKindError; }
  const tStatus2& getReported() const { return reported_; }

 private:
  tStatus2 reported_;
};

class iSoftwareActionStreamWritable
    : public nOBMOD100::tClassHead<iSoftwareActionStreamWritable,
                                   "nRSLAY110::iSoftwareActionStreamWritable"> {
 public:
  virtual void write(const iSoftwareAction& action, tStatus2& status) = 0;
  virtual void registerEvent(u32 kind, tStatus2& status) = 0;
  virtual void unregisterEvent(u32 kind, tStatus2& status) = 0;
};

}  // namespace nRSLAY110
