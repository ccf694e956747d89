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
    std::scoped_lock guard(lock_);
    for (std::size_t index = 0; index < intents_.size(); ++index) {
      if (intents_[index].handle != *handle) continue;
      nOBMOD100::deleteObject(const_cast<iInterconnectBusEndpoint*>(intents_[index].endpoint));
      intents_.erase(index);
      return;
    }
    code = nERTRC100::kStatusInterconnectUnknownIntent;
  }

  u64 createIntent(std::string_view chassis, const iInterconnectBusEndpoint* endpoint, const iIntent* intent,
                   i32& code, const tLineSet& lines) override {
    if (code < 0) return 0;
    if (chassis.empty() || endpoint == nullptr || endpoint->getDevice() == nSTDSC100::tSSGUID{} ||
        intent == nullptr || !anyLine(lines)) {
      code = nERTRC100::kStatusInterconnectIncomplete;
      return 0;
    }
    std::scoped_lock guard(lock_);
    for (const tHeldIntent& each : intents_)
      if (conflicts(each, chassis, *endpoint, intent->drives(), lines)) {
        code = nERTRC100::kStatusInterconnectLineDriven;
        return 0;
      }
    tHeldIntent held;
    held.handle = next_;
    held.drives = intent->drives();
    for (u32 word = 0; word < 8; ++word) held.lines[word] = lines[word];
    i32 cloned = 0;
    nOBMOD100::tObject* copy = endpoint->clone(cloned);
    held.endpoint = nOBMOD100::cast<iInterconnectBusEndpoint>(copy);
    // A failed push leaves the list as it was, so the copy is still ours to delete, as is one of
    // another class.
    if (held.endpoint == nullptr || !held.chassis.set(chassis) || !intents_.pushBack(std::move(held))) {
      nOBMOD100::deleteObject(copy);
      code = nERTRC100::kStatusAllocationFailed;
      return 0;
    }
    return next_++;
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
  static bool conflicts(const tHeldIntent& held, std::string_view chassis,
                        const iInterconnectBusEndpoint& endpoint, bool drives, const tLineSet& lines) {
    if (!(held.chassis == chassis) || !drives || !held.drives || held.endpoint->sameEndpoint(endpoint))
      return false;
    for (u32 word = 0; word < 8; ++word)
      if ((held.lines[word] & lines[word]) != 0) return true;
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
