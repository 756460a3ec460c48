/*
 * Prepares the guest machine for tests of the run-time library, reads back files that end up below
 * the game root, and computes the time the library should report for a host time stamp.
 */
#include "tests/game/crt/crt_test.h"

#include <fstream>
#include <sstream>

#include "game/crt/clock_routines.h"
#include "game/crt/stream_records.h"

void CrtTest::SetUp() {
  // The base set-up comes first, because opening the streams needs the machine ready.
  DosPathTest::SetUp();
  if (start_ == LibraryStart::done) crt_open_standard_streams();
}

std::string CrtTest::host_file(std::string_view relative) const {
  std::ifstream file(host(relative), std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

std::map<std::string, std::string> CrtTest::host_files(std::string_view folder) const {
  std::map<std::string, std::string> files;
  for (const std::string& name : names_in(folder))
    files[name] = host_file(std::string(folder) + "/" + name);
  return files;
}

std::int32_t library_seconds(std::time_t stamp, bool dos_seconds) {
  std::tm local{};
  localtime_r(&stamp, &local);
  const auto field = [](int value) { return static_cast<unsigned>(value); };
  // tm counts years from 1900 and months from 0. Clearing the lowest bit turns 37 seconds into 36.
  return calendar_seconds(field(local.tm_year + 1900), field(local.tm_mon + 1),
                          field(local.tm_mday), field(local.tm_hour), field(local.tm_min),
                          field(dos_seconds ? local.tm_sec & ~1 : local.tm_sec));
}
