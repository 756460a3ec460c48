#include "tests/setup/support/temp_folder.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

void write_bytes(const std::filesystem::path& path, const Bytes& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

Bytes read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return {};
  Bytes bytes(static_cast<std::size_t>(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

std::vector<std::pair<std::string, Bytes>> tree_files(const std::filesystem::path& folder) {
  std::vector<std::pair<std::string, Bytes>> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) {
      files.emplace_back(std::filesystem::relative(entry.path(), folder).string(),
                         read_bytes(entry.path()));
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::string> tree_entries(const std::filesystem::path& folder) {
  std::vector<std::string> entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    entries.push_back(std::filesystem::relative(entry.path(), folder).string() +
                      (entry.is_directory() && !entry.is_symlink() ? "/" : ""));
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

std::vector<std::string> home_environment(const std::filesystem::path& home) {
  return {"HOME=" + home.string(), "XDG_DATA_HOME=" + (home / "data").string(),
          "XDG_CONFIG_HOME=" + (home / "config").string(),
          "XDG_STATE_HOME=" + (home / "state").string()};
}

void use_home(const std::filesystem::path& home) {
  for (std::string variable : home_environment(home)) {
    const std::size_t equals = variable.find('=');
    setenv(variable.substr(0, equals).c_str(), variable.c_str() + equals + 1, 1);
  }
}

Bytes text_like_bytes(std::size_t size, std::uint32_t seed) {
  static constexpr std::array<std::string_view, 24> words = {
      "the ",    "ship ",  "station ", "of ",   "and ", "a ",       "pilot ", "cargo ",
      "trade ",  "route ", "sector ",  "is ",   "to ",  "orbit ",   "moon ",  "planet ",
      "signal ", "dock ",  "fuel ",    "crew ", "\n",   "Velmora ", "was ",   "quiet "};
  std::mt19937 random(seed);
  std::geometric_distribution<std::size_t> pick(0.18);
  Bytes out;
  while (out.size() < size) {
    const std::string_view word = words[std::min(pick(random), words.size() - 1)];
    out.insert(out.end(), word.begin(), word.end());
  }
  out.resize(size);
  return out;
}

Bytes picture_like_bytes(std::size_t size, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> noise(-2, 2);
  Bytes out(size);
  constexpr std::size_t kWidth = 640;
  for (std::size_t i = 0; i < size; ++i) {
    const std::size_t x = i % kWidth;
    const std::size_t y = i / kWidth;
    const int shade = static_cast<int>((x / 8 + y / 4) % 64) + ((x / 80 + y / 60) % 3) * 64;
    out[i] = static_cast<std::uint8_t>(std::clamp(shade + noise(random), 0, 255));
  }
  return out;
}
