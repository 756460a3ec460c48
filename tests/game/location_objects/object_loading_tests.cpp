// Loading objects from their descriptions: the header's fields, the
// conversation name's cut, the sections, the companion from the script
// resource and what the load does around them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/records/location_record.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/object_test.h"

namespace {

// A conversation name of 99 characters: '-' at 98, 60 and 40, blanks at 37
// to 39 and a letter at 36; cut, it keeps its first 36 characters.
std::string dashed_conversation() {
  std::string name(99, 'c');
  name[98] = name[60] = name[40] = '-';
  name[37] = name[38] = name[39] = ' ';
  name[36] = 'L';
  return name;
}

class ObjectLoading : public ObjectTest {};

TEST_F(ObjectLoading, TheHeaderItemFillsTheRecordFieldByField) {
  // A value that stands nowhere in the item, so finding it at record offset 256 shows that it
  // comes from the game clock.
  constexpr std::uint32_t kClock = 0x00C0FFEE;
  wr32(kGameClock, kClock);
  // Unread item bytes are set too: they must not show in the record.
  FieldBytes header(kHeaderItemSize, 0xEE);
  // The values show how each field is widened and moved. The two-byte -2 at item offset 10 becomes
  // a four-byte -2 at record offset 16, so it is sign-extended, while 0xFFFF at offset 22 stays
  // two bytes wide at offset 10. The sizes at 6 and 8 are both 1, which the record holds as -1 at
  // offsets 62 and 64.
  header.set(0, 4, 0x11223344)
      .set(4, 1, 0x85)
      .set(6, 2, 1)
      .set(8, 2, 1)
      .set(10, 2, -2)
      .set(12, 2, 0x1234)
      .set(14, 2, -300)
      .set(16, 2, -1)
      .set(18, 2, 0x7FFF)
      .set(20, 2, -32768)
      .set(22, 2, 0xFFFF)
      .set(24, 2, 0x8001)
      .set(26, 2, 0x0102)
      .set(28, 4, 0xA1B2C3D4)
      .set(32, 1, 0xFF)
      .set(33, 1, 3)
      .set(37, 1, 0x77)
      .set(38, 1, 1)
      .text(40, "ABCDEFGHIJKLMNOPQRSTUVW")
      .set(64, 4, 0x00030012)
      .set(84, 2, 0x4321)
      .set(86, 2, 0xFFFF)
      .text(88, dashed_conversation())
      .set(188, 2, -5)
      .set(190, 2, 600)
      .set(196, 4, 0xCAFEBABE)
      .set(200, 4, 95)
      .set(204, 2, 0xBEEF)
      .set(206, 1, 0x49)
      .set(207, 1, 0x50)
      .set(208, 1, 0xC0)
      .set(209, 1, 0xC1);

  const std::uint32_t record = load_description(description_with(header));

  // Starts out as zeros, so a record byte that is not named below has to be zero; an item byte
  // copied by mistake would show as 0xEE.
  FieldBytes expected(kObjectRecordBytes);
  const struct {
    std::size_t offset, width;
    std::int64_t value;
  } fields[] = {
      {0, 4, 0x11223344},   {4, 4, -1},          {8, 1, 3},         {10, 2, 0xFFFF},
      {12, 2, 0x8001},      {14, 2, 0x0102},     {16, 4, -2},       {20, 4, 0x1234},
      {24, 4, -300},        {28, 4, -1},         {32, 4, 0x7FFF},   {36, 4, -32768},
      {40, 4, -5},          {44, 4, 600},        {48, 1, 0x85},     {49, 1, 0x49},
      {50, 1, 0x50},        {52, 4, 0xCAFEBABE}, {56, 4, 95},       {60, 2, 0xBEEF},
      {62, 2, -1},          {64, 2, -1},         {192, 1, 0xC0},    {193, 1, 0xC1},
      {196, 4, 0xA1B2C3D4}, {200, 1, 0x77},      {201, 1, 1},       {204, 4, 0x00030012},
      {208, 2, 0x4321},     {210, 2, 0xFFFF},    {244, 4, 0x424F214A}, {256, 4, kClock},
  };
  for (const auto& field : fields) expected.set(field.offset, field.width, field.value);
  const std::string conversation = dashed_conversation();
  // The name has 23 letters, of which 19 and a closing zero fit the 20 bytes from offset 72 up to
  // the conversation at 92. The cut puts a single zero at index 36 of the conversation, so the
  // characters behind it are still in the record and are expected there.
  expected.text(72, "ABCDEFGHIJKLMNOPQRS").text(92, conversation).set(92 + 36, 1, 0);
  EXPECT_EQ(peek_bytes(record, kObjectRecordBytes), expected.bytes());
  EXPECT_EQ(peek_text(record + kObjectConversation), conversation.substr(0, 36));
  // One release, of the block that was loaded first: the description is given back once its fields
  // are copied.
  EXPECT_EQ(g_resource_blobs.releases, std::vector<std::uint32_t>{g_resource_blobs.loads[0].block});
}

TEST_F(ObjectLoading, BoxSizesOtherThanOneAreCopied) {
  // Complements the sizes of 1 in the header test, which turn into -1: 2 and 0 are stored as they
  // are.
  const std::uint32_t record =
      load_description(description_with(header_item().set(6, 2, 2).set(8, 2, 0)));
  EXPECT_EQ(rd16(record + kObjectWidth), 2u);
  EXPECT_EQ(rd16(record + kObjectHeight), 0u);
}

TEST_F(ObjectLoading, TheConversationNameIsCutOnlyBehindTwoMoreDashesInsideItsField) {
  // Takes the name by value, so the shared letters below stay without dashes for the next case.
  const auto with_dashes = [](std::string name, std::initializer_list<std::size_t> dashes) {
    for (const std::size_t at : dashes) name[at] = '-';
    return name;
  };
  const std::string letters(99, 'a');
  // The cut needs a dash at index 98 and two more in front of it. From the second of those it
  // walks back over blanks and writes the closing zero over the first other character. With dashes
  // at 98, 97 and 50 the character at 49 is overwritten, which keeps 49. A second dash at index 0
  // does not count, so all 99 characters stay.
  const struct {
    const char* name;
    std::string conversation;
    std::size_t kept;
  } cases[] = {
      {"index 98 is not a dash", "guard-talk-first", 16},
      {"the example", dashed_conversation(), 36},
      {"one dash before index 98", with_dashes(letters, {98, 50}), 99},
      {"no dash before index 98", with_dashes(letters, {98}), 99},
      {"the second dash at index 0", with_dashes(letters, {98, 10, 0}), 99},
      {"a dash at index 97 is the first", with_dashes(letters, {98, 97, 50}), 49},
      {"blanks down to the start", with_dashes(std::string(99, ' '), {98, 60, 30}), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::uint32_t record =
        load_description(description_with(header_item().text(88, c.conversation)));
    EXPECT_EQ(peek_text(record + kObjectConversation), c.conversation.substr(0, c.kept));
    // The last byte of the name field lies right in front of the conversation. In the case with
    // blanks down to the start, a walk that did not stop at index 0 would go on into it.
    EXPECT_EQ(rd8(record + kObjectName + kObjectNameBytes - 1), 0u) << "nothing in front";
    // The first byte behind the field must be untouched too, even by a name of 99 characters.
    EXPECT_EQ(rd8(record + kObjectConversation + kObjectConversationBytes), 0u);
  }
}

TEST_F(ObjectLoading, DialogueEntriesAndScriptSectionsFillTheRecordsListsInStreamOrder) {
  // The filler differs from zero, so bytes that were not copied into the entry would be noticed.
  FieldBytes first_entry(kDialogueItemSize, 0x3C);
  // The leading 15 bytes count from 1 to 15, so a shift by one place would show.
  for (std::size_t i = 0; i < 15; ++i) first_entry.set(i, 1, static_cast<std::int64_t>(i + 1));
  first_entry.text(15, "talk-to-guard");
  FieldBytes extra(kExtraItemSize);
  extra.set(0, 4, -7).set(4, 4, 0x12345678).set(8, 2, -2);
  // Five bytes longer than is read: the length decides where the next item starts, not how much is
  // copied.
  FieldBytes second_entry(kDialogueItemSize + 5, 0xAB);
  second_entry.text(15, "second");

  DescriptionBuilder sections;
  // Section 0x1102 comes twice, with 0x1103 in between, to show that a repeated section adds to
  // its list instead of replacing it.
  sections.word(kDialogueWord)
      .sized(first_entry.bytes())
      .word(kExtraItemWord)
      .sized(extra.bytes())
      .word(kDialogueWord)
      .sized(second_entry.bytes())
      .word(kListEndWord)
      .word(0x1102).count(1).group().item(op5(1)).end_group()
      .word(0x1103).count(0)
      .word(0x1102).count(2).group().item(op5(2)).end_group().group().item(op5(3)).end_group()
      .word(0x1105).count(1).group().item(op5(4)).end_group();
  const std::uint32_t record = load_description(description_with(header_item(), sections));

  const std::vector<std::uint32_t> entries = list_data(rd32(record + kObjectDialogues));
  ASSERT_EQ(entries.size(), 2u);
  // Widens the item to the size of an entry; the values of the extra item that follows it in the
  // stream go into the fields behind the item's bytes.
  FieldBytes first(first_entry.bytes(), kDialogueEntryBytes);
  first.set(kDialogueFirstValue, 4, -7)
      .set(kDialogueSecondValue, 4, 0x12345678)
      .set(kDialogueThirdValue, 2, -2);
  EXPECT_EQ(peek_bytes(entries[0], kDialogueEntryBytes), first.bytes());
  // Only the first 165 bytes of the longer item are taken.
  FieldBytes second(FieldBytes(second_entry.bytes(), kDialogueItemSize).bytes(),
                    kDialogueEntryBytes);
  // No extra item follows the second entry, so its three values are -1 and not those of the first
  // entry.
  second.set(kDialogueFirstValue, 4, -1)
      .set(kDialogueSecondValue, 4, -1)
      .set(kDialogueThirdValue, 2, -1);
  EXPECT_EQ(peek_bytes(entries[1], kDialogueEntryBytes), second.bytes());

  // The list fields follow the tokens, four bytes each from 0x1102 on. The groups 1, 2 and 3 of
  // the two 0x1102 sections are in one list, and 0x1105 lands at offset 12.
  EXPECT_EQ(group_values(rd32(record + kObjectScripts)), (std::vector<std::int32_t>{1, 2, 3}));
  // Section 0x1103 is there with a count of zero and 0x1104 is missing; both leave a null list.
  EXPECT_EQ(rd32(record + kObjectScripts + 4), 0u);
  EXPECT_EQ(rd32(record + kObjectScripts + 8), 0u);
  EXPECT_EQ(group_values(rd32(record + kObjectScripts + 12)), std::vector<std::int32_t>{4});
  EXPECT_TRUE(unreleased_blobs().empty());
  EXPECT_FALSE(read_past_a_resource());
}

// Tests the load as a whole through object_load: number table, companion, saves, sprite setup and
// the list of loaded objects.
class ObjectLoads : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    // The load prints with these formats, so each address needs a text before a test starts.
    for (const std::uint32_t format : {kCompanionLine, kStateSaveLine, kTriggerSaveLine})
      poke_text(format, "%x\n");
  }
  // The functions of the recorded calls in the order they were made, without their arguments.
  std::vector<GameFn> neighbour_order() const {
    std::vector<GameFn> order;
    for (const NeighbourCall& call : neighbour_calls()) order.push_back(call.function);
    return order;
  }
  static std::size_t loads_of(std::string_view name) {
    std::size_t count = 0;
    // The comparison adds 1 for a match and 0 otherwise; names are compared in full.
    for (const BlobLoad& load : g_resource_blobs.loads) count += load.name == name;
    return count;
  }

