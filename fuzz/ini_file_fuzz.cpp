// The INI layer of merix's settings file: a key read, set and read back.
// Input: the section, the key and the value to set, each ended by a NUL byte,
// then the file's text.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/scratch_files.h"
#include "runtime/platform/ini_file.h"

namespace {

constexpr int kMissing = -123456;

bool is_plain_name(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

bool is_small_number(std::string_view text) {
  return !text.empty() && text.size() <= 9 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

FUZZ_TARGET(ini_file_fuzz)(const std::uint8_t* data, std::size_t size) {
  static const std::string path = (scratch_folder() / "merix_pc.ini").string();
  FuzzInput input(data, size);
  const std::string_view section = input.take_text();
  const std::string_view key = input.take_text();
  const std::string_view value = input.take_text();
  write_scratch_file(path, input.rest().data(), input.rest().size());

  ini_get_int(path, section, key, kMissing);
  if (!ini_set_string(path, section, key, value)) return 0;
  // A plain key set to a plain number reads back as that number.
  if (is_plain_name(section) && is_plain_name(key) && is_small_number(value) &&
      ini_get_int(path, section, key, kMissing) != std::stoi(std::string(value))) {
    std::fprintf(stderr, "a key set to %.*s reads back as another number\n",
                 static_cast<int>(value.size()), value.data());
    std::abort();
  }
  return 0;
}
