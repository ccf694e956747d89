#pragma once
// A digitizer bus that keeps every register access in order instead of sending it, answers reads from
// values the test sets (per offset, a queue whose last value stays), and fails the n-th write on
// request.
#include <deque>
#include <map>
#include <vector>

#include "platform/ertrc/statusCodes.h"
#include "source/acqrl/tTovanDigitizerRegisterMap.h"

namespace nTest {

class tRecordingDigitizerBus final : public nACQRT100::iDigitizerBus {
 public:
  struct tAccess {
    bool isWrite;
    u32 offset;
    u32 value;
    bool operator==(const tAccess&) const = default;
  };
  static tAccess w(u32 offset, u32 value) { return {true, offset, value}; }
  static tAccess r(u32 offset, u32 value) { return {false, offset, value}; }

  void writeRegister(u32, u32 offset, u32 value, nERTRC100::tStatus2& status) override {
    if (status.isFatal()) return;
    if (failWrites != 0 && --failWrites == 0) return status.raise(failCode);
    log.push_back(w(offset, value));
  }
  u32 readRegister(u32, u32 offset, nERTRC100::tStatus2& status) override {
    if (status.isFatal()) return 0;
    std::deque<u32>& values = reads[offset];
    const u32 value = values.empty() ? 0 : values.front();
    if (values.size() > 1) values.pop_front();
    log.push_back(r(offset, value));
    return value;
  }
  void flushWrites(nERTRC100::tStatus2& status) override {
    if (status.isNotFatal()) ++flushes;
  }
  std::vector<tAccess> writes() const {
    std::vector<tAccess> only;
    for (const tAccess& each : log) {
      if (each.isWrite) only.push_back(each);
    }
    return only;
  }

  std::vector<tAccess> log;
  std::map<u32, std::deque<u32>> reads;
  u32 flushes = 0;
  // The n-th write from now (1 the next) fails with failCode.
  u32 failWrites = 0;
  i32 failCode = nERTRC100::kStatusRequestCancelled;
};

}  // namespace nTest
