/*
 * Extends the dialogue machine with a world in which talk can run: `SetUp` writes the format texts
 * into guest memory, points the voice-name table at its buffers, makes the test location current
 * and answers `object_resolve` from a map of the test's objects. `add_object` fills that map, so
 * it has to run before the code that resolves the object. The other helpers read voice names and
 * history back, or build line texts and history blocks as input.
 */
#include "tests/game/scripts/dialogue_talk_test.h"

#include <map>

#include "game/binding/game_function.h"
#include "game/scripts/dialogue_chunk.h"
#include "game/shell/node_pool.h"
#include "game/records/location_record.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Texts of the game's data that the engine reads.
struct TalkText {
  std::uint32_t address;
  const char* text;
};
constexpr TalkText kTalkTexts[] = {
    {0x4FDD8B, "%s: %s"}, {0x4FDD7D, "%s> %s"},      {0x4FDDC0, "\n"},
    {0x4FDDC2, "Nobody"}, {0x4FDDC9, "%s:"},         {0x4FDDCD, "%s>"},
    {0x501414, "G%d_%d_%d_%d"}, {0x501429, "%d%c%d_%d_%d"}, {0x50143F, "P%d_%d_%d_%d"},
};

// The flag of an object present in its location.
constexpr std::uint32_t kPresentObjectFlag = 0x20;

// The static `add_object` and the captureless `object_resolve` fake share this map. It outlives a
// single test, so `SetUp` clears it.
std::map<std::int32_t, std::uint32_t>& talk_objects() {
  static std::map<std::int32_t, std::uint32_t> objects;
  return objects;
}

std::uint32_t object_address(std::int32_t ref) {
  return kTalkObjects + static_cast<std::uint32_t>(ref) * 0x200;
}

}  // namespace

void DialogueTalkTest::SetUp() {
  DialogueTest::SetUp();
  for (const TalkText& text : kTalkTexts) poke_text(text.address, text.text);
  for (std::uint32_t i = 0; i < kVoiceNameCount; ++i)
    wr32(kVoiceNameTable + 4 * i, kTalkVoiceBuffers + 16 * i);
  wr32(kCurrentLocation, kTalkLocation);
  talk_objects().clear();
  fake_neighbour(GameFn::object_resolve, [](const RecordedCall& call) -> std::uint32_t {
    const auto found = talk_objects().find(static_cast<std::int32_t>(call.arguments[0]));
    return found == talk_objects().end() ? 0 : found->second;
  });
}

std::uint32_t DialogueTalkTest::add_object(std::int32_t ref, std::string_view name, bool present) {
  const std::uint32_t object = object_address(ref);
  wr32(object + kObjectId, static_cast<std::uint32_t>(ref));
  poke_text(object + kObjectName, name);
  talk_objects()[ref] = object;
  if (present) {
    wr32(object + kObjectFlags, kPresentObjectFlag);
    const std::uint32_t list = kTalkLocation + location_list(LocationList::placed);
    // The push returns the list's new head, which has to be stored back in the location.
    wr32(list, game_call<GameFn::list_push>(rd32(list), object));
  }
  return object;
}

std::vector<std::string> DialogueTalkTest::voice_names() {
  std::vector<std::string> names;
  for (std::uint32_t i = 0; i < kVoiceNameCount; ++i)
    names.push_back(peek_text(rd32(kVoiceNameTable + 4 * i)));
  return names;
}

std::vector<std::uint32_t> DialogueTalkTest::history_blocks() {
  return list_data(rd32(kDialogueHistory));
}

std::vector<std::uint8_t> DialogueTalkTest::block_bytes(std::uint32_t block) {
  return peek_bytes(block, rd32(block));
}

std::uint32_t DialogueTalkTest::push_history_block(const std::vector<std::uint8_t>& entries) {
  // Length word, entries and the two closing 0xFF bytes: 10 bytes of entries give 16, with the
  // closing pair at offset 14.
  const auto length = static_cast<std::uint32_t>(4 + entries.size() + 2);
  const std::uint32_t block = game_call<GameFn::mem_alloc>(length, 0u, 0u, 0u);
  wr32(block, length);
  poke_bytes(block + 4, entries);
  poke_bytes(block + length - 2, {0xFF, 0xFF});
  wr32(kDialogueHistory, game_call<GameFn::list_push>(rd32(kDialogueHistory), block));
  return block;
}

std::string DialogueTalkTest::voiced_text(std::string_view shown, std::string_view groups) {
  const std::string field = "@" + std::string(groups) + "@";
  std::string text(shown);
  // Pads or cuts the shown part so that the whole is 254 characters: groups "1abc" make a field of
  // 6 and leave 248. Groups longer than 252 would make the subtraction wrap.
  text.resize(254 - field.size(), ' ');
  return text + field;
}
