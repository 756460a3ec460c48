// The location music: the arrival clip, the track of each location and
// scene through the game's jump tables, the flags that schedule the track,
// and the background service.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/crt/random_numbers.h"
#include "game/locations/location_music.h"
#include "game/records/location_record.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/world_test.h"
#include "tools/synthetic_install/location_tables.h"

namespace {

using Flags = LocationMusicFlags;

// Scratch areas of guest memory, 0x10000 bytes apart, so that the location record, the object and
// the clip formats do not run into each other.
constexpr std::uint32_t kLocation = 0x00900000;
constexpr std::uint32_t kObject = 0x00910000;
constexpr std::uint32_t kMusicOn = 0x589559;
constexpr std::uint32_t kClipFormats = 0x00920000;

// One call of `music_play`: the name's address, repeat, value and level.
struct Play {
  // The name is compared as an address, which tells two tracks apart even if their texts were the
  // same.
  std::uint32_t name, repeat, value, level;
  friend bool operator==(const Play&, const Play&) = default;
};
void PrintTo(const Play& play, std::ostream* out) {
  *out << std::hex << "music_play(0x" << play.name << ", " << play.repeat << ", 0x" << play.value
       << ", 0x" << play.level << ")";
}

// Runs the game's music functions against a recorded player. The test sets the inputs (location,
// scene, flags, music switch, playing_ and object_), makes a game call, then checks plays_ and the
// flags. The recordings grow through a whole test, so loops over cases clear them before each
// call.
class LocationMusic : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // The game reaches the record through this pointer, so enter only has to rewrite two fields of
    // the record to move to another place.
    wr32(kCurrentLocation, kLocation);
    poke_location_music_tables();
    wr8(kMusicOn, 1);
    fake_neighbour(GameFn::music_play, [this](const RecordedCall& call) {
      plays_.push_back(
          {call.arguments[0], call.arguments[1], call.arguments[2], call.arguments[3]});
      // The text is copied during the call, since the memory behind the address may hold something
      // else by the time the test checks it.
      played_names_.push_back(peek_text(call.arguments[0]));
      return 0u;
    });
    // Hands back all 32 bits, which lets a test set high bytes and show that the caller ignores
    // them.
    fake_neighbour(GameFn::music_is_playing, [this](const RecordedCall&) { return playing_; });
    fake_neighbour(GameFn::sound_service);
    fake_neighbour(GameFn::run_modal_dialog);
    fake_neighbour(GameFn::object_resolve, [this](const RecordedCall&) { return object_; });
  }

  static void enter(std::int32_t location, std::uint32_t scene) {
    wr32(kLocation + kLocationNumber, static_cast<std::uint32_t>(location));
    wr32(kLocation + kLocationScene, scene);
  }
  static std::vector<std::uint8_t> flags() {
    // The order pending, started, arrival is the same as in set_flags; the expected triples in the
    // tests rely on it.
    return {Flags::pending.get(), Flags::started.get(), Flags::arrival_playing.get()};
  }
  static void set_flags(std::uint8_t pending, std::uint8_t started, std::uint8_t arrival) {
    Flags::pending.set(pending);
    Flags::started.set(started);
    Flags::arrival_playing.set(arrival);
  }

  std::vector<Play> plays_;
  std::vector<std::string> played_names_;
  // What `music_is_playing` answers (only its low byte counts) and what
  // `object_resolve` finds.
  std::uint32_t playing_ = 0;
  std::uint32_t object_ = 0;
};

