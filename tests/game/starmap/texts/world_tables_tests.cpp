/*
 * Checks the routine that loads the world's resource and links its cells, systems, objects,
 * features and texts into guest memory, along with three small helpers that work on cell numbers
 * and records. A plan describes a world in plain values, its bytes are offered under the
 * resource's name, and the routine leaves the address of the linked block behind a fixed pointer.
 * The tests then read records through that address, or damage single bytes first and expect the
 * game to end with a message. The layout computed from the same plan supplies the offsets for both
 * the damage and the checks.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/world_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/world_entry_builder.h"
#include "tests/game/starmap/texts/worldtext_test.h"

namespace {

// Guest address of the resource's name. The load finds its blob by the text stored here, and the
// same name appears in the fatal messages.
constexpr std::uint32_t kResourceName = 0x4F65A0;
constexpr std::uint32_t kTypeTable = 0x560458;
// Cells 0, 2 and 511: the first, one that leaves an empty cell before it, and the last of the 512.
constexpr std::int32_t kCellA = 0, kCellB = 2, kLastCell = 511;

class WorldTablesLoad : public WorldTextTest {
 protected:
  void SetUp() override {
    WorldTextTest::SetUp();
    poke_text(kResourceName, "WORLD.DAT");
    // Every type gets a word of its own, so a second name shows which entry was read. Filling all
    // 256 entries also matters for types outside the accepted range: reading the entry of 0x3F
    // would give 0x703F, not the expected 0.
    for (std::uint32_t type = 0; type < 256; ++type) wr32(kTypeTable + 4 * type, 0x7000 + type);
  }

  // Two cells with systems and one with an object only; cell 1 between them
  // is empty; two feature records name cell B, two systems have features.
  static WorldEntryPlan world() {
    // Records are numbered in the order they are added here, and the tests rely on it: Bex is
    // system 1 of cell A, Storm is the second cell feature and Gate the first system feature.
    WorldEntryPlan plan;
    plan.cells[kCellA] = {
        "Core",
        {{.seed = 5, .name = "Ara"}, {.seed = 6, .name = "Bex", .display_name = "Bex Prime"}},
        {{.kind = 'C', .quantity = 3, .name = "Ore"}}};
    plan.cells[kCellB].systems.push_back({.name = "Cor", .flags = 0x13, .override_text = "m Z"});
    plan.cells[kLastCell].objects.push_back({.kind = 'E', .name = "Wreck"});
    plan.cell_features = {{.cell = kCellB, .type = 1, .name = "Nebula"},
                          {.cell = kCellB, .type = 2, .name = "Storm"}};
    plan.system_features = {
        {.cell = kCellA, .system = 1, .type = 0x83, .value = 9, .name = "Gate"},
        {.cell = kCellB, .system = 0, .type = 0x41, .value = 4, .name = "Ring"}};
    return plan;
  }

  // Offers the plan's bytes under the resource's name, runs the load and returns the block address
  // it stored. Tests that need altered bytes register the blob themselves, because this would
  // serialise the plan afresh.
  static std::uint32_t load(const WorldEntryPlan& plan) {
    g_resource_blobs.blobs["WORLD.DAT"] = plan.resource();
    game_call<GameFn::world_tables_load>(kWorldTablesPointer);
    return rd32(kWorldTablesPointer);
  }
};

TEST_F(WorldTablesLoad, LinksCellsSystemsObjectsFeaturesAndTexts) {
  const WorldEntryPlan plan = world();
  const std::uint32_t data = load(plan);
  ASSERT_EQ(g_resource_blobs.loads.size(), 1u);
  // The tables are linked in place: the published address is the loaded block itself, not a copy.
  EXPECT_EQ(data, g_resource_blobs.loads[0].block);
  const WorldEntryLayout layout = plan.layout();

  // Each cell points where its records start; an empty cell where the next
  // cell's start.
  const auto cell = [&](std::int32_t index) { return nth_record<WorldEntry>(data, index); };
  // 0x4800 is the size of the 512 cells at 36 bytes each, so the systems follow the cells
  // directly.
  EXPECT_EQ(cell(kCellA).systems().get(), data + 0x4800);
  // Cell A owns the first two systems. Cell 1 has none and therefore points just behind them,
  // where the system of cell B lies.
  EXPECT_EQ(cell(1).systems().get(), data + 0x4800 + 2 * SystemEntry::kBytes);
  EXPECT_EQ(cell(kCellB).systems().get(), cell(1).systems().get());
  EXPECT_EQ(cell(kCellA).objects().get(), data + layout.objects);
  // The single object of cell A comes first, so the last cell's object is the second one.
  EXPECT_EQ(cell(kLastCell).objects().get(), data + layout.objects + CellObject::kBytes);

  // The later of two feature records naming a cell wins.
  EXPECT_EQ(cell(kCellB).feature().get(), data + layout.cell_features + CellFeature::kBytes);
  EXPECT_EQ(cell(kCellB).has_feature().get(), 1);
  EXPECT_EQ(cell(kCellA).has_feature().get(), 0);
  EXPECT_EQ(peek_text(WorldTextRecord(cell(kCellB).feature().get()).name().get()), "Storm");

  // A feature of type 0x83 sets flag bits 2 and 3, any other bit 2 only;
  // +34 and +35 come from the feature, +64 points to it.
  const SystemEntry gated = linked_system(data, kCellA, 1);
  const SystemEntry ringed = linked_system(data, kCellB, 0);
  EXPECT_EQ(gated.flags().get(), 0x0C);
  // Bits already set in the resource survive: 0x13 with bit 2 added is 0x17.
  EXPECT_EQ(ringed.flags().get(), 0x13 | 0x04);
  EXPECT_EQ(gated.feature_value().get(), 9);
  EXPECT_EQ(gated.feature_type().get(), 0x83);
  EXPECT_EQ(ringed.feature_type().get(), 0x41);
  EXPECT_EQ(gated.feature().get(), data + layout.system_features);
  EXPECT_EQ(linked_system(data, kCellA, 0).flags().get(), 0);

  // Texts: required ones relocated, optional ones of -1 read as 0.
  EXPECT_EQ(peek_text(linked_system(data, kCellA, 0).name().get()), "Ara");
  EXPECT_EQ(peek_text(gated.display_name().get()), "Bex Prime");
  EXPECT_EQ(linked_system(data, kCellA, 0).display_name().get(), 0u);
  EXPECT_EQ(gated.designated_planet().get(), 0u);
  EXPECT_EQ(peek_text(ringed.override_text().get()), "m Z");
  EXPECT_EQ(peek_text(cell(kCellA).name().get()), "Core");
  EXPECT_EQ(cell(1).name().get(), 0u);
  EXPECT_EQ(peek_text(WorldTextRecord(gated.feature().get()).name().get()), "Gate");
  const CellObject wreck = linked_cell_object(data, kLastCell, 0);
  EXPECT_EQ(peek_text(wreck.name().get()), "Wreck");
  // The second name is the type table's word for the object's kind, here 0x7045 for 'E', and not a
  // text of the resource.
  EXPECT_EQ(wreck.second_name().get(), 0x7000u + 'E');

  // Every byte as the tests' own linking of the plan gives it.
  const std::vector<std::uint8_t> loaded = peek_bytes(data, layout.size);
  place_world_tables(plan, data);
  EXPECT_EQ(loaded, peek_bytes(data, layout.size));
  EXPECT_FALSE(read_past_a_resource());
  EXPECT_TRUE(g_service_fakes.fatals.empty());
}

// Types 0x40 to 0x46 get their word from the type table. A type outside that range gets 0 and does
// not end the game.
TEST_F(WorldTablesLoad, AnObjectOfATypeTheTypeTableDoesNotHoldGetsNoSecondName) {
  WorldEntryPlan plan;
  // The values sit on both sides of each limit: 0x3F and 0x40, then 0x46 and 0x47, with 0xFF as
  // the largest byte.
  for (const std::uint8_t kind : {0x3F, 0x40, 0x46, 0x47, 0xFF})
    plan.cells[kCellA].objects.push_back({.kind = kind, .name = "Object"});
  const std::uint32_t data = load(plan);
  const std::uint32_t expected[] = {0, 0x7000 + 0x40, 0x7000 + 0x46, 0, 0};
  for (std::int32_t i = 0; i < 5; ++i)
    EXPECT_EQ(linked_cell_object(data, kCellA, i).second_name().get(), expected[i]) << i;
  EXPECT_TRUE(g_service_fakes.fatals.empty());
}

// A resource that does not load, or whose counts, indexes or text offsets
// do not fit it, ends the game naming it before anything is linked.
TEST_F(WorldTablesLoad, AResourceThatDoesNotFitEndsTheGameNamingIt) {
  const WorldEntryPlan plan = world();
  const WorldEntryLayout layout = plan.layout();
  // Text offsets count from the start of the text area, so this size is itself the first offset
  // that no longer fits.
  const std::uint32_t texts_size = layout.size - layout.texts;
  // Each case changes its own fresh copy of the sound resource, so exactly one thing is wrong in
  // it.
  const auto with = [&](std::function<void(Bytes&)> change) {
    Bytes bytes = plan.resource();
    change(bytes);
    return bytes;
  };
  // Stores a word low byte first, as the guest reads it: 512 becomes the bytes 00 02 00 00.
  const auto set_word = [](Bytes& bytes, std::uint32_t offset, std::uint32_t value) {
    for (std::uint32_t i = 0; i < 4; ++i)
      bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
  };
  const std::uint32_t first_system_feature = layout.system_features;
  struct Case {
    const char* what;
    // Without a value the resource is not registered at all, which makes the load itself fail.
    std::optional<Bytes> resource;
    const char* message;
  };
  // Limits are tried at the first value that fails where possible: cell 512 of 512, system 2 of a
  // cell with two, a text offset equal to the size of the text area. Negative values are tried as
  // well, since a check against the upper limit alone would let them through if done on signed
  // numbers.
  const std::vector<Case> cases = {
      {"missing", std::nullopt, "Cannot load resource WORLD.DAT"},
      {"shorter than the cells", Bytes(0x47FF, 0), "Malformed resource WORLD.DAT"},
      {"cell feature of cell 512",
       with([&](Bytes& b) { set_word(b, layout.cell_features + 32, 512); }),
       "Malformed resource WORLD.DAT"},
      {"cell feature of cell -1",
       with([&](Bytes& b) { set_word(b, layout.cell_features + 32, 0xFFFFFFFF); }),
       "Malformed resource WORLD.DAT"},
      {"system feature of cell 512", with([&](Bytes& b) {
         // The cell number of a system feature is a halfword at +32, followed by the system index
         // in the byte at +34. Low byte 0 and high byte 2 make 512.
         b[first_system_feature + 32] = 0;
         b[first_system_feature + 33] = 2;
       }),
       "Malformed resource WORLD.DAT"},
      {"system index equal to the count", with([&](Bytes& b) { b[first_system_feature + 34] = 2; }),
       "Malformed resource WORLD.DAT"},
      {"negative system index", with([&](Bytes& b) { b[first_system_feature + 34] = 0xFF; }),
       "Malformed resource WORLD.DAT"},
      {"system count past the resource",
       with([&](Bytes& b) { set_word(b, kLastCell * WorldEntry::kBytes + 4, 0x10000000); }),
       "Malformed resource WORLD.DAT"},
      {"negative object count",
       with([&](Bytes& b) { set_word(b, 5 * WorldEntry::kBytes + 8, 0xFFFFFFFF); }),
       "Malformed resource WORLD.DAT"},
      {"feature count past the resource",
       with([&](Bytes& b) { set_word(b, layout.feature_counts + 4, 0x08000000); }),
       "Malformed resource WORLD.DAT"},
      {"resource cut inside the feature counts",
       with([&](Bytes& b) { b.resize(layout.feature_counts + 6); }),
       "Malformed resource WORLD.DAT"},
      {"text offset past the text area",
       with([&](Bytes& b) { set_word(b, system_offset(plan, kCellA, 0) + 28, texts_size); }),
       "Malformed resource WORLD.DAT"},
      {"required text missing", with([&](Bytes& b) {
         // An offset of -1 means no text. That is accepted for optional texts, but an object must
         // have its name.
         set_word(b, cell_object_offset(plan, kLastCell, 0) + 28, 0xFFFFFFFF);
       }),
       "Malformed resource WORLD.DAT"},
      {"optional text offset past the text area",
       with([&](Bytes& b) { set_word(b, system_offset(plan, kCellA, 0) + 52, texts_size + 7); }),
       "Malformed resource WORLD.DAT"},
      {"last text without its terminator", with([&](Bytes& b) { b.back() = 'x'; }),
       "Malformed resource WORLD.DAT"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    // Each case starts from empty fakes. Otherwise the fatal error of the case before would still
    // be counted, and its resource would still be found by the missing case.
    g_service_fakes = {};
    g_resource_blobs.blobs.clear();
    // Zeroed before the call, so that a 0 afterwards shows that no block was published before the
    // game ended.
    wr32(kWorldTablesPointer, 0);
    if (test.resource) g_resource_blobs.blobs["WORLD.DAT"] = *test.resource;
    expect_game_end([] { game_call<GameFn::world_tables_load>(kWorldTablesPointer); });
    ASSERT_EQ(g_service_fakes.fatals.size(), 1u);
    EXPECT_EQ(g_service_fakes.fatals[0].code, 1u);
    EXPECT_EQ(peek_text(g_service_fakes.fatals[0].message), test.message);
    EXPECT_EQ(rd32(kWorldTablesPointer), 0u);
  }
  EXPECT_FALSE(read_past_a_resource());
}

// What only the running game fills starts empty, whatever the resource holds.
TEST_F(WorldTablesLoad, FieldsOfTheRunningGameStartEmpty) {
  const WorldEntryPlan plan = world();
  Bytes bytes = plan.resource();
  const auto set_word = [&bytes](std::uint32_t offset, std::uint32_t value) {
    for (std::uint32_t i = 0; i < 4; ++i)
      bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
  };
  // Cell 5 is named by no feature record, so nothing in the linking itself would overwrite the
  // stale mark at +12 and the stale pointer at +28. They have to be cleared on purpose.
  set_word(5 * WorldEntry::kBytes + 12, 7);
  set_word(5 * WorldEntry::kBytes + 28, 0x1234);
  const std::uint32_t system = system_offset(plan, kCellA, 0);
  // The byte becomes 0x1F. Bits 2 and 3 belong to features and this system has none, so loading
  // must leave 0x13.
  bytes[system + 32] = 0x0C | 0x13;
  // In a system, +24 holds the lines, +60 the planets and +64 the feature. Objects and features
  // keep their lines at +24 too, as the next two writes use.
  for (const std::uint32_t field : {24u, 60u, 64u}) set_word(system + field, 0x9999);
  set_word(cell_object_offset(plan, kCellA, 0) + 24, 0x8888);
  set_word(plan.layout().system_features + 24, 0x7777);
  g_resource_blobs.blobs["WORLD.DAT"] = bytes;
  game_call<GameFn::world_tables_load>(kWorldTablesPointer);
  const std::uint32_t data = rd32(kWorldTablesPointer);

  EXPECT_EQ(nth_record<WorldEntry>(data, 5).has_feature().get(), 0);
  EXPECT_EQ(nth_record<WorldEntry>(data, 5).feature().get(), 0u);
  const SystemEntry loaded = linked_system(data, kCellA, 0);
  EXPECT_EQ(loaded.flags().get(), 0x13);
  EXPECT_EQ(loaded.lines().get(), 0u);
  EXPECT_EQ(loaded.planets().get(), 0u);
  EXPECT_EQ(loaded.feature().get(), 0u);
  EXPECT_EQ(linked_cell_object(data, kCellA, 0).lines().get(), 0u);
  EXPECT_EQ(WorldTextRecord(data + plan.layout().system_features).lines().get(), 0u);
}

TEST_F(WorldTablesLoad, AResourceOfEmptyCellsLoads) {
  const WorldEntryPlan plan;
  const std::uint32_t data = load(plan);
  // With every count at 0 the system and object areas are empty, and both start right behind the
  // 512 cells.
  EXPECT_EQ(nth_record<WorldEntry>(data, kLastCell).objects().get(), data + 0x4800);
  EXPECT_TRUE(g_service_fakes.fatals.empty());
}

// A cell number is x + 8y + 64z with each part from 0 to 7. Bits above the ninth are ignored.
TEST_F(WorldTextTest, SplitThreeBitFieldsGivesXYAndZOfACell) {
  struct Case {
    std::int32_t value;
    std::array<std::uint32_t, 3> fields;
  };
  // 3 + 8 x 5 + 64 x 6 is 427 and splits into 3, 5 and 6. 641 loses its 512 and leaves 129, which
  // is 1, 0 and 2.
  for (const Case& test : {Case{511, {7, 7, 7}}, Case{8, {0, 1, 0}}, Case{0, {0, 0, 0}},
                           Case{3 + 8 * 5 + 64 * 6, {3, 5, 6}}, Case{-1, {7, 7, 7}},
                           Case{512 + 64 * 2 + 1, {1, 0, 2}}}) {
    // The filler shows that each output is written as a whole word.
    poke_words(kRecords, {0xAAAAAAAA, 0xAAAAAAAA, 0xAAAAAAAA});
    // The three output addresses are passed out of memory order, so a routine that filled
    // consecutive words would fail.
    game_call<GameFn::split_three_bit_fields>(test.value, kRecords + 8, kRecords, kRecords + 4);
    EXPECT_EQ((std::array{rd32(kRecords + 8), rd32(kRecords), rd32(kRecords + 4)}), test.fields)
        << test.value;
  }
}

TEST_F(WorldTextTest, TestEntryFlagAndLevelNeedsFlagBitZeroClearAndAClassBelowSixty) {
  struct Case {
    std::uint8_t flags;
    std::int16_t class_code;
    std::uint8_t result;
  };
  const SystemEntry system(kRecords);
  // 59 and 60 lie on either side of the limit. The negative classes show that the comparison is
  // signed, and 0xFE that the other seven flag bits do not matter.
  for (const Case& test : {Case{0, 59, 1}, Case{0, 60, 0}, Case{1, 10, 0}, Case{0xFE, -5, 1},
                           Case{0, -32768, 1}, Case{0x01, 70, 0}}) {
    system.flags().set(test.flags);
    system.class_code().set(test.class_code);
    // The low byte 0x77 is neither possible result. Only that byte is compared below, so the upper
    // three may hold anything.
    g_cpu.eax = 0xABCDEF77;
    EXPECT_EQ(game_call<GameFn::test_entry_flag_and_level>(kRecords) & 0xFF, test.result)
        << int{test.flags} << " " << test.class_code;
  }
}

TEST_F(WorldTextTest, FreeDialogTextFreesTheLinesOnce) {
  // With the neighbour replaced, 0x4400 need not be a real block.
  fake_neighbour(GameFn::free_text_lines);
  const WorldTextRecord record(kRecords);
  record.lines().set(0x4400);
  EXPECT_EQ(game_call<GameFn::free_dialog_text>(kRecords), kRecords);
  EXPECT_EQ(record.lines().get(), 0u);
  // The second call finds the pointer cleared by the first and must not free the lines again, yet
  // it still returns its record.
  EXPECT_EQ(game_call<GameFn::free_dialog_text>(kRecords), kRecords);
  const std::vector<NeighbourCall> frees = calls_of(GameFn::free_text_lines);
  ASSERT_EQ(frees.size(), 1u);
  EXPECT_EQ(frees[0].arguments[0], 0x4400u);
}

}  // namespace
