/*
 * Builds an object's record from its compiled description and brings it into the loaded world.
 * object_load returns an already loaded record where it can; otherwise object_desc_load reads the
 * description token by token, filling the header fields, dialogue list and script lists, and
 * object_load then adds the id, companion, saved state and sprite. These steps share the list at
 * kLoadedObjects and the current location's number table, which must be loaded before
 * object_has_companion can find an id. Malformed data ends the game instead of returning an error.
 */
#include "game/location_objects/object_loading.h"

#include "game/binding/game_function.h"
#include "game/shell/malformed_resource.h"
#include "game/records/location_record.h"
#include "game/location_objects/number_table.h"
#include "game/location_objects/object_header.h"
#include "game/records/object_records.h"
#include "game/location_objects/record_fields.h"
#include "game/location_objects/token_reader.h"
#include "game/location_objects/world_resources.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Texts of the game's data: the description's name format and the debug
// lines of the load.
constexpr std::uint32_t kDescriptionNameFormat = 0x50052F;
constexpr std::uint32_t kCompanionLine = 0x500561;
constexpr std::uint32_t kStateSaveLine = 0x500585;
constexpr std::uint32_t kTriggerSaveLine = 0x5005A2;

// The words of a description.
constexpr std::uint16_t kDescriptionToken = 0x1100;
constexpr std::uint16_t kDialogueSection = 0x1101;
// The script section tokens run on from this one in the order of the record's list heads: 0x1104
// is kind 2, whose head stands 8 bytes into kObjectScripts.
constexpr std::uint16_t kFirstScriptSection = 0x1102;
constexpr std::uint16_t kSectionEnd = 0x1125;
constexpr std::uint16_t kExtraItem = 0x1140;

// The bytes of a dialogue entry item and of its extra item that are read.
constexpr std::uint32_t kEntryItemBytes = kDialogueKeyBytes + kDialogueConversationBytes;
// Two 32-bit values and a 16-bit one: 4 + 4 + 2.
constexpr std::uint32_t kExtraItemBytes = 10;

constexpr AssertionFailure kMissing{0x4FE382, 0x4FE374, 0x4FE39B, 0x4FE386, 522, 0x4FE3BF};
constexpr AssertionFailure kNotADescription{0x4FE32C, 0x4FE321, 0x4FE345, 0x4FE330, 515, 0x4FE369};
// Each follows a debug line of its own: the unknown section token, or the
// id of the object whose dialogue entry is followed by a wrong token.
constexpr std::uint32_t kUnknownSectionLine = 0x4FE2B5;
constexpr AssertionFailure kUnknownSection{0x4FE2D5, 0x4FE2C6, 0x4FE2EE, 0x4FE2D9, 510, 0x4FE312};
constexpr std::uint32_t kBadEntryEndLine = 0x4FE236;
constexpr AssertionFailure kBadEntryEnd{0x4FE26C, 0x4FE260, 0x4FE285, 0x4FE270, 487, 0x4FE2A9};

constexpr RecordAllocation kEntryAllocation{
    kDialogueEntryBytes,
    0x4FE3E2,
    0x4FE3CD,
    532,
    {0x4FE3F5, 0x4FE3E7, 0x4FE40E, 0x4FE3F9, 533, 0x4FE432}};
constexpr RecordField kEntryFields[] = {
    {kDialogueKeys, 0, kDialogueKeyBytes},
    {kDialogueConversation, kDialogueKeys + kDialogueKeyBytes, kDialogueConversationBytes},
};

// Only al carries the answer; the upper bytes of eax are ignored, so 0x100 counts as no.
bool answers_one(std::uint32_t eax) { return static_cast<std::uint8_t>(eax) != 0; }

// Entered just behind the section token. An entry may be followed by one extra item, then by the
// end word or by another 0x1101 that starts the next entry; a different word there ends the game.
void read_dialogue_section(TokenReader& in, std::uint32_t record) {
  for (;;) {
    const std::uint32_t item = in.take(in.length());
    const std::uint32_t entry = game_call<GameFn::object_dialogue_entry_create>(item);
    // Appending keeps the entries in description order, which matters because
    // object_start_dialogue takes the first one that matches.
    wr32(record + kObjectDialogues,
         game_call<GameFn::list_append>(rd32(record + kObjectDialogues), entry));
    std::uint16_t token = in.word();
    if (token == kExtraItem) {
      const std::uint32_t extra = in.take(in.length());
      require_resource_bytes(extra, kExtraItemBytes, GameFn::object_desc_load);
      wr32(entry + kDialogueFirstValue, rd32(extra));
      wr32(entry + kDialogueSecondValue, rd32(extra + 4));
      wr16(entry + kDialogueThirdValue, rd16(extra + 8));
      token = in.word();
    }
    if (token == kSectionEnd) return;
    if (token != kDialogueSection) {
      game_call<GameFn::debug_printf>(kBadEntryEndLine, rd32(record + kObjectId));
      fail_assertion(GameFn::object_desc_load, kAssertionExitCode, kBadEntryEnd);
    }
  }
}

// Appends the groups of one script section to the list at `list_variable`.
void read_script_section(TokenReader& in, std::uint32_t list_variable) {
  // The parser gets the read position by address and moves it on, so the reader has to take over
  // the new position afterwards or it would read the same groups again.
  GuestFrame cursor(4);
  wr32(cursor.address(), in.position());
  const std::uint32_t groups = game_call<GameFn::object_desc_parse>(cursor.address());
  in.move_to(rd32(cursor.address()));
  wr32(list_variable, game_call<GameFn::list_concat>(rd32(list_variable), groups));
}

