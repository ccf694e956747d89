/*
 * Declares one intent for each bit set in the line words and keeps the returned handles, which are
 * what release works from. The setters store clones and copies, so reserve does not read the
 * caller's objects. Both reserve and release get the manager through managerFor, which gives none
 * under an error status, so neither does anything then.
 */
#include "source/toolbox/tInterconnectIntentReserver.h"

#include <bit>

#include "platform/ertrc/statusCodes.h"

namespace nACQRT100 {
namespace {

// A clone of `source` as a T, made through the object's own clone; null with -89000 when it cannot
// be cloned or the clone is no T (the clone is deleted then).
template <class T>
T* cloneAs(const nOBMOD100::tObject* source, tStatus2& status) {
  const auto* cloneable = nOBMOD100::cast<nOBMOD100::iCloneable>(source);
  if (cloneable == nullptr) {
    status.raise(nERTRC100::kStatusWrongClass);
    return nullptr;
  }
  i32 code = 0;
  nOBMOD100::tObject* copy = cloneable->clone(code);
  if (code < 0) {
    nOBMOD100::deleteObject(copy);
    status.raise(code);
    return nullptr;
  }
  T* typed = nOBMOD100::cast<T>(copy);
  if (typed == nullptr) {
    nOBMOD100::deleteObject(copy);
    status.raise(nERTRC100::kStatusWrongClass);
  }
  return typed;
}

// The manager, or null with the error it answers or the error the status held.
nICNMG_1_4::iDeviceInterconnectManager* managerFor(tStatus2& status) {
  if (status.isFatal()) return nullptr;
  i32 code = 0;
  nICNMG_1_4::iDeviceInterconnectManager* manager = nICNMG_1_4::iDeviceInterconnectManager::getInstance(code);
  if (code != 0) status.merge(tStatus2(code));
  return status.isFatal() ? nullptr : manager;
}

}  // namespace

tInterconnectIntentReserver::tInterconnectIntentReserver() { deviceName_.set({}); }

tInterconnectIntentReserver::~tInterconnectIntentReserver() {
  nOBMOD100::deleteObject(endpoint_);
  tStatus2 scratch;
  nICNMG100::tIntentFactory::destroy(intentTemplate_, scratch);
}

void tInterconnectIntentReserver::setDeviceName(const nKOSVA::tString& name, tStatus2& status) {
  if (status.isFatal()) return;
  if (name.allocationFailed() || !deviceName_.set(name.view()))
    status.setCode(nERTRC100::kStatusAllocationFailed);
}

void tInterconnectIntentReserver::setEndpoint(const nICNMG100::iInterconnectBusEndpoint* endpoint,
                                              tStatus2& status) {
  if (status.isFatal()) return;
  // The old clone goes first, so a failed cloning leaves no endpoint held rather than the previous
  // one.
  nOBMOD100::deleteObject(endpoint_);
  endpoint_ = cloneAs<nICNMG100::iInterconnectBusEndpoint>(endpoint, status);
}

void tInterconnectIntentReserver::setIntentTemplate(const nICNMG100::iIntent* intent, tStatus2& status) {
  if (status.isFatal()) return;
  nICNMG100::tIntentFactory::destroy(intentTemplate_, status);
  intentTemplate_ = cloneAs<nICNMG100::iIntent>(intent, status);
}

void tInterconnectIntentReserver::setLines(const nICNMG_1_4::tLineSet& words, tStatus2& status) {
  if (status.isFatal()) return;
  for (u32 word = 0; word < 8; ++word) lines_[word] = words[word];
}

void tInterconnectIntentReserver::checkAllocation(tStatus2& status) const {
  if (status.isNotFatal() && (deviceName_.allocationFailed() || intents_.allocationFailed()))
    status.setCode(nERTRC100::kStatusAllocationFailed);
}

void tInterconnectIntentReserver::reserve(tStatus2& status) {
  nICNMG_1_4::iDeviceInterconnectManager* manager = managerFor(status);
  if (manager == nullptr) return;
  std::size_t lines = 0;
  for (const u32 word : lines_) lines += static_cast<std::size_t>(std::popcount(word));
  // Room for the handles is made before the first new intent exists, so that storing one needs no
  // allocation that could fail and lose it. Words 0x5 and 0x1 ask for three more.
  if (!intents_.reserve(intents_.size() + lines)) return status.setCode(nERTRC100::kStatusAllocationFailed);
  for (u32 line = 0; line < 256 && status.isNotFatal(); ++line) {
    if (((lines_[line / 32] >> (line % 32)) & 1) == 0) continue;
    nICNMG_1_4::tLineSet only{};
    only[line / 32] = 1u << (line % 32);
    // The call starts from the code the status already holds, so a difference afterwards comes
    // from the manager, and only that is merged.
    i32 code = status.getCode();
    const u64 handle = manager->createIntent(deviceName_.view(), endpoint_, intentTemplate_, code, only);
    // Stored before the code is looked at, so that the rollback below also covers a failing call.
    intents_.pushBack(handle);
    if (code != status.getCode()) status.merge(tStatus2(code));
  }
  if (status.isNotFatal()) return;
  // A separate status is needed: under the creation error managerFor would give no manager and
  // release would remove nothing.
  tStatus2 scratch;
  release(scratch);
}

void tInterconnectIntentReserver::release(tStatus2& status) {
  nICNMG_1_4::iDeviceInterconnectManager* manager = managerFor(status);
  if (manager == nullptr) return;
  for (std::size_t index = intents_.size(); index-- > 0;) {
    // Each removal starts from zero, so one failure does not carry into the next call. The list is
    // cleared either way, and a second release finds nothing to remove.
    i32 scratch = 0;
    manager->removeIntent(&intents_[index], scratch);
    if (scratch != 0) status.merge(tStatus2(scratch));
  }
  intents_.clear();
}

}  // namespace nACQRT100
