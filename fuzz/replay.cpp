// Feeds a fuzz target the files it is given, and every file of the folders it is given, one input each,
// as libFuzzer replays a corpus. A fault shows as a crash or a sanitizer's report; an input the target
// rejects fails, and so does an empty corpus, so that a lost folder cannot pass.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

int replay(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", file.c_str());
    return 1;
  }
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::printf("%s: %zu bytes\n", file.c_str(), bytes.size());
  std::fflush(stdout);
  // A copy of exactly the input's size, so that the address checker sees a read past its end.
  const std::vector<std::uint8_t> input(bytes.begin(), bytes.end());
  // A target rejects an input that no longer means what it did when it was added: its case is gone.
  if (LLVMFuzzerTestOneInput(input.data(), input.size()) != 0) {
    std::fprintf(stderr, "%s: the target rejected the input\n", file.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::filesystem::path> files;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path path(argv[i]);
    if (!std::filesystem::is_directory(path)) {
      files.push_back(path);
      continue;
    }
    for (const auto& entry : std::filesystem::directory_iterator(path)) {
      if (entry.is_regular_file()) files.push_back(entry.path());
    }
  }
  if (files.empty()) {
    std::fprintf(stderr, "no inputs to replay\n");
    return 1;
  }
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    if (replay(file) != 0) return 1;
  }
  std::printf("%zu inputs replayed\n", files.size());
  return 0;
}
