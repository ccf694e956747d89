#include "platform/icnmg/iDeviceInterconnectManager.h"

#include <mutex>

#include "platform/ertrc/statusCodes.h"

namespace nICNMG_1_4 {
namespace {

using nICNMG100::iIntent;
using nICNMG100::iInterconnectBusEndpoint;

struct tHeldIntent {
  u64 handle = 0;
  nKOSVA::tString chassis;
  const iInterconnectBusEndpoint* endpoint = nullptr;  // owned clone
  bool drives = false;
  u32 lines[8]{};
};

bool anyLine(const tLineSet& lines) {
  for (const u32 word : lines)
    if (word != 0) return true;
  return false;
}

class tManager final : public iDeviceInterconnectManager {
 public:
  ~tManager() override {
    for (tHeldIntent& each : intents_)
      nOBMOD100::deleteObject(const_cast<iInterconnectBusEndpoint*>(each.endpoint));
  }

  void removeIntent(const u64* handle, i32& code) override {
    if (code < 0 || handle == nullptr || *handle == 0) return;
    const iInterconnectBusEndpoint* removed = nullptr;
    {
      std::scoped_lock guard(lock_);
      for (std::size_t index = 0; index < intents_.size() && removed == nullptr; ++index) {
        if (intents_[index].handle != *handle) continue;
        removed = intents_[index].endpoint;
        intents_.erase(index);
      }
    }
    if (removed == nullptr) code = nERTRC100::kStatusInterconnectUnknownIntent;
    nOBMOD100::deleteObject(const_cast<iInterconnectBusEndpoint*>(removed));
  }

  // The caller's endpoint and intent are asked, and the endpoint cloned, before the lock is taken, so
  // that none of their calls runs under it.
  u64 createIntent(std::string_view chassis, const iInterconnectBusEndpoint* endpoint, const iIntent* intent,
                   i32& code, const tLineSet& lines) override {
    if (code < 0) return 0;
    if (chassis.empty() || endpoint == nullptr || endpoint->getDevice() == nSTDSC100::tSSGUID{} ||
        intent == nullptr || !anyLine(lines)) {
      code = nERTRC100::kStatusInterconnectIncomplete;
      return 0;
    }
    tHeldIntent held;
    held.drives = intent->drives();
    for (u32 word = 0; word < 8; ++word) held.lines[word] = lines[word];
    i32 cloned = 0;
    nOBMOD100::tObject* clone = endpoint->clone(cloned);
    held.endpoint = nOBMOD100::cast<iInterconnectBusEndpoint>(clone);
    if (held.endpoint == nullptr || !held.chassis.set(chassis)) {
      nOBMOD100::deleteObject(clone);
      code = nERTRC100::kStatusAllocationFailed;
      return 0;
    }
    const u64 handle = record(held, code);
    if (handle == 0) nOBMOD100::deleteObject(clone);
    return handle;
  }

  u32 countIntents(std::string_view chassis, u32 line) override {
    if (line >= 256) return 0;
    std::scoped_lock guard(lock_);
    u32 count = 0;
    for (const tHeldIntent& each : intents_)
      if (each.chassis == chassis && ((each.lines[line / 32] >> (line % 32)) & 1) != 0) ++count;
    return count;
  }

 private:
  // Keeps `held` under a new handle; 0 with the error that refused it.
  u64 record(tHeldIntent& held, i32& code) {
    std::scoped_lock guard(lock_);
    for (const tHeldIntent& each : intents_)
      if (conflicts(each, held)) {
        code = nERTRC100::kStatusInterconnectLineDriven;
        return 0;
      }
    held.handle = next_;
    if (!intents_.pushBack(std::move(held))) {
      code = nERTRC100::kStatusAllocationFailed;
      return 0;
    }
    return next_++;
  }

  // Both are the manager's own records, so nothing here calls out of the manager.
  static bool conflicts(const tHeldIntent& held, const tHeldIntent& wanted) {
    if (!(held.chassis == wanted.chassis.view()) || !wanted.drives || !held.drives ||
        held.endpoint->sameEndpoint(*wanted.endpoint))
      return false;
    for (u32 word = 0; word < 8; ++word)
      if ((held.lines[word] & wanted.lines[word]) != 0) return true;
    return false;
  }

  std::mutex lock_;  // guards intents_ and next_
  nKOSVA::tVector<tHeldIntent> intents_;
  u64 next_ = 1;
};

}  // namespace

iDeviceInterconnectManager* iDeviceInterconnectManager::getInstance(i32& code) {
  if (code < 0) return nullptr;
  static tManager manager;
  return &manager;
}

}  // namespace nICNMG_1_4