  static constexpr std::uint32_t kCompanionLine = 0x500561;
  static constexpr std::uint32_t kStateSaveLine = 0x500585;
  static constexpr std::uint32_t kTriggerSaveLine = 0x5005A2;
  static constexpr std::uint32_t kListed = 0x30012;  // 196626
};

TEST_F(ObjectLoads, AnObjectIsListedWithItsIdTagAndCompanionThenItsSavesAndSpriteAreSetUp) {
  add_number_table("196626\n5\n");
  // The header carries another id on purpose: the record must end up with the number that the load
  // was asked for.
  add_description(kListed, description_with(header_item(0x999)));
  fake_neighbour(GameFn::object_has_state_save, 0xFFFFFF01);  // 1 in al
  fake_neighbour(GameFn::object_restore_state);
  fake_neighbour(GameFn::object_has_trigger_save, 1);
  fake_neighbour(GameFn::object_restore_triggers);

  const std::uint32_t record = game_call<GameFn::object_load>(kListed);

  EXPECT_EQ(list_data(rd32(kLoadedObjects)), std::vector<std::uint32_t>{record});
  EXPECT_EQ(rd32(record + kObjectId), kListed);
  EXPECT_EQ(rd32(record + kObjectTag), kObjectTagValue);
  EXPECT_EQ(rd32(record + kObjectSprite), 0u);
  EXPECT_EQ(rds32(record + kObjectSpriteState), -1);
  // The number is listed, so there is a companion even without a script resource.
  const std::uint32_t companion = rd32(record + kObjectCompanion);
  ASSERT_NE(companion, 0u);
  EXPECT_EQ(peek_bytes(companion, kCompanionBytes), Bytes(kCompanionBytes, 0))
      << "no script resource: an all-zero companion";
  const std::uint32_t table = rd32(kTestLocation + kLocationNumberTable);
  ASSERT_NE(table, 0u);
  // The first word of the table is its number of entries, here 196626 and 5.
  EXPECT_EQ(rd32(table), 2u);

  // Each line prints the requested number, not the header's 0x999.
  EXPECT_EQ(g_service_fakes.prints, (std::vector<std::vector<std::uint32_t>>{
                                        {kCompanionLine, kListed},
                                        {kStateSaveLine, kListed},
                                        {kTriggerSaveLine, kListed}}));
  // Each restore follows its own question, state before triggers, and the sprite is set up last,
  // when the record has its saved values.
  EXPECT_EQ(neighbour_order(),
            (std::vector<GameFn>{GameFn::object_has_state_save, GameFn::object_restore_state,
                                 GameFn::object_has_trigger_save, GameFn::object_restore_triggers,
                                 GameFn::object_setup_sprite}));
  // The two questions about saves are asked with the object's number, while the restores and the
  // sprite setup get the record's address.
  for (const NeighbourCall& call : neighbour_calls())
    EXPECT_EQ(call.arguments[0], call.function == GameFn::object_has_state_save ||
                                         call.function == GameFn::object_has_trigger_save
                                     ? kListed
                                     : record);
}