TEST_F(LocationMusic, EachLocationAndSceneStartsItsTrackRepeating) {
  // Scenes without a track of their own share the last one of their location, and the whole 32-bit
  // scene counts: 0x80000001 at location 2 gets the track of scene 0, not that of scene 1. Scene 6
  // of location 4 is absent because its track also depends on an object, which the next test
  // covers.
  const struct {
    std::int32_t location;
    std::uint32_t scene, name, value, level;
  } rows[] = {
      {2, 1, 0x4F42EA, 0xAB40, 0x1FFF},          {2, 2, 0x4F42EA, 0xAB40, 0x1FFF},
      {2, 3, 0x4F42F6, 0xAE80, 0x1999},          {2, 4, 0x4F4302, 0xCBC0, 0x1FFF},
      {2, 7, 0x4F4302, 0xCBC0, 0x1FFF},          {2, 8, 0x4F430E, 0xA1C0, 0x1999},
      {2, 10, 0x4F430E, 0xA1C0, 0x1999},         {2, 12, 0x4F430E, 0xA1C0, 0x1999},
      {2, 11, 0x4F431A, 0xAB40, 0x1999},         {2, 0, 0x4F4326, 0xAB40, 0x1999},
      {2, 13, 0x4F4326, 0xAB40, 0x1999},         {2, 0x80000001, 0x4F4326, 0xAB40, 0x1999},
      {3, 1, 0x4F4332, 0x1B1EE, 0x3000},         {3, 5, 0x4F4332, 0x1B1EE, 0x3000},
      {3, 9, 0x4F4332, 0x1B1EE, 0x3000},         {3, 3, 0x4F433F, 0x548E, 0x3000},
      {3, 10, 0x4F433F, 0x548E, 0x3000},         {3, 4, 0x4F434B, 0x5B9C, 0x3000},
      {3, 6, 0x4F4356, 0x8B82, 0x3000},          {3, 7, 0x4F4363, 0x5C08, 0x3000},
      {3, 8, 0x4F4370, 0x419C, 0x3000},          {3, 16, 0x4F437D, 0xAD80, 0x3000},
      {3, 0xFF00, 0x4F438A, 0x1B1EE, 0x3000},    {3, 0x80000000, 0x4F438A, 0x1B1EE, 0x3000},
      {3, 0, 0x4F438A, 0x1B1EE, 0x3000},         {4, 2, 0x4F4397, 0x3160, 0x3FFF},
      {4, 4, 0x4F4397, 0x3160, 0x3FFF},          {4, 1, 0x4F43BD, 0x4E9C, 0x3FFF},
      {4, 5, 0x4F43BD, 0x4E9C, 0x3FFF},          {4, 10, 0x4F43BD, 0x4E9C, 0x3FFF},
      {4, 11, 0x4F43BD, 0x4E9C, 0x3FFF},         {4, 7, 0x4F43CA, 0x4896, 0x3FFF},
      {4, 0xFFFFFFFF, 0x4F43CA, 0x4896, 0x3FFF}, {5, 1, 0x4F43D7, 0xA7C0, 0x1FFF},
      {5, 2, 0x4F43E3, 0xEB80, 0x1FFF},          {5, 3, 0x4F43EF, 0xB778, 0x1FFF},
      {5, 4, 0x4F43FB, 0x9A00, 0x1FFF},          {5, 5, 0x4F4407, 0xB0C0, 0x1FFF},
      {5, 6, 0x4F4413, 0xB980, 0x1FFF},          {5, 7, 0x4F441F, 0x13388, 0x1FFF},
      {5, 8, 0x4F43D7, 0xA7C0, 0x1FFF},          {5, 0, 0x4F442B, 0x13388, 0x1FFF},
      {5, 9, 0x4F442B, 0x13388, 0x1FFF},         {5, 0x80000000, 0x4F442B, 0x13388, 0x1FFF},
      {6, 1, 0x4F4437, 0x4C00, 0x2FFF},          {6, 2, 0x4F4443, 0x6C32, 0x2FFF},
      {6, 6, 0x4F444F, 0x7A40, 0x2FFF},          {6, 9, 0x4F445B, 0x62C0, 0x2FFF},
      {6, 12, 0x4F4467, 0x5C80, 0x2FFF},         {6, 3, 0x4F4473, 0x162B0, 0x2FFF},
      {6, 0xFF00, 0x4F4473, 0x162B0, 0x2FFF},    {7, 1, 0x4F447F, 0x162B0, 0x3FFF},
      {7, 0xFF00, 0x4F447F, 0x162B0, 0x3FFF},    {7, 0x80000000, 0x4F447F, 0x162B0, 0x3FFF},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message()
                 << "location " << row.location << " scene 0x" << std::hex << row.scene);
    plays_.clear();
    // Cleared for each row, or the flag left by the row before would satisfy the check after the
    // call.
    Flags::started.set(0);
    enter(row.location, row.scene);

    game_call<GameFn::play_location_music>();

    EXPECT_EQ(plays_, (std::vector<Play>{{row.name, 1, row.value, row.level}}));
    EXPECT_EQ(Flags::started.get(), 1);
  }
}

