/*
 * Surrounds the conversation runner with fakes that record calls and give answers set by the test.
 * SetUp() builds the location record and installs the fakes, whose lambdas read the fixture's
 * members when called, so a test may change remark_, said_ or response_ after setup. run() pokes a
 * command and enters dialogue_run; trace() then turns the recorded calls into lines. Talk
 * sequences are kept apart from the recorded calls and matched by order, so both must be cleared
 * together, as clear_trace() does.
 */
#include "tests/game/scripts/conversation_test.h"

#include <sstream>

#include "game/binding/game_function.h"
#include "game/screen/frame_globals.h"
#include "game/records/dialogue_state.h"
#include "game/location_objects/location_lists.h"
#include "game/records/location_record.h"
#include "game/location_objects/object_actions.h"
#include "game/records/object_records.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"

namespace {

std::string quoted(std::uint32_t text) { return "'" + peek_text(text) + "'"; }

}  // namespace

void ConversationTest::SetUp() {
  ScriptTest::SetUp();
  const std::uint32_t location = current_location();
  // Fields not set below must read as 0, among them the rebuild flag, which would stop a
  // conversation, and the list of kept texts.
  guest_zero_range(location, kLocationRecordBytes);
  wr32(location + kLocationNumber, kConversationLocation);
  wr32(location + kLocationScene, kConversationBoxNumber);
  // A 640 by 480 screen puts the windows at 320 240 in the traces.
  wr32(kScreenPitch, 640);
  wr32(kScreenHeight, 480);
  kOutermostObject.set(0);
  // Starts at 1, so that a test can see the runner switch it to 0 and restore it.
  kDialogueLogSwitch.set(1);
  remark_text_ = fixture_block(1024);

  fake_neighbour(GameFn::object_resolve, [this](const RecordedCall& call) {
    // An id without a character answers 0, which is how a test gets an unresolved speaker.
    const auto found = characters_.find(static_cast<std::int32_t>(call.arguments[0]));
    return found != characters_.end() ? found->second : 0u;
  });
  fake_neighbour(GameFn::sound_set_volume);
  fake_neighbour(GameFn::dialogue_voice_name, kFakeVoiceName);
  // Its seventh and eighth arguments (the talk sequences) lie beyond what
  // the recorder keeps.
  fake_neighbour(GameFn::open_conversation_window, [this](const RecordedCall& call) {
    // At entry the return address is at esp and argument n at esp + 4 * n, so the seventh is at 28
    // and the eighth at 32.
    talk_sequences_.emplace_back(rds32(g_cpu.esp + 28), rds32(g_cpu.esp + 32));
    return call.arguments[0];
  });
  fake_neighbour(GameFn::run_modal_dialog);
  fake_neighbour(GameFn::close_conversation_window,
                 [](const RecordedCall& call) { return call.arguments[0]; });
  fake_neighbour(GameFn::dialogue_text_add);
  fake_neighbour(GameFn::draw_location_text_box);
  fake_neighbour(GameFn::run_text_list_window);
  fake_neighbour(GameFn::dialogue_start, [this](const RecordedCall& call) {
    // Noted during the call, as the runner puts the global back afterwards.
    starters_.push_back(kOutermostObject.get());
    wr8(call.arguments[5], said_);
    return 0u;
  });
  fake_neighbour(GameFn::get_location_text_entry,
                 [this](const RecordedCall&) { return static_cast<std::uint32_t>(current_entry_); });
  fake_neighbour(GameFn::parse_location_text_entry, [this](const RecordedCall& call) {
    // An empty remark answers null and leaves the caller's length word untouched.
    if (remark_.empty()) return 0u;
    // The block made in SetUp() has 1024 bytes, so a remark may have at most 1023 characters.
    poke_text(remark_text_, remark_);
    // A remark_length_ of 0 means the true length; another value lets the parser report a length
    // that differs from the text.
    wr32(call.arguments[2], remark_length_ != 0 ? remark_length_ : static_cast<std::uint32_t>(remark_.size()));
    return remark_text_;
  });
  fake_neighbour(GameFn::dialogue_find_response, [this](const RecordedCall&) {
    log_switch_at_response_.push_back(kDialogueLogSwitch.get());
    return response_;
  });
  fake_neighbour(GameFn::rand, [this](const RecordedCall&) {
    // The draws repeat in a cycle: {13, 17} gives 13, 17, 13. The position carries over between
    // runs and is not reset by clear_trace().
    return draws_.empty() ? 0u : draws_[draw_++ % draws_.size()];
  });
}

