/*
 * Builds the guest machine on which the game's outermost routines are tested. SetUp lays a few
 * texts and globals into guest memory, then puts a recording fake in place of each function named
 * in the tables, and lambdas in place of those that need state or effects. The fakes work on the
 * fixture's members at the time of the call: allocations move heap_top_, mode runners use up
 * script_, and printed texts and debug lines are collected. A test changes those members or calls
 * answer() first, runs a game function, and then compares the recorded calls with the order it
 * expects.
 */
#include "tests/game/shell/game_main_test.h"

#include <algorithm>

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/records/resource_layout.h"
#include "game/screen/frame_globals.h"
#include "game/shell/game_startup.h"
#include "game/records/location_record.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/program.h"

namespace {

// A faked function and how many of its stack arguments go into each recorded call. The arity
// shapes the argument list, so expected calls in the tests must list exactly that many values.
struct Neighbour {
  GameFn function;
  unsigned arity;
};

// Neighbours that only record their calls (eax as it was).
constexpr Neighbour kRecordedNeighbours[] = {
    // start-up
    {GameFn::debug_monitor_init, 0},
    {GameFn::read_config_file, 0},
    {GameFn::fprintf, 2},
    {GameFn::debug_monitor_shutdown, 0},
    {GameFn::install_keyboard, 0},
    {GameFn::set_timer_rate, 1},
    {GameFn::mouse_set_x_range, 2},
    {GameFn::hide_mouse_cursor, 0},
    {GameFn::mouse_set_y_range, 2},
    {GameFn::add_resource_file, 1},
    {GameFn::read_preload_chunk, 2},
    {GameFn::sprite_attach_file, 2},
    {GameFn::sprite_set_sequence, 2},
    {GameFn::open_resource_archive, 1},
    {GameFn::sound_init, 0},
    {GameFn::sprite_get_script_pos, 1},
    {GameFn::sprite_get_flags, 1},
    {GameFn::mem_free, 3},
    {GameFn::mem_release, 1},
    {GameFn::close_preload_resource, 0},
    {GameFn::cursor_startup, 0},
    {GameFn::load_fonts, 0},
    {GameFn::sprite_names_load, 0},
    {GameFn::movie_catalogue_load, 0},
    {GameFn::set_blit_key_colour, 1},
    {GameFn::world_startup, 0},
    {GameFn::load_text_table, 0},
    {GameFn::load_indexed_resource, 1},
    {GameFn::ship_select_system_profile, 1},
    {GameFn::objects_startup, 0},
    {GameFn::events_load_initial, 0},
    {GameFn::mode0_sounds_load, 0},
    {GameFn::show_mouse_cursor, 0},
    {GameFn::install_critical_error_handler, 0},
    {GameFn::run_modal_dialog, 2},
    // the named entry points' replacements in the map
    {GameFn::rt_hook_hr_flush, 0},
    {GameFn::rt_hook_movie_play, 1},
    // intro
    {GameFn::movie_mark_seen, 1},
    {GameFn::apply_palette, 0},
    // shutdown
    {GameFn::mode0_screen_release, 1},
    {GameFn::space_mode7_shutdown, 0},
    {GameFn::space_mode9_shutdown, 0},
    {GameFn::mode0_sounds_free, 0},
    {GameFn::events_free, 0},
    {GameFn::objects_shutdown, 0},
    {GameFn::ship_systems_shutdown, 1},
    {GameFn::object_pools_free, 0},
    {GameFn::free_text_table, 0},
    {GameFn::movie_catalogue_free, 0},
    {GameFn::sprite_names_free, 0},
    {GameFn::sound_shutdown, 0},
    {GameFn::free_fonts, 0},
    {GameFn::cursor_shutdown, 0},
    {GameFn::close_resource_set, 0},
    {GameFn::mouse_call, 0},
    {GameFn::video_shutdown, 0},
    {GameFn::remove_critical_error_handler, 0},
    {GameFn::free_node_pool, 0},
    {GameFn::remove_timer, 0},
    {GameFn::remove_keyboard, 0},
    {GameFn::video_config_release, 0},
    // main loop
    {GameFn::srand, 1},
    {GameFn::reset_world_position, 0},
    {GameFn::control_set_layer, 2},
    {GameFn::save_game, 1},
    {GameFn::music_play, 4},
    {GameFn::sound_set_master_volume, 1},
    {GameFn::sound_play_effect_kind, 5},
    {GameFn::leave_location_screen, 1},
    {GameFn::fade_sound_and_palette, 2},
    {GameFn::dialogue_text_reset, 0},
    {GameFn::location_enter, 2},
    {GameFn::location_setup_scene, 2},
    {GameFn::redraw_location_screen, 0},
    {GameFn::location_place_object, 4},
};

// A faked function whose calls give one fixed result until answer() replaces the fake.
struct Answer {
  GameFn function;
  unsigned arity;
  std::uint32_t result;
};

// Neighbours that answer a constant.
constexpr Answer kAnsweringNeighbours[] = {
    {GameFn::video_config_load, 2, 1},
    {GameFn::install_timer, 0, 0x901},
    {GameFn::init_mouse, 0, 0},
    {GameFn::open_preload_resource, 1, kAnimationBuffer},
    {GameFn::key_poll_char, 0, 0},
    {GameFn::space_mode9_startup, 0, kMode9Screen},
    {GameFn::space_mode7_startup, 0, kMode7Screen},
    {GameFn::ship_systems_startup, 1, kShipSystems},
    {GameFn::time, 1, 0x12345678},
    {GameFn::file_exists, 1, 1},
    {GameFn::push_pop_cursor, 1, 0},
};

// Neighbours that answer their first argument.
constexpr Neighbour kFirstArgumentNeighbours[] = {
    {GameFn::sprite_create, 3},
    {GameFn::sprite_delete, 2},
    {GameFn::library_bits_load, 1},
    {GameFn::space_after_mode_check, 1},
};

// The mode runners.
constexpr Neighbour kRunners[] = {
    {GameFn::mode0_screen_run, 2},   {GameFn::mode1_screen_run, 0},
    {GameFn::mode2_4_screen_run, 2}, {GameFn::run_mode4_world, 6},
    {GameFn::mode5_screen_run, 3},   {GameFn::run_space_mode7, 0},
    {GameFn::run_space_mode9, 0},    {GameFn::mode10_screen_run, 0},
    {GameFn::mode254_screen_run, 1}, {GameFn::run_location_screen, 1},
};

// Ends a main loop under test once the script has run out, so that a test which scripts nothing
// still comes to an end.
constexpr std::uint32_t kQuit = 0xFF;

}  // namespace

