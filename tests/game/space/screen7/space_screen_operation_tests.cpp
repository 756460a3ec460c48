// The scanner's hit test, the selection cue, the status line and the dump of
// the player's system values (through the real run-time library, into a game
// root of its own).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/crt/stream_records.h"
#include "runtime/machine/dos_file_state.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/screen7/screen7_test.h"
#include "tests/support/temporary_folder.h"

namespace {

class SpaceScreenOperations : public Screen7Test {
 protected:
  // The function reads its point from a record, with x at offset 12 and y at offset 16, so a
  // 20-byte block is enough. The result is taken as signed because -1 means no ship.
  static std::int32_t ship_at(std::int32_t x, std::int32_t y) {
    const std::uint32_t point = allocate(20);
    wr32(point + 12, static_cast<std::uint32_t>(x));
    wr32(point + 16, static_cast<std::uint32_t>(y));
    return static_cast<std::int32_t>(game_call<GameFn::scanner_ship_at_point>(point));
  }
};

TEST_F(SpaceScreenOperations, AScannerMarkAnswersPointsLessThanEightPixelsAway) {
  EXPECT_EQ(ship_at(100, 100), -1) << "an empty list";
  add_ship({.kind = kPlayerShipKind});
  const ShipRecord first = add_ship({.kind = 5});
  const ShipRecord second = add_ship({.kind = 7});
  first.scanner_x().set(100);
  first.scanner_y().set(100);
  second.scanner_x().set(103);
  second.scanner_y().set(100);
  // The player's ship has index 0 in the list. It is moved far away so that none of the points
  // below can come near its mark.
  ShipRecord(ship_list().ship(0).get()).scanner_x().set(-500);
  // The marks are at x 100 and 103. A point at 92 is 8 pixels from the first and misses; 93 is 7
  // away and hits. At 101 both marks are in reach and the lower index answers. At 108 the first is
  // 8 away, so the second, 5 away, answers.
  const struct {
    std::int32_t x, y, ship;
  } cases[] = {{92, 100, -1},  {93, 100, 1},  {100, 92, -1}, {100, 93, 1},  {100, 107, 1},
               {100, 108, -1}, {101, 100, 1}, {108, 100, 2}, {110, 100, 2}, {111, 100, -1}};
  for (const auto& c : cases)
    EXPECT_EQ(ship_at(c.x, c.y), c.ship) << c.x << "," << c.y;
}

TEST_F(SpaceScreenOperations, TheSelectedShipsKindChoosesItsCueAndThePanelsUnlock) {
  fake_all({GameFn::sound_play_effect, GameFn::space_unlock_panels});
  const ShipRecord ship = add_ship({.kind = 0});
  ship_list().selected().set(ship.address());
  // The flag matters for kind 0, which is silent without it and plays 118 with it; kind 10 stays
  // silent even with it. Kinds 3 and 9 share effect 116.
  const struct {
    std::uint8_t kind, cue_flag;
    std::int32_t effect;  // -1: none
  } cases[] = {{0, 0, -1},  {0, 1, 118}, {1, 0, 114}, {2, 0, -1}, {3, 0, 116},
               {4, 0, -1},  {5, 0, 115}, {7, 0, 117}, {9, 0, 116}, {10, 1, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.kind} << " flag " << int{c.cue_flag});
    clear_neighbour_calls();
    ship.kind().set(c.kind);
    kSelectionCueSound.set(c.cue_flag);
    // The hold is set again for each case, since the cue must clear it and unlock the panels even
    // when no sound is played.
    kPanelLockHold.set(1);
    game_call<GameFn::space_selected_ship_cue>();
    const std::vector<NeighbourCall> sounds = calls_of(GameFn::sound_play_effect);
    ASSERT_EQ(sounds.size(), c.effect < 0 ? 0u : 1u);
    if (c.effect >= 0) {
      EXPECT_EQ(sounds[0].arguments[0], static_cast<std::uint32_t>(c.effect));
      EXPECT_EQ(sounds[0].arguments[1], 0u);
    }
    EXPECT_EQ(kPanelLockHold.get(), 0);
    EXPECT_EQ(calls_of(GameFn::space_unlock_panels).size(), 1u);
  }
}