TEST_F(ObjectLoads, OnlyIdsOfTheNumberTableGetACompanionAndTheTableIsLoadedOnce) {
  // The line starting with # is skipped, so 196626 is the only entry.
  add_number_table("# listed\n196626\n");
  add_description(kListed, description_with(header_item()));
  add_description(6, description_with(header_item()));

  // The unlisted object is loaded first and brings in the table; the second load has to find it in
  // the location instead of reading it again.
  const std::uint32_t unlisted = game_call<GameFn::object_load>(6u);
  const std::uint32_t listed = game_call<GameFn::object_load>(kListed);

  EXPECT_EQ(rd32(unlisted + kObjectCompanion), 0u);
  EXPECT_NE(rd32(listed + kObjectCompanion), 0u);
  EXPECT_EQ(loads_of("OBJECTS.TBL"), 1u);
  EXPECT_EQ(loads_of(script_name(kListed)), 1u);
  EXPECT_EQ(loads_of(script_name(6)), 0u);
  // A new record goes to the front of the loaded list, so the later load comes first.
  EXPECT_EQ(list_data(rd32(kLoadedObjects)), (std::vector<std::uint32_t>{listed, unlisted}));
}

TEST_F(ObjectLoads, ATextWithoutEntriesIsAskedForAgainByTheNextLoad) {
  add_number_table("# nothing listed\n");
  add_description(6, description_with(header_item()));
  add_description(7, description_with(header_item()));
  game_call<GameFn::object_load>(6u);
  game_call<GameFn::object_load>(7u);
  // Without entries no table is stored, and the null pointer is what makes the second load read
  // the text again.
  EXPECT_EQ(rd32(kTestLocation + kLocationNumberTable), 0u);
  EXPECT_EQ(loads_of("OBJECTS.TBL"), 2u);
}

