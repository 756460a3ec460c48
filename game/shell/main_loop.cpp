#include "game/shell/main_loop.h"

#include <string>

#include "game/binding/game_function.h"
#include "game/records/sprite_record.h"
#include "game/records/game_clock.h"
#include "game/records/library_records.h"
#include "game/shell/memory.h"
#include "game/shell/message_end.h"
#include "game/shell/node_pool.h"
#include "game/shell/out_of_memory.h"
#include "game/shell/saved_games.h"
#include "game/records/space_screen_globals.h"
#include "game/records/location_record.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"

namespace {

// Texts of the game's data: the source-file texts of the two allocations,
// the mode-0 screen's sprite file, the saved game whose absence makes the
// initial one, and the background tracks of every turn and of the mode-1
// screen.
constexpr std::uint32_t kLibraryAllocationFile = 0x4F0830;
constexpr std::uint32_t kLibraryAllocationLine = 196;
constexpr std::uint32_t kSpriteAllocationFile = 0x4F0845;
constexpr std::uint32_t kSpriteAllocationLine = 211;
constexpr std::uint32_t kMode0SpriteFile = 0x4F085A;
constexpr std::uint32_t kInitialSavedGameFile = 0x4F0867;
constexpr std::uint32_t kTurnTrack = 0x4F0872;
constexpr std::uint32_t kMode1Track = 0x4F0873;

// Globals: the mode-0 screen's sprite, made here; the space screens' mode
// and leave flag; the place reference of the current world location (five
// words) that the world screens take.
constexpr std::uint32_t kMode0Sprite = 0x610960;
constexpr std::uint32_t kWorldPlace = 0x610344;
constexpr std::uint32_t kWorldPlaceTypeWord = kWorldPlace + 6;
constexpr std::uint32_t kWorldPlaceLastWord = kWorldPlace + 8;
constexpr std::uint16_t kWorldPlaceTypeBits = 0xF0;
constexpr std::uint16_t kWorldPlaceType4 = 0x40;

constexpr std::int32_t kMode0SpriteLayer = -100;
constexpr std::int32_t kInitialSavedGame = -1;
constexpr std::uint32_t kNoLocation = 95;

constexpr std::uint32_t kFullMasterVolume = 0x7FFF;
constexpr std::uint32_t kPopCursor = 0;
constexpr std::uint32_t kEnterLocation = 11;
constexpr std::uint32_t kBackParameter = 255;
constexpr std::uint32_t kLocationScreenMode = 0xFF00;
// The location that the location number 8 stands for when it is entered.
constexpr std::uint32_t kLocation8Entry = 5;
// The location that the location screen after the mode-1 screen starts
// differently in.
constexpr std::uint32_t kPlainArrivalLocation = 6;
constexpr std::uint32_t kPlacedObjectBytes = 16;

// Arguments of the neighbours.
constexpr std::uint32_t kSpaceEffectKind = 0;
constexpr std::uint32_t kSpaceEffectChannel = 3;
constexpr std::uint32_t kSpaceEffectValue = 8;
constexpr std::uint32_t kSpaceEffectOff = 0;

std::int32_t word_at(std::uint32_t address) { return rds16(address); }
std::int32_t sign_extended_word(std::uint32_t value) {
  return static_cast<std::int16_t>(value & 0xFFFF);
}

class MainLoop {
 public:
  void prepare();
  void run_turn();
  bool quitting() const { return quit_; }

 private:
  std::uint32_t decode_next_mode();
  void run_mode(std::uint32_t mode, std::uint32_t parameter);
  void run_world(std::uint32_t parameter);
  void run_library(std::uint32_t parameter);
  void run_space(std::uint32_t mode);
  void after_space();
  void enter_chosen_location();
  void place_objects();
  void run_location_screen(std::uint32_t flag, std::uint32_t location);
  void leave_location();

