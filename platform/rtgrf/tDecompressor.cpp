#include "platform/rtgrf/tDecompressor.h"

#include <utility>

#include "platform/kosva/memory.h"

namespace nRTGRF230 {
namespace {

// The information may live at the start of the buffer; it is freed once.
void freeDecompressed(const void* head, void*& buffer) {
  if (head != buffer) nKOSVA::memDelete(const_cast<void*>(head));
  nKOSVA::memDelete(std::exchange(buffer, nullptr));
}

}  // namespace

void tDecompressor::cleanupTopographyDecompression(const tTopographyInformation*& information, void*& buffer,
                                                   i32&) {
  freeDecompressed(std::exchange(information, nullptr), buffer);
}

void tDecompressor::cleanupComponentDecompression(tComponentConfigurationNode*& nodes, void*& buffer,
                                                  nERTRC100::tStatus2&) {
  freeDecompressed(std::exchange(nodes, nullptr), buffer);
}

}  // namespace nRTGRF230
