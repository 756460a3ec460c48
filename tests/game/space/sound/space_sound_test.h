// The space sound effects over a faked sound layer: a space scene with the
// player's ship, effects and music switched on, the three channels free and
// none selected, and recording fakes of the sound layer's operations that
// keep which entries sound. Streams open as new entries that sound until the
// test ends them; a played entry sounds again until then.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "game/space/scene/space_scene_records.h"
#include "tests/game/support/game_call_recorder.h"
#include "tests/game/support/space_sound_layer.h"
#include "tests/game/support/space_test.h"

class SpaceSoundTest : public SpaceTest, protected SpaceSoundLayer {
 protected:
  void SetUp() override;

  // Entries made by the tests: loaded sounds from here on, 0x100 apart.
  static constexpr std::uint32_t kLoadedSounds = 0x00380000;
  static std::uint32_t loaded_sound(std::uint32_t index) { return kLoadedSounds + 0x100 * index; }

  // A channel holding a sounding `sound` of that state, start time and group.
  void hold(std::int32_t channel, std::uint32_t sound, std::int32_t state, std::int32_t start_time,
            std::int32_t group);
  // A channel with requests for these effects (added through the queue).
  static void add_requests(std::int32_t channel, const std::vector<std::int32_t>& ids);
  // The requests' blocks of a list, in order.
  static std::vector<std::uint32_t> request_blocks(std::uint32_t list) { return list_data(list); }

  // What `ship_max_pct_systems_24_26` answers.
  std::uint32_t systems_24_to_26 = 100;

  // The calls of the faked neighbours (the sound layer, the volume getters
  // and the systems getter) with the argument words each takes, in order;
  // those that start, stop or set up a sound; and those of one function.
  const std::vector<RecordedCall>& layer_calls() const { return sound_layer().calls(); }
  std::vector<RecordedCall> sound_calls() const;
  std::vector<RecordedCall> layer_calls_of(GameFn function) const {
    return sound_layer().calls_of(function);
  }
  std::vector<RecordedCall> layer_calls_among(std::initializer_list<GameFn> functions) const {
    return sound_layer().calls_among(functions);
  }
  void clear_layer_calls() { sound_layer().clear(); }
  // The memory the module keeps: the channels, the selected channel, the
  // pending count, the delayed list and every effect's next-allowed time.
  static std::vector<std::uint32_t> module_state();

  ShipRecord player_{0};
};
