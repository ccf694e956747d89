#pragma once
// The line-state image that a board's change detection fills with the lines of the last change, and
// the latching twin of an immediate-digital port, whose reads answer the word latched at the last
// change instead of the lines as they are now. Change detection latches through the direct read.
#include <atomic>

#include "platform/digpm/iImmedDigPrim.h"
#include "platform/kosva/memory.h"

namespace nACQPM {

using nERTRC100::tStatus2;

class tLineStateImage final : public nKOSVA::tAllocated {
 public:
  // Zeroed bytes; -50352 and an empty image when they cannot be allocated.
  tLineStateImage(u32 size, tStatus2& status);
  ~tLineStateImage();
  tLineStateImage(const tLineStateImage&) = delete;
  tLineStateImage& operator=(const tLineStateImage&) = delete;

  // The byte at `offset`; callers keep the offset below the size.
  u8* byteAt(u32 offset) { return bytes_ + offset; }
  u32 size() const { return size_; }

 private:
  u8* bytes_ = nullptr;
  u32 size_ = 0;
};

class tImmedDigLatchingPrimitive final
    : public nOBMOD100::tClassHead<tImmedDigLatchingPrimitive, "nACQPM::tImmedDigLatchingPrimitive",
                                   nDIGPM100::iImmedDigPrim> {
 public:
  // `port` is not owned and outlives the twin.
  explicit tImmedDigLatchingPrimitive(nDIGPM100::iImmedDigPrim* port) : port_(port) {}

  // The latched word under the mask, and 1; under an error status a value of 0, and 0.
  u32 read(u32 mask, u32& value, tStatus2& status) override;
  // Write, drive mode and power-up go to the port unchanged.
  u32 write(u32 mask, u32 value, tStatus2& status) override;
  void configure(u32 mask, u32 mode, tStatus2& status) override;
  // Latches the port's lines as its own direct read gives them, and answers them under the mask;
  // under an error (given or raised) a value of 0, and the latched word stays.
  void readDirect(u32 mask, u32& value, tStatus2& status) override;
  void initialize(const nDIGPM100::tLineGroupConfig* config, u32 useConfig, tStatus2& status) override;

  void latch(u32 word) { latched_.store(word); }

 private:
  nDIGPM100::iImmedDigPrim* port_;
  std::atomic<u32> latched_{0};
};

}  // namespace nACQPM
