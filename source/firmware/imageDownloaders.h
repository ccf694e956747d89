#pragma once
// The three image loaders of a running board: the FPGA bitstream and the timing chip's image go over
// bulk endpoint 6 between the requests of their programmers, the serial flash goes page by page
// through the controller's flash programmer and is checked against the flash's CRC-16. Each runs on
// the caller's thread, sleeping between polls, and uses transaction id 0, which no pool holds.
#include <span>

#include "source/firmware/tRemoteObject.h"
#include "source/firmware/tUSBStreamHold.h"

namespace nACQRT100 {

inline constexpr u32 kImagePiece = 512;
inline constexpr u32 kFlashPage = 256;
inline constexpr u16 kFlashCrcInitial = 0x1D0F;

// The flash's check: polynomial 0x1021, initial value 0x1D0F, no reflection, no final inversion.
u16 updateFlashCrc(u16 crc, std::span<const u8> bytes);

class tPyrrinBriscoDownloader {
 public:
  static constexpr u8 kReady = 0;
  static constexpr u8 kNothingToLoad = 1;
  static constexpr u8 kBusy = 255;
  // In time unit 3.
  static constexpr u64 kTimeout = 10000;
  static constexpr u64 kReadinessInterval = 125;
  static constexpr u64 kCompletionInterval = 5;

  // -50352 without a device tree, -50004 without a dispatcher.
  tPyrrinBriscoDownloader(u32 deviceId, iMessageDispatcher* dispatcher, tStatus2& status);
  // Waits for the programmer, streams the bitstream and waits for its completion. -50400 when the
  // two waits together take longer than 10000 ms; -50150 for a readiness answer it does not know.
  // The programmer's completion code (the warning 255) is not left in the status; a warning that the
  // status held before stays.
  void download(std::span<const u8> image, tStatus2& status);
  // 1 once the programmer reported completion.
  u32 isDone() const { return done_; }

 private:
  nBUSDV100::tUSBDevice* device_ = nullptr;
  iMessageDispatcher* dispatcher_;
  u32 done_ = 0;
};

class tPyrrinChronix3Downloader {
 public:
  static constexpr u16 kStreamingInstance = 2;

  // -50352 without a device tree, -50004 without a dispatcher.
  tPyrrinChronix3Downloader(u32 deviceId, iMessageDispatcher* dispatcher, tStatus2& status);
  // Announces the length, streams the image when the programmer accepts it (its answer 0) and then
  // always ends the load.
  void download(std::span<const u8> image, tStatus2& status);

 private:
  nBUSDV100::tUSBDevice* device_ = nullptr;
  iMessageDispatcher* dispatcher_;
};

class tVanticFPGAFlashDownloader {
 public:
  // -50004 without a dispatcher.
  tVanticFPGAFlashDownloader(iMessageDispatcher* dispatcher, u16 instanceId, tStatus2& status);
  // -50257 when the flash's CRC differs from the image's.
  void download(std::span<const u8> image, tStatus2& status);

 private:
  iMessageDispatcher* dispatcher_;
  u16 instanceId_;
};

}  // namespace nACQRT100
