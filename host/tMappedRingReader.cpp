#include "host/tMappedRingReader.h"

#include <chrono>
#include <thread>

#include "platform/ertrc/statusCodes.h"
#include "platform/kosva/socketListener.h"

namespace nACQHOST {

namespace {

using namespace nERTRC100;

constexpr const char* kListener = "::tBaseAIImmediateDMATransferPrimitive::tLibSocketListener";
constexpr u32 kRequestMap = 1, kRequestUnmap = 2;
constexpr u32 kHeaderWords = 11;
constexpr u32 kState = 0, kFinal = 1, kBlocks = 9, kSamplesPerBlock = 10;
constexpr u32 kEnded = 1;
constexpr auto kPoll = std::chrono::microseconds(50);

}  // namespace

tMappedRingReader::tMappedRingReader(const nOBMOD100::tGUID& device, u64 tag) : tag_(tag) {
  char text[nOBMOD100::tGUID::kTextSize];
  device.toString(text);
  socket_ = std::string(text) + kListener;
}

tMappedRingReader::~tMappedRingReader() {
  tStatus2 scratch;
  close(scratch);
}

bool tMappedRingReader::request(u32 code, u64 argument, u32 size, u64& address, u32& mappedSize,
                                tStatus2& status) {
  const struct {
    u64 tag, argument;
    u32 size, reserved;
  } input{tag_, argument, size, 0};
  struct {
    u64 address;
    u32 size, reserved;
  } output{};
  static_assert(sizeof input == 24 && sizeof output == 16);
  u32 written = 0;
  i32 code32 = 0;
  if (!nKOSVA::sendSocketRequest(socket_.c_str(), &input, sizeof input, &output, sizeof output, &written,
                                 code, 0, &code32)) {
    status.raise(kStatusMissingObject);
    return false;
  }
  if (code32 < 0) {
    status.raise(code32);
    return false;
  }
  address = output.address;
  mappedSize = output.size;
  return true;
}

void tMappedRingReader::open(tStatus2& status) {
  if (status.isFatal() || base_ != nullptr) return;
  u64 address = 0;
  u32 size = 0;
  if (!request(kRequestMap, 0, 0, address, size, status)) return;
  base_ = reinterpret_cast<u32*>(address);
  size_ = size;
  const u64 samples = u64(word(kBlocks)) * word(kSamplesPerBlock);
  if (size_ < kHeaderWords * sizeof(u32) || samples == 0 || samples > (size_ / sizeof(u32)) - kHeaderWords) {
    tStatus2 scratch;
    close(scratch);
    status.raise(kStatusInvalidRequest);
    return;
  }
  capacity_ = u32(samples);
  position_ = 0;
  consumed_ = 0;
}

void tMappedRingReader::close(tStatus2& status) {
  if (base_ == nullptr) return;
  u64 address = 0;
  u32 size = 0;
  request(kRequestUnmap, reinterpret_cast<u64>(base_), size_, address, size, status);
  base_ = nullptr;
  size_ = capacity_ = 0;
}

void tMappedRingReader::restart() {
  if (base_ == nullptr) return;
  for (u32 i = 0; i < capacity_; ++i) __atomic_store_n(base_ + kHeaderWords + i, kFill, __ATOMIC_RELAXED);
  position_ = 0;
  consumed_ = 0;
}

bool tMappedRingReader::hasEnded() const { return base_ != nullptr && word(kState) == kEnded; }

u32 tMappedRingReader::word(u32 index) const { return __atomic_load_n(base_ + index, __ATOMIC_ACQUIRE); }

u32 tMappedRingReader::take(std::span<u32> samples) {
  u32 taken = 0;
  while (taken < samples.size()) {
    u32* at = base_ + kHeaderWords + position_;
    const u32 sample = __atomic_load_n(at, __ATOMIC_ACQUIRE);
    if (sample == kFill) break;
    samples[taken++] = sample;
    __atomic_store_n(at, kFill, __ATOMIC_RELAXED);
    position_ = position_ + 1 == capacity_ ? 0 : position_ + 1;
  }
  consumed_ += taken;
  return taken;
}

bool tMappedRingReader::waitEnded(u32 timeoutMs, tStatus2& status) {
  if (status.isFatal()) return false;
  if (base_ == nullptr) {
    status.raise(kStatusMissingObject);
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (word(kState) != kEnded) {
    if (std::chrono::steady_clock::now() >= deadline) {
      status.raise(kStatusTimeout);
      return false;
    }
    std::this_thread::sleep_for(kPoll);
  }
  if (const auto final = static_cast<i32>(word(kFinal)); final < 0) status.raise(final);
  return true;
}

u32 tMappedRingReader::read(std::span<u32> samples, u32 timeoutMs, tStatus2& status) {
  if (status.isFatal()) return 0;
  if (base_ == nullptr) {
    status.raise(kStatusMissingObject);
    return 0;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // The state first: a transfer that ended wrote its last samples before it said so.
    const bool ended = word(kState) == kEnded;
    if (const u32 taken = take(samples); taken != 0 || samples.empty()) return taken;
    if (ended) {
      const auto final = static_cast<i32>(word(kFinal));
      if (final < 0) {
        status.raise(final);
        return 0;
      }
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      status.raise(kStatusTimeout);
      return 0;
    }
    std::this_thread::sleep_for(kPoll);
  }
}

}  // namespace nACQHOST