// The two path formats take the CD directory as their value: "%sCHECK.DAT" with "D:\" makes
// D:\CHECK.DAT. existing_paths_ holds that path from the start but not D:\ANIM.FLG, so the fake
// stat finds the first and misses the second.
void GameMainTest::SetUp() {
  GuestMachineTest::SetUp();
  poke_text(kCdDirectoryText, "D:\\");
  poke_text(0x4F08C5, "%sCHECK.DAT");
  poke_text(0x4F09E5, "%sANIM.FLG");
  wr32(kCurrentLocation, kLocation);
  wr32(kMouseSwitch, 1);
  // Three formats with one value and, below, three with two. Should one of them reach the fake
  // debug_printf, the stored line has two words for the first kind and three for the second, the
  // format's address included.
  for (const std::uint32_t format : {0x4F0A42u, 0x4F0AB7u, 0x4F0B44u}) poke_text(format, "%s\n");
  for (const std::uint32_t format : {0x4F0A58u, 0x4F0ACDu, 0x4F0B5Au}) poke_text(format, "%s:%d\n");
  fake_neighbours();
  fake_runners();
}

// The lambdas that capture the fixture look at its members when they are called, not when they are
// installed. A test may therefore change existing_paths_ or failing_allocations_ after SetUp and
// still see the effect.
void GameMainTest::fake_neighbours() {
  for (const Neighbour& neighbour : kRecordedNeighbours)
    recorder_.fake(neighbour.function, neighbour.arity);
  for (const Answer& neighbour : kAnsweringNeighbours) {
    // The lambda keeps its own copy of the result, so it does not depend on the loop's reference
    // after the loop has ended.
    const std::uint32_t result = neighbour.result;
    recorder_.fake(neighbour.function, neighbour.arity,
                   [result](const RecordedCall&) { return result; });
  }
  for (const Neighbour& neighbour : kFirstArgumentNeighbours)
    recorder_.fake(neighbour.function, neighbour.arity,
                   [](const RecordedCall& call) { return call.arguments[0]; });
  // A debug line is recorded with its format; the values that the format
  // names go to the debug lines.
  recorder_.fake(GameFn::debug_printf, 1, [this](const RecordedCall& call) {
    const std::string format = read_guest_text(call.arguments[0]);
    std::vector<std::uint32_t> line{call.arguments[0]};
    // Every percent sign counts as one value, which holds as long as a format has no literal "%%".
    const auto values = static_cast<std::uint32_t>(std::count(format.begin(), format.end(), '%'));
    // The format's address lies at esp + 4, so i = 1 reads esp + 8 and i = 2 reads esp + 12. These
    // values have to come from the guest stack because the arity of 1 records the format alone.
    for (std::uint32_t i = 1; i <= values; ++i) line.push_back(rd32(g_cpu.esp + 4 + 4 * i));
    debug_lines_.push_back(line);
    return 0u;
  });
  recorder_.fake(GameFn::puts, 1, [this](const RecordedCall& call) {
    printed_.push_back(read_guest_text(call.arguments[0]));
    return 0u;
  });
  recorder_.fake(GameFn::exit, 1, [](const RecordedCall& call) -> std::uint32_t {
    // Throwing keeps control from going back into the code that called exit; run() catches the
    // exception and hands on its code. Only the low byte is kept, so 0x100 would arrive as 0.
    throw GuestProgramExit{static_cast<std::uint8_t>(call.arguments[0])};
  });
  recorder_.fake(GameFn::stat, 2, [this](const RecordedCall& call) {
    // Answers 0 for a path in the set and -1 for others. Nothing is written through the second
    // argument.
    return existing_paths_.contains(read_guest_text(call.arguments[0])) ? 0u : 0xFFFFFFFFu;
  });
  // The video start-up describes the game's 640 x 480 frame.
  recorder_.fake(GameFn::video_startup, 0, [](const RecordedCall&) {
    // Written when the start-up is called and not in SetUp, so both words keep their earlier
    // values until then.
    wr32(kScreenPitch, kFrameWidth);
    wr32(kScreenHeight, kFrameHeight);
    return 0u;
  });
  // Each block takes 0x1000 bytes whatever the size asked for: the first three lie at 0x800000,
  // 0x801000 and 0x802000. Blocks are not reused, since mem_free and mem_release are merely
  // recorded.
  recorder_.fake(GameFn::mem_alloc, 4, [this](const RecordedCall& call) {
    // Matches the exact size. A refused request does not move heap_top_, so the next one that
    // succeeds gets the address this one would have had.
    if (failing_allocations_.contains(call.arguments[0])) return 0u;
    const std::uint32_t block = heap_top_;
    heap_top_ += kHeapBlockBytes;
    return block;
  });
}

