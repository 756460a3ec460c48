/*
 * Formats each message into one line and hands it to the log file, to stderr for failures, and to
 * the listener. Both logging functions go through write_line, and one mutex guards the file and
 * the listener they share, so lines from several threads do not mix.
 */
#include "setup/core/setup_log.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

#include "setup/platform/xdg_dirs.h"

namespace {

std::mutex log_mutex;
std::FILE* log_file = nullptr;
std::function<void(std::string_view)> log_listener;

[[gnu::format(printf, 2, 0)]] void write_line(bool to_terminal, const char* format,
                                              va_list arguments) {
  std::array<char, 1024> buffer{};
  const int length = std::vsnprintf(buffer.data(), buffer.size(), format, arguments);
  if (length < 0) return;
  // vsnprintf returns the full length even when it cut the text: a message of 1500 characters
  // gives 1500, and 1023 are kept.
  std::string line(buffer.data(),
                   std::min<std::size_t>(static_cast<std::size_t>(length), buffer.size() - 1));
  for (char& c : line) {
    // Without the cast, the bytes of non-ASCII UTF-8 letters would be negative where char is
    // signed, and would turn into '?'.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }

  const std::lock_guard lock(log_mutex);
  if (log_file != nullptr) {
    std::fprintf(log_file, "%s\n", line.c_str());
    std::fflush(log_file);
  }
  if (to_terminal) std::fprintf(stderr, "%s\n", line.c_str());
  // Runs with log_mutex held, so a listener that logs or replaces itself would deadlock.
  if (log_listener) log_listener(line);
}

}  // namespace

std::filesystem::path setup_log_path() { return xdg_state_home() / "merix_setup.log"; }

bool setup_log_open(const std::filesystem::path& path) {
  const std::lock_guard lock(log_mutex);
  if (log_file != nullptr) std::fclose(log_file);
  log_file = std::fopen(path.c_str(), "we");
  return log_file != nullptr;
}

void setup_log_close() {
  const std::lock_guard lock(log_mutex);
  if (log_file != nullptr) std::fclose(log_file);
  log_file = nullptr;
}

void setup_log_set_listener(std::function<void(std::string_view line)> listener) {
  const std::lock_guard lock(log_mutex);
  log_listener = std::move(listener);
}

void setup_log(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  write_line(false, format, arguments);
  va_end(arguments);
}

void setup_log_failure(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  write_line(true, format, arguments);
  va_end(arguments);
}
