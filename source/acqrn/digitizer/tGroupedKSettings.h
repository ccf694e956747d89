#pragma once
// The USB digitizer's acquisition setup: what the macro supervisor deploys and its primitive applies.
// Unlike most settings its base part comes first, and its blocks travel as byte blocks.
#include "source/acqrn/tSettings.h"
#include "source/records/tDigitizerConfig.h"
#include "source/records/tOwnedIdentifier.h"

namespace nDGZRT4ACQRT100 {

using nERTRC100::tStatus2;

class tGroupedKSettings
    : public nACQRT100::tSettings<tGroupedKSettings, "nDGZRT4ACQRT100::tGroupedKSettings"> {
 public:
  nACQRT100::tDigitizerConfig config;
  // Names the macro primitive's pool.
  nACQRT100::tOwnedIdentifier identifier;

  // Resizes the group records to `count`; -50352 when they cannot be had.
  virtual void setGroupCount(u32 count, tStatus2& status);
  // 1020 bytes and 84 per group record.
  virtual u32 packedSize() const;
  u32 groupCount() const { return static_cast<u32>(config.groups.size()); }

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    auto& c = self.config;
    stream(base(self), c.horizontalBlock, c.triggerBlock, c.acquisitionBlock, c.extraBlock,
           c.triggerSourceBlock, c.generalBlock, c.extensionBlock, c.groups, c.groupFormat, self.identifier);
  }
};

}  // namespace nDGZRT4ACQRT100
