// Collects the setup log's lines while a test runs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "setup/core/setup_log.h"

// Registers itself as the setup log's listener for its lifetime and keeps a copy of each line,
// which the lookups compare whole or in part.
class LogCapture {
 public:
  LogCapture() {
    setup_log_set_listener([this](std::string_view line) { lines_.emplace_back(line); });
  }
  ~LogCapture() { setup_log_set_listener({}); }
  // The listener holds this object's address, so a copy's destructor would unhook the original.
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<std::string>& lines() const { return lines_; }
  bool has(std::string_view line) const {
    for (const std::string& l : lines_) {
      if (l == line) return true;
    }
    return false;
  }
  bool has_containing(std::string_view part) const {
    for (const std::string& l : lines_) {
      if (l.find(part) != std::string::npos) return true;
    }
    return false;
  }

 private:
  std::vector<std::string> lines_;
};