// The runners share one script, so results are used up in the order of the calls, whichever mode
// is run. With 3 and 255 in the script, the first runner called answers 3 and the second 255, even
// if both are the same function.
void GameMainTest::fake_runners() {
  for (const Neighbour& runner : kRunners) {
    recorder_.fake(runner.function, runner.arity, [this](const RecordedCall&) {
      if (script_.empty()) return kQuit;
      const std::uint32_t result = script_.front();
      script_.pop_front();
      return result;
    });
  }
}

// Keeps the arity from the tables, so the recorded argument lists look the same before and after
// the change.
void GameMainTest::answer(GameFn function, std::uint32_t result) {
  recorder_.fake(function, arity_of(function), [result](const RecordedCall&) { return result; });
}

// Searches the four tables in turn and takes the first match.
unsigned GameMainTest::arity_of(GameFn function) {
  for (const Neighbour& neighbour : kRecordedNeighbours)
    if (neighbour.function == function) return neighbour.arity;
  for (const Answer& neighbour : kAnsweringNeighbours)
    if (neighbour.function == function) return neighbour.arity;
  for (const Neighbour& neighbour : kFirstArgumentNeighbours)
    if (neighbour.function == function) return neighbour.arity;
  for (const Neighbour& runner : kRunners)
    if (runner.function == function) return runner.arity;
  // Functions that are in none of the tables, such as stat, come out with 0 and so with an empty
  // argument list.
  return 0;
}

std::vector<RecordedCall> GameMainTest::calls_among(std::initializer_list<GameFn> functions) const {
  return recorder_.calls_among(functions);
}

// Later calls of the same function stay in the list: for A, B, A, C the calls after A are B, A, C.
std::vector<RecordedCall> GameMainTest::calls_after(GameFn function) const {
  const std::vector<RecordedCall>& calls = recorder_.calls();
  auto first = std::find_if(calls.begin(), calls.end(),
                            [function](const RecordedCall& call) { return call.function == function; });
  // Steps over the match itself. Without a match the iterator is already at the end and must not
  // move, which gives an empty list.
  if (first != calls.end()) ++first;
  return {first, calls.end()};
}

// Built in pieces so that each guarded release lands in its own place: the ship systems right
// after objects_shutdown, the video configuration at the very end. With neither there are 6 + 17 =
// 23 calls, with both 25.
std::vector<RecordedCall> GameMainTest::shutdown_calls(bool ship_systems,
                                                       bool video_configuration) {
  std::vector<RecordedCall> calls = {
      {GameFn::mode0_screen_release, {0}}, {GameFn::space_mode7_shutdown, {}},
      {GameFn::space_mode9_shutdown, {}},  {GameFn::mode0_sounds_free, {}},
      {GameFn::events_free, {}},           {GameFn::objects_shutdown, {}}};
  // Expects the pointer that the fake ship_systems_startup answers, so a test must have that same
  // value in the global.
  if (ship_systems) calls.push_back({GameFn::ship_systems_shutdown, {kShipSystems}});
  const std::vector<RecordedCall> rest = {
      {GameFn::object_pools_free, {}},  {GameFn::free_text_table, {}},
      {GameFn::movie_catalogue_free, {}}, {GameFn::sprite_names_free, {}},
      {GameFn::sound_shutdown, {}},     {GameFn::free_fonts, {}},
      {GameFn::cursor_shutdown, {}},    {GameFn::close_resource_set, {}},
      {GameFn::hide_mouse_cursor, {}},  {GameFn::mouse_call, {}},
      {GameFn::video_shutdown, {}},     {GameFn::remove_critical_error_handler, {}},
      {GameFn::debug_monitor_shutdown, {}}, {GameFn::free_node_pool, {}},
      {GameFn::set_timer_rate, {0}},    {GameFn::remove_timer, {}},
      {GameFn::remove_keyboard, {}}};
  calls.insert(calls.end(), rest.begin(), rest.end());
  if (video_configuration) calls.push_back({GameFn::video_config_release, {}});
  return calls;
}
