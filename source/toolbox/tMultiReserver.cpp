#include "source/toolbox/tMultiReserver.h"

namespace nACQRT100 {

namespace {
constexpr const char* kToolboxComponent = "rtkitk";
}  // namespace

void tMultiReserver::addReserver(iReserver* member, tStatus2& status) {
  if (status.isFatal()) return;
  members_.add(member);
  if (members_.allocationFailed()) status.setCode(nERTRC100::kStatusAllocationFailed);
}

void tMultiReserver::checkAllocation(tStatus2& status) const {
  if (status.isNotFatal() && members_.allocationFailed()) {
    status.raise(nERTRC100::kStatusAllocationFailed, kToolboxComponent);
  }
}

void tMultiReserver::clearReservers(tStatus2& status) {
  if (status.isNotFatal()) members_.clear();
}

u64 tMultiReserver::getReserverCount(tStatus2& status) const {
  const u64 count = members_.size();
  if (count > 0xFFFFFFFFu && status.isNotFatal()) status.setCode(nERTRC100::kStatusCountTooLarge);
  return count;
}

void tMultiReserver::reserve(tStatus2& status) {
  members_.forward([](iReserver& member, tStatus2& each) { member.reserve(each); },
                   [](iReserver& member, tStatus2& each) { member.release(each); }, status);
}

void tMultiReserver::release(tStatus2& status) {
  members_.reverse([](iReserver& member, tStatus2& each) { member.release(each); }, status);
}

}  // namespace nACQRT100