TEST_F(LocationMusic, SceneSixOfLocationFourFollowsTheFlagOfItsObject) {
  const struct {
    const char* name;
    std::uint32_t object;
    std::uint8_t flags;
    Play play;
  } cases[] = {
      {"flag 0x20 set", kObject, 0xA0, {0x4F43A4, 1, 0x5A00, 0x3FFF}},
      {"flag 0x20 clear", kObject, 0xDF, {0x4F43B1, 1, 0x4EBC, 0x3FFF}},
      {"no object", 0, 0, {0x4F43B1, 1, 0x4EBC, 0x3FFF}},
  };
  enter(4, 6);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    plays_.clear();
    object_ = c.object;
    wr8(kObject + kObjectFlags, c.flags);

    game_call<GameFn::play_location_music>();

    EXPECT_EQ(plays_, std::vector<Play>{c.play});
    // The fake answers any id with the same object, so the id asked for has to be checked
    // separately.
    EXPECT_EQ(calls_of(GameFn::object_resolve).back().arguments[0], 0x40603u);
  }
}

TEST_F(LocationMusic, LocationsOutsideTwoToSevenHaveNoTrackButCountAsStarted) {
  // Location 1 has an arrival clip but no track, so the range here is narrower than the one for
  // arrivals. The other values lie just outside or far from it on both sides.
  for (const std::int32_t location : {1, 0, 8, -1, 0x7FFFFFFF}) {
    SCOPED_TRACE(location);
    Flags::started.set(0);
    enter(location, 1);

    game_call<GameFn::play_location_music>();

    EXPECT_TRUE(plays_.empty());
    EXPECT_EQ(Flags::started.get(), 1);
  }
}

TEST_F(LocationMusic, ACaseAddressOfNoTrackCaseLeavesThroughTheJump) {
  // Both table entries below are pointed at an address that leads to this function, so its
  // recorded calls show that the jump was followed.
  fake_neighbour(GameFn::location_world_tick);
  wr32(0x43BB4C, 0x43BC6A);          // location 2
  // Entries are four bytes wide and begin with scene 1, so scene 3 is the entry at index 2, eight
  // bytes in.
  wr32(0x43B9C8 + 4 * 2, 0x43BC6A);  // location 5, scene 3

  enter(2, 1);
  game_call<GameFn::play_location_music>();
  enter(5, 3);
  game_call<GameFn::play_location_music>();

  EXPECT_EQ(calls_of(GameFn::location_world_tick).size(), 2u);
  EXPECT_TRUE(plays_.empty());
}

TEST_F(LocationMusic, TheTrackCasesAreReachedAtTheirAddresses) {
  // The second call plays the track of location 5, scene 6 while the record still says location 3,
  // scene 7: that case starts its track without looking at the record again.
  enter(3, 7);
  game_call_address(0x43B5D5);
  game_call_address(0x43B95D);
  enter(5, 0);
  game_call_address(0x43B8A3);

  EXPECT_EQ(plays_, (std::vector<Play>{{0x4F4363, 1, 0x5C08, 0x3000},
                                       {0x4F4413, 1, 0xB980, 0x1FFF},
                                       {0x4F442B, 1, 0x13388, 0x1FFF}}));
}

