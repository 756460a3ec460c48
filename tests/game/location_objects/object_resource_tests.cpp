// An object resolved through the real resource layer: its description, its
// script resource and the number table are loose files of a temporary game
// root, read through the library's files and DOS.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/location_record.h"
#include "game/location_objects/number_table.h"
#include "game/records/object_records.h"
#include "runtime/machine/dos_file_state.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/resources/resource_test.h"
#include "tests/game/support/description_builder.h"
#include "tests/game/support/game_call_recorder.h"
#include "tests/game/support/field_bytes.h"

namespace {

constexpr std::uint32_t kId = 0x30012;  // object 0x12 of location 3

// Collects one number per group of a script list. List nodes hold their data pointer at +0 and the
// next node at +8; a group holds its instruction list at +4, and the first word of the first
// instruction is taken. A group built from op5(11) gives 11, and one without instructions gives
// -1, so an empty group stays visible in the result.
std::vector<std::int32_t> first_values(std::uint32_t groups) {
  std::vector<std::int32_t> values;
  for (std::uint32_t entry = groups; entry != 0; entry = rd32(entry + 8)) {
    const std::uint32_t instructions = rd32(rd32(entry) + 4);
    values.push_back(instructions == 0 ? -1 : rds32(rd32(instructions)));
  }
  return values;
}

// Runs object loading over real loose files, with only the global object load and the sprite
// set-up replaced by fakes that return 0.
class ObjectResources : public ResourceTest {
 protected:
  void SetUp() override {
    ResourceTest::SetUp();
    use_loose_file_paths();
    // The formats sit at the guest addresses where the library code looks them up. With id
    // 0x30012, "%X.OBJ" gives 30012.OBJ, the name under which the test adds its file.
    poke_text(0x50052F, "%X.OBJ");
    poke_text(0x4FEB54, "%X.SCR");
    poke_text(0x4FED68, "OBJECTS.TXT");
    poke_text(0x4FEDF5, "%d");
    for (const GameFn neighbour : {GameFn::global_objects_load, GameFn::object_setup_sprite})
      neighbours_.fake(neighbour, 1, [](const RecordedCall&) { return 0u; });
    // Comes last, so that anything it calls already finds the texts, the paths and the fakes in
    // place.
    game_call<GameFn::objects_startup>();
  }
  GameCallRecorder neighbours_;
};

TEST_F(ObjectResources, AnObjectIsResolvedFromItsLooseFilesWithItsListsAndCompanion) {
  FieldBytes header(kHeaderItemSize);
  // Each header field gets a distinct value, and the checks after the resolve read them back from
  // the record: the flags from offset 32, the name from 40 and the conversation from 88.
  header.set(0, 4, kId).set(32, 1, 0x20).text(40, "brass lamp").text(88, "lamp-talk");
  FieldBytes entry(kDialogueItemSize);
  entry.set(0, 1, 3).text(15, "lamp-answer");
  // The extra item makes no entry of its own: its three values 40, 41 and 42 are expected in the
  // dialogue entry that precedes it, and the entry list must end after that one.
  FieldBytes extra(kExtraItemSize);
  extra.set(0, 4, 40).set(4, 4, 41).set(8, 2, 42);
  DescriptionBuilder description;
  // The items come in the order header, dialogue with its extra item, list end, then the script
  // groups. Group 0x1102 is expected in the first script slot and 0x1104 in the third, at +8; the
  // slot between them stays 0.
  description.word(kDescriptionWord)
      .sized(header.bytes())
      .word(kDialogueWord).sized(entry.bytes()).word(kExtraItemWord).sized(extra.bytes())
      .word(kListEndWord)
      .word(0x1102).count(1).group().item(op5(11)).end_group()
      .word(0x1104).count(1).group().item(op5(12)).end_group();
  FieldBytes script_header(kScriptHeaderSize);
  // Bytes 6 and 8 of the script header become the companion's counter, 9, and its threshold, 4.
  script_header.set(6, 1, 9).set(8, 1, 4);
  DescriptionBuilder script;
  script.word(kScriptResourceWord)
      .sized(script_header.bytes())
      .word(0x1137).count(1).group().item(op5(21)).end_group();
  add_loose_file("hd/GAME/30012.OBJ", "30012.OBJ", 0x40, description.bytes());
  add_loose_file("hd/GAME/30012.SCR", "30012.SCR", 0x40, script.bytes());
  // The table holds decimal numbers: 196626 is 3 * 65536 + 18, which is 0x30012, the id under
  // test. The line starting with # must not be counted, so the table ends up with one value.
  const std::string table = "# listed objects\n196626\n";
  add_loose_file("hd/GAME/OBJECTS.TXT", "OBJECTS.TXT", 0x40, Bytes(table.begin(), table.end()));

  // This single call has to bring in the description and the script resource; the files were added
  // after the start-up in SetUp had already run.
  const std::uint32_t record = game_call<GameFn::object_resolve>(kId);

  ASSERT_NE(record, 0u);
  EXPECT_TRUE(g_service_fakes.fatals.empty());
  EXPECT_EQ(rd32(record + kObjectId), kId);
  EXPECT_EQ(rd32(record + kObjectFlags), 0x20u);
  EXPECT_EQ(peek_text(record + kObjectName), "brass lamp");
  EXPECT_EQ(peek_text(record + kObjectConversation), "lamp-talk");
  // The record points to a list node, and the node's first word points to the dialogue entry
  // itself.
  const std::uint32_t entries = rd32(record + kObjectDialogues);
  ASSERT_NE(entries, 0u);
  const std::uint32_t dialogue = rd32(entries);
  EXPECT_EQ(rd8(dialogue + kDialogueKeys), 3u);
  EXPECT_EQ(peek_text(dialogue + kDialogueConversation), "lamp-answer");
  EXPECT_EQ(rd32(dialogue + kDialogueFirstValue), 40u);
  EXPECT_EQ(rd32(dialogue + kDialogueSecondValue), 41u);
  EXPECT_EQ(rd16(dialogue + kDialogueThirdValue), 42u);
  EXPECT_EQ(rd32(entries + 8), 0u);
  EXPECT_EQ(first_values(rd32(record + kObjectScripts)), std::vector<std::int32_t>{11});
  EXPECT_EQ(rd32(record + kObjectScripts + 4), 0u);
  EXPECT_EQ(first_values(rd32(record + kObjectScripts + 8)), std::vector<std::int32_t>{12});

  // The companion is a separate record made from the .SCR file, reached through a pointer in the
  // object record.
  const std::uint32_t companion = rd32(record + kObjectCompanion);
  ASSERT_NE(companion, 0u);
  EXPECT_EQ(rd8(companion + kCompanionCounter), 9u);
  EXPECT_EQ(rd8(companion + kCompanionThreshold), 4u);
  EXPECT_EQ(first_values(rd32(companion + kCompanionSecondScripts)),
            std::vector<std::int32_t>{21});

  // The number table hangs from the current location, not from the object record.
  const std::uint32_t numbers = rd32(current_location() + kLocationNumberTable);
  ASSERT_NE(numbers, 0u);
  EXPECT_EQ(rd32(numbers + kNumberTableCount), 1u);
  EXPECT_EQ(rd32(numbers + kNumberTableValues), kId);
  EXPECT_EQ(rd32(rd32(kLoadedObjects)), record);
  EXPECT_EQ(rd32(rd32(kLoadedObjects) + 8), 0u) << "the only loaded object";
  EXPECT_EQ(game_call<GameFn::object_resolve>(kId), record);
  EXPECT_EQ(rt_dos_open_file_count(), 0) << "every file read is closed";
}

}  // namespace
