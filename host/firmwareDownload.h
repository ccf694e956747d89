#pragma once
// The firmware task: an image downloaded to a started USB board through the driver's download request,
// compared with what the board's programmer received, and the board then verified through the
// driver's verification request.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/tVirtualBench.h"

namespace nACQHOST {

// Where an image goes: the first generation's FPGA and timing chip, a later board's serial flash.
struct tImageKind {
  const char* name;
  u16 type;              // the download request's image type
  bool firstGeneration;  // the boards it is for: the first generation, or the others
};

std::span<const tImageKind> imageKinds();
// Null for a name no kind has.
const tImageKind* findImageKind(std::string_view name);

// Downloads `image` and verifies the board; the lines of its report go to `report`. A board of the
// other generation, or one that is not a USB board, takes no image of the kind: -50256.
void downloadFirmware(tVirtualBench& bench, const tImageKind& kind, const std::vector<u8>& image,
                      std::vector<std::string>& report, tStatus2& status);

}  // namespace nACQHOST
