#include "game/space/power/power_warnings.h"

#include <initializer_list>

#include "game/binding/game_function.h"
#include "game/space/scene/space_scene_records.h"

namespace {

constexpr std::int32_t kPowerAlarmEffect = 107;
constexpr std::int32_t kGeneratorMessage = 71;
constexpr std::uint8_t kKeepChannels = 0;
constexpr std::uint8_t kTakeOverChannel = 1;

// The game mode the space screens return when the player's generator fails.
constexpr std::int32_t kShipLostMode = 510;

// A band of levels and the message queued behind the alarm and the
// generator message.
struct LevelBand {
  std::uint32_t first, last;
  std::int32_t message;
};
constexpr LevelBand kLevelBands[] = {
    {5, 6, 76},
    {9, 11, 72},
    {14, 16, 75},
    {19, 21, 73},
};
// At the lowest level the message of total failure; two levels above it a
// message without the alarm.
constexpr std::uint32_t kFailingLevel = 1;
constexpr std::int32_t kFailingMessage = 78;
constexpr std::uint32_t kLowLevel = 3;
constexpr std::int32_t kLowLevelMessage = 77;
// The top band names only generator B.
constexpr LevelBand kTopBand{29, 31, 74};
constexpr std::uint32_t kGeneratorB = 1;

// A band of measures and the message of each generator.
struct MeasureBand {
  std::int32_t first, last;
  std::int32_t generator_a, generator_b;
};
constexpr MeasureBand kMeasureBands[] = {
    {48, 52, 103, 99},
    {23, 27, 104, 100},
    {11, 13, 105, 101},
    {INT32_MIN, 0, 106, 102},
};

void play(std::int32_t effect, std::uint8_t take_over) {
  game_call<GameFn::sound_play_effect>(effect, take_over);
}

void queue(std::int32_t effect) { game_call<GameFn::sound_queue_effect>(effect, kKeepChannels); }

// The alarm, then the messages queued behind it.
void alarm_with(std::initializer_list<std::int32_t> messages) {
  play(kPowerAlarmEffect, kKeepChannels);
  for (const std::int32_t message : messages) queue(message);
}

void level_warning(std::uint32_t generator, std::uint32_t level) {
  if (level == kFailingLevel) {
    alarm_with({kGeneratorMessage, kFailingMessage});
    kSpaceNextMode.set(kShipLostMode);
    SpaceFrameState::leave.set(1);
    return;
  }
  if (level == kLowLevel) {
    play(kGeneratorMessage, kKeepChannels);
    queue(kLowLevelMessage);
    return;
  }
  for (const LevelBand& band : kLevelBands)
    if (level >= band.first && level <= band.last)
      return alarm_with({kGeneratorMessage, band.message});
  if (level >= kTopBand.first && level <= kTopBand.last) {
    if (generator == kGeneratorB)
      alarm_with({kGeneratorMessage, kTopBand.message});
    else
      alarm_with({kGeneratorMessage});
  }
}

void measure_warning(std::uint32_t generator, std::int32_t measure) {
  for (const MeasureBand& band : kMeasureBands)
    if (measure >= band.first && measure <= band.last) {
      play(kPowerAlarmEffect, kTakeOverChannel);
      play(generator == kGeneratorB ? band.generator_b : band.generator_a, kTakeOverChannel);
      return;
    }
}

}  // namespace

void power_warning_sounds(std::uint32_t generator, std::int32_t measure, std::uint32_t level) {
  level_warning(generator, level);
  measure_warning(generator, measure);
}
