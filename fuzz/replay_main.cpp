// Runs a fuzz target once over inputs kept in files, the way libFuzzer does
// with -runs=0, for builds without libFuzzer (GCC with the sanitizers):
//   fuzz_replay <target> <input file or folder>...
// holds every target and runs the one named first; each further argument is
// an input file or a folder whose files, at any depth, are inputs. Each input
// is handed over in a heap block of exactly its size, so that the address
// sanitizer sees a read past its end.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#define FUZZ_REPLAY_TARGET(target) int target(const std::uint8_t* data, std::size_t size);
namespace fuzz_target {
#include "fuzz/replay_targets.inc"
}  // namespace fuzz_target
#undef FUZZ_REPLAY_TARGET

namespace {

struct ReplayTarget {
  std::string_view name;
  int (*run_one_input)(const std::uint8_t* data, std::size_t size);
};

#define FUZZ_REPLAY_TARGET(target) {#target, fuzz_target::target},
constexpr ReplayTarget kReplayTargets[] = {
#include "fuzz/replay_targets.inc"
};
#undef FUZZ_REPLAY_TARGET

const ReplayTarget* find_target(std::string_view name) {
  for (const ReplayTarget& target : kReplayTargets) {
    if (target.name == name) return &target;
  }
  return nullptr;
}

void list_targets() {
  std::fprintf(stderr, "the targets:\n");
  for (const ReplayTarget& target : kReplayTargets) {
    std::fprintf(stderr, "  %.*s\n", static_cast<int>(target.name.size()), target.name.data());
  }
}

// The inputs that the arguments from `first` on name.
std::vector<std::filesystem::path> input_files(int first, int argc, char** argv) {
  std::vector<std::filesystem::path> files;
  for (int i = first; i < argc; ++i) {
    const std::filesystem::path argument(argv[i]);
    if (!std::filesystem::is_directory(argument)) {
      files.push_back(argument);
      continue;
    }
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(argument)) {
      if (entry.is_regular_file()) found.push_back(entry.path());
    }
    std::sort(found.begin(), found.end());
    files.insert(files.end(), found.begin(), found.end());
  }
  return files;
}

bool read_file(const std::filesystem::path& path, std::vector<char>& bytes) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return !file.bad();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <target> <input file or folder>...\n", argv[0]);
    list_targets();
    return 2;
  }
  const ReplayTarget* target = find_target(argv[1]);
  if (target == nullptr) {
    std::fprintf(stderr, "%s: no fuzz target named %s\n", argv[0], argv[1]);
    list_targets();
    return 2;
  }
  const std::vector<std::filesystem::path> files = input_files(2, argc, argv);
  if (files.empty()) {
    std::fprintf(stderr, "%s: no input in the folders given\n", argv[0]);
    return 1;
  }
  std::vector<char> bytes;
  for (const std::filesystem::path& path : files) {
    if (!read_file(path, bytes)) {
      std::fprintf(stderr, "%s: cannot read %s\n", argv[0], path.c_str());
      return 1;
    }
    const auto input = std::make_unique<std::uint8_t[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), input.get());
    target->run_one_input(input.get(), bytes.size());
  }
  std::printf("%zu inputs run\n", files.size());
  return 0;
}
