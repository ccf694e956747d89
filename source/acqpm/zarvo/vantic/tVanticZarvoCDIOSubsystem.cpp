/*
 * Builds the digital I/O objects in dependency order and tears them down in an order that respects
 * the raw pointers between them. The dispatcher comes first, each FIFO receives its pointer, and
 * the transfers and the static port receive a FIFO's pointer. A fatal status on entry leaves all
 * members null.
 */
#include "source/acqpm/zarvo/vantic/tVanticZarvoCDIOSubsystem.h"

#include "platform/ertrc/newObject.h"

namespace nACQPM {

tVanticZarvoCDIOSubsystem::tVanticZarvoCDIOSubsystem(const tCDIOFIFOConfig* config,
                                                     const tVanticPrimitiveContext& context,
                                                     const nOBMOD100::tGUID* guid,
                                                     const tDeviceSyncContext* syncContext,
                                                     tStatus2& status) {
  if (status.isFatal()) return;
  // Each member is built with a status of its own, so that one failure leaves only that member out.
  const auto build = [&](auto& member, auto&&... arguments) {
    nERTRC100::makeMember(member, status, std::forward<decltype(arguments)>(arguments)...);
  };
  build(dispatcher_, context);
  build(cdiFIFO_, config, dispatcher_.get(), context);
  build(cdiImmediate_, syncContext, guid, config, cdiFIFO_.get());
  build(cdiDMA_, syncContext, cdiFIFO_.get(), guid);
  build(cdoFIFO_, config, dispatcher_.get(), context);
  build(cdoImmediate_, config, guid, cdoFIFO_.get(), syncContext);
  build(cdoDMA_, guid, cdoFIFO_.get(), syncContext);
  tStatus2 local;
  staticPort_ = nERTRC100::makeOwned<tZarvoCDIOStaticPort>(local, cdoFIFO_.get());
  status.merge(local);
}

tVanticZarvoCDIOSubsystem::~tVanticZarvoCDIOSubsystem() {
  // Spelled out so that the order does not hang on how the members are declared; a new member must
  // be reset before whatever it points at.
  cdiDMA_.reset();
  cdiImmediate_.reset();
  cdoDMA_.reset();
  cdoImmediate_.reset();
  staticPort_.reset();
  cdiFIFO_.reset();
  cdoFIFO_.reset();
  dispatcher_.reset();
}

bool tVanticZarvoCDIOSubsystem::isComplete() const {
  // cdoImmediate_ and staticPort_ are not tested, so either can be null although this returns
  // true.
  return dispatcher_ != nullptr && cdiFIFO_ != nullptr && cdiDMA_ != nullptr && cdiImmediate_ != nullptr &&
         cdoFIFO_ != nullptr && cdoDMA_ != nullptr;
}

}  // namespace nACQPM
