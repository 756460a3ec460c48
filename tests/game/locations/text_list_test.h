// A guest machine for the text-list window: the standard dialogs' machine
// (real controls, buttons, dialog loop and fonts 2 and 3, whose glyphs are 6
// pixels wide, so a wrapped line holds 35 characters) with a fake library of
// entries, a fake conversation record, the window's sprite made as a plain
// control and its bundle of one-colour pictures, and the texts of the game's
// data that the window reads. The text and picture draws run and are kept.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/game/interface/dialog_test.h"
#include "tests/game/support/game_call_recorder.h"

// One entry of the fake library: `lines` lines of text (each a 20-character
// word, so the wrap puts one on a line) and a picture of that height (none
// for 0).
struct LibraryEntryPlan {
  int lines = 0;
  std::int16_t picture_height = 0;
  std::int16_t picture_width = 40;
};

// The word of line i of an entry's text.
std::string text_list_line_word(int i);

struct TextListDrawnText {
  std::int32_t x, y;
  std::string text;
  friend bool operator==(const TextListDrawnText&, const TextListDrawnText&) = default;
};

struct TextListDrawnPicture {
  std::int32_t x, y;
  std::uint32_t picture;
  friend bool operator==(const TextListDrawnPicture&, const TextListDrawnPicture&) = default;
};

class TextListTest : public DialogTest {
 protected:
  // The read list's ids, newest first.
  static std::vector<std::uint32_t> read_ids();
  // The category table's ids.
  static std::vector<std::uint32_t> category_ids();

  void SetUp() override;

  // run_text_list_window(category, n) with the dialog loop faked: `inside`
  // runs in its place, while the window is open. True when the dialog ran.
  bool open(std::int32_t category, std::int32_t n, const std::function<void()>& inside = {});
  // Marks the entries read, the first given the newest.
  void read_before(const std::vector<std::uint32_t>& ids);
  // The conversation record: one history block per text ("" yields no text).
  void set_history(const std::vector<std::string>& texts);

  // The texts drawn in the text area since the last clear, and in a number
  // box.
  std::vector<std::string> area_lines() const;
  std::string number_in(std::uint32_t box) const;
  // The four numbers: page, pages, entry, entries.
  std::vector<std::string> numbers() const;
  bool disabled(std::uint32_t button) const;
  // The text area's draw handler run as the redraw pass runs it.
  void draw_area();
  // The mode switch (the window's sixth child), and its click and draw
  // entries run.
  static std::uint32_t mode_switch();
  static void click_switch();
  void draw_switch();
  void forget_draws() {
    texts_.clear();
    pictures_.clear();
  }

  std::map<std::uint32_t, LibraryEntryPlan> library_;
  std::vector<std::string> history_;
  GameCallRecorder recorder_;
  std::vector<TextListDrawnText> texts_;
  std::vector<TextListDrawnPicture> pictures_;
};
