/*
 * Plays the hardware behind a bus and logs what reaches its one window. The bus gets the window's
 * memory from addressSpace, and accesses to that memory arrive in the two- and three-argument read
 * and write, which append to the log. Reads are answered from values set beforehand, not from
 * earlier writes.
 */
#pragma once
// A controller window that records every register access in order, behind a real bus object, for
// tests that look at the accesses a map makes.
#include <map>
#include <ostream>
#include <utility>
#include <vector>

#include "platform/busdv/tBus.h"
#include "simulator/tMappedSpace.h"

namespace nACQTEST {

struct tAccess {
  char direction;  // 'w' or 'r'
  u32 width;
  u32 offset;
  u32 value;
  bool operator==(const tAccess&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const tAccess& a) {
  return out << a.direction << a.width << "[0x" << std::hex << a.offset << "]=0x" << a.value << std::dec;
}

class tRecordingWindow final : public nACQSIM::iRegisterSpace, public nBUSDV100::iBusHardware {
 public:
  static constexpr u32 kSize = 0x1000;

  u32 read(u32 offset, u32 width) override {
    // The key includes the width, so a value set for 16 bits is not seen by a 32-bit read. A key
    // never set reads as 0.
    const u32 value = values_[{offset, width}];
    log.push_back({'r', width, offset, value});
    return value;
  }
  void write(u32 offset, u32 width, u32 value) override { log.push_back({'w', width, offset, value}); }
  void setReadValue(u32 offset, u32 width, u32 value) { values_[{offset, width}] = value; }

  nBUSDV100::tAddressSpace addressSpace(u32 kind, u32 index) override {
    if (kind != 0 || index != 0) return {};
    return {space_.base(), kSize};
  }
  // Accesses by this route bypass the window and are not logged.
  u32 read(u32, u32, u32, u32) override { return 0xFFFFFFFF; }
  void write(u32, u32, u32, u32, u32) override {}
  void flushWrites() override {}
  bool findResource(u32, nBUSDV100::tResourceRecord&) override { return false; }
  bool getProperty(u32, u32&) override { return false; }
  void attachInterruptLine(nIRQSV100::tInterruptLine*) override {}
  bool isInterruptRaised() override { return false; }

  std::vector<tAccess> log;

 private:
  nACQSIM::tMappedSpace space_{*this, kSize};
  std::map<std::pair<u32, u32>, u32> values_;
};

}  // namespace nACQTEST
