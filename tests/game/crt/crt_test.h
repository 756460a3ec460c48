// A guest machine with drives C: and D: in a temporary game root and the
// library as its start-up leaves it (the standard streams open) or as before
// it (an empty heap, no stream open), plus guest texts for the library
// routines' arguments.
#pragma once

#include <cstdint>
#include <ctime>
#include <map>
#include <string>
#include <string_view>

#include "tests/game/crt/guest_scratch.h"
#include "tests/machine/dos_path_test.h"

enum class LibraryStart { done, not_yet };

class CrtTest : public DosPathTest, protected GuestScratch {
 protected:
  explicit CrtTest(LibraryStart start = LibraryStart::done)
      : GuestScratch(kTextArea), start_(start) {}
  void SetUp() override;

  // The bytes of a file below the game root.
  std::string host_file(std::string_view relative) const;
  // Every file in a folder below the game root by name, with its bytes.
  std::map<std::string, std::string> host_files(std::string_view folder) const;

 private:
  static constexpr std::uint32_t kTextArea = 0x30000;
  LibraryStart start_;
};

// A host time stamp as the library counts it: its local calendar time in
// seconds since 1970, seconds held to an even number when `dos_seconds`.
std::int32_t library_seconds(std::time_t stamp, bool dos_seconds = false);
