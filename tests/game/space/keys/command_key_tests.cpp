/*
 * Checks key binding, lookup and naming on planted tables, and the pacing of the ship view's UI
 * sounds on a fake player. The key tests call the game's routines and read the bindings and the
 * lookup counter back from guest memory. The sound tests set the game clock by hand, request a
 * sound, then compare the recorded plays and the stored next-play times.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/space/keys/command_keys.h"
#include "game/space/scene/space_scene_records.h"
#include "game/space/sound/space_sound_effects.h"
#include "tests/game/space/keys/command_key_data.h"
#include "tests/game/support/space_test.h"

namespace {

class CommandKeys : public SpaceTest {
 protected:
  // The tables must be planted before the reset, which takes its sixteen default bindings from
  // them.
  void SetUp() override {
    SpaceTest::SetUp();
    plant_command_keys();
    game_call<GameFn::space_keys_reset>();
  }

  // The lookup answers an unsigned word; read as signed, its "no command" result is -1.
  static std::int32_t command_of(std::uint32_t key) {
    return static_cast<std::int32_t>(game_call<GameFn::space_key_to_command>(key));
  }
};

TEST_F(CommandKeys, ResetBindsTheFirstSixteenBindableKeys) {
  // A junk value in every binding shows that the reset writes all sixteen and does not rely on
  // what was there.
  for (std::uint32_t command = 0; command < kCommandKeyCount; ++command)
    command_key(command).set(0xDEAD);
  game_call<GameFn::space_keys_reset>();
  for (std::uint32_t command = 0; command < kCommandKeyCount; ++command) {
    EXPECT_EQ(command_key(command).get(), bindable_code(command)) << command;
    EXPECT_EQ(command_of(bindable_code(command)), static_cast<std::int32_t>(command));
  }
}

TEST_F(CommandKeys, LookupAnswersTheLowestCommandAndLeavesItsCounter) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> bindings;  // command, key
    std::uint32_t key;
    std::int32_t command;
    std::uint32_t counter;
  };
  // The lookup walks up from command 0 and stops at the first match, leaving its counter there:
  // with 3 and 9 on 0x7700 both answer and counter are 3. Without a match the counter ends at 16.
  // Key 0 gets no special treatment, so it matches a command whose binding is 0.
  const Case cases[] = {
      {"commands 3 and 9 share a key", {{3, 0x7700}, {9, 0x7700}}, 0x7700, 3, 3},
      {"a key that may not be bound still works", {{12, 0xFE00}}, 0xFE00, 12, 12},
      {"key 0 finds the first command without a key", {{4, 0}, {11, 0}}, 0, 4, 4},
      {"key 0 with every command bound", {}, 0, -1, 16},
      {"an unknown key", {}, 0x7F00, -1, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starting again from the defaults keeps one case's bindings out of the next.
    game_call<GameFn::space_keys_reset>();
    for (const auto& [command, key] : c.bindings) command_key(command).set(key);
    EXPECT_EQ(command_of(c.key), c.command);
    EXPECT_EQ(kKeyLookupIndex.get(), c.counter);
  }
}

TEST_F(CommandKeys, NamesOnlyTheBindableKeys) {
  EXPECT_EQ(text_at(game_call<GameFn::space_key_name>(bindable_code(0))), "K2");
  EXPECT_EQ(text_at(game_call<GameFn::space_key_name>(bindable_code(73))), "K75");
  // bindable_code(74) is 0x4C00, one past the last planted key. 0x3B01 differs from the bindable
  // 0x3B00 in its low byte alone, so the whole code has to match.
  for (const std::uint32_t key : {0u, kKeyEscape, bindable_code(74), 0x3B01u})
    EXPECT_EQ(game_call<GameFn::space_key_name>(key), 0u) << std::hex << key;
  // The first of two equal codes names it.
  bindable_key(40).set(bindable_code(10));
  // Key 40 normally has code 0x2A00 and the name "K42"; now it shares 0x0C00 with key 10, whose
  // name wins.
  EXPECT_EQ(text_at(game_call<GameFn::space_key_name>(bindable_code(10))), "K12");
}

// The UI sounds over a recording fake of the sound effects.
class ShipViewSounds : public SpaceTest {
 protected:
  static constexpr std::uint32_t kVolume = 0x5500;
  static constexpr std::uint32_t kSoundEntries[3] = {0x00380000, 0x00380100, 0x00380200};

  // Three distinct entries tell the sounds apart in the record, and zero times leave every sound
  // free to play at clock 50000.
  void SetUp() override {
    SpaceTest::SetUp();
    fake_neighbour(GameFn::get_sound_volume_2, kVolume);
    fake_neighbour(GameFn::sound_play_effect_kind);
    for (std::uint32_t n = 0; n < kShipViewUiSounds; ++n) {
      ship_view_ui_sound(n).set(kSoundEntries[n]);
      ship_view_ui_sound_time(n).set(0);
    }
    set_game_clock(50000);
  }

  // The entries played since the last look, in order.
  std::vector<std::uint32_t> played() {
    std::vector<std::uint32_t> entries;
    for (const NeighbourCall& call : calls_of(GameFn::sound_play_effect_kind)) {
      // Arguments 1 to 4 are the same for every UI sound, so they are checked here once and the
      // tests compare just the entry in argument 0.
      EXPECT_EQ(std::vector<std::uint32_t>(call.arguments.begin() + 1, call.arguments.begin() + 5),
                (std::vector<std::uint32_t>{static_cast<std::uint32_t>(SpaceSoundKind::loaded_sound),
                                            8, 0, kVolume}));
      entries.push_back(call.arguments[0]);
    }
    // Clearing the record makes the next call report new plays alone.
    clear_neighbour_calls();
    return entries;
  }
};

// A play at 50000 sets that sound's time to 50072, a quarter second at 288 units a second. The
// request at 50029 is dropped, while sound 2 plays because it has a time of its own. The clock
// must pass the time, not just reach it: 50072 is silent and 50073 plays.
TEST_F(ShipViewSounds, EachSoundPlaysAtMostOnceAQuarterSecond) {
  game_call<GameFn::ship_view_play_ui_sound>(1u);
  set_game_clock(game_clock() + 29);  // a tenth of a second
  game_call<GameFn::ship_view_play_ui_sound>(1u);
  game_call<GameFn::ship_view_play_ui_sound>(2u);
  EXPECT_EQ(played(), (std::vector<std::uint32_t>{kSoundEntries[1], kSoundEntries[2]}));
  EXPECT_EQ(ship_view_ui_sound_time(1).get(), 50000 + 72);
  set_game_clock(50000 + 72);
  game_call<GameFn::ship_view_play_ui_sound>(1u);
  EXPECT_TRUE(played().empty()) << "72 units on the time is not past yet";
  set_game_clock(50000 + 73);
  game_call<GameFn::ship_view_play_ui_sound>(1u);
  EXPECT_EQ(played(), (std::vector<std::uint32_t>{kSoundEntries[1]}));
}

// A time more than 72 units ahead cannot come from a play at the present clock, as after the clock
// has been set back. The request that finds it sets it to 0 without playing, so the sound is not
// held silent until 51000.
TEST_F(ShipViewSounds, ATimeLeftFarAheadIsClearedAndTheNextRequestPlays) {
  ship_view_ui_sound_time(0).set(50000 + 1000);
  game_call<GameFn::ship_view_play_ui_sound>(0u);
  EXPECT_TRUE(played().empty());
  EXPECT_EQ(ship_view_ui_sound_time(0).get(), 0);
  game_call<GameFn::ship_view_play_ui_sound>(0u);
  EXPECT_EQ(played(), (std::vector<std::uint32_t>{kSoundEntries[0]}));
  // 72 ahead is within the interval and kept.
  ship_view_ui_sound_time(2).set(50000 + 72);
  game_call<GameFn::ship_view_play_ui_sound>(2u);
  EXPECT_EQ(ship_view_ui_sound_time(2).get(), 50000 + 72);
}

}  // namespace
