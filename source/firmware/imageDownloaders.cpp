#include "source/firmware/imageDownloaders.h"

#include <algorithm>
#include <array>

#include "source/firmware/kerrin/SignalStreaming.h"
#include "source/firmware/orvfw/PyrrinBriscoProgrammer.h"
#include "source/firmware/orvfw/PyrrinChronix3Programmer.h"
#include "source/firmware/ostfw/tSerialFlashProgrammer.h"
#include "source/toolbox/tDeadlineTimer.h"

namespace nACQRT100 {

using nERTRC100::kComponentModule;

namespace {

constexpr u8 kLoaderVtid = 0;
constexpr u32 kImageEndpoint = 6;
constexpr nBUSDV100::tBulkStreamParameterUSB kImageStream{nBUSDV100::kDirectionHostToDevice, kImageEndpoint};
constexpr nKOSVA::tTimerTimeUnit kUnit = nKOSVA::kTimeUnitMilliseconds;

constexpr std::array<u16, 256> kCrcTable = [] {
  std::array<u16, 256> table{};
  for (u32 i = 0; i < 256; ++i) {
    u32 crc = i << 8;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) != 0 ? (crc << 1) ^ 0x1021 : crc << 1;
    table[i] = static_cast<u16>(crc);
  }
  return table;
}();
static_assert(kCrcTable[1] == 0x1021 && kCrcTable[255] == 0x1EF0);

// Sleeps when the thread may; a thread that may not goes on at once.
void pause(u64 duration) {
  const nKOSVA::tTimerTimeWasterSleep& waster = nKOSVA::tTimerTimeWasterSleep::instance();
  if (waster.canSleepNow()) waster.waste(duration);
}

bool expired(const tDeadlineTimer& timer) {
  i32 code = 0;
  const u64 elapsed = timer.getElapsedTime(kUnit, &code);
  return code < 0 || elapsed >= tPyrrinBriscoDownloader::kTimeout;
}

// Sends the image in pieces of 512 bytes through the hold's one buffer; stops at the first error.
void streamImage(tUSBStreamHold& stream, std::span<const u8> image, tStatus2& status) {
  u8* buffer = stream.buffer();
  for (std::size_t offset = 0; offset < image.size() && status.isNotFatal(); offset += kImagePiece) {
    const auto n = static_cast<u32>(std::min<std::size_t>(image.size() - offset, kImagePiece));
    if (buffer != nullptr) std::copy_n(image.begin() + static_cast<std::ptrdiff_t>(offset), n, buffer);
    stream.bulk(n, status);
  }
}

void raise(tStatus2& status, i32 code, const char* file) { status.raise(code, kComponentModule, file); }

iMessageDispatcher* checked(iMessageDispatcher* dispatcher, tStatus2& status, const char* file) {
  if (dispatcher == nullptr && status.isNotFatal()) raise(status, nERTRC100::kStatusMissingObject, file);
  return dispatcher;
}

constexpr const char* kBriscoFile = "tPyrrinBriscoDownloader";
constexpr const char* kChronixFile = "tPyrrinChronix3Downloader";
constexpr const char* kFlashFile = "tVanticFPGAFlashDownloader";

}  // namespace

u16 updateFlashCrc(u16 crc, std::span<const u8> bytes) {
  for (const u8 b : bytes) crc = static_cast<u16>((crc << 8) ^ kCrcTable[((crc >> 8) ^ b) & 0xFF]);
  return crc;
}

tPyrrinBriscoDownloader::tPyrrinBriscoDownloader(u32 deviceId, iMessageDispatcher* dispatcher,
                                                 tStatus2& status)
    : device_(findUSBDevice(deviceId, status, kBriscoFile)),
      dispatcher_(checked(dispatcher, status, kBriscoFile)) {}

