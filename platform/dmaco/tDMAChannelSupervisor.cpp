/*
 * Looks up the provider of the device named in the settings and holds one channel from it between
 * reserve and release.
 */
#include "platform/dmaco/tDMAChannelSupervisor.h"

#include "platform/dmaco/tDeviceRegistrar.h"

namespace nDMACO100 {

tDMAChannelSupervisor::~tDMAChannelSupervisor() {
  tStatus2 scratch;
  releaseResource(scratch);
}

void tDMAChannelSupervisor::reserveResource(tStatus2& status) {
  // A second reserve keeps the channel already held instead of taking another.
  if (status.isFatal() || channel_ != nullptr) return;
  provider_ = tDeviceRegistrar::findProvider(settings_.device);
  if (provider_ == nullptr) {
    status.raise(nERTRC100::kStatusMissingObject);
    return;
  }
  channel_ = provider_->reserveChannel(settings_.channel, status);
}

void tDMAChannelSupervisor::releaseResource(tStatus2& status) {
  // A held channel implies a provider; releaseChannel clears the pointer, so releasing again does
  // nothing.
  if (channel_ != nullptr) provider_->releaseChannel(channel_, status);
  provider_ = nullptr;
}

tDMAChannel* tDMAChannelSupervisor::getChannel(tStatus2& status) {
  return status.isFatal() ? nullptr : channel_;
}

u32 tDMAChannelSupervisor::getChannelNumber(tStatus2& status) {
  return status.isFatal() || channel_ == nullptr ? 0xFFFFFFFF : channel_->getNumber();
}

}  // namespace nDMACO100
