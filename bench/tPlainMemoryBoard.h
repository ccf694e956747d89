#pragma once
// A PCI board of the second family whose controller and bus-interface chip spaces are plain memory: a
// read answers what was last written there and a write only stores. With the shared library's
// register accesses the module's loads and stores land on it directly, so a benchmark measures the
// module's own work and nothing of a virtual board. It raises no interrupt.
#include <cstring>
#include <memory>

#include "platform/busdv/tBus.h"

namespace nACQBENCH {

class tPlainMemoryBoard final : public nBUSDV100::iBusHardware {
 public:
  static constexpr u32 kControllerKind = 0, kControllerIndex = 0;
  static constexpr u32 kChipKind = 1, kChipIndex = 2;
  static constexpr u32 kSpaceSize = 0x1000;
  static constexpr u32 kChipResourceTag = nBUSDV100::fourCharTag("dcto");

  nBUSDV100::tAddressSpace addressSpace(u32 kind, u32 index) override {
    u8* base = space(kind, index);
    return base == nullptr ? nBUSDV100::tAddressSpace{} : nBUSDV100::tAddressSpace{base, kSpaceSize};
  }
  u32 read(u32 kind, u32 index, u32 offset, u32 width) override {
    u32 value = 0;
    if (u8* at = place(kind, index, offset, width)) std::memcpy(&value, at, width / 8);
    return value;
  }
  void write(u32 kind, u32 index, u32 offset, u32 width, u32 value) override {
    if (u8* at = place(kind, index, offset, width)) std::memcpy(at, &value, width / 8);
  }
  void flushWrites() override {}
  bool findResource(u32 tag, nBUSDV100::tResourceRecord& record) override {
    if (tag != kChipResourceTag) return false;
    record = {tag, kSpaceSize, reinterpret_cast<std::uintptr_t>(chip_.get()), kChipKind, kChipIndex};
    return true;
  }
  bool getProperty(u32 /*id*/, u32& /*value*/) override { return false; }
  void attachInterruptLine(nIRQSV100::tInterruptLine* /*line*/) override {}
  bool isInterruptRaised() override { return false; }

  u8* controller() const { return controller_.get(); }
  // Sets the controller word of `width` bits at `offset`, as the board presents it to a read.
  void present(u32 offset, u32 width, u32 value) {
    write(kControllerKind, kControllerIndex, offset, width, value);
  }

 private:
  u8* space(u32 kind, u32 index) const {
    if (kind == kControllerKind && index == kControllerIndex) return controller_.get();
    if (kind == kChipKind && index == kChipIndex) return chip_.get();
    return nullptr;
  }
  u8* place(u32 kind, u32 index, u32 offset, u32 width) const {
    u8* base = space(kind, index);
    return base != nullptr && offset + width / 8 <= kSpaceSize ? base + offset : nullptr;
  }

  std::unique_ptr<u8[]> controller_{new u8[kSpaceSize]()};
  std::unique_ptr<u8[]> chip_{new u8[kSpaceSize]()};
};

}  // namespace nACQBENCH
