// The space chunk of a saved game through the library's real streams on a
// temporary drive C:: what the writer writes, what the reader takes back,
// and that a damaged chunk is refused with the running state as it was. The player's set is made and its gauges
// hung by fakes of the ship-system functions.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/shell/assertion_end.h"
#include "game/shell/saved_game_check.h"
#include "game/space/flight/space_state_chunk.h"
#include "game/space/scene/panel_records.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/program.h"
#include "tests/game/shell/saved_game_test.h"
#include "tests/game/support/game_call_recorder.h"
#include "tests/game/support/resource_blob_fakes.h"
#include "tests/game/space/flight/system_profile_test.h"
#include "tests/game/support/space_state_bytes.h"

namespace {

constexpr std::uint32_t kSpaceChunk = 4;
constexpr std::int32_t kFailed = -1;
constexpr std::uint32_t kChunkSystems = ShipSystemSet::kPlayerSystems;
// The size of a chunk that carries the player's set. Without the set 37 bytes remain, so the
// section accounts for the other 2726.
constexpr std::uint32_t kChunkBytes = 2763;
const char kChunkFile[] = "SPACE.DAT";

constexpr std::uint32_t kMode7 = 0x00C00000;
constexpr std::uint32_t kMode9 = 0x00C01000;
constexpr std::uint32_t kList = 0x00C02000;
constexpr std::uint32_t kGauges = 0x00C03000;
constexpr std::uint32_t kPanelElements = 0x00C04000;
constexpr std::uint32_t kPanelItems = 0x00C05000;
constexpr std::uint32_t kFirstSet = 0x00C10000;
// The spacing must hold a set with its systems laid directly behind it, or the set made by a load
// would run into the one it replaces.
constexpr std::uint32_t kSetSpacing = 0x2000;
// What a fresh set holds in the regulator words a load keeps, and in every
// system field.
constexpr std::uint32_t kFreshRegulatorWord = 0x0F0F0F0F;
// A field the reader skips must still hold this 7 after a load, which tells it apart from a
// restored or cleared one.
constexpr std::int32_t kFreshField = 7;


// The cases compare the message format and message of these records with what was printed, so a
// refusal has to come from the expected check and not just from any of them.
constexpr AssertionFailure kBadStartMarker{0x4FB536, 0x4FB507, 0x4FB54D, 0x4FB53A, 865, 0x4FB571};
constexpr AssertionFailure kBadSettingsMarker{0x4FB5F4, 0x4FB5C5, 0x4FB60B, 0x4FB5F8, 969,
                                              0x4FB62F};
constexpr AssertionFailure kBadSettingsEndMarker{0x4FB68D, 0x4FB65E, 0x4FB6A4, 0x4FB691, 988,
                                                 0x4FB6C8};
constexpr AssertionFailure kBadEndMarker{0x4FB726, 0x4FB6F7, 0x4FB73D, 0x4FB72A, 993, 0x4FB761};
// Unlike the four failures above, this line is printed with the marker that was found, and the
// load goes on.
constexpr std::uint32_t kSectionEndFormat = 0x4FB5A0;

// The fields of a system's saved record, in order, and which of them a
// load restores.
constexpr std::uint32_t kRecordFields[14] = {48, 52, 56, 60, 76, 96, 100, 104, 108, 112, 132,
                                             144, 152, 148};
// Paired with kRecordFields by position, not by offset: entry 2 is false, so +56 keeps its fresh
// value. The entries for +144 and +152 are true, but the profile selected after the load
// overwrites both, so the reader test compares only the first 11 entries here.
constexpr bool kRestored[14] = {true, true, false, false, true, true, true,
                                false, false, false, false, true, true, true};

std::string text_of(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

// Follows the pointer anew at each call. A load replaces the set, so a set fetched before
// read_chunk is the old one afterwards.
ShipSystemSet player_set() { return ShipSystemSet(kPlayerShipSystemsPointer.get()); }

// Two gauges lie side by side for each system, with 0 for gauge a and 1 for gauge b. Gauge b of
// system 3 is item 2 * 3 + 1 = 7.
GaugeItem gauge_of(std::uint32_t system, std::uint32_t which) {
  return GaugeItem(kGauges + 2 * GaugeItem::kBytes * system + GaugeItem::kBytes * which);
}

// Runs the real space serializer over hand-laid guest memory. Writer tests plant a plan, call
// write_chunk and compare with the bytes space_state_chunk builds from the same plan. Reader tests
// go the other way: they feed such bytes to read_chunk and look at the memory, the recorded calls
// and the prints. Refusal tests take running() before and after and want the two equal.
class SpaceStateChunk : public SavedGameTest {
 protected:
  void SetUp() override {
    SavedGameTest::SetUp();
    real_.install(GameFn::space_state_serializer, &game_function<&space_state_serializer>);
    real_.install(resource_blob_fake_bindings());
    // The reset has to come before serve_profiles, because it empties the table which that call
    // fills.
    reset_resource_blobs();
    poke_profile_names();
    serve_profiles();
    // Hands out a new address each time, so a load that really replaced the set can be told from
    // one that wrote into the old one.
    recorder_.fake(GameFn::ship_systems_startup, 1, [this](const RecordedCall&) {
      return make_fresh_set();
    });
    recorder_.fake(GameFn::ship_systems_shutdown, 1);
    // Gives each system the addresses of its two gauges. The gauge values stay in their own memory
    // at kGauges, so they outlast the clearing below and a test can look at them after the call.
    recorder_.fake(GameFn::ship_setup_systems, 1, [](const RecordedCall& call) {
      const ShipSystemSet set(call.arguments[0]);
      for (std::uint32_t i = 0; i < kChunkSystems; ++i) {
        set.system(i).gauge_a().set(gauge_of(i, 0).address());
        set.system(i).gauge_b().set(gauge_of(i, 1).address());
      }
      return 0u;
    });
    // Only unhooks the gauges and leaves their values alone, which lets the reader test check both
    // the values and the zeroed pointers.
    recorder_.fake(GameFn::ship_clear_systems, 1, [](const RecordedCall& call) {
      const ShipSystemSet set(call.arguments[0]);
      for (std::uint32_t i = 0; i < kChunkSystems; ++i) {
        set.system(i).gauge_a().set(0);
        set.system(i).gauge_b().set(0);
      }
      return 0u;
    });
    // These do nothing but record their two arguments, so tests can check which sound or toggle
    // refresh was asked for, and in what order.
    for (const GameFn neighbour : {GameFn::sound_play_effect, GameFn::mode7_refresh_control_toggle,
                                   GameFn::mode9_refresh_control_toggle})
      recorder_.fake(neighbour, 2);

    kMode7ScreenPointer.set(kMode7);
    // Both screens start as not set up. A test that expects their control toggles to be refreshed
    // sets this to 0 first.
    Mode7Screen(kMode7).not_set_up().set(1);
    // The selector and the category-7 toggle of view 3.
    const SpacePanel panel = Mode7Screen(kMode7).panel(3);
    panel.element_count().set(40);
    panel.elements().set(kPanelElements);
    // Only these of the 40 elements get an item: 31 is the toggle and 35 to 39 are the selectors
    // of profiles 0 to 4. The items are spaced by element number, so no two share memory.
    for (const std::uint32_t element : {31u, 35u, 36u, 37u, 38u, 39u})
      panel_element(panel, element).item().set(kPanelItems + PanelToggleItem::kBytes * element);
    // This value and the 0x9900 of mode 9 differ so that a recorded refresh call shows which
    // screen's toggle it was for.
    Mode7Screen(kMode7).toggle_item().set(0x7700);
    kMode9ScreenPointer.set(kMode9);
    Mode9Screen(kMode9).not_set_up().set(1);
    Mode9Screen(kMode9).toggle_item().set(0x9900);
    kShipListPointer.set(kList);
    // Filled with a byte that is neither 0 nor 0xFF, so every byte of the list a load resets shows
    // a change.
    for (std::uint32_t i = 0; i < ShipList::kBytes; ++i) wr8(kList + i, 0x5A);
    kPlayerShipSystemsPointer.set(make_fresh_set());
    // Drops the calls recorded so far but keeps the fakes, so a test can require that no call at
    // all was made.
    recorder_.clear();
  }
  void TearDown() override {
    real_.clear();
    SavedGameTest::TearDown();
  }

  // A set as the template makes it, in the next free place.
  std::uint32_t make_fresh_set() {
    // The first set, made in SetUp, lies at kFirstSet. The one made by the first load lies
    // kSetSpacing above it, which is the address the reader test expects.
    const ShipSystemSet set(kFirstSet + kSetSpacing * sets_made_++);
    // The fill marks bytes the reader has no business with: +30 must still read 0xEE after a load.
    for (std::uint32_t i = 0; i < ShipSystemSet::kBytes; ++i) wr8(set.address() + i, 0xEE);
    // Must be set before the loops below, which reach each system through this pointer. The
    // systems follow the set without a gap, and running() relies on that to take both in one
    // piece.
    set.systems().set(set.address() + ShipSystemSet::kBytes);
    set.count().set(static_cast<std::int32_t>(kChunkSystems));
    set.kind().set(2);
    for (const std::uint32_t word : {112u, 140u, 156u}) wr32(set.address() + word, kFreshRegulatorWord);
    for (std::uint32_t i = 0; i < kChunkSystems; ++i)
      for (std::uint32_t at = 0; at < ShipSystem::kBytes; at += 4)
        wr32(set.system(i).address() + at, static_cast<std::uint32_t>(kFreshField));
    // Undoes the fill for the gauge pointers. Left at 7 they would look like gauges that are
    // there, while 0 means none.
    for (std::uint32_t i = 0; i < kChunkSystems; ++i) {
      set.system(i).gauge_a().set(0);
      set.system(i).gauge_b().set(0);
    }
    return set.address();
  }

  // Puts the plan's state into the running game, as a save would find it.
  static void plant(const SpaceStatePlan& plan) {
    kSpacePanelsLocked.set(plan.panels_locked);
    kSpaceSceneToStart.set(plan.scene_to_start);
    const ShipSystemSet set = player_set();
    const SpaceSectionPlan& section = plan.section;
    guest_copy_in(set.address(), section.head.data(), section.head.size());
    set.kind().set(section.kind);
    // The regulators are 104 bytes and end at +192, just where the 56 bytes of state begin.
    guest_copy_in(set.address() + 88, section.regulators.data(), section.regulators.size());
    guest_copy_in(set.address() + 192, section.state.data(), section.state.size());
    for (std::uint32_t i = 0; i < kChunkSystems; ++i) {
      const SavedSystemWords& words = section.systems[i];
      for (std::uint32_t f = 0; f < 14; ++f)
        wr32(set.system(i).address() + kRecordFields[f], static_cast<std::uint32_t>(words[f]));
      // Words 14 and 15 belong to gauge a, 16 and 17 to gauge b. They go straight to the gauges'
      // memory, since the systems' gauge pointers are 0 until the setup fake runs.
      for (std::uint32_t g = 0; g < 2; ++g) {
        gauge_of(i, g).first_value().set(words[14 + 2 * g]);
        gauge_of(i, g).second_value().set(words[15 + 2 * g]);
      }
    }
    kCategory12On.set(plan.category12_on);
    kVolleySpread.set(plan.volley_spread);
    kCategory7On.set(plan.category7_on);
    Mode9Screen(kMode9).computer_control().set(plan.mode9_control);
    Mode7Screen(kMode7).computer_control().set(plan.mode7_control);
    Mode7Screen(kMode7).scanner_shown().set(plan.scanner_shown);
    kCurrentSystemProfile.set(plan.profile);
  }

  // The bytes the writer leaves in a file of its own, and its result.
  std::pair<std::int32_t, Bytes> write_chunk() {
    const std::uint32_t stream =
        game_call<GameFn::fopen>(guest_text(std::string("C:\\") + kChunkFile), guest_text("wb"));
    EXPECT_NE(stream, 0u);
    const auto result = static_cast<std::int32_t>(game_call<GameFn::space_state_write>(stream));
    game_call<GameFn::fclose>(stream);
    const std::string file = installed_file(kChunkFile);
    return {result, Bytes(file.begin(), file.end())};
  }

  // Reads `file` as a chunk of `size` bytes (the file's length unless
  // given): the result, or none when the game ended.
  std::optional<std::int32_t> read_chunk(const Bytes& file, std::optional<std::uint32_t> size = {}) {
    install_file(kChunkFile, text_of(file));
    const std::uint32_t stream =
        game_call<GameFn::fopen>(guest_text(std::string("C:\\") + kChunkFile), guest_text("rb"));
    EXPECT_NE(stream, 0u);
    std::optional<std::int32_t> result;
    // If the game ends, the result stays empty. It then equals neither 1 nor kFailed, so a
    // caller's comparison fails, and the stream is still closed below.
    try {
      result = static_cast<std::int32_t>(game_call<GameFn::space_state_read>(
          stream, size.value_or(static_cast<std::uint32_t>(file.size()))));
    } catch (const GuestProgramExit&) {
    }
    // Has to be asked before fclose, after which the stream has no position.
    last_position_ = game_call<GameFn::ftell>(stream);
    game_call<GameFn::fclose>(stream);
    return result;
  }

  // The plan of the tests' chunks: the sample with every system up but
  // system 5.
  static SpaceStatePlan saved_plan() {
    SpaceStatePlan plan = sample_space_state();
    // Word 5 is the field at +96. There 0 means the system is up, and the 2 given to system 5
    // makes the reader set that system's +48 to 0 in place of the saved value.
    for (SavedSystemWords& words : plan.section.systems) words[5] = 0;
    plan.section.systems[5][5] = 2;
    return plan;
  }

  // The running state a refused chunk must leave: the set and the globals.
  struct Running {
    // The address is compared along with the bytes, so a reader that swapped in another set with
    // the same contents would still be caught.
    std::uint32_t set;
    std::string set_bytes;
    std::int32_t profile, panels_locked;
    std::uint8_t category7;
    friend bool operator==(const Running&, const Running&) = default;
  };
  static Running running() {
    const ShipSystemSet set = player_set();
    return {set.address(),
            peek_string(set.address(), ShipSystemSet::kBytes + ShipSystem::kBytes * kChunkSystems),
            kCurrentSystemProfile.get(), kSpacePanelsLocked.get(), kCategory7On.get()};
  }

  // real_ binds working code: the serializer under test and the resource functions. recorder_
  // answers for the neighbours and remembers how they were called.
  GameFunctionFakes real_;
  GameCallRecorder recorder_;
  std::uint32_t sets_made_ = 0;
  // Where the last read left its stream.
  std::uint32_t last_position_ = 0;
};

TEST_F(SpaceStateChunk, TheWriterWritesTheRowsOfTheChunk) {
  const SpaceStatePlan plan = saved_plan();
  plant(plan);

  const auto [result, written] = write_chunk();

  EXPECT_EQ(result, 1);
  EXPECT_EQ(written.size(), kChunkBytes);
  EXPECT_EQ(written, space_state_chunk(plan));
  // The order matters: the writer hangs the gauges, saves their values and lets them go again,
  // both times on the player's own set.
  EXPECT_EQ(recorder_.calls_among({GameFn::ship_setup_systems, GameFn::ship_clear_systems}),
            (std::vector<RecordedCall>{{GameFn::ship_setup_systems, {player_set().address()}},
                                       {GameFn::ship_clear_systems, {player_set().address()}}}));
}

TEST_F(SpaceStateChunk, WithoutThePlayersSetTheSectionIsLeftOut) {
  SpaceStatePlan plan = saved_plan();
  plant(plan);
  // Cleared after plant, which writes through this pointer.
  kPlayerShipSystemsPointer.set(0);
  plan.has_section = false;

  const auto [result, written] = write_chunk();

  EXPECT_EQ(result, 1);
  // The bytes before and after the section are still written, so the reader can tell by the next
  // marker that the section is absent.
  EXPECT_EQ(written.size(), 12u + 25u);
  EXPECT_EQ(written, space_state_chunk(plan));
}

TEST_F(SpaceStateChunk, AGaugeThatIsNotThereIsWrittenAsMinusOne) {
  SpaceStatePlan plan = saved_plan();
  plant(plan);
  // Replaces the fake of SetUp. System 4 gets no gauge a, and no system gets a gauge b, since
  // those pointers are still 0 from make_fresh_set.
  recorder_.fake(GameFn::ship_setup_systems, 1, [](const RecordedCall& call) {
    const ShipSystemSet set(call.arguments[0]);
    for (std::uint32_t i = 0; i < kChunkSystems; ++i)
      set.system(i).gauge_a().set(i == 4 ? 0 : gauge_of(i, 0).address());
    return 0u;
  });
  // Only the expectation changes here. The gauges' memory still holds the planted values, so a -1
  // in the file can come only from the missing pointer.
  for (SavedSystemWords& words : plan.section.systems) words[16] = words[17] = -1;
  plan.section.systems[4][14] = plan.section.systems[4][15] = -1;

  EXPECT_EQ(write_chunk().second, space_state_chunk(plan));
}

TEST_F(SpaceStateChunk, TheReaderRestoresWhatTheChunkCarries) {
  const SpaceStatePlan plan = saved_plan();
  const std::uint32_t old_set = player_set().address();
  // One screen is set up and the other is not. The scanner value of mode 7 must be restored all
  // the same.
  Mode9Screen(kMode9).not_set_up().set(0);
  Mode7Screen(kMode7).not_set_up().set(1);
  // Planted as 1 because a load must clear it: a request made before the load must not end the
  // restored mode.
  kSpaceLeaveRequest.set(1);
  kComputerControlOption.set(1);

  ASSERT_EQ(read_chunk(space_state_chunk(plan)), 1);

  EXPECT_EQ(recorder_.calls_of(GameFn::ship_systems_shutdown),
            (std::vector<RecordedCall>{{GameFn::ship_systems_shutdown, {old_set}}}));
  // Fetched again after the load, since old_set has been shut down.
  const ShipSystemSet set = player_set();
  EXPECT_EQ(set.address(), kFirstSet + kSetSpacing) << "a fresh set";
  EXPECT_EQ(peek_bytes(set.address(), 30), Bytes(plan.section.head.begin(), plan.section.head.end()));
  EXPECT_EQ(rd8(set.address() + 30), 0xEE) << "bytes +30 and +31 are not the chunk's";
  EXPECT_EQ(set.systems().get(), set.address() + ShipSystemSet::kBytes);
  EXPECT_EQ(set.kind().get(), plan.section.kind);
  Bytes regulators(plan.section.regulators.begin(), plan.section.regulators.end());
  // The chunk carries these three words, but a load keeps those of the new set. The offsets are
  // counted from +88, so +112 is byte 24 of the block.
  for (const std::uint32_t word : {112u, 140u, 156u}) put_le_at(regulators, word - 88, kFreshRegulatorWord, 4);
  EXPECT_EQ(peek_bytes(set.address() + 88, 104), regulators);
  EXPECT_EQ(peek_bytes(set.address() + 192, 56), Bytes(plan.section.state.begin(), plan.section.state.end()));
  for (std::uint32_t i = 0; i < kChunkSystems; ++i) {
    SCOPED_TRACE(i);
    const ShipSystem system = set.system(i);
    const SavedSystemWords& words = plan.section.systems[i];
    // Fields that kRestored marks false must still hold 7, although the chunk has a value for
    // them.
    for (std::uint32_t f = 0; f < 11; ++f) {  // +144 and +152 take the profile's values
      std::int32_t expected = kRestored[f] ? words[f] : kFreshField;
      if (kRecordFields[f] == 48 && i == 5) expected = 0;  // a system that is down
      EXPECT_EQ(static_cast<std::int32_t>(rd32(system.address() + kRecordFields[f])), expected)
          << "field +" << kRecordFields[f];
    }
    // Word 13 is +148, the last of the record's fields and the one after +152, so the loop above
    // does not reach it.
    EXPECT_EQ(system.allotment_request().get(), words[13]);
    // These three are not in the record at all. The new set holds 7 there, so the zeros are the
    // reader's work.
    for (const std::uint32_t cleared : {72u, 88u, 92u}) EXPECT_EQ(rd32(system.address() + cleared), 0u);
    // Both fields come from the profile's resource, not from words 11 and 12 of the record. With
    // profile 3, system 2 must hold 402.
    EXPECT_EQ(system.condition().get(), profile_value(plan.profile, i));
    EXPECT_EQ(system.effective().get(), profile_value(plan.profile, i));
    EXPECT_EQ(gauge_of(i, 0).first_value().get(), words[14]);
    EXPECT_EQ(gauge_of(i, 0).second_value().get(), words[15]);
    EXPECT_EQ(gauge_of(i, 1).first_value().get(), words[16]);
    EXPECT_EQ(gauge_of(i, 1).second_value().get(), words[17]);
    EXPECT_EQ(system.gauge_a().get(), 0u) << "the gauges are let go again";
  }
  // A load empties the ship list: all zero but for the words at +8 and +60, which are -1.
  EXPECT_EQ(peek_bytes(kList, ShipList::kBytes), [] {
    Bytes list(ShipList::kBytes, 0);
    put_le_at(list, 8, 0xFFFFFFFF, 4);
    put_le_at(list, 60, 0xFFFFFFFF, 4);
    return list;
  }());
  EXPECT_EQ(kSpacePanelsLocked.get(), plan.panels_locked);
  EXPECT_EQ(kSpaceSceneToStart.get(), plan.scene_to_start);
  EXPECT_EQ(kCategory12On.get(), plan.category12_on);
  EXPECT_EQ(kVolleySpread.get(), plan.volley_spread);
  EXPECT_EQ(Mode7Screen(kMode7).scanner_shown().get(), plan.scanner_shown);
  // The saved profile is selected with its sound; profile 3 switches the
  // category-7 group off.
  EXPECT_EQ(kCurrentSystemProfile.get(), plan.profile);
  EXPECT_EQ(recorder_.calls_of(GameFn::sound_play_effect),
            (std::vector<RecordedCall>{{GameFn::sound_play_effect, {3, 0}}}));
  EXPECT_EQ(kCategory7On.get(), 0);
  EXPECT_EQ(kSpaceLeaveRequest.get(), 0);
  EXPECT_TRUE(g_service_fakes.prints.empty());
  EXPECT_TRUE(g_service_fakes.fatals.empty());
}

// What the two control bytes must hold after a load under this setting. An expected 0x55 means the
// reader left the byte as the test planted it.
struct ControlCase {
  std::int32_t option;
  std::uint8_t mode9, mode7;
};

TEST_F(SpaceStateChunk, ComputerControlFollowsTheSettingWhileTheScannerFollowsTheChunk) {
  // The chunk says on for mode 9 and off for mode 7, and the scanner off;
  // the screens hold the opposite.
  SpaceStatePlan plan = saved_plan();
  plan.mode9_control = 1;
  plan.mode7_control = 0;
  plan.scanner_shown = 0;
  Mode9Screen(kMode9).not_set_up().set(0);
  Mode7Screen(kMode7).not_set_up().set(0);
  // With the chunk saying 1 for mode 9 and 0 for mode 7, setting 0 turns both on, 1 takes the
  // chunk's values and 2 turns both off. Setting 3 leaves mode 7's byte untouched at 0x55, while
  // mode 9 ends at 1.
  for (const ControlCase& c : {ControlCase{0, 1, 1}, ControlCase{1, 1, 0}, ControlCase{2, 0, 0},
                               ControlCase{3, 1, 0x55}}) {
    SCOPED_TRACE(c.option);
    // The calls of the previous setting must go, because the list compared below holds exactly one
    // refresh for each screen.
    recorder_.clear();
    kComputerControlOption.set(c.option);
    // 0x55 is neither on nor off, so a byte the reader wrote differs from one it passed over. All
    // of this is planted anew, since each load changes it.
    Mode9Screen(kMode9).computer_control().set(0x55);
    Mode7Screen(kMode7).computer_control().set(0x55);
    Mode7Screen(kMode7).scanner_shown().set(1);
    // The profile selection draws on the panels that are built.
    recorder_.fake(GameFn::panel_clear_element, 1);
    recorder_.fake(GameFn::panel_draw_toggle_element, 1);
    kCurrentSpaceScreen.set(0);

    ASSERT_EQ(read_chunk(space_state_chunk(plan)), 1);

    EXPECT_EQ(Mode9Screen(kMode9).computer_control().get(), c.mode9);
    EXPECT_EQ(Mode7Screen(kMode7).computer_control().get(), c.mode7);
    EXPECT_EQ(Mode7Screen(kMode7).scanner_shown().get(), 0);
    // Both toggles are refreshed under every setting, mode 9 first, even when mode 7's byte was
    // not written.
    EXPECT_EQ(recorder_.calls_among({GameFn::mode9_refresh_control_toggle,
                                     GameFn::mode7_refresh_control_toggle}),
              (std::vector<RecordedCall>{{GameFn::mode9_refresh_control_toggle, {0x9900, 0}},
                                         {GameFn::mode7_refresh_control_toggle, {0x7700, 0}}}));
  }
}

// damage is a plain function pointer, so the lambdas given for it must not capture anything.
struct MarkerCase {
  const char* name;
  void (*damage)(SpaceStatePlan&);
  AssertionFailure failure;
};

TEST_F(SpaceStateChunk, AWrongMarkerOrSystemCountIsRefusedWithItsDebugLineBeforeAnythingChanges) {
  // Most cases flip a single bit of one marker. In the "section" case the word where the section
  // would begin is neither the section's marker nor the right settings marker, and it is reported
  // as a bad settings marker.
  const std::vector<MarkerCase> cases = {
      {"start", [](SpaceStatePlan& p) { p.start_marker ^= 1; }, kBadStartMarker},
      {"section", [](SpaceStatePlan& p) { p.has_section = false; p.settings_marker = 0x0A0A0A0B; },
       kBadSettingsMarker},
      {"settings", [](SpaceStatePlan& p) { p.settings_marker ^= 0x100; }, kBadSettingsMarker},
      {"settings end", [](SpaceStatePlan& p) { p.settings_end_marker ^= 0x10000; },
       kBadSettingsEndMarker},
      {"end", [](SpaceStatePlan& p) { p.end_marker ^= 0x80000000; }, kBadEndMarker},
      {"36 systems",
       [](SpaceStatePlan& p) {
         // The count and the list grow together, so the chunk agrees with itself and is refused
         // for the number of systems alone.
         p.section.system_count = 36;
         p.section.systems.push_back(p.section.systems.back());
       },
       kBadSettingsMarker},
  };
  for (const MarkerCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Forgets the prints of the case before, so that prints must hold just this case's one line.
    g_service_fakes = {};
    poke_text(c.failure.message_format, "%s\n");
    SpaceStatePlan plan = saved_plan();
    c.damage(plan);
    const Running before = running();

    EXPECT_EQ(read_chunk(space_state_chunk(plan)), kFailed);

    EXPECT_EQ(g_service_fakes.prints, (std::vector<std::vector<std::uint32_t>>{
                                          {c.failure.message_format, c.failure.message}}));
    EXPECT_TRUE(g_service_fakes.fatals.empty());
    // The state must survive even when only the end marker is wrong, so the reader has to check
    // the whole chunk before it stores anything. It also lets the cases share one fixture.
    EXPECT_EQ(running(), before);
    EXPECT_TRUE(recorder_.calls_among({GameFn::ship_systems_shutdown, GameFn::ship_systems_startup})
                    .empty());
  }
}

TEST_F(SpaceStateChunk, AWrongSectionEndIsOnlyPrinted) {
  SpaceStatePlan plan = saved_plan();
  plan.section.end_marker = 0x12345678;
  poke_text(kSectionEndFormat, "%x\n");

  EXPECT_EQ(read_chunk(space_state_chunk(plan)), 1);

  // The marker printed is the one read from the file, not the one that was wanted.
  EXPECT_EQ(g_service_fakes.prints,
            (std::vector<std::vector<std::uint32_t>>{{kSectionEndFormat, 0x12345678}}));
  EXPECT_TRUE(g_service_fakes.fatals.empty());
  // Shows that the load went on past the wrong marker and applied the chunk.
  EXPECT_EQ(kSpacePanelsLocked.get(), plan.panels_locked);
}

TEST_F(SpaceStateChunk, AChunkCutShortIsRefusedAndTheRunningSetStays) {
  const Bytes whole = space_state_chunk(saved_plan());
  ASSERT_EQ(whole.size(), kChunkBytes);
  const Running before = running();
  // Tries every length short of the whole, so the cut falls once at each byte of each field, the
  // markers and records included.
  for (std::uint32_t length = 0; length < kChunkBytes; ++length) {
    const Bytes cut(whole.begin(), whole.begin() + length);
    // The chunk says it is whole, but its file ends early; or it says it
    // is as short as it is, in a file that goes on.
    ASSERT_EQ(read_chunk(cut, kChunkBytes), kFailed) << length;
    // Length 0 is tried only as an empty file, not as a stated size of 0.
    if (length != 0) {
      ASSERT_EQ(read_chunk(whole, length), kFailed) << length;
      // The file goes on past the stated size here, so only the reader's own counting can stop it.
      // Reading further would eat into the chunk that follows in a real save.
      ASSERT_LE(last_position_, length) << "read past the chunk";
    }
  }
  // One comparison after all the reads is enough, because a change made by any of them would still
  // show.
  EXPECT_EQ(running(), before);
  EXPECT_TRUE(recorder_.calls().empty());
  EXPECT_TRUE(g_service_fakes.fatals.empty());
}

TEST_F(SpaceStateChunk, AChunkWithBytesLeftOrABadProfileIsRefused) {
  SpaceStatePlan bad_profile = saved_plan();
  // Profiles run from 0 to 4, so 5 is the first number that has none.
  bad_profile.profile = 5;
  Bytes longer = space_state_chunk(saved_plan());
  // The stated size grows with the file, so the extra byte belongs to the chunk and is not just
  // something that follows it.
  longer.push_back(0);
  const Running before = running();

  EXPECT_EQ(read_chunk(longer), kFailed);
  EXPECT_EQ(read_chunk(space_state_chunk(bad_profile)), kFailed);

  EXPECT_EQ(running(), before);
  EXPECT_TRUE(recorder_.calls().empty());
}

// The saved profile is selected anew after a load; when its resource cannot
// be had, the game keeps the saved profile, so that a save taken next holds
// a profile that loads again.
TEST_F(SpaceStateChunk, AProfileWhoseResourceIsMissingStaysTheSavedOneAndSavesBack) {
  // Takes away the resources that SetUp served, so selecting any profile fails to load.
  reset_resource_blobs();
  const SpaceStatePlan plan = saved_plan();

  ASSERT_EQ(read_chunk(space_state_chunk(plan)), 1);

  EXPECT_EQ(kCurrentSystemProfile.get(), plan.profile);
  const auto [result, written] = write_chunk();
  ASSERT_EQ(result, 1);
  // Reads back the chunk just written, still without the resource, so the saved number must have
  // stayed within the range the reader accepts.
  EXPECT_EQ(read_chunk(written), 1);
  EXPECT_EQ(kCurrentSystemProfile.get(), plan.profile);
}

TEST_F(SpaceStateChunk, ALoadsCheckingPassReadsTheChunkAndChangesNothing) {
  const Running before = running();
  {
    // Marks a checking pass for as long as it lives, so the read must stay inside this block.
    const SavedGameCheckingPass checking;
    EXPECT_EQ(read_chunk(space_state_chunk(saved_plan())), 1);
  }
  EXPECT_EQ(running(), before);
  EXPECT_TRUE(recorder_.calls().empty());
  // The pass does not even fetch the profile's resource, since selecting the profile would change
  // the running game.
  EXPECT_TRUE(g_resource_blobs.loads.empty());
}

TEST_F(SpaceStateChunk, ASavedGameBringsBackThePlayersSystemsFlagsAndProfile) {
  const SpaceStatePlan plan = saved_plan();
  plant(plan);
  // Differs from the plan's profile, so the saved number is shown to come from the running game.
  // The expected chunk below is changed to match.
  kCurrentSystemProfile.set(2);
  const std::string saved_systems =
      peek_string(player_set().system(0).address(), ShipSystem::kBytes * kChunkSystems);
  save(0);
  const std::string file = installed_file("GAME1.SAV");
  SpaceStatePlan written = plan;
  written.profile = 2;
  // The body is looked for together with its tag and length. The length given is 2767, four more
  // than the body's own 2763 bytes.
  EXPECT_NE(file.find(chunk_bytes(save_chunk_tag(kSpaceChunk), kChunkBytes + 4,
                                  text_of(space_state_chunk(written)))),
            std::string::npos);

  // The game goes on: another profile, other flags, the systems changed.
  kCurrentSystemProfile.set(0);
  kCategory12On.set(0);
  kVolleySpread.set(0);
  player_set().system(3).value().set(-5);

  ASSERT_NE(load(0), kFailed);

  const ShipSystemSet set = player_set();
  EXPECT_EQ(set.system(3).value().get(), plan.section.systems[3][0]);
  EXPECT_EQ(kCurrentSystemProfile.get(), 2);
  // The value comes from profile 2, the one in use when the game was saved: 100 * 3 + 3 = 303.
  EXPECT_EQ(set.system(3).condition().get(), profile_value(2, 3));
  EXPECT_EQ(kCategory12On.get(), plan.category12_on);
  EXPECT_EQ(kVolleySpread.get(), plan.volley_spread);
  // The other chunks use the fake serializers, and each must get back exactly its own bytes. A
  // space reader that took too few or too many would shift those after it.
  for (std::uint32_t i = 1; i < kSaveChunkCount; ++i)
    if (i != kSpaceChunk) {
      EXPECT_EQ(g_serializers[i].read, g_serializers[i].data) << "chunk " << i;
    }
  EXPECT_TRUE(g_service_fakes.fatals.empty());
}

}  // namespace
