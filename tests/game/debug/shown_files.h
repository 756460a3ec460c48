// Text files that the monitor's show-file command reads in the tests, and
// that seed its fuzz target: a last line without line end, an empty file,
// and a line longer than the command's line buffer.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct ShownFile {
  std::string name, content;
};

inline std::vector<ShownFile> shown_files() {
  return {
      {"SHOW.TXT", "one\r\ntwo"}, {"EMPTY.TXT", ""}, {"LONG.TXT", std::string(100, 'x') + "\r\n"}};
}
