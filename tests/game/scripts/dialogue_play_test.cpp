/*
 * Builds the setting in which dialogue_play_node runs with its surroundings replaced by fakes.
 * SetUp fills a location and resets the sequence words in guest memory; the fakes then answer from
 * the fixture's fields at call time, so a test may change choice, drawn or the sprite answers
 * after SetUp. What the player shows comes back through listed and windows. The script has to be
 * in the table, as prepare_script leaves it, before play or table_states looks it up by its keys.
 */
#include "tests/game/scripts/dialogue_play_test.h"

#include "game/binding/game_function.h"
#include "game/scripts/dialogue_records.h"
#include "game/records/dialogue_state.h"
#include "game/scripts/dialogue_tables.h"
#include "game/records/location_record.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kPlaySaid = 0x00B70020;
// The format that reads a voice field's group: a digit and two.
constexpr std::uint32_t kPlayGroupFormat = 0x4FD9E6;

std::string text_or_dash(std::uint32_t address) { return address == 0 ? "-" : peek_text(address); }

}  // namespace

void DialoguePlayTest::SetUp() {
  DialogueTalkTest::SetUp();
  poke_text(kPlayGroupFormat, "%1d%2d");
  wr32(kTalkLocation + kLocationNumber, kPlayLocationNumber);
  wr32(kTalkLocation + kLocationScene, kPlayScene);
  wr32(kTalkLocation + kLocationActor, static_cast<std::uint32_t>(-1));
  kDialogueLogSwitch.set(1);
  kDialogueClosingSequence.set(-1);
  kDialogueTalkSequence.set(-1);
  kDialogueTalkSequenceEnd.set(-1);

  fake_neighbour(GameFn::open_choice_list, [this](const RecordedCall& call) {
    listed.clear();
    for (std::uint32_t i = 0; i < call.arguments[4]; ++i)
      listed.push_back(peek_text(rd32(call.arguments[3] + 4 * i)));
    return call.arguments[0];
  });
  fake_neighbour(GameFn::close_choice_list,
                 [](const RecordedCall& call) { return call.arguments[0]; });
  windows_recorder_.clear();
  // Signed casts keep -1 readable: speaker 3 saying "hi" with no voice and no talk sequence is
  // recorded as "3|hi|-|-1,-1", not with 4294967295.
  windows_recorder_.fake(GameFn::open_conversation_window, 8, [this](const RecordedCall& call) {
    windows.push_back(std::to_string(static_cast<std::int32_t>(call.arguments[4])) + "|" +
                      peek_text(call.arguments[3]) + "|" + text_or_dash(call.arguments[5]) + "|" +
                      std::to_string(static_cast<std::int32_t>(call.arguments[6])) + "," +
                      std::to_string(static_cast<std::int32_t>(call.arguments[7])));
    return call.arguments[0];
  });
  fake_neighbour(GameFn::close_conversation_window,
                 [](const RecordedCall& call) { return call.arguments[0]; });
  // Only a dialog run with 6 as its second argument, while a non-empty list is recorded, gets the
  // scripted choice; other runs get 0.
  fake_neighbour(GameFn::run_modal_dialog, [this](const RecordedCall& call) {
    return call.arguments[1] == 6 && !listed.empty() ? static_cast<std::uint32_t>(choice) : 0u;
  });
  fake_neighbour(GameFn::rand, [this](const RecordedCall&) { return drawn; });
  fake_neighbour(GameFn::sprite_get_flags, [this](const RecordedCall&) { return sprite_flags; });
  fake_neighbour(GameFn::sprite_get_state_flags,
                 [this](const RecordedCall&) { return sprite_state_flags; });
  fake_neighbour(GameFn::sprite_get_sequence, [this](const RecordedCall&) {
    return static_cast<std::uint32_t>(sprite_sequence);
  });
  fake_neighbour(GameFn::sprite_set_sequence, [this](const RecordedCall& call) {
    sprite_sequence = 0;  // the sequence is over at once
    (void)call;
    return 0u;
  });
  fake_neighbour(GameFn::sprite_get_linked_record, kPlaySpritePlace);
  fake_neighbour(GameFn::sound_set_volume);
  fake_neighbour(GameFn::N_hr_flush);
  fake_neighbour(GameFn::scene_update);
  fake_neighbour(GameFn::object_run_scripts);
}

void DialoguePlayTest::prepare_script() {
  // The run flag is 0, so the script is entered without being played. The load after it passes 0
  // to bring the lines in and leave the state bytes alone.
  game_call<GameFn::dialogue_start>(kTestFirstKey, -2, 0, 0, 0, kPlaySaid);
  game_call<GameFn::dialogue_load_script>(table_script().address(), 0);
}

DialogueScriptEntry DialoguePlayTest::table_script() {
  return dialogue_script_at(dialogue_script_index(kTestFirstKey, static_cast<std::int8_t>(kTestSecondKey)));
}

std::int32_t DialoguePlayTest::play(std::int32_t node, std::int32_t participant, std::int32_t in_out) {
  // Only the two records are cleared; sprite_sequence and the state bytes carry over from one play
  // to the next within a test.
  listed.clear();
  windows.clear();
  // The player takes the address of a word that holds the entry's address, not the entry itself,
  // so the word is written afresh from the table each time.
  wr32(kPlayEntryWord, table_script().address());
  wr32(kPlayInOut, static_cast<std::uint32_t>(in_out));
  return static_cast<std::int32_t>(
      game_call<GameFn::dialogue_play_node>(kPlayEntryWord, node, participant, kPlayInOut));
}

std::string DialoguePlayTest::table_states(std::int32_t node) { return states(table_script(), node); }
