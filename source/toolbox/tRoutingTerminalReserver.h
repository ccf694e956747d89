#pragma once
// Takes up to 32 terminals of a device out of routing, or reserves them, in the routing library:
// terminal i for each set bit i of the request mask, named by a terminal-name provider. Release gives
// back exactly the terminals reserve took.
#include "platform/kosva/tVector.h"
#include "platform/obmod/tGUID.h"
#include "source/toolbox/iReserver.h"

namespace nACQRT100 {

class iTerminalNameProvider {
 public:
  virtual ~iTerminalNameProvider() = default;
  // The name of terminal `index` into `name`; nothing with an error status.
  virtual void getTerminalName(u32 index, nKOSVA::tString& name, tStatus2& status) = 0;
};

class tRoutingTerminalReserver final : public iReserver {
 public:
  // Each setter does nothing with an error status. The provider is not owned.
  void setTerminalNameProvider(iTerminalNameProvider* provider, tStatus2& status);
  void setDevice(const nOBMOD100::tGUID& device, tStatus2& status);
  void setRequestMask(u32 mask, tStatus2& status);
  // Passed unchanged, with the text, to every routing call.
  void setAttribute(u32 attribute, tStatus2& status);
  // -50352 when `text` failed to allocate or cannot be copied.
  void setWideText(const nKOSVA::tWString& text, tStatus2& status);
  // Nonzero: the terminals are made non-routable instead of reserved.
  void setNonRoutable(u32 nonRoutable, tStatus2& status);
  // -50352 once the text failed to allocate.
  void checkAllocation(tStatus2& status) const;

  // Lowest terminal first; the first failure ends it and the terminals taken are given back.
  // -50004 without a name provider.
  void reserve(tStatus2& status) override;
  // Every terminal taken, each on a fresh status merged into `status`, so that one that cannot be
  // given back leaves the others free.
  void release(tStatus2& status) override;

  u32 getReservedMask() const { return reserved_; }

 private:
  // `status` holds the outcome of one terminal's routing call.
  void giveBack(u32 index, tStatus2& status);

  iTerminalNameProvider* provider_ = nullptr;
  nOBMOD100::tGUID device_;
  u32 requestMask_ = 0;
  u32 attribute_ = 0;
  nKOSVA::tWString text_;
  u32 reserved_ = 0;
  u32 nonRoutable_ = 0;
};

}  // namespace nACQRT100
