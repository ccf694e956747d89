#pragma once
// The lock records that guard the lazy decompression of each routing topography and of its
// components. The routing code merges a record's open status into its own before it takes the lock,
// counts its users of the decompressed data under it and cleans up when the count returns to 0;
// whatever is still decompressed at the last unload is cleaned up when the record is closed.
#include "platform/kosva/tSync.h"
#include "platform/rtgrf/tDecompressor.h"

namespace nACQRT100 {

struct tTopographyLockRecord {
  i32 openStatus = 0;
  nKOSVA::tSync* lock = nullptr;
  const nRTGRF230::tTopographyInformation* information = nullptr;
  void* buffer = nullptr;
  u64 references = 0;

  void open();
  void close();
};

struct tComponentLockRecord {
  nERTRC100::tStatus2 status;
  nKOSVA::tSync* lock = nullptr;
  nRTGRF230::tComponentConfigurationNode* nodes = nullptr;
  void* buffer = nullptr;
  u64 references = 0;

  void open();
  void close();
};

// The records of topography class T, which live from the first load to the last unload.
template <class T>
struct tLockRecords {
  static inline tTopographyLockRecord topography;
  static inline tComponentLockRecord components;
};

}  // namespace nACQRT100