TEST_F(ObjectLoads, LoadingALoadedObjectOnlySetsItsSpriteUpAgain) {
  add_description(6, description_with(header_item()));
  const std::uint32_t record = game_call<GameFn::object_load>(6u);
  // Counts taken after the first load; the second must add no resource load and no allocation.
  const std::size_t loads = g_resource_blobs.loads.size();
  const std::size_t allocations = g_shell_fakes.allocs.size();

  EXPECT_EQ(game_call<GameFn::object_load>(6u), record);

  EXPECT_EQ(g_resource_blobs.loads.size(), loads);
  EXPECT_EQ(g_shell_fakes.allocs.size(), allocations);
  const std::vector<NeighbourCall> setups = calls_of(GameFn::object_setup_sprite);
  // One setup from the first load and one from the repeated call, which gets the same record.
  ASSERT_EQ(setups.size(), 2u);
  EXPECT_EQ(setups[1].arguments[0], record);
  EXPECT_EQ(list_data(rd32(kLoadedObjects)).size(), 1u);
}

TEST_F(ObjectLoads, TheScriptResourceFillsTheCompanionAndItsSectionsComeInAnyOrder) {
  add_number_table("196626\n");
  add_description(kListed, description_with(header_item()));
  // Four bytes longer than is read, filled with 0xEE, so a copy that goes beyond the known size
  // would show in the companion.
  FieldBytes header(kScriptHeaderSize + 4, 0xEE);
  // Byte i holds 0xA0 + i, so a companion byte tells which header byte it came from.
  for (std::size_t i = 0; i < kScriptHeaderSize; ++i)
    header.set(i, 1, static_cast<std::int64_t>(0xA0 + i));
  DescriptionBuilder script;
  script.word(kScriptResourceWord)
      .sized(header.bytes())
      .word(0x1138).count(1).group().item(op5(8)).end_group()
      .word(0x1136).count(1).group().item(op5(6)).end_group();
  add_script(kListed, script.bytes());

  const std::uint32_t companion =
      rd32(game_call<GameFn::object_load>(kListed) + kObjectCompanion);

  Bytes expected(kCompanionBytes, 0);
  // Pairs of companion offset and header offset. Header bytes 6 and 8 are each stored twice, and
  // the last four change places: companion byte 11 takes header byte 12 and so holds 0xAC. Bytes
  // 10 and 15 are in no pair and must stay zero.
  const std::uint8_t fields[][2] = {{0, 0},  {1, 1},   {2, 2},   {3, 3},   {4, 4},
                                    {5, 5},  {6, 6},   {7, 6},   {8, 8},   {9, 8},
                                    {11, 12}, {12, 13}, {13, 10}, {14, 11}};
  for (const auto& [to, from] : fields) expected[to] = static_cast<std::uint8_t>(0xA0 + from);
  EXPECT_EQ(peek_bytes(companion, 16), Bytes(expected.begin(), expected.begin() + 16));
  // Section 0x1138 stands before 0x1136 in the resource, yet each list is found in its own field,
  // so the token decides and not the position.
  EXPECT_EQ(group_values(rd32(companion + kCompanionThresholdScripts)),
            std::vector<std::int32_t>{6});
  // The resource has no 0x1137 section, which leaves this list null.
  EXPECT_EQ(rd32(companion + kCompanionSecondScripts), 0u);
  EXPECT_EQ(group_values(rd32(companion + kCompanionZeroScripts)), std::vector<std::int32_t>{8});
  EXPECT_EQ(peek_bytes(companion + 28, 12), Bytes(12, 0));
  const AllocCall companion_allocation{kCompanionBytes, 0x4FEB49, 0x4FEB34, 1091};
  // The companion is allocated exactly once, with this size and source position.
  EXPECT_EQ(std::count(g_shell_fakes.allocs.begin(), g_shell_fakes.allocs.end(),
                       companion_allocation),
            1);
  // Both resources were released, and the next check finds no release that does not belong to a
  // load.
  EXPECT_TRUE(unreleased_blobs().empty());
  EXPECT_TRUE(stray_releases().empty());
}

}  // namespace
