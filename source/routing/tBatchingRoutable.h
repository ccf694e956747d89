#pragma once
// The routables of the boards whose firmware does the routing. Each route becomes a route code and a
// value in a batch, and a batch goes to the firmware's routing object as one request of method 9 (two
// arrays, codes and values) of at most 61 routes. Each route or routeList call holds one transaction
// id of the device's pool from its first request to its last; the batch lives on the caller's stack.
// The routables hold no lock of their own.
#include "platform/ctrrn/iRoutableCtrPair.h"
#include "platform/kosva/tVector.h"
#include "platform/vntlb/iMessageDispatcher.h"
#include "platform/vntlb/tVTIDPool.h"
#include "source/routing/iWriteGatedRoutable.h"

namespace nACQRT100 {

// The routes of one route or routeList call waiting for their request.
class tRouteBatch {
 public:
  // -50352, unless the status holds an error already, when either array cannot grow.
  void append(u32 code, u32 value, tStatus2& status);
  std::size_t size() const { return codes_.size(); }
  bool empty() const { return codes_.empty(); }
  std::span<const u32> codes() const { return codes_.span(); }
  std::span<const u32> values() const { return values_.span(); }
  void clear();

 private:
  nKOSVA::tVector<u32> codes_;
  nKOSVA::tVector<u32> values_;
};

class tBatchingRoutable : public nKOSVA::tAllocated, public virtual nRTGRF210::iRoutableResource {
 public:
  static constexpr std::size_t kRoutesPerRequest = 61;

  // Gives the transaction-id reserver back.
  ~tBatchingRoutable() override;
  tBatchingRoutable(const tBatchingRoutable&) = delete;
  tBatchingRoutable& operator=(const tBatchingRoutable&) = delete;

  // One request for the route. Nothing under an error; -50004 without reserver; nothing is sent, and
  // nothing raised of its own, when no transaction id could be reserved.
  void route(u32 selector, u32 value, tStatus2& status) override;
  // The routes in order, a request whenever 61 have gathered and one after the last; the first error
  // ends the list, and the routes before it that were batched but not sent stay unsent.
  void routeList(std::span<const nRTGRF210::tRouteValue> routes, tStatus2& status) override;
  // Routes go to the firmware as they are made.
  void commitRoutes(tStatus2& /*status*/) override {}
  bool hasDispatcher() const { return dispatcher_ != nullptr; }

  // Turns one route into what the batch holds, or a request of its own.
  virtual void addRoute(u32 selector, u32 value, u8 vtid, tRouteBatch& batch, tStatus2& status) = 0;
  // Sends what the batch holds as one request and empties it when that succeeded; a failed request
  // leaves the batch as it was. Nothing under an error or for an empty batch; -50004 without
  // dispatcher; the firmware's status merged as it answers.
  void flushRoutes(u8 vtid, tRouteBatch& batch, tStatus2& status);

 protected:
  // Creates the reserver and attaches it to the device's pool, each only under a good status.
  tBatchingRoutable(nVNTLB100::iMessageDispatcher* dispatcher, nVNTLB100::iVTIDPool* pool, u16 instance,
                    tStatus2& status);

  nVNTLB100::iMessageDispatcher* dispatcher() const { return dispatcher_; }
  u16 instance() const { return instance_; }

 private:
  nVNTLB100::iMessageDispatcher* dispatcher_;
  nVNTLB100::iVTIDReserver* reserver_ = nullptr;
  u16 instance_;
};

// The board's own routable on the second-generation USB boards. Its selectors are field descriptors
// of the controller map, as the PCI boards' register routable takes them; the firmware knows them by
// the route map's codes. Routes to eight registers go one by one as method 11, after the batch before
// them, and are dropped until the driver enables writes.
class tPyrrinRoutable final : public tBatchingRoutable, public iWriteGatedRoutable {
 public:
  tPyrrinRoutable(nVNTLB100::iMessageDispatcher* dispatcher, nVNTLB100::iVTIDPool* pool, tStatus2& status)
      : tBatchingRoutable(dispatcher, pool, 0, status) {}

  void enableWrites(tStatus2& status) override;
  bool areWritesSuppressed() const { return writesSuppressed_ != 0; }

  // A register index the map does not have (173 or more) -50003; a descriptor the route map lacks,
  // the route map's error; a gated register's field without metadata -50003; -50004 without
  // dispatcher for a gated register's route.
  void addRoute(u32 selector, u32 value, u8 vtid, tRouteBatch& batch, tStatus2& status) override;

 private:
  u32 writesSuppressed_ = 1;
};

// The counter-pair routable of the second-generation USB boards: counter routes by the counter route
// map's codes.
class tVanticRoutableCtrPair final : public tBatchingRoutable, public nCTRRN100::iRoutableCtrPair {
 public:
  tVanticRoutableCtrPair(nVNTLB100::iMessageDispatcher* dispatcher, nVNTLB100::iVTIDPool* pool,
                         tStatus2& status)
      : tBatchingRoutable(dispatcher, pool, 0, status) {}

  void addRoute(u32 selector, u32 value, u8 vtid, tRouteBatch& batch, tStatus2& status) override;
};

}  // namespace nACQRT100