TEST_F(LocationMusic, ArrivalPlaysOnceAClipDrawnFromTheLocationsRange) {
  // Ranges cover the edges: a single number (7 to 7), a reversed range (10 to 3), negative numbers
  // and both number formats.
  const struct {
    const char* prefix;
    bool two_digits;
    std::int32_t first, last;
  } clips[] = {
      {"HALL", false, 1, 4},     {"DOCK", true, 7, 7},    {"PIT", false, 10, 3},
      {"WELL", false, -5, 5},    {"ROOF", false, 20, 29}, {"GATE", true, 0, 1},
      {"CAVE", false, 100, 103},
  };
  for (std::uint32_t i = 0; i < 7; ++i) {
    const std::uint32_t format = kClipFormats + 32 * i;
    poke_text(format, std::string(clips[i].prefix) + (clips[i].two_digits ? "%02d" : "%d") + ".W");
    // A table entry is 12 bytes: format address, first number, last number. Entry i belongs to
    // location i + 1.
    poke_words(0x5597E4 + 12 * i, {format, static_cast<std::uint32_t>(clips[i].first),
                                   static_cast<std::uint32_t>(clips[i].last)});
  }
  for (std::int32_t location = 1; location <= 7; ++location) {
    const auto& clip = clips[location - 1];
    SCOPED_TRACE(clip.prefix);
    const std::uint32_t seed = 1000u + static_cast<std::uint32_t>(location);
    // Takes two numbers from the seed in advance. The first predicts the clip; the second must be
    // what the generator gives after the game call, which proves that exactly one number was used.
    crt_srand(seed);
    const std::int32_t drawn = crt_rand();
    const std::int32_t next = crt_rand();
    // A reversed range counts as one clip: 10 to 3 gives -6, raised to 1, so the number is 10
    // whatever is drawn. For 1 to 4 the count is 4, and a draw of 6 gives 1 + 6 % 4 = 3.
    const std::int32_t count = std::max(1, clip.last - clip.first + 1);
    const std::string number = std::to_string(clip.first + drawn % count);
    const std::string expected = std::string(clip.prefix) +
                                 (clip.two_digits && number.size() < 2 ? "0" : "") + number + ".W";
    crt_srand(seed);
    plays_.clear();
    played_names_.clear();
    set_flags(0, 0, 0);
    enter(location, 3);

    game_call<GameFn::play_location_arrival_music>();

    EXPECT_EQ(played_names_, std::vector<std::string>{expected});
    ASSERT_EQ(plays_.size(), 1u);
    // The address is set to 0 on both sides because only the text of the built name matters, and
    // that was checked above.
    EXPECT_EQ((Play{0, plays_[0].repeat, plays_[0].value, plays_[0].level}),
              (Play{0, 0, 0, 0x3FFF}));
    EXPECT_EQ(flags(), (std::vector<std::uint8_t>{0, 0, 1}));
    EXPECT_EQ(crt_rand(), next) << "one number drawn";
  }
}

TEST_F(LocationMusic, ArrivalAtALocationOutsideOneToSevenEndsTheGame) {
  for (const std::int32_t location : {0, 8, -1}) {
    SCOPED_TRACE(location);
    // Drops the fatal errors of the previous location, so the check below sees just the one from
    // this call.
    g_service_fakes = {};
    enter(location, 1);

    expect_game_end([] { game_call<GameFn::play_location_arrival_music>(); });

    EXPECT_EQ(g_service_fakes.fatals, (std::vector<FatalCall>{{1, 0x4F42DA, 0xFFFFFFFF}}));
    EXPECT_TRUE(plays_.empty());
  }
}

// The course of the flags (pending, started, arrival) on a location screen.
TEST_F(LocationMusic, TheFlagsFollowTheirCourseFromArrivalToTheTrack) {
  poke_text(kClipFormats, "CLIP%d");
  poke_words(0x5597E4 + 12 * 2, {kClipFormats, 1, 1});
  enter(4, 2);
  set_flags(0, 0, 0);

  game_call<GameFn::play_location_arrival_music>();
  EXPECT_EQ(flags(), (std::vector<std::uint8_t>{0, 0, 1}));
  playing_ = 1;
  // The first schedule after arrival turns the arrival flag into the pending flag, even though the
  // clip still sounds. Starting the track is left to a later call that finds silence.
  game_call<GameFn::location_music_schedule>();
  EXPECT_EQ(flags(), (std::vector<std::uint8_t>{1, 0, 0}));
  game_call<GameFn::location_music_schedule>();
  game_call<GameFn::service_sound_and_ui>(1);
  EXPECT_EQ(flags(), (std::vector<std::uint8_t>{1, 0, 0})) << "while the clip sounds";
  EXPECT_EQ(plays_.size(), 1u);

  playing_ = 0x100;  // only the low byte counts: silent
  game_call<GameFn::location_music_schedule>();
  EXPECT_EQ(flags(), (std::vector<std::uint8_t>{0, 1, 0}));
  EXPECT_EQ(plays_.back(), (Play{0x4F4397, 1, 0x3160, 0x3FFF}));
  // The schedule's own service call finds the track sounding in a real game;
  // here the channel stays silent and the service starts the track again.
  EXPECT_EQ(plays_.size(), 3u);
  // Three schedules and one direct call of the service make four.
  EXPECT_EQ(calls_of(GameFn::sound_service).size(), 4u) << "each schedule ends in the service";
}

