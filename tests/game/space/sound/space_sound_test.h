// The space sound effects over a faked sound layer: a space scene with the
// player's ship, effects and music switched on, the three channels free and
// none selected, and recording fakes of the sound layer's operations that
// keep which entries sound. Streams open as new entries that sound until the
// test ends them; a played entry sounds again until then.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "game/space/scene/space_scene_records.h"
#include "tests/game/support/game_call_recorder.h"
#include "tests/game/support/space_test.h"

class SpaceSoundTest : public SpaceTest {
 protected:
  void SetUp() override;

  // What the two volume getters answer.
  static constexpr std::uint32_t kEffectsVolume = 0x6000;
  static constexpr std::uint32_t kEffectsVolumeSetting = 0x5000;
  static constexpr std::uint32_t kMusicVolume = 0x4000;
  // Entries made by the tests: loaded sounds from here on, 0x100 apart.
  static constexpr std::uint32_t kLoadedSounds = 0x00380000;

  // The pan of each group in the game's data: 0x1000 + group.
  static std::int32_t pan_of(std::int32_t group) { return 0x1000 + group; }

  // Effect `id` streamed by the name "E<id>.S2R", or playing `loaded`.
  static SoundEffect streamed_effect(std::int32_t id, std::int32_t group,
                                     std::int32_t extra_delay = 0);
  static SoundEffect loaded_effect(std::int32_t id, std::int32_t group, std::uint32_t loaded);
  static std::string effect_name(std::int32_t id);
  static std::uint32_t loaded_sound(std::uint32_t index) { return kLoadedSounds + 0x100 * index; }

  // A channel holding a sounding `sound` of that state, start time and group.
  void hold(std::int32_t channel, std::uint32_t sound, std::int32_t state, std::int32_t start_time,
            std::int32_t group);
  // A channel with requests for these effects (added through the queue).
  static void add_requests(std::int32_t channel, const std::vector<std::int32_t>& ids);
  // The effects whose requests wait on a channel, in order.
  static std::vector<std::int32_t> waiting(std::int32_t channel);
  // The requests' blocks of a list, in order.
  static std::vector<std::uint32_t> request_blocks(std::uint32_t list) { return list_data(list); }

  // The sound ends.
  void end_sound(std::uint32_t sound) { sounding_.erase(sound); }
  bool sounds(std::uint32_t sound) const { return sounding_.contains(sound); }
  // The names of the streams opened, in order, and the entry of each.
  std::vector<std::string> opened_names() const;
  std::vector<std::uint32_t> opened_entries() const { return opened_; }
  // Opening a stream of this name fails.
  void fail_stream(std::int32_t id) { failing_.insert(effect_name(id)); }
  // What `ship_max_pct_systems_24_26` answers.
  std::uint32_t systems_24_to_26 = 100;

  // The calls of the faked neighbours (the sound layer, the volume getters
  // and the systems getter) with the argument words each takes, in order;
  // those that start, stop or set up a sound; and those of one function.
  const std::vector<RecordedCall>& layer_calls() const { return layer_.calls(); }
  std::vector<RecordedCall> sound_calls() const;
  std::vector<RecordedCall> layer_calls_of(GameFn function) const {
    return layer_.calls_of(function);
  }
  std::vector<RecordedCall> layer_calls_among(std::initializer_list<GameFn> functions) const {
    return layer_.calls_among(functions);
  }
  void clear_layer_calls() { layer_.clear(); }
  // The memory the module keeps: the channels, the selected channel, the
  // pending count, the delayed list and every effect's next-allowed time.
  static std::vector<std::uint32_t> module_state();

  ShipRecord player_{0};

 private:
  GameCallRecorder layer_;
  std::set<std::uint32_t> sounding_;
  std::set<std::string> failing_;
  std::vector<std::uint32_t> opened_;
};
