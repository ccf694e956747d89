#pragma once
// The board kinds of the routing: for each, its topography class with its route graph, and, for the
// kinds a device can be, the component groups, vertex count, terminal-set bits and routables of its
// device node. One row per kind; the topographies, registrars and device-node builders are the same
// code over their row.
#include <span>
#include <string_view>

#include "platform/rtgrf/tDecompressor.h"
#include "source/routing/tLockRecords.h"

namespace nACQRT100 {

struct tTerminalSetBit {
  const char* name;
  u32 bit;
};

// A block for the routing library's decompressor, with its size word and word table.
struct tRouteGraphBlock {
  u32 sizeWord = 0;
  std::string_view text;
  std::span<const u32> words;
};

struct tBoardKind {
  const char* topographyClass;
  tRouteGraphBlock topography;
  // The name table of the topography: its terminal sets in alphabetical order, then fillers.
  std::span<const char* const> terminalSetNames;
  tTopographyLockRecord* topographyLocks;
  tComponentLockRecord* componentLocks;
  // Only for the kinds that have a device node; the others have no groups.
  u32 vertices;
  tRouteGraphBlock components;
  std::span<const tTerminalSetBit> terminalSets;
  // For each node index, the position (1 to 6) of its routable among the registrar's arguments.
  std::span<const u8> routables;
};

enum class tBoardKindIndex : u32 {
  kNoLintraOrvik37Pin,
  kNoLintraOrvik,
  kPXIOrvik37Pin,
  kPXIOrvik,
  kLintraOrvik37Pin,
  kLintraOrvik,
  kSaldor2Chip,
  kSaldor2Lintra,
  kSaldor2,
  kUSBPyrrinLintra,
  kUSBPyrrin,
  kUSBQuennaLintra,
  kUSBQuenna,
};
inline constexpr u32 kBoardKindCount = 13;

const tBoardKind& boardKind(tBoardKindIndex index);

}  // namespace nACQRT100
