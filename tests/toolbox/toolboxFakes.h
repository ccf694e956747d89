#pragma once
// Small fakes of the parts the toolbox works over. Each writes what it is asked into a shared log,
// and reports the code it was told to report, so a test reads the order of calls and the outcome.
#include <map>
#include <string>
#include <vector>

#include "platform/rslay/tPrimitiveSettings.h"
#include "source/toolbox/iLinker.h"
#include "source/toolbox/iReserver.h"

namespace nToolboxTest {

using nERTRC100::tStatus2;

using tLog = std::vector<std::string>;

// Reports `code` into the status, by the merge rule, unless the status is already an error.
inline void report(i32 code, tStatus2& status) {
  if (status.isNotFatal() && code != 0) status.raise(code);
}

// The life-cycle operations of a primitive; `results` holds the code an operation reports.
class tFakePrimitive {
 public:
  explicit tFakePrimitive(tLog& log) : log_(log) {}
  void commit(tStatus2& status) { call("commit", status); }
  void arm(tStatus2& status) { call("arm", status); }
  void start(tStatus2& status) { call("start", status); }
  void stop(tStatus2& status) { call("stop", status); }
  void disarm(tStatus2& status) { call("disarm", status); }
  void uncommit(tStatus2& status) { call("uncommit", status); }

  std::map<std::string, i32> results;

 private:
  void call(const std::string& name, tStatus2& status) {
    log_.push_back(name + (status.isFatal() ? "!" : ""));
    report(results[name], status);
  }
  tLog& log_;
};

class tFakeReserver : public nACQRT100::iReserver {
 public:
  tFakeReserver(std::string name, tLog& log, i32 reserveResult = 0, i32 releaseResult = 0)
      : name_(std::move(name)), log_(log), reserveResult_(reserveResult), releaseResult_(releaseResult) {}
  void reserve(tStatus2& status) override { call("reserve ", reserveResult_, status); }
  void release(tStatus2& status) override { call("release ", releaseResult_, status); }

 private:
  void call(const std::string& operation, i32 result, tStatus2& status) {
    if (status.isFatal()) return;
    log_.push_back(operation + name_);
    report(result, status);
  }
  std::string name_;
  tLog& log_;
  i32 reserveResult_;
  i32 releaseResult_;
};

class tFakeLinker : public nACQRT100::iLinker {
 public:
  tFakeLinker(std::string name, tLog& log) : name_(std::move(name)), log_(log) {}
  void link(nRSLAY100::iPrimitiveSupervisorMap&, tStatus2& status) override { call("link", status); }
  void linkResource(tStatus2& status) override { call("linkResource", status); }
  void unlinkResource(tStatus2& status) override { call("unlinkResource", status); }
  void unlink(tStatus2& status) override { call("unlink", status); }

  std::map<std::string, i32> results;

 private:
  void call(const std::string& operation, tStatus2& status) {
    if (status.isFatal()) return;
    log_.push_back(operation + " " + name_);
    report(results[operation], status);
  }
  std::string name_;
  tLog& log_;
};

class tFakeMap : public nRSLAY100::iPrimitiveSupervisorMap {
 public:
  nRSLAY100::iPrimitiveSupervisor* find(u32 index) override {
    auto found = supervisors.find(index);
    return found != supervisors.end() ? found->second : nullptr;
  }
  std::map<u32, nRSLAY100::iPrimitiveSupervisor*> supervisors;
};

// Settings that are never streamed or cloned.
template <class Self, nOBMOD100::tClassName kName>
class tFakeSettings : public nOBMOD100::tClassHead<Self, kName, nRSLAY100::tPrimitiveSettings> {
 public:
  void writeExternal(nOBMOD100::iObjectWriter&, i32&) const override {}
  void readExternal(nOBMOD100::iObjectReader&, i32&) override {}
  nOBMOD100::tObject* clone(i32&) const override { return nullptr; }
};

// A supervisor whose operations do nothing, for peers that are only looked up and asked.
class tFakeSupervisor : public nOBMOD100::tClassHead<tFakeSupervisor, "test::tFakeSupervisor",
                                                     nRSLAY100::iPrimitiveSupervisor> {
 public:
  void initialize(const nRSLAY100::tPrimitiveSettings*, nRSLAY100::iRuntimeFacade*, tStatus2&) override {}
  void deploy(const nRSLAY100::tPrimitiveSettings*, tStatus2&) override {}
  void link(nRSLAY100::iPrimitiveSupervisorMap&, tStatus2&) override {}
  void reserveResource(tStatus2&) override {}
  void linkResource(tStatus2&) override {}
  void unlinkResource(tStatus2&) override {}
  void releaseResource(tStatus2&) override {}
  void unlink(tStatus2&) override {}
  void control(u32, nRSLAY100::iControlParameterBlock*, nRSLAY100::iControlParameterBlock*,
               tStatus2&) override {}
  void requestCancel(tStatus2&) override {}
  void commitCancel(tStatus2&) override {}
};

// A peer supervisor that hands out its buffer.
class tBufferSupervisor
    : public nOBMOD100::tClassHead<tBufferSupervisor, "test::tBufferSupervisor", tFakeSupervisor> {
 public:
  int* getBuffer(tStatus2& status) {
    report(bufferResult, status);
    return &buffer;
  }
  int buffer = 0;
  i32 bufferResult = 0;
};

}  // namespace nToolboxTest
