#pragma once
// The report of a benchmark program: each measured pair is registered as NAME/module and
// NAME/baseline, run several times, and the fastest run of each stands for it, so that a busy moment
// of the machine weighs on neither side. After the runs one line per name goes to standard output,
// NAME RATIO, in the order the names were given; the detailed table goes to standard error.
#include <span>
#include <string_view>

namespace nACQBENCH {

// Runs every registered benchmark and prints the ratios of `names`; answers the exit code.
int runAndReport(int argc, char** argv, std::span<const std::string_view> names);

}  // namespace nACQBENCH