void tPyrrinBriscoDownloader::download(std::span<const u8> image, tStatus2& status) {
  if (status.isFatal()) return;
  // One budget for both waits: the timer stops while the image streams and runs on afterwards.
  tDeadlineTimer timer;
  timer.start(nullptr);
  nORVFW::PyrrinBriscoProgrammer programmer(kLoaderVtid, 0, dispatcher_, status);
  u8 readiness = kBusy;
  while (true) {
    pause(kReadinessInterval);
    if (expired(timer)) raise(status, nERTRC100::kStatusTimeout, kBriscoFile);
    if (status.isFatal()) break;
    programmer.callMethod08(readiness, status);
    if (status.isFatal() || readiness != kBusy) break;
  }
  timer.stop(nullptr);
  if (status.isFatal()) return;

  tUSBStreamHold stream(device_, kImageStream, status, kBriscoFile);
  stream.lend(kImagePiece, status);
  if (readiness == kNothingToLoad) return;
  if (readiness != kReady) {
    raise(status, nERTRC100::kStatusInvalidRequest, kBriscoFile);
    return;
  }
  streamImage(stream, image, status);
  if (status.isFatal()) return;
  timer.start(nullptr);
  while (true) {
    pause(kCompletionInterval);
    u8 progress = 0;
    if (status.isNotFatal()) {
      // The completion code is a warning of its own: merged into a status that already holds a
      // warning it would not show, so it is read from the call's own status and then dropped.
      tStatus2 polled;
      programmer.callMethod09(progress, polled);
      if (polled.getCode() == nORVFW::PyrrinBriscoProgrammer::kConfigurationComplete) {
        done_ = 1;
        break;
      }
      status.merge(polled);
    }
    if (expired(timer)) {
      raise(status, nERTRC100::kStatusTimeout, kBriscoFile);
      break;
    }
    if (status.isFatal() || progress != 0) break;
  }
  timer.stop(nullptr);
}

tPyrrinChronix3Downloader::tPyrrinChronix3Downloader(u32 deviceId, iMessageDispatcher* dispatcher,
                                                     tStatus2& status)
    : device_(findUSBDevice(deviceId, status, kChronixFile)),
      dispatcher_(checked(dispatcher, status, kChronixFile)) {}

void tPyrrinChronix3Downloader::download(std::span<const u8> image, tStatus2& status) {
  if (status.isFatal()) return;
  nORVFW::PyrrinChronix3Programmer programmer(kLoaderVtid, 0, dispatcher_, status);
  Kerrin::SignalStreaming streaming(kLoaderVtid, kStreamingInstance, dispatcher_, status);
  streaming.callMethod08(static_cast<u32>(image.size()), 0, status);
  tUSBStreamHold stream(device_, kImageStream, status, kChronixFile);
  stream.lend(kImagePiece, status);
  if (status.isFatal()) return;
  u8 answer = 0;
  programmer.callMethod08(answer, status);
  if (status.isFatal() || answer != 0) return;
  streamImage(stream, image, status);
  tStatus2 ending;
  programmer.callMethod09(ending);
  status.merge(ending);
}

tVanticFPGAFlashDownloader::tVanticFPGAFlashDownloader(iMessageDispatcher* dispatcher, u16 instanceId,
                                                       tStatus2& status)
    : dispatcher_(checked(dispatcher, status, kFlashFile)), instanceId_(instanceId) {}

void tVanticFPGAFlashDownloader::download(std::span<const u8> image, tStatus2& status) {
  if (status.isFatal()) return;
  nOSTFW::tSerialFlashProgrammer programmer(kLoaderVtid, instanceId_, dispatcher_, status);
  programmer.callMethod08(status);
  if (status.isFatal()) return;
  nKOSVA::tVector<u8> page;
  page.resize(kFlashPage);
  if (page.allocationFailed()) {
    raise(status, nERTRC100::kStatusAllocationFailed, kFlashFile);
    return;
  }
  u16 crc = kFlashCrcInitial;
  for (std::size_t offset = 0; offset < image.size() && status.isNotFatal(); offset += kFlashPage) {
    const std::size_t n = std::min<std::size_t>(image.size() - offset, kFlashPage);
    const std::span<const u8> piece = image.subspan(offset, n);
    crc = updateFlashCrc(crc, piece);
    std::copy(piece.begin(), piece.end(), page.begin());
    programmer.callMethod16(static_cast<u32>(offset), std::span<const u8>(page.data(), n), status);
  }
  tStatus2 ending;
  u16 device = 0;
  programmer.callMethod09(static_cast<u32>(image.size()), device, ending);
  if (ending.isFatal()) device = 0;
  status.merge(ending);
  if (status.isNotFatal() && device != crc) raise(status, nERTRC100::kStatusChecksumMismatch, kFlashFile);
}

}  // namespace nACQRT100
