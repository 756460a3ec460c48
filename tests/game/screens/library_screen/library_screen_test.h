// A guest machine for the library screen over faked neighbours: the entry
// library's machine with records laid out by hand (folders and entries with
// their names and titles), the screen's root, its four scroll buttons and
// its row bar pictures in place, and the drawing, the page and the sounds
// faked so that what the screen drew and played can be read back.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "game/records/library_records.h"
#include "tests/game/screens/entry_library_test.h"

// A text the screen drew, where it drew it.
struct DrawnLabel {
  std::int32_t x, y;
  std::string text;
  friend bool operator==(const DrawnLabel&, const DrawnLabel&) = default;
};

void PrintTo(const DrawnLabel& label, std::ostream* out);

class LibraryScreenTest : public EntryLibraryTest {
 protected:
  void SetUp() override;

  // Where the test's controls and pictures lie.
  static constexpr std::uint32_t kRoot = 0x00B00000;
  static constexpr std::uint32_t kListUp = kRoot + 0x100, kListDown = kRoot + 0x200,
                                 kPageUp = kRoot + 0x300, kPageDown = kRoot + 0x400;
  static constexpr std::uint32_t kPictures = kRoot + 0x1000;
  static constexpr std::uint32_t picture(std::uint32_t n) { return 0x00B10000 + 0x100 * n; }
  static constexpr std::uint32_t kRowSound = 0x00B20000, kExitSound = 0x00B20100;
  static constexpr std::uint32_t kScrollSound = 0x00B20200;

  // A record with a name (and a title unless `titled` is false) whose
  // children are `children`; `hidden` sets its hidden flag.
  std::uint32_t record(const std::string& name, std::vector<std::uint32_t> children = {},
                       bool titled = true, bool hidden = false);
  // A folder of `count` entries named "<prefix>0", "<prefix>1", ...
  std::uint32_t folder_of(const std::string& name, std::int32_t count,
                          const std::string& prefix = "E");

  // The rows as the list shows them: the name of each used row, with "/"
  // before a folder-path row, and nothing for an empty one.
  static std::vector<std::string> rows();
  // Puts `root` in row 0 and lists its children as the screen starts.
  static void open_root(std::uint32_t root);

  static bool enabled(std::uint32_t button);

  // The records whose pages were drawn, and the texts and bars drawn.
  std::vector<std::uint32_t> pages_drawn() const;
  std::vector<DrawnLabel> labels_;

 private:
  std::uint32_t next_record_ = 0x00A20000;
};
