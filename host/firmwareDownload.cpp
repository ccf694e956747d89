#include "host/firmwareDownload.h"

#include <array>

#include "platform/rslay/tControlParameterBlock.h"
#include "simulator/usb/tVirtualImageProgrammers.h"
#include "source/acqrn/zarvo/orvik/tDriver.h"

namespace nACQHOST {

namespace {

// The serial flash's type is the instance of the controller's flash programmer, which is 0.
constexpr std::array kImageKinds{
    tImageKind{"fpga", nACQRT100::kImageFPGABitstream, true},
    tImageKind{"timing", nACQRT100::kImageTimingChip, true},
    tImageKind{"flash", 0, false},
};

// The download block: u16 type, u32 length and the image from its offset on, in the stream form.
std::vector<u8> downloadBlock(u16 type, const std::vector<u8>& image) {
  std::vector<u8> block(nACQRT100::kImageOffset + image.size(), 0);
  const u32 length = static_cast<u32>(image.size());
  block[0] = static_cast<u8>(type);
  block[1] = static_cast<u8>(type >> 8);
  for (u32 i = 0; i < 4; ++i) block[2 + i] = static_cast<u8>(length >> (8 * i));
  std::copy(image.begin(), image.end(), block.begin() + nACQRT100::kImageOffset);
  return block;
}

std::vector<u8> received(nSim::tVirtualImageProgrammers& programmers, const tImageKind& kind,
                         std::size_t size) {
  if (kind.type == nACQRT100::kImageFPGABitstream) return programmers.bitstream();
  if (kind.type == nACQRT100::kImageTimingChip) return programmers.timingImage();
  return programmers.flash(0, static_cast<u32>(size));
}

}  // namespace

std::span<const tImageKind> imageKinds() { return kImageKinds; }

const tImageKind* findImageKind(std::string_view name) {
  for (const tImageKind& kind : kImageKinds) {
    if (name == kind.name) return &kind;
  }
  return nullptr;
}

void downloadFirmware(tVirtualBench& bench, const tImageKind& kind, const std::vector<u8>& image,
                      std::vector<std::string>& report, tStatus2& status) {
  nSim::tVirtualUsbDevice* board = bench.usbBoard();
  const tUsbBoardKind* usb = bench.kind().usb;
  if (status.isFatal()) return;
  if (board == nullptr || usb == nullptr ||
      (usb->firmwareVersion == nACQRT100::kFirstGenerationFirmwareVersion) != kind.firstGeneration) {
    status.raise(nERTRC100::kStatusUnsupported);
    return;
  }
  nSim::tVirtualImageProgrammers programmers(board->board(), board->controller());
  const std::vector<u8> bytes = downloadBlock(kind.type, image);
  nRSLAY100::tControlParameterBlock in(bytes);
  nRSLAY100::tControlParameterBlock done(sizeof(u32));
  if (in.allocationFailed() || done.allocationFailed()) {
    status.raise(nERTRC100::kStatusAllocationFailed);
    return;
  }
  bench.control(nACQRT100::kDriverControlDownloadImage, &in, &done, status);
  if (status.isFatal()) return;
  report.push_back("downloaded " + std::to_string(image.size()) + " bytes to the " + kind.name);
  if (kind.type == nACQRT100::kImageFPGABitstream)
    report.push_back(std::string("fpga configured: ") + (done.getData()[0] != 0 ? "yes" : "no"));
  const bool same = received(programmers, kind, image.size()) == image;
  report.push_back(same ? "the board holds the image" : "the board holds other bytes than the image");
  if (!same) {
    status.raise(nERTRC100::kStatusChecksumMismatch);
    return;
  }
  bench.control(nACQRT100::kDriverControlVerifyHardware, nullptr, nullptr, status);
  if (status.isNotFatal()) report.push_back("verified: the board answers");
}

}  // namespace nACQHOST
