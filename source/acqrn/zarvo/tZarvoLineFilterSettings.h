#pragma once
// Settings of the line filters: the identifier of the board's line-filter primitive and the filter
// each listed line is to have. Lines the list leaves out keep what other tasks gave them.
#include "platform/rslay/tGeneralIdentifier.h"
#include "source/acqrn/tSettings.h"

namespace nACQRT100 {

// Kinds of filtered lines, and the filters.
inline constexpr u32 kFilteredLinePFI = 0;
inline constexpr u32 kFilteredLineLintra = 1;
inline constexpr u32 kFilterNone = 0;
inline constexpr u32 kFilterSmall = 1;
inline constexpr u32 kFilterMedium = 2;
inline constexpr u32 kFilterLarge = 3;
// A line the task does not set.
inline constexpr u32 kFilterUnset = 4;

inline constexpr u32 kPFIFilterLines = 16;
inline constexpr u32 kLintraFilterLines = 8;

struct tLineFilterEntry {
  u32 line = 0;
  u32 filter = kFilterNone;
  u32 kind = kFilteredLinePFI;  // other kinds are carried and ignored

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.kind, self.line, self.filter);
  }
};

class tZarvoLineFilterSettings
    : public tCheckedSettings<tZarvoLineFilterSettings, "nACQRT100::tZarvoLineFilterSettings"> {
 public:
  nRSLAY100::tGeneralIdentifier identifier;
  // In list order: a later entry for a line wins.
  nKOSVA::tVector<tLineFilterEntry> filterEntries;

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(base(self), self.identifier, self.filterEntries);
  }
};

}  // namespace nACQRT100
