#include "bench/benchReport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace nACQBENCH {

namespace {

// Keeps the fastest time per iteration of each benchmark and passes every run on to the console
// table, which writes to standard error.
class tFastestRuns final : public benchmark::BenchmarkReporter {
 public:
  tFastestRuns() {
    table_.SetOutputStream(&std::cerr);
    table_.SetErrorStream(&std::cerr);
  }
  bool ReportContext(const Context& context) override { return table_.ReportContext(context); }
  void ReportRuns(const std::vector<Run>& runs) override {
    table_.ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0) continue;
      const double time = run.GetAdjustedRealTime();
      const auto [at, added] = fastest_.try_emplace(run.run_name.function_name, time);
      if (!added && time < at->second) at->second = time;
    }
  }
  void Finalize() override { table_.Finalize(); }

  // The fastest time of `name`, or a negative value when it did not run.
  double fastest(const std::string& name) const {
    const auto at = fastest_.find(name);
    return at == fastest_.end() ? -1 : at->second;
  }

 private:
  benchmark::ConsoleReporter table_;
  std::map<std::string, double> fastest_;
};

}  // namespace

int runAndReport(int argc, char** argv, std::span<const std::string_view> names) {
  // Five runs of each unless the caller asks otherwise: a later flag overrides this one.
  std::string repetitions = "--benchmark_repetitions=5";
  std::vector<char*> arguments{argv, argv + argc};
  arguments.insert(arguments.begin() + (argc > 0 ? 1 : 0), repetitions.data());
  int count = static_cast<int>(arguments.size());
  benchmark::Initialize(&count, arguments.data());
  if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 2;
  tFastestRuns report;
  benchmark::RunSpecifiedBenchmarks(&report);
  benchmark::Shutdown();
  int missing = 0;
  for (const std::string_view name : names) {
    const double module = report.fastest(std::string(name) + "/module");
    const double baseline = report.fastest(std::string(name) + "/baseline");
    if (module < 0 || baseline <= 0) {
      std::fprintf(stderr, "%.*s: not measured\n", static_cast<int>(name.size()), name.data());
      ++missing;
      continue;
    }
    std::printf("%.*s %.2f\n", static_cast<int>(name.size()), name.data(), module / baseline);
  }
  std::fflush(stdout);
  return missing == 0 ? 0 : 1;
}

}  // namespace nACQBENCH
