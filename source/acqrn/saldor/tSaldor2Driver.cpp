#include "source/acqrn/saldor/tSaldor2Driver.h"

#include "platform/ertrc/newObject.h"
#include "platform/rslay/tGeneralIdentifier.h"
#include "platform/rslay/tResourcePool.h"
#include "platform/vntlb/tAutoVTIDReserver.h"
#include "source/firmware/salfw/tHardwareVerification.h"
#include "source/routing/tVanticSaldor2DrennicRoutable.h"

namespace nACQRT100 {

using nERTRC100::kStatusAllocationFailed;
using nERTRC100::kStatusContextRemoving;
using nERTRC100::kStatusInvalidRequest;
using nERTRC100::kStatusMissingObject;
using nERTRC100::makeOwned;

namespace {

template <class T>
void emptyFromLast(nKOSVA::tVector<std::unique_ptr<T>>& items) {
  while (!items.empty()) items.popBack();
}

template <class T>
void append(nKOSVA::tVector<std::unique_ptr<T>>& items, std::unique_ptr<T> item, tStatus2& status) {
  if (status.isFatal()) return;
  items.pushBack(std::move(item));
  if (items.allocationFailed()) status.raise(kStatusAllocationFailed);
}

}  // namespace

void tSaldor2Driver::tReserverDeleter::operator()(nVNTLB100::iVTIDReserver* reserver) const {
  nVNTLB100::tVTIDReserverFactory::destroy(reserver);
}

tSaldor2Driver::~tSaldor2Driver() = default;

tSaldor2Driver::tOwnedReserver tSaldor2Driver::createReserver(nVNTLB100::iVTIDPool* pool, tStatus2& status) {
  if (status.isFatal()) return {};
  tOwnedReserver reserver(nVNTLB100::tVTIDReserverFactory::create(status));
  if (reserver != nullptr && status.isNotFatal()) reserver->attach(pool, status);
  return reserver;
}

void tSaldor2Driver::initialize(const tOrvikDevice& device, nVNTLB100::iMessageDispatcher* dispatcher,
                                nKOSVA::tSyncAtomicU32& counter, const tDriverDeviceContext* context,
                                tStatus2& status) {
  if (status.isFatal()) return;
  guid_ = device.guid();
  firstReserver_ = createReserver(device.vtidPool(), status);
  verificationReserver_ = createReserver(device.vtidPool(), status);
  dispatcher_ = dispatcher;
  if (status.isFatal()) return;
  board_ = device.board();
  if (board_ == nullptr || board_->labStation == nullptr) return status.raise(kStatusContextRemoving);

  buildMultimeter(device, counter, status);
  buildPowerSupplies(device, counter, context, status);
  if (status.isFatal()) return;
  generator_ = makeOwned<tSaldorFGen>(status, &guid_, dispatcher_, device.eventDispatcher(),
                                      device.vtidPool(), context, status);
  generatorPool_ = makeOwned<tGeneratorPool>(status, generator_.get(), &counter);
  if (board_->cartridgeSlot != nullptr) {
    buildCartridgePools(device.cartridgeMisc(), miscPools_, status);
    buildCartridgePools(device.cartridgeProcessors(), processorPools_, status);
    buildCartridgePools(device.cartridgeSPI(), spiPools_, status);
  }
  if (board_->labStation->hasDigitizer != 0) {
    nBUSDV100::tDeviceTreeNode* node =
        context != nullptr && context->device != nullptr ? &context->device->node() : nullptr;
    digitizer_.initialize(firstReserver_.get(), dispatcher_, node, device.maxReplySize(), status);
  }
  if (status.isFatal()) {
    tStatus2 scratch;
    shutdown(scratch);
    status.merge(scratch);
    return;
  }
  initialized_ = 1;
}

void tSaldor2Driver::buildMultimeter(const tOrvikDevice& device, nKOSVA::tSyncAtomicU32& counter,
                                     tStatus2& status) {
  dmm_ = makeOwned<tSaldorDMM>(status);
  if (status.isFatal()) return;
  const tDMMCaps* caps = board_->dmmCaps;
  dmm_->setDeviceGUID(&guid_);
  dmm_->setCapabilities(caps);
  if (caps != nullptr && caps->instance != nullptr) dmm_->setInstanceId(caps->instance->instanceId);
  // The multimeter owns its reserver from here on.
  tOwnedReserver own = createReserver(device.vtidPool(), status);
  dmm_->setDevice(dispatcher_, own.release(), status);
  dmmPool_ = makeOwned<tDMMPool>(status, dmm_.get(), counter);
}

void tSaldor2Driver::buildPowerSupplies(const tOrvikDevice& device, nKOSVA::tSyncAtomicU32& counter,
                                        const tDriverDeviceContext* context, tStatus2& status) {
  if (status.isFatal()) return;
  const u32 channels = board_->labStation->powerSupplyChannels;
  if (!supplies_.reserve(channels)) status.raise(kStatusAllocationFailed);
  if (!supplyPools_.reserve(channels)) status.raise(kStatusAllocationFailed);
  for (u32 channel = 0; channel < channels && status.isNotFatal(); ++channel) {
    // A supply whose construction failed goes at once; one whose reset failed is the table's, for
    // shutdown to destroy.
    std::unique_ptr<tSaldorVPS> supply =
        makeOwned<tSaldorVPS>(status, &guid_, dispatcher_, device.eventDispatcher(), device.vtidPool(),
                              static_cast<u8>(channel), context, status);
    if (status.isFatal()) return;
    supply->reset(status);
    tSaldorVPS* held = supply.get();
    supplies_.pushBack(std::move(supply));
    if (supplies_.allocationFailed()) status.raise(kStatusAllocationFailed);
    append(supplyPools_, makeOwned<tSupplyPool>(status, held, &counter), status);
  }
}

template <class Primitive>
void tSaldor2Driver::buildCartridgePools(std::span<const std::unique_ptr<Primitive>> primitives,
                                         tCartridgePools<Primitive>& pools, tStatus2& status) {
  if (status.isFatal()) return;
  if (!pools.reserve(primitives.size())) return status.raise(kStatusAllocationFailed);
  for (const std::unique_ptr<Primitive>& primitive : primitives) {
    append(pools, makeOwned<tCartridgePrimitivePool<Primitive>>(status, primitive.get()), status);
    if (status.isFatal()) return;
  }
}

std::unique_ptr<nRTGRF210::iRoutableResource> tSaldor2Driver::createRoutable(
    const tOrvikDevice& device, nVNTLB100::iMessageDispatcher* dispatcher, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  if (tTovanDigitizerRegisterMap* map = digitizer_.registerMap(); map != nullptr) {
    return makeOwned<tVanticSaldor2DrennicRoutable>(status, dispatcher, device.vtidPool(), *map, status);
  }
  return makeOwned<tVanticSaldor2Routable>(status, dispatcher, device.vtidPool(), status);
}

void tSaldor2Driver::registerResources(tStatus2& status) {
  if (status.isFatal()) return;
  nRSLAY100::tResourcePool* resources = nRSLAY100::tResourcePool::instance(status);
  if (resources == nullptr) status.raise(kStatusMissingObject);
  if (board_ == nullptr || board_->labStation == nullptr) status.raise(kStatusContextRemoving);
  if (status.isFatal()) return;
  nRSLAY100::tGeneralIdentifier identifier(guid_, "", 0, status);
  const auto add = [&](const char* text, u32 number, nRSLAY100::iLeafResourcePool* pool) {
    if (pool == nullptr) return;
    if (status.isNotFatal()) {
      tStatus2 named;
      identifier.setText(text, named);
      if (named.isFatal()) status.raise(kStatusInvalidRequest);
      identifier.setNumber(number);
    }
    resources->addResource(&identifier, pool, status);
  };
  // The instruments are offered to the pool of pools whatever happened before them.
  add("tDMM", 0, dmmPool_.get());
  for (u32 channel = 0; channel < supplyPools_.size(); ++channel)
    add("tVPS", channel, supplyPools_[channel].get());
  add("tFGen", 0, generatorPool_.get());
  if (board_->labStation->hasDigitizer != 0) digitizer_.registerResources(*resources, identifier, status);
  const auto addAll = [&](const char* text, auto& pools) {
    for (u32 index = 0; index < pools.size() && status.isNotFatal(); ++index)
      add(text, index, pools[index].get());
  };
  addAll("ModrakCartridgeMiscellaneous", miscPools_);
  addAll("ModrakCartridgeProcessor", processorPools_);
  addAll("ModrakCartridgeSPI", spiPools_);
}

void tSaldor2Driver::shutdown(tStatus2& status) {
  digitizer_.shutdown(status);
  emptyFromLast(spiPools_);
  emptyFromLast(processorPools_);
  emptyFromLast(miscPools_);
  generatorPool_.reset();
  generator_.reset();
  emptyFromLast(supplyPools_);
  emptyFromLast(supplies_);
  dmmPool_.reset();
  dmm_.reset();
  verificationReserver_.reset();
  firstReserver_.reset();
  initialized_ = 0;
}

u32 tSaldor2Driver::control(u32 code, nRSLAY100::iControlParameterBlock* in,
                            nRSLAY100::iControlParameterBlock* out, tStatus2& status) {
  if (status.isFatal()) return 0;
  const tLabStationDescription* station = board_ != nullptr ? board_->labStation : nullptr;
  if (station == nullptr || station->deviceType == nullptr || *station->deviceType == 0) return 1;
  switch (code) {
    case kSaldor2VerifyHardware:
      return verifyHardware(out, status);
    case kSaldor2ReadDigitizerEEPROM:
      digitizer_.readEEPROM(in, out, status);
      return 1;
    case kSaldor2WriteDigitizerEEPROM:
      digitizer_.writeEEPROM(in, status);
      return 1;
    default:
      return 0;
  }
}

u32 tSaldor2Driver::verifyHardware(nRSLAY100::iControlParameterBlock* out, tStatus2& status) {
  if (verificationReserver_ == nullptr) {
    status.raise(kStatusMissingObject);
    return 1;
  }
  nVNTLB100::tAutoVTIDReserver vtid(verificationReserver_.get(), status);
  if (vtid.reserved() == 0) return 1;
  if (out == nullptr) {
    status.raise(kStatusMissingObject);
    return 0;
  }
  if (out->getSize() < sizeof(u32)) {
    status.raise(kStatusInvalidRequest);
    return 0;
  }
  u32 result = 0;
  nSALFW::tHardwareVerification verification(verificationReserver_->id(status), 0, dispatcher_, status);
  if (status.isNotFatal()) verification.callMethod09(result, status);
  i32 written = 0;
  out->writeU32(result, written);
  if (written < 0) status.raise(written);
  return 1;
}

}  // namespace nACQRT100