TEST_F(SpaceScreenOperations, TheStatusLineClearsItsStripAndDrawsTheText) {
  // The list doubles as the expected order of the calls: the loop below compares each recorded
  // call with the entry at the same position.
  const std::initializer_list<GameFn> drawing = {
      GameFn::save_text_state, GameFn::select_font,     GameFn::fill_screen_rect,
      GameFn::draw_text,       GameFn::mark_rect_dirty, GameFn::restore_text_state};
  fake_all(drawing);
  // A text address of 0 draws nothing and does not even clear the strip.
  game_call<GameFn::space_draw_status_line>(0u);
  EXPECT_TRUE(calls_among(drawing).empty());
  game_call<GameFn::space_draw_status_line>(0x5000u);
  const std::vector<NeighbourCall> calls = calls_among(drawing);
  ASSERT_EQ(calls.size(), 6u);
  // The rectangle that is filled and the one marked dirty must agree, or part of the strip would
  // not be refreshed. An empty entry means that no arguments are compared.
  const std::vector<std::vector<std::uint32_t>> arguments = {
      {}, {2}, {0, 266, 307, 293, 0}, {0, 279, 0x5000}, {0, 266, 307, 293}, {}};
  for (std::size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].function, *(drawing.begin() + i));
    for (std::size_t a = 0; a < arguments[i].size(); ++a)
      EXPECT_EQ(calls[i].arguments[a], arguments[i][a]) << i << " " << a;
  }
}

class PlayerSystemsDump : public Screen7Test {
 protected:
  void SetUp() override {
    Screen7Test::SetUp();
    g_game_root = root_.path().string();
    std::filesystem::create_directories(hd());
    std::filesystem::create_directories(root_.path() / "cd");
    rt_dos_reset();
    crt_open_standard_streams();
    // The dump takes its file name and open mode from these guest texts. Profile 3 becomes
    // PROF3.DAT, which the tests look for under hd.
    poke_text(0x4FB919, "PROF");
    poke_text(0x4FB91F, ".DAT");
    poke_text(0x4FB924, "wb");
    fake_neighbour(GameFn::debug_monitor_message_box);
    // Each system gets a value of its own, 1000 for the first and 1034 for the 35th, so a skipped
    // or swapped entry shows up in the file.
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(player_systems().count().get()); ++i)
      player_systems().system(i).value2().set(static_cast<std::int32_t>(1000 + i));
  }

  std::filesystem::path hd() const { return root_.path() / "hd"; }

  // Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
  // string.
  static std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  TemporaryFolder root_{"systems_dump"};
};

TEST_F(PlayerSystemsDump, WritesEachSystemsValueIn32BitsToTheProfilesFile) {
  game_call<GameFn::debug_dump_player_systems>(3);
  const std::string bytes = contents(hd() / "PROF3.DAT");
  // 35 systems of 4 bytes each make 140 bytes, so the file has no header.
  ASSERT_EQ(bytes.size(), 140u);
  for (std::uint32_t i = 0; i < 35; ++i) {
    std::int32_t value = 0;
    std::copy_n(bytes.data() + 4 * i, 4, reinterpret_cast<char*>(&value));
    EXPECT_EQ(value, static_cast<std::int32_t>(1000 + i)) << i;
  }
  // Its own file of this run it writes again.
  player_systems().system(0).value2().set(7);
  game_call<GameFn::debug_dump_player_systems>(3);
  const std::string again = contents(hd() / "PROF3.DAT");
  EXPECT_EQ(again.size(), 140u);
  // The value 7 is stored low byte first. The length is passed explicitly because the literal
  // contains zero bytes that would otherwise end the string.
  EXPECT_EQ(again.substr(0, 4), std::string("\x07\0\0\0", 4));
  EXPECT_TRUE(calls_of(GameFn::debug_monitor_message_box).empty());
}

TEST_F(PlayerSystemsDump, AFileItDidNotWriteSurvivesAndOneThatCannotBeMadeIsSaid) {
  {
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before the dump looks at it.
    std::ofstream(hd() / "PROF4.DAT", std::ios::binary) << "the player's own";
  }
  game_call<GameFn::debug_dump_player_systems>(4);
  EXPECT_EQ(contents(hd() / "PROF4.DAT"), "the player's own");
  // The name now leads into a folder NONE that was never created, so opening the file for writing
  // fails.
  poke_text(0x4FB919, "NONE\\P");
  game_call<GameFn::debug_dump_player_systems>(1);
  const std::vector<NeighbourCall> messages = calls_of(GameFn::debug_monitor_message_box);
  // One message comes from the refusal to overwrite PROF4.DAT and one from the file that could not
  // be made; both use the same text.
  ASSERT_EQ(messages.size(), 2u);
  for (const NeighbourCall& message : messages) EXPECT_EQ(message.arguments[0], 0x4FB927u);
}

}  // namespace
