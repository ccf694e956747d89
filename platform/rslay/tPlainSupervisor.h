#pragma once
// The base of the framework's own supervisors (buffers, channels, coordinators, schedulers): initialize
// deploys, deploy keeps a copy of the settings of its class (-89000 for another class) after the
// class's check, control refuses every code with -50256, and every other operation does nothing. A
// class overrides what it takes part in.
#include "platform/rslay/iPrimitiveSupervisor.h"

namespace nRSLAY100 {

template <class Settings, class Interface>
class tPlainSupervisor : public Interface {
 public:
  static void* baseCast(Interface* self, nOBMOD100::tClassId id) { return Interface::baseCast(self, id); }

  void initialize(const tPrimitiveSettings* settings, iRuntimeFacade*, tStatus2& status) override {
    deploy(settings, status);
  }
  void deploy(const tPrimitiveSettings* settings, tStatus2& status) override {
    if (status.isFatal()) return;
    const auto* own = nOBMOD100::cast<Settings>(settings);
    if (own == nullptr) {
      status.raise(nERTRC100::kStatusWrongClass);
      return;
    }
    checkSettings(*own, status);
    if (status.isNotFatal() && own != &settings_) settings_ = *own;
  }
  void link(iPrimitiveSupervisorMap&, tStatus2&) override {}
  void reserveResource(tStatus2&) override {}
  void linkResource(tStatus2&) override {}
  void unlinkResource(tStatus2&) override {}
  void releaseResource(tStatus2&) override {}
  void unlink(tStatus2&) override {}
  void control(u32, iControlParameterBlock*, iControlParameterBlock*, tStatus2& status) override {
    if (status.isNotFatal()) status.raise(nERTRC100::kStatusUnsupported);
  }
  void requestCancel(tStatus2&) override {}
  void commitCancel(tStatus2&) override {}

 protected:
  // Raises what the class refuses in settings it is given.
  virtual void checkSettings(const Settings&, tStatus2&) {}

  Settings settings_;
};

}  // namespace nRSLAY100