void ConversationTest::run(const std::string& command, std::int32_t participant,
                           std::uint32_t partner, std::int32_t location_key) {
  // One byte more than the command, for its terminator.
  const std::uint32_t text = fixture_block(static_cast<std::uint32_t>(command.size()) + 1);
  poke_text(text, command);
  game_call<GameFn::dialogue_run>(location_key, partner, participant, text, 7, 8, 9);
}

std::uint32_t ConversationTest::make_character(std::int32_t id, std::int32_t x, bool talks) {
  const std::uint32_t object = make_object(id, talks ? 0x20 : 0, x);
  // Registering the object makes its id resolve. A second character with the same id takes the
  // first one's place.
  characters_[id] = object;
  return object;
}

void ConversationTest::place(const std::vector<std::uint32_t>& objects) {
  // Replaces the whole placed list instead of adding to it.
  set_location_list_head(LocationList::placed, make_list(objects));
}

std::vector<std::string> ConversationTest::trace() const {
  std::vector<std::string> lines;
  std::size_t opened = 0;
  // Only the listed functions show up in a trace; object lookups, random draws and response
  // lookups are left out, so tests check those through members.
  for (const NeighbourCall& call :
       calls_among({GameFn::sound_set_volume, GameFn::dialogue_voice_name,
                    GameFn::open_conversation_window, GameFn::run_modal_dialog,
                    GameFn::dialogue_text_add, GameFn::close_conversation_window,
                    GameFn::draw_location_text_box, GameFn::run_text_list_window,
                    GameFn::dialogue_start, GameFn::parse_location_text_entry})) {
    const std::vector<std::uint32_t>& a = call.arguments;
    const auto i = [&](int n) { return static_cast<std::int32_t>(a[n]); };
    // A new stream for each call, so the std::hex of a pan line cannot leak into later numbers.
    std::ostringstream line;
    switch (call.function) {
      case GameFn::sound_set_volume: line << "pan 0x" << std::hex << a[1]; break;
      case GameFn::dialogue_voice_name:
        line << "voice " << static_cast<char>(a[0]) << ' ' << i(1) << ' ' << i(2) << ' ' << i(3)
             << ' ' << i(4);
        break;
      case GameFn::open_conversation_window:
        // Window n takes the n-th pair of talk sequences, which is why the counter moves only
        // here.
        line << "open " << i(1) << ' ' << i(2) << ' ' << quoted(a[3]) << ' ' << i(4)
             << (a[5] == kFakeVoiceName ? " voice " : " no-voice ")
             << talk_sequences_[opened].first << ' ' << talk_sequences_[opened].second;
        ++opened;
        break;
      case GameFn::run_modal_dialog: line << "dialog " << a[1]; break;
      case GameFn::dialogue_text_add: line << "add " << quoted(a[1]); break;
      case GameFn::close_conversation_window: line << "close " << a[1]; break;
      case GameFn::draw_location_text_box: line << "box " << i(0) << ' ' << i(1) << ' ' << i(2); break;
      case GameFn::run_text_list_window: line << "list " << i(0) << ' ' << i(1); break;
      case GameFn::dialogue_start:
        line << "start " << i(0) << ' ' << i(1) << ' ' << i(2) << ' ' << i(3) << ' ' << i(4);
        break;
      // Stands for parse_location_text_entry, the one listed function without a case of its own.
      default: line << "parse " << i(0) << ' ' << i(1); break;
    }
    lines.push_back(line.str());
  }
  return lines;
}
