#include "tests/game/crt/crt_test.h"

#include <fstream>
#include <sstream>

#include "game/crt/startup.h"

void CrtTest::SetUp() {
  DosPathTest::SetUp();
  crt_reset_library();
}

std::uint32_t CrtTest::text(std::string_view value) {
  const std::uint32_t address = next_text_;
  poke_text(address, value);
  next_text_ += static_cast<std::uint32_t>(value.size() + 1 + 15) & ~15u;
  return address;
}

std::string CrtTest::host_file(std::string_view relative) const {
  std::ifstream file(host(relative), std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}
