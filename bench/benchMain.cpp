// The plain-memory benchmarks: the register engine, the FIFO movers, the byte-order converter and the
// firmware call, each beside its bare work.
#include <array>

#include "bench/benchReport.h"

int main(int argc, char** argv) {
  static constexpr std::array<std::string_view, 5> kNames{"register", "fifo-drain", "fifo-fill", "byte-order",
                                                          "firmware-call"};
  return nACQBENCH::runAndReport(argc, argv, kNames);
}
