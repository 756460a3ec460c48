// The sound layer under the space sound effects, faked: recording fakes of
// its operations and of the two volume getters that keep which entries
// sound. Streams open as new entries that sound until the test ends them; a
// played entry sounds again until then. The space sound effects themselves
// (the queues, channels and delayed requests) stay the game's own.
//
//   class MyTest : public SpaceTest, protected SpaceSoundLayer { ... };
//   install_sound_layer();           // in SetUp, after SpaceTest's
//   streamed_effect(107, 2);         // effect 107 streams as "E107.S2R"
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "game/space/scene/space_scene_records.h"
#include "tests/game/support/game_call_recorder.h"

class SpaceSoundLayer {
 public:
  // What the two volume getters answer.
  static constexpr std::uint32_t kEffectsVolume = 0x6000;
  static constexpr std::uint32_t kEffectsVolumeSetting = 0x5000;
  static constexpr std::uint32_t kMusicVolume = 0x4000;

  // The pan of each group in the game's data: 0x1000 + group.
  static std::int32_t pan_of(std::int32_t group) { return 0x1000 + group; }

  // Effect `id` streamed by the name "E<id>.S2R", or playing `loaded`.
  static SoundEffect streamed_effect(std::int32_t id, std::int32_t group,
                                     std::int32_t extra_delay = 0);
  static SoundEffect loaded_effect(std::int32_t id, std::int32_t group, std::uint32_t loaded);
  static std::string effect_name(std::int32_t id);
  // The effects whose requests wait on a channel, in order.
  static std::vector<std::int32_t> waiting(std::int32_t channel);

  // Effects and music switched on, the three channels free and none
  // selected; the layer faked, with no calls recorded yet.
  void install_sound_layer();

  // The recorder of the layer's fakes; a test may fake more through it.
  GameCallRecorder& sound_layer() { return layer_; }
  const GameCallRecorder& sound_layer() const { return layer_; }

  void start_sound(std::uint32_t sound) { sounding_.insert(sound); }
  void end_sound(std::uint32_t sound) { sounding_.erase(sound); }
  bool sounds(std::uint32_t sound) const { return sounding_.contains(sound); }
  // The names of the streams opened, in order, and the entry of each.
  std::vector<std::string> opened_names() const;
  std::vector<std::uint32_t> opened_entries() const { return opened_; }
  // Opening a stream of this name fails.
  void fail_stream(std::int32_t id) { failing_.insert(effect_name(id)); }

 private:
  GameCallRecorder layer_;
  std::set<std::uint32_t> sounding_;
  std::set<std::string> failing_;
  std::vector<std::uint32_t> opened_;
};