  std::uint32_t result_ = 0;
  std::uint32_t return_mode_ = 0;
  std::uint32_t pending_ = 0;
  bool quit_ = false;
};

void MainLoop::prepare() {
  const std::uint32_t library = game_call<GameFn::mem_alloc>(
      LibraryState::kBytes, kNoAllocationKind, kLibraryAllocationFile, kLibraryAllocationLine);
  if (library == 0) fail_out_of_memory(GameFn::main_loop, LibraryState::kBytes);
  kLibraryState.set(game_call<GameFn::library_bits_load>(library));
  game_call<GameFn::srand>(game_call<GameFn::time>(0u));
  game_call<GameFn::reset_world_position>();
  return_mode_ = 0;
  wr32(current_location() + kLocationNumber, kNoLocation);
  const std::uint32_t block = game_call<GameFn::mem_alloc>(
      Sprite::kBytes, kNoAllocationKind, kSpriteAllocationFile, kSpriteAllocationLine);
  if (block == 0) fail_out_of_memory(GameFn::main_loop, Sprite::kBytes);
  const std::uint32_t sprite = game_call<GameFn::sprite_create>(block, kMode0SpriteFile, 0u);
  wr32(kMode0Sprite, sprite);
  game_call<GameFn::control_set_layer>(sprite, kMode0SpriteLayer);
  finish_cut_short_saves();
  if (static_cast<std::uint8_t>(game_call<GameFn::file_exists>(kInitialSavedGameFile)) == 0)
    game_call<GameFn::save_game>(kInitialSavedGame);
}

void MainLoop::run_turn() {
  game_call<GameFn::music_play>(kTurnTrack, 0u, 0u, 0u);
  game_call<GameFn::sound_set_master_volume>(kFullMasterVolume);
  while (static_cast<std::int32_t>(game_call<GameFn::push_pop_cursor>(kPopCursor)) >= 1)
    rt_poll_if_requested();
  const std::uint32_t parameter = (result_ >> 8) & 0xFF;
  const std::uint32_t mode = decode_next_mode();
  run_mode(mode, parameter == kBackParameter ? 0 : parameter);
  rt_poll_if_requested();
}

// The mode that the result word asks for; a parameter of 255 goes back to
// the location. The mode is recorded in the location record unless it is
// the location screen.
std::uint32_t MainLoop::decode_next_mode() {
  const std::uint32_t location = current_location();
  std::uint32_t mode = result_ & 0xFF;
  if (((result_ >> 8) & 0xFF) == kBackParameter)
    mode = goes_back_to_recorded_mode(result_) ? rd32(location + kLocationScene)
                                               : kLocationScreenMode;
  if (mode != kLocationScreenMode) wr32(location + kLocationScene, mode);
  return mode;
}

void MainLoop::run_mode(std::uint32_t mode, std::uint32_t parameter) {
  switch (mode) {
    case 0:
      return_mode_ = 0;
      result_ = game_call<GameFn::mode0_screen_run>(parameter, pending_);
      pending_ = 0;
      return;
    case 1:
      return_mode_ = 1;
      result_ = game_call<GameFn::mode1_screen_run>();
      game_call<GameFn::music_play>(kMode1Track, 0u, 0u, 0u);
      if ((result_ & 0xFF) == kEnterLocation) enter_chosen_location();
      return;
    case 2:
      result_ = game_call<GameFn::mode2_4_screen_run>(1u, 0u);
      if (result_ == 0) result_ = return_mode_;
      return;
    case 4:
      return_mode_ = 4;
      run_world(parameter);
      return;
    case 5:
      return_mode_ = 0;
      run_library(parameter);
      return;
    case 7:
    case 9:
      run_space(mode);
      return;
    case 10:
      return_mode_ = 0;
      result_ = game_call<GameFn::mode10_screen_run>();
      return;
    case 254:
      result_ = game_call<GameFn::mode254_screen_run>(parameter);
      leave_location();
      return;
    case 255:
      quit_ = true;
      return;
    case kLocationScreenMode:
      return_mode_ = 0;
      run_location_screen(0, rd32(current_location() + kLocationNumber));
      leave_location();
      return;
    default:
      // No screen answers with such a mode; running on would decode it again
      // without end.
      fail_with_message(GameFn::main_loop, "Unknown game mode " + std::to_string(mode),
                        "%s (mode %u)\n", mode);
  }
}

// The world screens take the place reference of the current world location,
// or none when the parameter is 0.
void MainLoop::run_world(std::uint32_t parameter) {
  if (parameter == 0) {
    // Called in the order of their addresses, the first giving the last.
    const std::int32_t sixth = sign_extended_word(game_call<GameFn::mode4_default_arg6>());
    const std::int32_t fifth = sign_extended_word(game_call<GameFn::mode4_default_arg5>());
    const std::int32_t fourth = sign_extended_word(game_call<GameFn::mode4_default_arg4>());
    const std::int32_t third = sign_extended_word(game_call<GameFn::mode4_default_arg3>());
    const std::int32_t second = sign_extended_word(game_call<GameFn::mode4_default_arg2>());
    const std::int32_t first = sign_extended_word(game_call<GameFn::mode4_default_arg1>());
    result_ = game_call<GameFn::run_mode4_world>(first, second, third, fourth, fifth, sixth);
    return;
  }
  const std::int32_t last = word_at(kWorldPlaceLastWord);
  const bool type4 = (rd16(kWorldPlaceTypeWord) & kWorldPlaceTypeBits) == kWorldPlaceType4;
  result_ = game_call<GameFn::run_mode4_world>(word_at(kWorldPlace), word_at(kWorldPlace + 2),
                                               word_at(kWorldPlace + 4), -1, type4 ? -1 : last,
                                               type4 ? last : -1);
}

void MainLoop::run_library(std::uint32_t parameter) {
  const std::uint32_t library = kLibraryState.get();
  if (parameter != 0) {
    result_ = game_call<GameFn::mode5_screen_run>(library, 1u, parameter - 1);
    return;
  }
  const std::uint32_t third = game_call<GameFn::mode5_default_arg3>();
  const std::uint32_t second = game_call<GameFn::mode5_default_arg2>();
  result_ = game_call<GameFn::mode5_screen_run>(library, second, third);
}

// The time spent in space does not advance the game clock.
void MainLoop::run_space(std::uint32_t mode) {
  const std::uint32_t saved_clock = rd32(kGameClock);
  wr32(current_location() + kLocationSecondActorRecord, 0);
  return_mode_ = mode;
  SpaceFrameState::leave.set(0);
  kSpaceNextMode.set(static_cast<std::int32_t>(mode));
  result_ = mode == 7 ? game_call<GameFn::run_space_mode7>() : game_call<GameFn::run_space_mode9>();
  after_space();
  wr32(kGameClock, saved_clock);
}

void MainLoop::after_space() {
  result_ = static_cast<std::uint32_t>(sign_extended_word(
      game_call<GameFn::space_after_mode_check>(sign_extended_word(result_))));
  if (const std::uint32_t handed = rd32(current_location() + kLocationSecondActorRecord);
      handed != 0)
    pending_ = handed;
  const std::uint32_t volume = game_call<GameFn::get_sound_volume_2>();
  game_call<GameFn::sound_play_effect_kind>(kSpaceEffectKind, kSpaceEffectChannel,
                                            kSpaceEffectValue, kSpaceEffectOff, volume);
}

// The location that the mode-1 screen chose: entered, its scene set up and
// its placed objects put on screen, then its location screen.
void MainLoop::enter_chosen_location() {
  return_mode_ = 0;
  game_call<GameFn::mode0_screen_release>(kReleaseForLocation);
  game_call<GameFn::fade_sound_and_palette>(kFadeOut, kFadeSoundAndPalette);
  game_call<GameFn::dialogue_text_reset>();
  const std::uint32_t destination = rd32(current_location() + kLocationDestination);
  game_call<GameFn::location_enter>(destination == 8 ? kLocation8Entry : destination, 0u);
  // The entry may have changed the record: read it anew.
  const std::uint32_t location = current_location();
  wr32(location + kLocationArrivalVariant, rd32(location + kLocationDestinationVariant));
  game_call<GameFn::location_setup_scene>(rd32(location + kLocationDestinationScene), 0u);
  game_call<GameFn::redraw_location_screen>();
  place_objects();
  const std::uint32_t number = rd32(current_location() + kLocationNumber);
  run_location_screen(number != kPlainArrivalLocation ? 1 : 0, number);
}

void MainLoop::place_objects() {
  GuestFrame record(kPlacedObjectBytes);
  for (std::uint32_t node = rd32(current_location() + location_list(LocationList::placed));
       node != 0;
       node = rd32(node + kListNodeNext)) {
    const std::uint32_t second_word = rd32(node + kListNodeSecond);
    wr32(record.address(), rd32(node + kListNodeData));
    wr32(record.address() + 4, 0);
    wr32(record.address() + 8, 0);
    wr32(record.address() + 12, second_word);
    game_call<GameFn::location_place_object>(record.address(), 0u, 1u, second_word);
    rt_poll_if_requested();
  }
}

void MainLoop::run_location_screen(std::uint32_t flag, std::uint32_t location) {
  result_ = game_call<GameFn::run_location_screen>(flag);
  if (result_ == kQuitResult)
    quit_ = true;
  else
    game_call<GameFn::leave_location_screen>(location);
}

// After the menu or a location screen: nothing is handed on, and no scene
// rebuild is pending.
void MainLoop::leave_location() {
  pending_ = 0;
  wr8(current_location() + kLocationRebuildPending, 0);
}

}  // namespace

void main_loop() {
  MainLoop loop;
  loop.prepare();
  while (!loop.quitting()) loop.run_turn();
  game_call<GameFn::mem_release>(kLibraryState.get());
}
