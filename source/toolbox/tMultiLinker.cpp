#include "source/toolbox/tMultiLinker.h"

namespace nACQRT100 {

void tMultiLinker::addLinker(iLinker* member, tStatus2& status) {
  if (status.isFatal()) return;
  members_.add(member);
  checkAllocation(status);
}

void tMultiLinker::checkAllocation(tStatus2& status) const {
  if (status.isNotFatal() && members_.allocationFailed()) status.setCode(nERTRC100::kStatusAllocationFailed);
}

void tMultiLinker::clearLinkers(tStatus2& status) {
  if (status.isNotFatal()) members_.clear();
}

void tMultiLinker::link(nRSLAY100::iPrimitiveSupervisorMap& map, tStatus2& status) {
  members_.forward([&map](iLinker& member, tStatus2& each) { member.link(map, each); },
                   [](iLinker& member, tStatus2& each) { member.unlink(each); }, status);
}

void tMultiLinker::linkResource(tStatus2& status) {
  members_.forward([](iLinker& member, tStatus2& each) { member.linkResource(each); },
                   [](iLinker& member, tStatus2& each) { member.unlinkResource(each); }, status);
}

void tMultiLinker::unlinkResource(tStatus2& status) {
  members_.reverse([](iLinker& member, tStatus2& each) { member.unlinkResource(each); }, status);
}

void tMultiLinker::unlink(tStatus2& status) {
  members_.reverse([](iLinker& member, tStatus2& each) { member.unlink(each); }, status);
}

}  // namespace nACQRT100
