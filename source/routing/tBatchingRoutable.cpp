#include "source/routing/tBatchingRoutable.h"

#include <algorithm>

#include "platform/vntlb/tAutoVTIDReserver.h"
#include "source/acqrl/routeMaps.h"
#include "source/firmware/orvfw/tRoutable.h"
#include "source/routing/tZarvoRoutable.h"

namespace nACQRT100 {

namespace {
// The firmware's kinds of the write-gated registers.
constexpr u8 kRegisterKindSelect = 2;      // offset 40
constexpr u8 kRegisterKindDirection = 1;   // offset 370
constexpr u8 kRegisterKindLineFilter = 0;  // offsets 464 to 474

u8 registerKindOf(u32 offset) {
  if (offset == 40) return kRegisterKindSelect;
  return offset == 370 ? kRegisterKindDirection : kRegisterKindLineFilter;
}
}  // namespace

void tRouteBatch::append(u32 code, u32 value, tStatus2& status) {
  codes_.pushBack(code);
  values_.pushBack(value);
  if ((codes_.allocationFailed() || values_.allocationFailed()) && status.isNotFatal())
    status.raise(nERTRC100::kStatusAllocationFailed);
}

void tRouteBatch::clear() {
  codes_.clear();
  values_.clear();
}

tBatchingRoutable::tBatchingRoutable(nVNTLB100::iMessageDispatcher* dispatcher, nVNTLB100::iVTIDPool* pool,
                                     u16 instance, tStatus2& status)
    : dispatcher_(dispatcher), instance_(instance) {
  if (status.isNotFatal()) reserver_ = nVNTLB100::tVTIDReserverFactory::create(status);
  if (status.isNotFatal() && reserver_ != nullptr) reserver_->attach(pool, status);
}

tBatchingRoutable::~tBatchingRoutable() {
  if (reserver_ != nullptr) nVNTLB100::tVTIDReserverFactory::destroy(reserver_);
}

void tBatchingRoutable::route(u32 selector, u32 value, tStatus2& status) {
  const nRTGRF210::tRouteValue one[] = {{selector, value}};
  routeList(one, status);
}

void tBatchingRoutable::routeList(std::span<const nRTGRF210::tRouteValue> routes, tStatus2& status) {
  if (status.isFatal()) return;
  nVNTLB100::tAutoVTIDReserver vtid(reserver_, status);
  if (vtid.reserved() == 0) return;
  const u8 id = reserver_->id(status);
  tRouteBatch batch;
  for (std::size_t i = 0; i < routes.size() && status.isNotFatal(); ++i) {
    addRoute(routes[i].selector, routes[i].value, id, batch, status);
    if (status.isNotFatal() && (batch.size() == kRoutesPerRequest || i + 1 == routes.size()))
      flushRoutes(id, batch, status);
  }
}

void tBatchingRoutable::flushRoutes(u8 vtid, tRouteBatch& batch, tStatus2& status) {
  if (status.isFatal() || batch.empty()) return;
  nORVFW::tRoutable routing(vtid, instance_, dispatcher_, status);
  if (status.isFatal()) return;
  routing.callMethod09(batch.codes(), batch.values(), status);
  if (status.isNotFatal()) batch.clear();
}

void tPyrrinRoutable::enableWrites(tStatus2& status) {
  if (status.isNotFatal()) writesSuppressed_ = 0;
}

void tPyrrinRoutable::addRoute(u32 selector, u32 value, u8 vtid, tRouteBatch& batch, tStatus2& status) {
  if (status.isFatal()) return;
  const u32 index = selector & kRegisterIndexMask;
  if (index >= tZarvoMap::kRegisterCount) {
    status.raise(nERTRC100::kStatusOutOfRange);
    return;
  }
  const u32 offset = tZarvoMap::offsetOf(index, nullptr);
  if (std::find(kWriteGatedOffsets.begin(), kWriteGatedOffsets.end(), offset) == kWriteGatedOffsets.end()) {
    const u32 code = tZarvo_RoutingMap::getRouteCode(selector, status);
    if (status.isNotFatal()) batch.append(code, value, status);
    return;
  }
  if (writesSuppressed_ != 0) return;
  // The routes before this one reach the firmware first.
  flushRoutes(vtid, batch, status);
  const u32 element = kZarvoFieldInfo.maskOf(selector, &status);
  const u32 code = tZarvo_RoutingMap::getRouteCode(selector, status);
  if (status.isFatal()) return;
  nORVFW::tRoutable routing(vtid, instance(), dispatcher(), status);
  if (status.isNotFatal()) routing.callMethod11(code, value, element, registerKindOf(offset), status);
}

void tVanticRoutableCtrPair::addRoute(u32 selector, u32 value, u8 /*vtid*/, tRouteBatch& batch,
                                      tStatus2& status) {
  if (status.isFatal()) return;
  const u32 code = tZarvo_Counter_RoutingMap::getRouteCode(selector, status);
  if (status.isNotFatal()) batch.append(code, value, status);
}

}  // namespace nACQRT100
