#include "game/locations/player_character.h"

#include <string_view>

#include "game/binding/game_function.h"
#include "game/interface/numbered_texts.h"
#include "game/registry/registry.h"
#include "game/records/ui_control.h"
#include "game/records/location_screen_state.h"
#include "game/records/sprite_record.h"
#include "game/shell/fatal_end.h"
#include "game/shell/guest_texts.h"
#include "game/shell/memory.h"
#include "game/shell/node_pool.h"
#include "game/shell/own_debug_line.h"
#include "game/location_objects/location_lists.h"
#include "game/records/location_record.h"
#include "game/records/object_records.h"
#include "game/location_objects/object_sprites.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The portrait: a sprite of its own block, named by the numbered text of the
// character's id, running its first sequence.
constexpr std::uint32_t kPortraitControlFlag = 0;
constexpr std::int32_t kPortraitSequence = 1;
// The condition gauge, relative to the panel's top left corner.
constexpr std::int32_t kGaugeOffsetX = 100;
constexpr std::int32_t kGaugeOffsetY = 26;
constexpr std::int32_t kPercentOfMaximum = 100;

constexpr std::int32_t kUnresolvableLine = 309;
constexpr std::uint32_t kUnresolvableExitCode = 0;
constexpr std::string_view kUnresolvableMessage = "The player character is not an object";

[[noreturn]] void fail_unresolvable(std::int32_t id) {
  debug_line_of_own_format("Player character %d cannot be resolved\n", id);
  debug_line_of_own_format("Choice of the player character, line %d\n", kUnresolvableLine);
  const GuestFrame frame(static_cast<std::uint32_t>(kUnresolvableMessage.size()) + 1);
  call_fatal_error(GameFn::refresh_location_objects, kUnresolvableExitCode,
                   GuestTexts(frame.address()).add(kUnresolvableMessage));
}

std::uint32_t next_node_of_ring(std::uint32_t head, std::uint32_t node) {
  const std::uint32_t next = rd32(node + kListNodeNext);
  return next != 0 ? next : head;
}

// Walks the placed list as a ring from `start` on to the next character able
// to act; back at the start its own character is taken when it is one. A
// walk that comes back to a start without a character answers 0.
std::uint32_t next_able_character(std::uint32_t head, std::uint32_t start) {
  std::uint32_t node = start;
  for (;;) {
    node = next_node_of_ring(head, node);
    const std::uint32_t object = rd32(node + kListNodeData);
    const bool character = object_is_present(object);
    if (character && companion_past_limit(object)) return object;
    if (node == start) return character ? object : 0;
  }
}

void make_player_character(std::uint32_t character) {
  const std::uint32_t location = current_location();
  const std::int32_t id = rds32(character + kObjectId);
  wr32(location + kLocationActor, static_cast<std::uint32_t>(id));
  kLocationPlayerCharacter.set(id);
  wr32(location + kLocationActorRecord, character);
}

// Deletes the portrait there is and makes it anew for the player character;
// without memory for its block, or without a numbered text naming its file,
// there is none.
void rebuild_portrait() {
  if (const std::uint32_t old = kLocationPortraitSprite.get(); old != 0)
    game_call<GameFn::mem_release>(game_call<GameFn::sprite_delete>(old, 0u));
  std::uint32_t portrait = 0;
  if (const std::uint32_t block =
          game_call<GameFn::mem_alloc_2>(Sprite::kBytes, kNoSourceFile, kNoSourceLine);
      block != 0) {
    if (const std::uint32_t name = numbered_file_name(kLocationPlayerCharacter.get()); name != 0)
      portrait = game_call<GameFn::sprite_create>(block, name, kPortraitControlFlag);
    else
      game_call<GameFn::mem_release>(block);
  }
  kLocationPortraitSprite.set(portrait);
  if (portrait == 0) return;
  game_call<GameFn::sprite_set_sequence>(portrait, kPortraitSequence);
  game_call<GameFn::sprite_set_position>(portrait, kLocationPortraitX, kLocationPortraitY);
}

// The character's condition and critical level in percent of its maximum;
// a condition below 0 counts as 0, and a maximum of 0 (or no companion)
// shows an empty gauge.
void draw_condition_gauge(std::uint32_t character) {
  if (kLocationPanelPictures.get() == 0) return;
  std::int32_t value = 0;
  std::int32_t mark = 0;
  if (const std::uint32_t companion = rd32(character + kObjectCompanion); companion != 0) {
    const std::int32_t maximum = rds8(companion + kCompanionCounterStart);
    if (maximum != 0) {
      const std::int32_t current = rds8(companion + kCompanionCounter);
      value = (current < 0 ? 0 : current) * kPercentOfMaximum / maximum;
      mark = rds8(companion + kCompanionThreshold) * kPercentOfMaximum / maximum;
    }
  }
  const UiControl panel(kLocationPanelControl.get());
  game_call<GameFn::draw_gauge_bar>(panel.left().get() + kGaugeOffsetX,
                                    panel.top().get() + kGaugeOffsetY, value, mark);
}

}  // namespace

void refresh_location_objects(std::int32_t advance) {
  const std::uint32_t placed = location_list_head(LocationList::placed);
  if (placed == 0 && location_list_head(LocationList::waiting) == 0) return;
  const std::int32_t id = kLocationPlayerCharacter.get();
  std::uint32_t character = game_call<GameFn::object_resolve>(id);
  if (character == 0) fail_unresolvable(id);

  std::uint32_t start = game_call<GameFn::list_find>(placed, character);
  if (start == 0) {
    if (placed == 0) return;
    start = placed;
    advance = kNextAbleCharacter;
  }
  if (advance != kKeepPlayerCharacter) {
    // Without a character to move on to, the player character stays.
    if (const std::uint32_t chosen = next_able_character(placed, start); chosen != 0)
      character = chosen;
    make_player_character(character);
  }
  rebuild_portrait();
  draw_condition_gauge(character);
}

void set_player_character(std::int32_t character) {
  kLocationPlayerCharacter.set(character);
  game_call<GameFn::refresh_location_objects>(kKeepPlayerCharacter);
}

std::int32_t get_player_character() { return kLocationPlayerCharacter.get(); }

std::int32_t next_player_character(std::uint32_t, std::uint32_t, std::uint32_t) {
  game_call<GameFn::refresh_location_objects>(kNextAbleCharacter);
  return kEventConsumed;
}
