#pragma once
// The other routables of the USB boards: the first generation's firmware routable, which sends each
// route as a request of method 10 of its own, and the routable that keeps the analog output's eight
// route values for its timing primitive.
#include "platform/ctrrn/iRoutableCtrPair.h"
#include "platform/vntlb/iMessageDispatcher.h"
#include "platform/vntlb/tVTIDPool.h"
#include "source/acqpm/aoRefactor/iOutputTimingControllerPrimitive.h"
#include "source/routing/iWriteGatedRoutable.h"

namespace nACQRT100 {

// Serves as the board's own routable and, as a second object, as its counter-pair routable; the
// driver enables writes on the first only, so the second drops its gated selectors for good. A
// selector goes out cut to its low 16 bits and a value to its low 8. Each route call holds one
// transaction id; routeList holds one per transfer of up to five requests.
class tPyrrinRoutableCtrPair final : public nKOSVA::tAllocated,
                                     public iWriteGatedRoutable,
                                     public nCTRRN100::iRoutableCtrPair {
 public:
  static constexpr u32 kRequestsPerTransfer = 5;

  // `pyrrinBoard` is 1 on a board of the one-id kind, whose firmware takes no route to 0 of eight
  // counter selectors. The reserver is created and attached under a good status only.
  tPyrrinRoutableCtrPair(nVNTLB100::iMessageDispatcher* dispatcher, nVNTLB100::iVTIDPool* pool,
                         u32 pyrrinBoard, tStatus2& status);
  ~tPyrrinRoutableCtrPair() override;
  tPyrrinRoutableCtrPair(const tPyrrinRoutableCtrPair&) = delete;
  tPyrrinRoutableCtrPair& operator=(const tPyrrinRoutableCtrPair&) = delete;

  // Nothing under an error or for a dropped route; -50004 without reserver or dispatcher; nothing
  // sent when no id could be reserved. The firmware's status merged.
  void route(u32 selector, u32 value, tStatus2& status) override;
  // -50004 without dispatcher, or without reserver once a route is left to send. A reservation
  // refused without an error is tried again for up to 10 s, then -50400. Each reply is read through
  // the checked reader: none -50352, a short one -228700, and the first error stays.
  void routeList(std::span<const nRTGRF210::tRouteValue> routes, tStatus2& status) override;
  void commitRoutes(tStatus2& /*status*/) override {}
  void enableWrites(tStatus2& status) override;
  bool areWritesSuppressed() const { return writesSuppressed_ != 0; }

 private:
  bool isDropped(u32 selector, u32 value) const;

  nVNTLB100::iMessageDispatcher* dispatcher_;
  nVNTLB100::iVTIDReserver* reserver_ = nullptr;
  u32 writesSuppressed_ = 1;
  u32 pyrrinBoard_;
};

// Selectors 0 to 7 each keep one route value; the commit hands all eight to the timing primitive,
// in the order of selectors 6, 7, 4, 5, 2, 3, 0, 1.
class tPyrrinPrimitiveRoutable final : public nKOSVA::tAllocated, public nRTGRF210::iRoutableResource {
 public:
  static constexpr u32 kSelectorCount = 8;

  // The primitive is the device's and outlives the routable.
  explicit tPyrrinPrimitiveRoutable(nACQPM::iOutputTimingControllerPrimitive* target) : target_(target) {}

  // Nothing under an error; selectors of 8 and more are ignored.
  void route(u32 selector, u32 value, tStatus2& status) override;
  // Nothing under an error.
  void commitRoutes(tStatus2& status) override;

 private:
  nACQPM::iOutputTimingControllerPrimitive* target_;
  u32 values_[kSelectorCount] = {};
};

}  // namespace nACQRT100
