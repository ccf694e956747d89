#include "source/acqpm/zarvo/vantic/tVanticPrimitiveFrame.h"

namespace nACQPM {

void tVanticCallFrame::open(nVNTLB100::iMessageDispatcher* dispatcher, nVNTLB100::iVTIDPool* pool,
                            tStatus2& status) {
  dispatcher_ = dispatcher;
  if (status.isFatal()) return;
  reserver_ = nVNTLB100::tVTIDReserverFactory::create(status);
  if (reserver_ != nullptr && status.isNotFatal()) reserver_->attach(pool, status);
}

tVanticCallFrame::~tVanticCallFrame() { nVNTLB100::tVTIDReserverFactory::destroy(reserver_); }

}  // namespace nACQPM