// The description's name of `id`, in a frame of its own.
struct DescriptionName {
  // The frame is set up before this body runs, and the name's address holds only as long as this
  // object lives.
  explicit DescriptionName(std::uint32_t id) {
    format_resource_name(frame.address(), kDescriptionNameFormat, id);
  }
  GuestFrame frame{kResourceNameBytes};
};

}  // namespace

bool object_description_exists(std::uint32_t id) {
  const DescriptionName name(id);
  return (game_call<GameFn::resource_exists>(name.frame.address()) & 0xFFu) != 0;
}

std::uint32_t object_load(std::uint32_t id) {
  // An object that is already loaded keeps its record and its changes; the description is not read
  // again, and only the sprite setup is repeated.
  if (const std::uint32_t loaded = game_call<GameFn::object_find>(id); loaded != 0) {
    game_call<GameFn::object_setup_sprite>(loaded);
    return loaded;
  }
  const DescriptionName name(id);
  const std::uint32_t record = game_call<GameFn::object_desc_load>(name.frame.address());
  wr32(record + kObjectTag, kObjectTagValue);
  wr32(record + kObjectId, id);
  wr32(record + kObjectCompanion, 0);
  wr32(record + kObjectSprite, 0);
  wr32(record + kObjectSpriteState, static_cast<std::uint32_t>(kNoSpriteState));
  wr32(kLoadedObjects, game_call<GameFn::list_push>(rd32(kLoadedObjects), record));

  // A text without entries gives no table; the next load tries again.
  if (rd32(current_location() + kLocationNumberTable) == 0) {
    const std::uint32_t table = game_call<GameFn::object_table_load>();
    wr32(current_location() + kLocationNumberTable, table);
  }
  if (answers_one(game_call<GameFn::object_has_companion>(id))) {
    game_call<GameFn::debug_printf>(kCompanionLine, id);
    wr32(record + kObjectCompanion, game_call<GameFn::object_companion_load>(id));
  }
  // Both restores come after the description's values are in place and before the sprite is set
  // up, so the sprite setup sees the restored record.
  if (answers_one(game_call<GameFn::object_has_state_save>(id))) {
    game_call<GameFn::debug_printf>(kStateSaveLine, id);
    game_call<GameFn::object_restore_state>(record);
  }
  if (answers_one(game_call<GameFn::object_has_trigger_save>(id))) {
    game_call<GameFn::debug_printf>(kTriggerSaveLine, id);
    game_call<GameFn::object_restore_triggers>(record);
  }
  game_call<GameFn::object_setup_sprite>(record);
  return record;
}

std::uint32_t object_desc_load(std::uint32_t name) {
  const std::optional<LoadedResource> resource = load_world_resource(name);
  if (!resource) fail_assertion(GameFn::object_desc_load, kAssertionExitCode, kMissing);
  // The bound stays in force to the end of the function, so it also covers the header and dialogue
  // entry creators called from here.
  const ScopedResourceBound bound({resource->end, name});
  TokenReader in(resource->block, GameFn::object_desc_load);
  if (in.word() != kDescriptionToken)
    fail_assertion(GameFn::object_desc_load, kAssertionExitCode, kNotADescription);
  const std::int16_t header_length = in.length();
  // The cast keeps the comparison signed: a length of -1 would otherwise turn into 0xFFFFFFFF and
  // pass as longer than 210.
  if (header_length < static_cast<std::int32_t>(kHeaderItemBytes))
    fail_malformed_resource(GameFn::object_desc_load, name, in.position());
  const std::uint32_t record = game_call<GameFn::object_record_from_header>(in.take(header_length));

  while (in.position() < resource->end) {
    const std::uint16_t token = in.word();
    // The 16-bit wrap lets one comparison reject tokens on both sides of the range: 0x1102 gives
    // 0, while 0x1100 gives 0xFFFE.
    const auto script_kind = static_cast<std::uint16_t>(token - kFirstScriptSection);
    if (token == kDialogueSection) {
      read_dialogue_section(in, record);
    } else if (script_kind < kObjectActionKinds) {
      read_script_section(in, record + kObjectScripts + 4u * script_kind);
    } else {
      game_call<GameFn::debug_printf>(kUnknownSectionLine,
                                      static_cast<std::int32_t>(static_cast<std::int16_t>(token)));
      fail_assertion(GameFn::object_desc_load, kAssertionExitCode, kUnknownSection);
    }
  }
  // The block is given back only after the last section, since the items taken from the reader are
  // addresses inside it.
  game_call<GameFn::release_resource>(resource->block);
  return record;
}

std::uint32_t object_dialogue_entry_create(std::uint32_t item) {
  const std::uint32_t entry = new_item_record(GameFn::object_dialogue_entry_create, item,
                                              kEntryItemBytes, kEntryAllocation);
  copy_record_fields(entry, item, kEntryFields);
  // All bits set reads back as -1, the same value the general reply passes to the conversation; an
  // extra item behind the entry overwrites it.
  wr32(entry + kDialogueFirstValue, 0xFFFFFFFF);
  wr32(entry + kDialogueSecondValue, 0xFFFFFFFF);
  wr16(entry + kDialogueThirdValue, 0xFFFF);
  return entry;
}

std::uint8_t object_has_companion(std::uint32_t id) {
  const std::uint32_t table = rd32(current_location() + kLocationNumberTable);
  if (table == 0) return 0;
  const std::uint32_t count = rd32(table + kNumberTableCount);
  for (std::uint32_t i = 0; i < count; ++i)
    if (rd32(table + kNumberTableValues + 4 * i) == id) return 1;
  return 0;
}
