#pragma once
// What a device means to do with the interconnect lines it names: a writer drives them, any other
// mode only listens.
#include "platform/ertrc/tStatus2.h"
#include "platform/obmod/iExternalizable.h"

namespace nICNMG100 {

using nERTRC100::tStatus2;

inline constexpr u32 kIntentModeWrite = 1;

class iIntent : public nOBMOD100::tClassHead<iIntent, "nICNMG100::iIntent", nOBMOD100::iCloneable> {
 public:
  virtual u32 getMode() const = 0;
  virtual u32 getOptions() const = 0;
  bool drives() const { return getMode() == kIntentModeWrite; }
};

class tIntentWriter final : public nOBMOD100::tClassHead<tIntentWriter, "nICNMG100::tIntentWriter", iIntent> {
 public:
  tIntentWriter() = default;
  tIntentWriter(u32 mode, u32 options) : mode_(mode), options_(options) {}

  u32 getMode() const override { return mode_; }
  u32 getOptions() const override { return options_; }
  nOBMOD100::tObject* clone(i32& status) const override;

 private:
  u32 mode_ = kIntentModeWrite;
  u32 options_ = 0;
};

class tIntentFactory {
 public:
  // Deletes an intent made by name or cloned; null is nothing.
  static void destroy(iIntent* intent, tStatus2& status);
};

}  // namespace nICNMG100
