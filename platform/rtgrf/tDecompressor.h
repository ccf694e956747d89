#pragma once
// The routing library's decompression of topographies and of component configurations. Decompressed
// data lives in blocks of the platform allocator until it is cleaned up.
#include "platform/ertrc/tStatus2.h"

namespace nRTGRF230 {

// A decompressed topography and a decompressed component configuration; only the routing library
// reads them.
struct tTopographyInformation;
struct tComponentConfigurationNode;

class tDecompressor {
 public:
  // Free the decompressed data, its information or nodes and its buffer, and leave both pointers null.
  // Either may be null already. They work whatever the status holds and report nothing.
  static void cleanupTopographyDecompression(const tTopographyInformation*& information, void*& buffer,
                                             i32& status);
  static void cleanupComponentDecompression(tComponentConfigurationNode*& nodes, void*& buffer,
                                            nERTRC100::tStatus2& status);
};

}  // namespace nRTGRF230
