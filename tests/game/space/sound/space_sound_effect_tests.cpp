/*
 * Checks how space sound effects get, keep and lose their few channels. A test puts channels,
 * effects and pending requests into guest memory, calls a bound function and compares the channel
 * records with the calls recorded from the sound layer beneath. A play request passes the effect's
 * retrigger time and its group's busy test, then acquires a channel and starts the sound there.
 * The channel's state decides the ending: owned streams are released, while borrowed sounds are
 * stopped or left playing. The clock must be set before a play, since start and retrigger times
 * derive from it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/sound_entry.h"
#include "game/space/sound/space_sound_effects.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/sound/space_sound_test.h"
#include "tests/game/support/binding_checks.h"
#include "tests/game/support/shell_heap_fakes.h"

namespace {

using SpaceSoundEffects = SpaceSoundTest;

// The take-over cases place their start times on both sides of this clock, to give old, young and
// future starts.
constexpr std::uint32_t kEffectClock = 10000;

// The stream kinds return the entry they opened; the music and stop kinds return 0, even when they
// did their work.
std::uint32_t play_kind(std::uint32_t sound, SpaceSoundKind kind, std::int32_t group = 8,
                        std::uint32_t take_over = 0, std::uint32_t volume = 0x7000) {
  return game_call<GameFn::sound_play_effect_kind>(sound, kind, group, take_over, volume);
}

// The comparison is with an empty list of names, so a failure prints which functions have no
// binding.
TEST_F(SpaceSoundEffects, EveryFunctionIsBound) {
  const GameFn functions[] = {GameFn::sound_play_effect_kind,  GameFn::sound_play_effect,
                              GameFn::sound_schedule_effect,   GameFn::sound_stop_effect,
                              GameFn::sound_stop_effect_group, GameFn::sound_service_delayed,
                              GameFn::sound_queue_effect,      GameFn::sound_service_channels,
                              GameFn::sound_effects_noop,      GameFn::sound_effects_noop2,
                              GameFn::sound_service_queues,    GameFn::sound_channel_acquire,
                              GameFn::sound_group_is_busy};
  EXPECT_EQ(unbound_game_functions(functions), std::vector<std::string>{});
}

TEST_F(SpaceSoundEffects, AnEffectStartsWithItsGroupsPanAndIsRefusedUntilItsRetriggerTime) {
  set_game_clock(kEffectClock);
  streamed_effect(40, 3, 100);
  game_call<GameFn::sound_play_effect>(40, 0u);
  EXPECT_EQ(
      sound_calls(),
      (std::vector<RecordedCall>{
          {GameFn::sound_set_volume, {0, 0x1003}},
          {GameFn::sound_open_stream, {0, sound_effect(40).name().get(), 0, 0, kEffectsVolume}},
      }));
  const SoundChannel channel = sound_channel(0);
  EXPECT_EQ(channel.sound().get(), opened_entries().at(0));
  EXPECT_EQ(channel.state().get(), kChannelOwnStream);
  EXPECT_EQ(channel.start_time().get(), static_cast<std::int32_t>(kEffectClock));
  EXPECT_EQ(channel.group().get(), 3);
  EXPECT_EQ(kSelectedSoundChannel.get(), 0);
  // The next start is allowed at 10000 + 1455 + 100 = 11555, where 100 is the effect's own delay.
  // At 11554 the effect is refused, at 11555 it plays.
  const std::int32_t next = static_cast<std::int32_t>(kEffectClock) + 1455 + 100;
  EXPECT_EQ(sound_effect(40).next_allowed().get(), next);

  // Its sound ended, so only the retrigger time holds it back: refused one
  // tick before it, started when the clock reaches it.
  end_sound(opened_entries().at(0));
  clear_layer_calls();
  // Taken after the sound was ended, so the comparison covers the refused call and nothing before
  // it.
  const std::vector<std::uint32_t> before = module_state();
  set_game_clock(static_cast<std::uint32_t>(next - 1));
  // The take-over flag is set here to show that it does not get past the retrigger time.
  game_call<GameFn::sound_play_effect>(40, 1u);
  EXPECT_EQ(sound_calls(), std::vector<RecordedCall>{});
  EXPECT_EQ(module_state(), before) << "a refused effect changes nothing";
  set_game_clock(static_cast<std::uint32_t>(next));
  game_call<GameFn::sound_play_effect>(40, 0u);
  // The list keeps the entry of the first play, so a second one proves that the effect started
  // again.
  EXPECT_EQ(opened_entries().size(), 2u);
}

// A loaded sound is played in place under its own address instead of being opened as a new stream.
// The channel only refers to it, and so must not release it when the group is stopped.
TEST_F(SpaceSoundEffects, ALoadedEffectIsPlayedAtTheCallersVolumeAndNotOwnedByItsChannel) {
  set_game_clock(kEffectClock);
  loaded_effect(5, 2, loaded_sound(1));
  game_call<GameFn::sound_play_effect>(5, 0u);
  EXPECT_EQ(layer_calls_of(GameFn::sound_play),
            (std::vector<RecordedCall>{{GameFn::sound_play, {loaded_sound(1), kEffectsVolume}}}));
  EXPECT_EQ(sound_channel(0).sound().get(), loaded_sound(1));
  EXPECT_EQ(sound_channel(0).state().get(), kChannelLoadedSound);
  // Stopping its group frees the channel but lets the sound play on.
  game_call<GameFn::sound_stop_effect>(5);
  EXPECT_EQ(sound_channel(0).sound().get(), 0u);
  EXPECT_TRUE(sounds(loaded_sound(1)));
  EXPECT_EQ(layer_calls_of(GameFn::sound_stop), std::vector<RecordedCall>{});
}

TEST_F(SpaceSoundEffects, WithEveryChannelSoundingAndNoTakeOverNothingStartsButTheTimeAdvances) {
  set_game_clock(kEffectClock);
  for (std::int32_t n = 0; n < kSoundChannels; ++n)
    hold(n, loaded_sound(static_cast<std::uint32_t>(n)), kChannelLoadedSound, 100, 1);
  // A valid number is planted first, so the change to -1 shows that the failed search itself
  // clears the selection.
  kSelectedSoundChannel.set(2);
  streamed_effect(9, 4, 7);
  game_call<GameFn::sound_play_effect>(9, 0u);
  EXPECT_EQ(layer_calls_among({GameFn::sound_open_stream, GameFn::sound_play, GameFn::sound_stop,
                               GameFn::sound_release}),
            std::vector<RecordedCall>{});
  EXPECT_EQ(kSelectedSoundChannel.get(), -1);
  // The time moves on although nothing was heard: 10000 + 1455 + 7 = 11462. An effect that found
  // no channel must wait like one that played.
  EXPECT_EQ(sound_effect(9).next_allowed().get(),
            static_cast<std::int32_t>(kEffectClock) + 1455 + 7);
}

// At clock 10000 the starts 9000, 9900 and 9500 have ages 1000, 100 and 500, so channel 1 is cut.
// If channel 1 has requests it is passed over and channel 2, aged 500, goes instead. When all
// three have requests the ages no longer count and channel 0 is taken. A start of 10005 gives an
// age of -5, which unsigned is 4294967291, and so loses to 1000.
TEST_F(SpaceSoundEffects, TakingOverCutsTheChannelStartedLastAmongThoseWithoutRequests) {
  struct TakeOverCase {
    const char* what;
    std::int32_t starts[3];
    bool requests[3];
    std::int32_t taken;
  };
  // Ages are unsigned: a start time ahead of the clock is the oldest.
  const TakeOverCase cases[] = {
      {"the youngest", {9000, 9900, 9500}, {false, false, false}, 1},
      {"equal ages take the lower", {9900, 9000, 9900}, {false, false, false}, 0},
      {"a start ahead of the clock", {9000, 10005, 8000}, {false, false, false}, 0},
      {"the youngest has requests", {9000, 9900, 9500}, {false, true, false}, 2},
      {"every channel has requests", {9000, 9900, 9500}, {true, true, true}, 0},
  };
  for (const TakeOverCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The fixture is rebuilt by hand so that channels and recorded calls of one case do not leak
    // into the next. The clock returns to the fixture's own value and has to be set again after
    // it.
    TearDown();
    SetUp();
    set_game_clock(kEffectClock);
    streamed_effect(60, 8);
    for (std::int32_t n = 0; n < kSoundChannels; ++n) {
      hold(n, loaded_sound(static_cast<std::uint32_t>(n)), kChannelOwnStream, c.starts[n], 1);
      if (c.requests[n]) add_requests(n, {61, 62});
    }
    // The count and the block list are read before the acquire, because that call empties the
    // channel's list and the blocks could not be found from it afterwards.
    const std::int32_t pending = kPendingChannelRequests.get();
    const std::vector<std::uint32_t> blocks =
        request_blocks(sound_channel(c.taken).requests().get());
    // Only blocks freed by the acquire itself may be compared, so earlier frees are dropped.
    g_shell_fakes.frees.clear();

    EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::sound_channel_acquire>(1u)), c.taken);
    const std::uint32_t cut = loaded_sound(static_cast<std::uint32_t>(c.taken));
    EXPECT_EQ(layer_calls_of(GameFn::sound_release),
              (std::vector<RecordedCall>{{GameFn::sound_release, {cut}}}));
    const SoundChannel channel = sound_channel(c.taken);
    EXPECT_EQ(channel.sound().get(), 0u);
    EXPECT_EQ(channel.state().get(), kChannelEmpty);
    EXPECT_EQ(channel.group().get(), kNoSoundGroup);
    EXPECT_EQ(channel.requests().get(), 0u);
    // Discarded requests are freed but stay counted.
    std::vector<std::uint32_t> freed;
    for (const FreeCall& free : g_shell_fakes.frees) freed.push_back(free.block);
    // The order matters too: the blocks are freed from the head of the list onwards.
    EXPECT_EQ(freed, blocks);
    EXPECT_EQ(kPendingChannelRequests.get(), pending);
  }
}

// A loaded sound or lent stream belongs to someone else, so the take-over silences it with a stop
// and must not release it. The start times are equal, which makes channel 0 the one taken.
TEST_F(SpaceSoundEffects, TakingOverStopsASoundTheChannelDoesNotOwn) {
  for (const std::int32_t state : {kChannelLoadedSound, kChannelLentStream}) {
    SCOPED_TRACE(state);
    TearDown();
    SetUp();
    for (std::int32_t n = 0; n < kSoundChannels; ++n)
      hold(n, loaded_sound(static_cast<std::uint32_t>(n)), state, 0, 1);
    EXPECT_EQ(game_call<GameFn::sound_channel_acquire>(1u), 0u);
    EXPECT_EQ(layer_calls_among({GameFn::sound_stop, GameFn::sound_release}),
              (std::vector<RecordedCall>{{GameFn::sound_stop, {loaded_sound(0)}}}));
  }
}

// Without take-over the search accepts a channel with no sound, or one whose sound has ended and
// on which no request waits. An ended channel with requests is kept for them.
TEST_F(SpaceSoundEffects, TheFirstPassTakesAFreeOrEndedChannelButLeavesOneWithRequests) {
  // Channel 0's sound ended but requests wait on it; channel 1's ended with
  // none: channel 1 is taken, its stream released.
  hold(0, loaded_sound(0), kChannelOwnStream, 0, 1);
  add_requests(0, {20});
  end_sound(loaded_sound(0));
  hold(1, loaded_sound(1), kChannelOwnLoopingStream, 0, 1);
  end_sound(loaded_sound(1));
  hold(2, loaded_sound(2), kChannelOwnStream, 0, 1);
  EXPECT_EQ(game_call<GameFn::sound_channel_acquire>(0u), 1u);
  EXPECT_EQ(layer_calls_of(GameFn::sound_release),
            (std::vector<RecordedCall>{{GameFn::sound_release, {loaded_sound(1)}}}));
  EXPECT_EQ(waiting(0), std::vector<std::int32_t>{20});

  // Channel 2 stays held while it sounds; with channel 1 taken again and no
  // take-over, none is had.
  hold(1, loaded_sound(1), kChannelOwnStream, 0, 1);
  // The result comes back unsigned and is cast so that "no channel" can be compared as -1.
  EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::sound_channel_acquire>(0u)), -1);

  // A free channel drops the requests still waiting on it.
  sound_channel(0).sound().set(0);
  EXPECT_EQ(game_call<GameFn::sound_channel_acquire>(0u), 0u);
  EXPECT_EQ(sound_channel(0).requests().get(), 0u);
}

// The rules apply in order. Group 8 is never busy, even with the player's ship destroyed. Without
// a ship list or a player's ship the answer is 0, even though the group sounds. Then a destroyed
// or removed ship makes the group busy, and so does group 7 with its systems at 0; one system at 1
// is enough to lift that. Last comes a channel of the group that still sounds.
TEST_F(SpaceSoundEffects, AGroupIsBusyOnlyAsThePlayersShipAndItsChannelsSay) {
  struct BusyCase {
    const char* what;
    std::int32_t group;
    bool no_list, no_player, destroyed, removed;
    std::uint32_t systems;
    bool group_sounds;
    std::uint8_t busy;
  };
  const BusyCase cases[] = {
      {"a silent group", 3, false, false, false, false, 100, false, 0},
      {"its group sounds", 3, false, false, false, false, 100, true, 1},
      {"group 8 never waits", 8, false, false, true, false, 0, true, 0},
      {"no ship list", 3, true, false, true, false, 100, true, 0},
      {"no player's ship", 3, false, true, true, false, 100, true, 0},
      {"destroyed", 3, false, false, true, false, 100, false, 1},
      {"removed", 3, false, false, false, true, 100, false, 1},
      {"group 7, systems down", 7, false, false, false, false, 0, false, 1},
      {"group 7, one system up", 7, false, false, false, false, 1, false, 0},
      {"another group, systems down", 6, false, false, false, false, 0, false, 0},
  };
  for (const BusyCase& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    if (c.destroyed) player_.flags().set(kShipDestroyed);
    player_.removed().set(c.removed ? 1 : 0);
    systems_24_to_26 = c.systems;
    // Group 99 occurs in none of the cases, so channel 1 keeps sounding without making the asked
    // group busy.
    hold(1, loaded_sound(1), kChannelOwnStream, 0, c.group_sounds ? c.group : 99);
    // A channel of the group whose sound ended counts for nothing.
    hold(2, loaded_sound(2), kChannelOwnStream, 0, c.group);
    end_sound(loaded_sound(2));
    // The two missing-player cases also mark the ship destroyed and let the group sound, so their
    // 0 shows that the missing pointer outranks both.
    if (c.no_player) ship_list().player().set(0);
    if (c.no_list) kShipListPointer.set(0);
    // The answer must be the same by each call route, and is compared as a byte because only the
    // low one counts.
    for (const CallRoute route : kCallRoutes)
      EXPECT_EQ(static_cast<std::uint8_t>(call_by<GameFn::sound_group_is_busy>(route, c.group)),
                c.busy)
          << call_route_name(route);
  }
}

// The systems are asked for once, with argument 0, and no other sound layer query replaces it.
TEST_F(SpaceSoundEffects, GroupSevenAsksForThePlayersSystems) {
  game_call<GameFn::sound_group_is_busy>(7);
  EXPECT_EQ(layer_calls_of(GameFn::ship_max_pct_systems_24_26),
            (std::vector<RecordedCall>{{GameFn::ship_max_pct_systems_24_26, {0}}}));
}

TEST_F(SpaceSoundEffects, ABusyGroupRefusesTheEffectAndKeepsItsTime) {
  set_game_clock(kEffectClock);
  streamed_effect(30, 7);
  // The time 500 lies well before the clock of 10000, so only the busy group can refuse the
  // effect. It also stays 500 instead of moving to 11455: a refusal by the group costs no waiting
  // time, unlike a search that finds no channel.
  sound_effect(30).next_allowed().set(500);
  systems_24_to_26 = 0;
  game_call<GameFn::sound_play_effect>(30, 1u);
  EXPECT_EQ(opened_entries(), std::vector<std::uint32_t>{});
  EXPECT_EQ(sound_effect(30).next_allowed().get(), 500);
}

// The three stream kinds open the same way and differ in the loop flag, which is 1 for the looping
// kind alone, and in the state they leave. That state later tells whether the channel may release
// the stream.
TEST_F(SpaceSoundEffects, StartsOnAChannelByKind) {
  struct KindCase {
    SpaceSoundKind kind;
    std::int32_t state;
    std::uint32_t loop;
  };
  const KindCase cases[] = {
      {SpaceSoundKind::stream, kChannelOwnStream, 0},
      {SpaceSoundKind::lent_stream, kChannelLentStream, 0},
      {SpaceSoundKind::looping_stream, kChannelOwnLoopingStream, 1},
  };
  const std::uint32_t name = 0x00370000;
  poke_text(name, "HUM.S2R");
  for (const KindCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    TearDown();
    SetUp();
    set_game_clock(kEffectClock);
    // Channel 0 is occupied, so the new stream has to land on channel 1; a result stuck at the
    // first channel would be noticed.
    hold(0, loaded_sound(0), kChannelLoadedSound, 0, 1);
    const std::uint32_t entry = play_kind(name, c.kind, 4, 0, 0x7000);
    EXPECT_EQ(entry, opened_entries().at(0));
    EXPECT_EQ(
        layer_calls_of(GameFn::sound_open_stream),
        (std::vector<RecordedCall>{{GameFn::sound_open_stream, {0, name, c.loop, 0, 0x7000}}}));
    EXPECT_EQ(sound_channel(1).sound().get(), entry);
    EXPECT_EQ(sound_channel(1).state().get(), c.state);
    EXPECT_EQ(sound_channel(1).group().get(), 4);
    EXPECT_EQ(kSelectedSoundChannel.get(), 1);
  }
}

// The channel's state and group are written even though no entry came back. Its sound stays 0, and
// that is what marks it free, so the next search can use it despite the state. The retrigger time
// still advances, to 10000 + 1455 = 11455.
TEST_F(SpaceSoundEffects, AStreamThatCannotOpenLeavesItsChannelFreeButSelected) {
  set_game_clock(kEffectClock);
  streamed_effect(12, 5);
  fail_stream(12);
  game_call<GameFn::sound_play_effect>(12, 0u);
  EXPECT_EQ(sound_channel(0).sound().get(), 0u);
  EXPECT_EQ(sound_channel(0).state().get(), kChannelOwnStream);
  EXPECT_EQ(sound_channel(0).group().get(), 5);
  EXPECT_EQ(kSelectedSoundChannel.get(), 0);
  EXPECT_EQ(sound_effect(12).next_allowed().get(), static_cast<std::int32_t>(kEffectClock) + 1455);
}

TEST_F(SpaceSoundEffects, TheMusicKindNeedsTheMusicSwitchAndANonEmptyName) {
  const std::uint32_t name = 0x00370000;
  const std::uint32_t empty = 0x00370100;
  poke_text(name, "SPACE.S2R");
  // Channel 2 serves as a mark: the three refused calls must leave it, while the accepted one
  // resets it to -1 because music uses no effect channel.
  kSelectedSoundChannel.set(2);
  wr8(kMusicSwitch, 0);
  EXPECT_EQ(play_kind(name, SpaceSoundKind::music), 0u);
  wr8(kMusicSwitch, 1);
  // With the switch now on, these two calls test the name alone: first an address where no text
  // was put, then a null address.
  play_kind(empty, SpaceSoundKind::music);
  play_kind(0, SpaceSoundKind::music);
  EXPECT_EQ(layer_calls_of(GameFn::music_play), std::vector<RecordedCall>{});
  EXPECT_EQ(kSelectedSoundChannel.get(), 2);

  // The return value is 0 here as well, so a caller cannot tell from it whether the music started;
  // the recorded call is the proof.
  EXPECT_EQ(play_kind(name, SpaceSoundKind::music), 0u);
  EXPECT_EQ(layer_calls_of(GameFn::music_play),
            (std::vector<RecordedCall>{{GameFn::music_play, {name, 1, 0, kMusicVolume}}}));
  EXPECT_EQ(kSelectedSoundChannel.get(), -1);
}

// The three channels hold the three kinds of ownership, and a delayed effect waits outside them,
// so one call has to clear both the channels and the separate delayed list.
TEST_F(SpaceSoundEffects, StoppingEverythingFreesChannelsAndRequestsButKeepsThePendingCount) {
  hold(0, loaded_sound(0), kChannelLoadedSound, 0, 1);
  hold(1, loaded_sound(1), kChannelOwnStream, 0, 2);
  add_requests(1, {3, 4});
  hold(2, loaded_sound(2), kChannelLentStream, 0, 3);
  kSelectedSoundChannel.set(1);
  streamed_effect(50, 1);
  game_call<GameFn::sound_schedule_effect>(50, 100, 0u);
  // Both lists are noted down first, since the stop sets their heads to 0.
  const std::vector<std::uint32_t> delayed = request_blocks(kDelayedSoundRequests.get());
  const std::vector<std::uint32_t> queued = request_blocks(sound_channel(1).requests().get());
  g_shell_fakes.frees.clear();

  EXPECT_EQ(play_kind(0, SpaceSoundKind::stop_all), 0u);
  // Here every held sound is stopped, even the borrowed ones, and the owned stream is released
  // after its stop. Stopping a group is gentler and lets borrowed sounds play on.
  EXPECT_EQ(layer_calls_among({GameFn::sound_stop, GameFn::sound_release}),
            (std::vector<RecordedCall>{{GameFn::sound_stop, {loaded_sound(0)}},
                                       {GameFn::sound_stop, {loaded_sound(1)}},
                                       {GameFn::sound_release, {loaded_sound(1)}},
                                       {GameFn::sound_stop, {loaded_sound(2)}}}));
  for (std::int32_t n = 0; n < kSoundChannels; ++n) {
    EXPECT_EQ(sound_channel(n).sound().get(), 0u);
    EXPECT_EQ(sound_channel(n).state().get(), kChannelEmpty);
    EXPECT_EQ(sound_channel(n).group().get(), kNoSoundGroup);
    EXPECT_EQ(sound_channel(n).requests().get(), 0u);
  }
  EXPECT_EQ(kDelayedSoundRequests.get(), 0u);
  EXPECT_EQ(kSelectedSoundChannel.get(), -1);
  // The two requests put on channel 1 are gone, yet the count remains 2: discarding requests does
  // not lower it.
  EXPECT_EQ(kPendingChannelRequests.get(), 2);
  std::vector<std::uint32_t> freed;
  for (const FreeCall& free : g_shell_fakes.frees) freed.push_back(free.block);
  // The requests of the channels are freed before the delayed ones, so the expected list is joined
  // in that order.
  std::vector<std::uint32_t> expected = queued;
  expected.insert(expected.end(), delayed.begin(), delayed.end());
  EXPECT_EQ(freed, expected);
}

TEST_F(SpaceSoundEffects, StoppingASoundFreesOnlyTheChannelThatPlaysIt) {
  hold(1, loaded_sound(1), kChannelOwnLoopingStream, 0, 2);
  add_requests(1, {3});
  kSelectedSoundChannel.set(1);
  const std::vector<std::uint32_t> before = module_state();
  // Sound 7 is on no channel. Sound 0 is the harder case, since a free channel holds 0 itself and
  // must not be taken for a match.
  EXPECT_EQ(play_kind(loaded_sound(7), SpaceSoundKind::stop_sound), 0u);
  EXPECT_EQ(play_kind(0, SpaceSoundKind::stop_sound), 0u);
  EXPECT_EQ(module_state(), before);
  EXPECT_EQ(sound_calls(), std::vector<RecordedCall>{});

  play_kind(loaded_sound(1), SpaceSoundKind::stop_sound);
  // An owned stream is stopped first and released second; the other order would stop an entry
  // already given up.
  EXPECT_EQ(layer_calls_among({GameFn::sound_stop, GameFn::sound_release}),
            (std::vector<RecordedCall>{{GameFn::sound_stop, {loaded_sound(1)}},
                                       {GameFn::sound_release, {loaded_sound(1)}}}));
  EXPECT_EQ(sound_channel(1).sound().get(), 0u);
  EXPECT_EQ(sound_channel(1).requests().get(), 0u);
  EXPECT_EQ(kSelectedSoundChannel.get(), 1) << "the selected channel stays";
}

// Channels 0 and 1 belong to group 4 and channel 2 to group 5, which must stay untouched. The
// owned stream is released without a separate stop, and the lent one is merely forgotten by its
// channel.
TEST_F(SpaceSoundEffects, StoppingAGroupReleasesItsStreamsAndKeepsStateAndGroup) {
  hold(0, loaded_sound(0), kChannelOwnStream, 0, 4);
  add_requests(0, {3});
  hold(1, loaded_sound(1), kChannelLentStream, 0, 4);
  hold(2, loaded_sound(2), kChannelOwnStream, 0, 5);
  game_call<GameFn::sound_stop_effect_group>(4);
  EXPECT_EQ(layer_calls_among({GameFn::sound_stop, GameFn::sound_release}),
            (std::vector<RecordedCall>{{GameFn::sound_release, {loaded_sound(0)}}}));
  EXPECT_EQ(sound_channel(0).sound().get(), 0u);
  EXPECT_EQ(sound_channel(0).requests().get(), 0u);
  // Only the sound and the requests are cleared. State and group keep their old values, so a free
  // channel is recognised by its sound of 0 and not by kChannelEmpty.
  EXPECT_EQ(sound_channel(0).state().get(), kChannelOwnStream);
  EXPECT_EQ(sound_channel(0).group().get(), 4);
  EXPECT_EQ(sound_channel(1).sound().get(), 0u);
  EXPECT_TRUE(sounds(loaded_sound(1))) << "a lent stream plays on";
  EXPECT_EQ(sound_channel(2).sound().get(), loaded_sound(2));
}

TEST_F(SpaceSoundEffects, UnknownKindsAndMissingSoundsDoNothing) {
  // Kinds are passed as plain numbers here because neither value is one of the known kinds; the
  // second is -1 when read as signed.
  for (const std::uint32_t kind : {7u, 0xFFFFFFFFu}) {
    EXPECT_EQ(game_call<GameFn::sound_play_effect_kind>(loaded_sound(0), kind, 1, 1u, 0x7000u), 0u);
  }
  // A missing sound is refused before a channel is looked for, even with take-over allowed. No
  // layer call is made and the selection stays -1, unlike a stream that fails to open, which
  // leaves its channel selected.
  for (const SpaceSoundKind kind : {SpaceSoundKind::loaded_sound, SpaceSoundKind::stream,
                                    SpaceSoundKind::lent_stream, SpaceSoundKind::looping_stream})
    EXPECT_EQ(play_kind(0, kind, 1, 1), 0u);
  EXPECT_EQ(layer_calls(), std::vector<RecordedCall>{});
  EXPECT_EQ(kSelectedSoundChannel.get(), -1);
}

}  // namespace
