#pragma once
// What the pool of pools holds, as the driver tests compare it with literal lists.
#include <string>
#include <string_view>

#include "platform/rslay/tGeneralIdentifier.h"
#include "platform/rslay/tResourcePool.h"

namespace nACQTEST {

// The entries "name number" whose names `keep` accepts, in the order of registration, comma-separated.
template <class Keep>
std::string registeredEntries(Keep keep) {
  nERTRC100::tStatus2 status;
  nRSLAY100::tResourcePool& resources = *nRSLAY100::tResourcePool::instance(status);
  std::string entries;
  for (std::size_t i = 0; i < resources.getEntryCount(); ++i) {
    const auto* entry = nOBMOD100::cast<nRSLAY100::tGeneralIdentifier>(resources.getEntryIdentifier(i));
    if (entry == nullptr || !keep(std::string_view(entry->getText()))) continue;
    entries += std::string(entries.empty() ? "" : ", ") + std::string(entry->getText()) + " " +
               std::to_string(entry->getNumber());
  }
  return entries;
}

inline std::string registeredEntries() {
  return registeredEntries([](std::string_view) { return true; });
}

}  // namespace nACQTEST
