#pragma once
// Report items attached to a raised status: each is a numbered item (device, terminal, requested
// value, ...) with its text. A status shares its description with its copies.
#include <atomic>
#include <string_view>

#include "platform/kosva/tVector.h"

namespace nERTRC100 {

class tStatusDescription : public nKOSVA::tAllocated {
 public:
  struct tItem {
    u32 key = 0;
    nKOSVA::tString text;
  };

  tStatusDescription() = default;
  tStatusDescription(const tStatusDescription& other) : items_(other.items_) {}
  tStatusDescription& operator=(const tStatusDescription&) = delete;

  // Adds one item; false (and the description unchanged) when storage is refused.
  bool addItem(u32 key, std::string_view text);
  // The text of the first item with this key, empty when there is none.
  std::string_view findItem(u32 key) const;
  std::size_t getItemCount() const { return items_.size(); }
  const tItem& getItem(std::size_t index) const { return items_[index]; }
  bool allocationFailed() const { return items_.allocationFailed(); }

 private:
  friend class tStatus2;
  nKOSVA::tVector<tItem> items_;
  mutable std::atomic<u32> references_{0};
};

}  // namespace nERTRC100
