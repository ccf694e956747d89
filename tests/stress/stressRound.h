#pragma once
// What the stress runs share: the seed of a run, which a failing run prints for its replay, and the
// words for a run's outcome.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "host/taskCheck.h"

namespace nACQTEST {

// The seed of the named test: ACQ_STRESS_SEED when it is set, a random one otherwise; printed.
inline u64 seedFor(const std::string& test) {
  u64 seed = 0;
  if (const char* given = std::getenv("ACQ_STRESS_SEED"); given != nullptr) {
    seed = std::strtoull(given, nullptr, 0);
  } else {
    seed = (u64(std::random_device{}()) << 32) | std::random_device{}();
  }
  std::printf("%s: seed %llu (replay with ACQ_STRESS_SEED=%llu)\n", test.c_str(),
              static_cast<unsigned long long>(seed), static_cast<unsigned long long>(seed));
  return seed;
}

inline std::string describe(const nACQHOST::tTaskOutcome& outcome) {
  return "status " + std::to_string(outcome.status.getCode()) + ", " + std::to_string(outcome.scans) +
         " of " + std::to_string(outcome.planned) + " scans, " + std::to_string(outcome.wrong) + " wrong" +
         (outcome.wrong != 0 ? " (" + outcome.firstDifference + ")" : "");
}

}  // namespace nACQTEST
