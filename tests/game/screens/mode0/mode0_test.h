// A guest machine for the mode-0 screen over faked neighbours: the world
// tests' machine (a guarded heap, the shell service fakes) with the control
// tree, the sprite layer, the sound layer, the world and the dialog loop
// faked as they promise. Sprites are shown and hidden through their flag
// words, so that the screen's own tests of "shown" see the truth; controls
// keep a list of their children; the picture bundles answer item n of
// bundle A or B at a picture address of its own.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/game/support/world_test.h"

class Mode0Test : public WorldTest {
 protected:
  void SetUp() override;

  // Where the tests keep records of their own.
  static constexpr std::uint32_t kTestData = 0x00C00000;
  static constexpr std::uint32_t kLocation = kTestData;
  static constexpr std::uint32_t kWorld = kTestData + 0x1000;
  static constexpr std::uint32_t kFrame = kTestData + 0x10000;
  // The journey marker object and the objects of the scene sprite records.
  static constexpr std::uint32_t kMarkerRecord = kTestData + 0x2000;
  static constexpr std::uint32_t object_record(std::uint32_t j) {
    return kTestData + 0x3000 + 0x200 * j;
  }
  static constexpr std::int32_t object_id(std::uint32_t j) {
    return 0x7000 + static_cast<std::int32_t>(j);
  }
  // The place colours of the current place.
  static constexpr std::uint32_t kPlaceColours = kTestData + 0x5000;
  // The sprite files of the sprites made, one after the other.
  static constexpr std::uint32_t kSpriteFiles = kTestData + 0x8000;
  static constexpr std::uint32_t kSpriteFileBytes = 0x100;

  // The pictures of the bundles, and the names `sprite_file_name` answers.
  static constexpr std::uint32_t bundle_a_item(std::uint32_t n) { return 0x00D00000 + 16 * n; }
  static constexpr std::uint32_t bundle_b_item(std::uint32_t n) { return 0x00D01000 + 16 * n; }
  static constexpr std::uint32_t picture_name(std::int32_t n) {
    return 0x00D10000 + static_cast<std::uint32_t>(n);
  }

  // Builds the screen's controls under kRoot with both bundles in place,
  // makes the two scene sprites (shown), puts the click sound in its slot
  // and forgets the calls so far.
  static constexpr std::uint32_t kRoot = kTestData + 0x6000;
  static constexpr std::uint32_t kClickSound = kTestData + 0x6100;
  void build_controls();

  // The sprite that `sprite_create` made from `name`, in order of creation.
  std::vector<std::uint32_t> sprites_named(std::uint32_t name) const;
  static bool shown(std::uint32_t sprite);
  // The children of a control, oldest first.
  std::vector<std::uint32_t> children_of(std::uint32_t control) const;
  // The handler entries added to a control: {kind, caller value, routine}.
  struct AddedEntry {
    std::uint32_t kind, value, routine;
    friend bool operator==(const AddedEntry&, const AddedEntry&) = default;
  };
  std::vector<AddedEntry> entries_of(std::uint32_t control) const;

  // The world: travelling, its +574 byte and position.
  static void set_world(bool travelling, std::uint8_t drive_picture, std::int32_t x = 0,
                        std::int32_t y = 0, std::int32_t z = 0);

  // The dialog loop's mode that runs until a handler ends it.
  static constexpr std::uint32_t kLoopUntilResult = 2;
  // What the dialog loop answers for each call in that mode; -1 when
  // nothing is queued and for single passes. Runs `on_dialog_pass` first.
  std::deque<std::int32_t> dialog_results_;
  std::function<void(std::uint32_t root, std::uint32_t mode)> on_dialog_pass_;
  // What `rand` answers, then 0.
  std::deque<std::uint32_t> random_;
  // How many times `sound_is_playing` answers 1 for an entry before 0.
  std::map<std::uint32_t, int> plays_left_;
  // Place kind of `world_current_place_kind`; the cell table's entries.
  std::int32_t place_kind_ = -1;
  std::map<std::int32_t, std::int16_t> cell_entries_;
  // Whether the marker object (and the scene objects) resolve.
  bool marker_resolves_ = true;
  // The buttons made, with all ten of their arguments.
  GameCallRecorder buttons_;

  // Text drawing: every glyph is 6 pixels wide; `truncate_text_to_width`
  // cuts to the characters that fit and remembers the length it was given.
  static constexpr std::int32_t kGlyphPixels = 6;
  struct DrawnText {
    std::int32_t x, y;
    std::string text;
    friend bool operator==(const DrawnText&, const DrawnText&) = default;
  };
  std::vector<DrawnText> drawn_;
  std::vector<std::size_t> truncated_lengths_;

  // Menu dialogs: the entries of each menu opened, as {text, value}, and
  // what the menus' loops answer in turn (-3, cancelled, when none is
  // queued).
  static constexpr std::uint32_t kMenuLoop = 1;
  struct ShownEntry {
    std::string text;
    std::int32_t value;
    friend bool operator==(const ShownEntry&, const ShownEntry&) = default;
  };
  std::vector<std::vector<ShownEntry>> menus_;
  std::deque<std::int32_t> menu_answers_;

  // Game objects: a record with its id, the present flag, the word +14 and
  // its name. `object_find` answers the ones put in `loaded_`,
  // `object_load` those of `loadable_` (0 for others), and `object_resolve`
  // either.
  static constexpr std::uint32_t kObjectRecords = kTestData + 0x20000;
  static std::uint32_t make_object(std::uint32_t slot, std::int32_t id, bool present,
                                   std::int16_t word_14, const std::string& name);
  std::map<std::int32_t, std::uint32_t> loaded_, loadable_;
  // The location's groups that `location_load` builds a new list of.
  std::map<std::int32_t, std::vector<std::int32_t>> groups_;

 private:
  std::map<std::uint32_t, std::vector<std::uint32_t>> children_;
  std::map<std::uint32_t, std::vector<AddedEntry>> entries_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> created_sprites_;  // {name, sprite}
  std::uint32_t next_handler_id_ = 1;
};