TEST_F(LocationMusic, APendingTrackWaitsWhileMusicIsOff) {
  enter(7, 1);
  wr8(kMusicOn, 0);
  // The channel is silent and the track is pending, so the music switch alone holds it back; the
  // pending flag survives for a later try.
  set_flags(1, 0, 0);

  game_call<GameFn::location_music_schedule>();

  EXPECT_EQ(flags(), (std::vector<std::uint8_t>{1, 0, 0}));
  EXPECT_TRUE(plays_.empty());
}

TEST_F(LocationMusic, TheServiceRefillsASilentTrackOnlyWithMusicOnAndRunsADialogPassOnBitOne) {
  const struct {
    std::uint32_t flags;
    std::uint8_t music_on;
    std::uint32_t playing;
    std::size_t services, tracks, dialog_passes;
  } cases[] = {
      {0, 1, 0, 0, 0, 0}, {1, 1, 0, 1, 1, 0}, {1, 1, 1, 1, 0, 0},          {1, 0, 0, 1, 0, 0},
      {2, 1, 0, 0, 0, 1}, {3, 1, 0, 1, 1, 1}, {0xFFFFFFFC, 1, 0, 0, 0, 0},
  };
  enter(6, 9);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << c.flags << " music " << int{c.music_on}
                                    << " playing " << c.playing);
    // Recorded calls add up over the cases, so each case is judged by the difference from these
    // counts.
    const std::size_t services = calls_of(GameFn::sound_service).size();
    const std::size_t passes = calls_of(GameFn::run_modal_dialog).size();
    plays_.clear();
    // Starting a track should change pending and started only; the arrival flag is set beforehand
    // to show that it stays.
    set_flags(1, 0, 1);
    wr8(kMusicOn, c.music_on);
    playing_ = c.playing;

    game_call<GameFn::service_sound_and_ui>(c.flags);

    EXPECT_EQ(calls_of(GameFn::sound_service).size() - services, c.services);
    EXPECT_EQ(plays_.size(), c.tracks);
    EXPECT_EQ(flags(), c.tracks != 0 ? (std::vector<std::uint8_t>{0, 1, 1})
                                     : (std::vector<std::uint8_t>{1, 0, 1}));
    // Must stop the test on a mismatch, since back() on an empty list is undefined.
    ASSERT_EQ(calls_of(GameFn::run_modal_dialog).size() - passes, c.dialog_passes);
    if (c.dialog_passes != 0) {
      const std::vector<std::uint32_t> pass = calls_of(GameFn::run_modal_dialog).back().arguments;
      EXPECT_EQ(pass[0], 0x58AA44u);
      EXPECT_EQ(pass[1], 0u) << "a pass without input";
    }
  }
}

TEST_F(LocationMusic, TheServiceDrawsNoRandomNumber) {
  // Seeding twice with the same value rewinds the generator, so the number after all the passes
  // must equal the first one unless a pass used one up.
  crt_srand(4242);
  const std::int32_t first = crt_rand();
  crt_srand(4242);
  enter(4, 6);
  object_ = kObject;

  for (int pass = 0; pass < 200; ++pass) game_call<GameFn::service_sound_and_ui>(3);

  // The channel stays silent, so every pass starts the track again; this count shows that the
  // passes did reach the music code.
  EXPECT_EQ(plays_.size(), 200u);
  EXPECT_EQ(crt_rand(), first);
}

}  // namespace
