#pragma once
// The routing library's decompression of topographies and of component configurations. Decompressed
// data lives in blocks of the platform allocator until it is cleaned up.
//
// A block is text: statements ended by ';', words apart by blanks. A word "NAMEa-b" stands for
// NAMEa to NAMEb. A topography holds
//   terminals NAME...        vertices on every device
//   set SET NAME...          vertices of terminal set SET, a name of the name table
//   edge FROM TO G.R         FROM drives TO through record R of component group G; where FROM or
//                            TO is a range, its k-th edge uses record R+k
// and its size word is the vertex count, each word of its table the vertex count of that name's set.
// A component block holds one statement per group,
//   group SELECTOR=VALUE... where VALUE may be a range a-b, one record per value,
// and its size word is the record count, each word of its table the record count of one group.
#include "platform/ertrc/tStatus2.h"
#include "platform/rtgrf/tRouteGraph.h"

namespace nRTGRF230 {

using nRTGRF210::tComponentConfigurationNode;
using nRTGRF210::tTopographyInformation;

// The generator version of the blocks this decompressor reads.
inline constexpr u32 kGeneratorVersion = 0x01004012;

class tDecompressor {
 public:
  // The decompressed topography and its workspace, or null: -50150 for another version, a block
  // that does not parse or does not match its size word and table, -50352 when storage is refused.
  static const tTopographyInformation* decompressTopography(u32 version, u32 sizeWord, const u8* block,
                                                            u32 blockBytes, const u32* words, u32 entries,
                                                            const char* const* names, void*& workspace,
                                                            i32& status);
  // The first of the decompressed records and the workspace, or null, with the errors above.
  static tComponentConfigurationNode* decompressComponents(u32 version, u32 sizeWord, const u8* block,
                                                           u32 blockBytes, const u32* words, u32 count,
                                                           void*& workspace, nERTRC100::tStatus2& status);

  // Free the decompressed data, its information or nodes and its buffer, and leave both pointers null.
  // Either may be null already. They work whatever the status holds and report nothing.
  static void cleanupTopographyDecompression(const tTopographyInformation*& information, void*& buffer,
                                             i32& status);
  static void cleanupComponentDecompression(tComponentConfigurationNode*& nodes, void*& buffer,
                                            nERTRC100::tStatus2& status);
};

}  // namespace nRTGRF230
