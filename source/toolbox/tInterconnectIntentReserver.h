#pragma once
// Claims interconnect lines of a chassis outside the resource pool: reserve declares one intent with
// the interconnect manager for each line of its set, lowest first, and release removes them last to
// first. The chassis name, the bus endpoint and the intent template are set before reserve.
#include "platform/icnmg/iDeviceInterconnectManager.h"
#include "platform/kosva/tVector.h"
#include "source/toolbox/iReserver.h"

namespace nACQRT100 {

class tInterconnectIntentReserver final : public iReserver {
 public:
  tInterconnectIntentReserver();
  ~tInterconnectIntentReserver() override;
  tInterconnectIntentReserver(const tInterconnectIntentReserver&) = delete;
  tInterconnectIntentReserver& operator=(const tInterconnectIntentReserver&) = delete;

  // Each setter does nothing with an error status.
  // -50352 when `name` failed to allocate or cannot be copied.
  void setDeviceName(const nKOSVA::tString& name, tStatus2& status);
  // Keeps a clone; -89000 for an object that cannot be cloned or whose clone is no endpoint.
  void setEndpoint(const nICNMG100::iInterconnectBusEndpoint* endpoint, tStatus2& status);
  // Keeps a clone; -89000 as for the endpoint.
  void setIntentTemplate(const nICNMG100::iIntent* intent, tStatus2& status);
  // Line n is bit n % 32 of word n / 32.
  void setLines(const nICNMG_1_4::tLineSet& words, tStatus2& status);
  // -50352 once the name or the handles failed to allocate.
  void checkAllocation(tStatus2& status) const;

  // A failed creation ends it; every intent created, and the handle the failing call gave, is then
  // removed, and the status keeps the creation error. -50352 when there is no room for the handles.
  void reserve(tStatus2& status) override;
  // Removes every kept intent, last to first, each removal's error merged.
  void release(tStatus2& status) override;

  std::size_t getIntentCount() const { return intents_.size(); }

 private:
  nKOSVA::tString deviceName_;
  nICNMG100::iInterconnectBusEndpoint* endpoint_ = nullptr;
  nICNMG100::iIntent* intentTemplate_ = nullptr;
  nICNMG_1_4::tLineSet lines_{};
  nKOSVA::tVector<u64> intents_;
};

}  // namespace nACQRT100
