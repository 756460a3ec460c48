/*
 * Drives the queueing of space sound effects over the recording sound layer, without mixing
 * anything. A test puts channels, requests and the clock into a chosen state, calls the module and
 * the frame's service, then checks the opened streams, the recorded calls and the words the module
 * keeps. Requests wait in two places: on a channel, where one is taken after the channel's sound
 * has ended, and on one delayed list, where they are taken once their time has passed. Time moves
 * by advance_clock and a sound runs out by end_sound, so what is done before serve() decides the
 * outcome.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/shell/small_routines.h"
#include "game/space/sound/space_sound_queues.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/sound/space_sound_test.h"
#include "tests/game/support/shell_heap_fakes.h"

namespace {

// Well above zero, so that a start or next-allowed time of 0 lies in the past and times a few
// units earlier stay positive.
constexpr std::uint32_t kQueueClock = 20000;

class SpaceSoundQueues : public SpaceSoundTest {
 protected:
  void SetUp() override {
    SpaceSoundTest::SetUp();
    // The expected sound_play and sound_open_stream calls carry this setting as their volume
    // argument.
    wr32(kSoundVolume, kEffectsVolumeSetting);
    set_game_clock(kQueueClock);
  }

  static void serve() { game_call<GameFn::sound_service_queues>(); }
  static void advance_clock(std::uint32_t units) { set_game_clock(game_clock() + units); }
};

TEST_F(SpaceSoundQueues, AChainPlaysOnTheFirstEffectsChannelOneAfterTheOther) {
  streamed_effect(107, 1, 300);
  streamed_effect(71, 2, 300);
  loaded_effect(72, 3, loaded_sound(4));
  // With channel 0 busy, 107 has to take channel 1 and selects it. The two queued effects must
  // then wait there, which a chain on channel 0 would not show.
  hold(0, loaded_sound(0), kChannelLoadedSound, 0, 9);
  game_call<GameFn::sound_play_effect>(107, 0u);
  game_call<GameFn::sound_queue_effect>(71, 0u);
  game_call<GameFn::sound_queue_effect>(72, 0u);
  ASSERT_EQ(opened_names(), std::vector<std::string>{"E107.S2R"});
  const std::uint32_t first = opened_entries().at(0);
  EXPECT_EQ(sound_channel(1).sound().get(), first);
  EXPECT_EQ(waiting(1), (std::vector<std::int32_t>{71, 72}));
  EXPECT_EQ(kPendingChannelRequests.get(), 2);

  // Nothing moves while 107 sounds.
  serve();
  EXPECT_EQ(opened_names().size(), 1u);
  EXPECT_EQ(layer_calls_of(GameFn::sound_service).size(), 1u);

  end_sound(first);
  advance_clock(10);
  clear_layer_calls();
  serve();
  const std::uint32_t second = opened_entries().at(1);
  // One service does the whole hand-over, and the order matters: the ended stream is released
  // before the next one is opened for the same channel.
  EXPECT_EQ(sound_calls(), (std::vector<RecordedCall>{
                               {GameFn::sound_service, {}},
                               {GameFn::sound_release, {first}},
                               {GameFn::sound_set_volume, {0, 0x1002}},
                               {GameFn::sound_open_stream,
                                {0, sound_effect(71).name().get(), 0, 0, kEffectsVolumeSetting}},
                           }));
  const SoundChannel channel = sound_channel(1);
  EXPECT_EQ(channel.sound().get(), second);
  EXPECT_EQ(channel.state().get(), kChannelOwnStream);
  EXPECT_EQ(channel.group().get(), 2);
  // Both times count from the clock at the service, not from the moment of queueing: 71 was queued
  // at 20000 but starts at 20010, so it is next allowed at 20010 + 1455 = 21465.
  EXPECT_EQ(channel.start_time().get(), static_cast<std::int32_t>(kQueueClock + 10));
  EXPECT_EQ(sound_effect(71).next_allowed().get(),
            static_cast<std::int32_t>(kQueueClock + 10 + 1455))
      << "no extra delay for a queued effect";
  EXPECT_EQ(waiting(1), std::vector<std::int32_t>{72});
  EXPECT_EQ(kPendingChannelRequests.get(), 1);

  // A service while 71 still sounds must leave 72 waiting; it is taken in the first service after
  // the stream ends.
  serve();
  EXPECT_EQ(channel.sound().get(), second);
  end_sound(second);
  serve();
  // 72 is a loaded sound, so it starts through sound_play without opening a stream, and the
  // channel's state changes from own stream to loaded sound.
  EXPECT_EQ(
      layer_calls_of(GameFn::sound_play),
      (std::vector<RecordedCall>{{GameFn::sound_play, {loaded_sound(4), kEffectsVolumeSetting}}}));
  EXPECT_EQ(channel.sound().get(), loaded_sound(4));
  EXPECT_EQ(channel.state().get(), kChannelLoadedSound);
  EXPECT_EQ(channel.group().get(), 3);
  EXPECT_EQ(waiting(1), std::vector<std::int32_t>{});
  EXPECT_EQ(kPendingChannelRequests.get(), 0);
  EXPECT_EQ(kSelectedSoundChannel.get(), 1) << "the service selects no channel";
  EXPECT_EQ(g_shell_fakes.frees.size(), 2u) << "both requests freed";
}

TEST_F(SpaceSoundQueues, AChainWhoseFirstEffectDidNotStartWaitsBehindTheSelectedChannel) {
  streamed_effect(107, 1);
  streamed_effect(71, 2);
  // One unit past the clock, so 107 may not start and channel 2 stays selected. 71 then joins the
  // list of channel 2 although the effect it was to follow never sounded.
  sound_effect(107).next_allowed().set(static_cast<std::int32_t>(kQueueClock + 1));
  hold(2, loaded_sound(2), kChannelOwnStream, 0, 5);
  kSelectedSoundChannel.set(2);
  game_call<GameFn::sound_play_effect>(107, 0u);
  game_call<GameFn::sound_queue_effect>(71, 0u);
  EXPECT_EQ(opened_entries(), std::vector<std::uint32_t>{});
  EXPECT_EQ(waiting(2), std::vector<std::int32_t>{71});

  // With no channel selected it plays at once, with the caller's take-over.
  for (std::int32_t n = 0; n < 2; ++n)
    hold(n, loaded_sound(static_cast<std::uint32_t>(n)), kChannelLoadedSound,
         static_cast<std::int32_t>(kQueueClock) - 10 + n, 5);
  kSelectedSoundChannel.set(-1);
  // The start times are now 19990, 19991 and 0, so channel 1 was started last and is the one cut
  // off. The count stays at 1 for the earlier request on channel 2, because an effect that starts
  // at once adds none.
  game_call<GameFn::sound_queue_effect>(71, 1u);
  EXPECT_EQ(opened_names(), std::vector<std::string>{"E71.S2R"});
  EXPECT_EQ(sound_channel(1).sound().get(), opened_entries().at(0)) << "taken over";
  EXPECT_EQ(kPendingChannelRequests.get(), 1);
}

TEST_F(SpaceSoundQueues, ARequestThatMayNotStartIsDroppedAndTheNextTakenInTheNextFrame) {
  struct DropCase {
    const char* what;
    std::int32_t next_allowed;
    std::uint32_t systems;
    std::int32_t id;
  };
  const DropCase cases[] = {
      {"allowed one tick later", static_cast<std::int32_t>(kQueueClock + 1), 100, 71},
      {"its group busy", 0, 0, 71},
      {"an id outside the table", 0, 100, 132},
  };
  for (const DropCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs fresh channels, lists and recordings. The extra pair keeps the calls
    // balanced with the SetUp before the test body and the TearDown after it.
    TearDown();
    SetUp();
    streamed_effect(71, 7);
    streamed_effect(72, 8);
    sound_effect(71).next_allowed().set(c.next_allowed);
    // Set after SetUp, which puts the answer back to 100. An answer of 0 holds back 71 in group 7
    // but not 72 in group 8, which still starts in the second service.
    systems_24_to_26 = c.systems;
    hold(0, loaded_sound(0), kChannelOwnStream, 0, 4);
    add_requests(0, {71, 72});
    // The queue ignores an id outside the table, so a valid request is added first and its effect
    // overwritten in place. The first word of the channel's list is the address of its first
    // request block.
    if (c.id != 71) {
      const std::uint32_t first = rd32(sound_channel(0).requests().get());
      SoundRequest(first).effect().set(c.id);
    }
    end_sound(loaded_sound(0));
    serve();
    // A dropped request still uses up this service's turn: the channel is emptied and the count
    // falls from 2 to 1, but 72 is not tried until the next call. The dropped effect's
    // next-allowed time stays as it was.
    EXPECT_EQ(opened_entries(), std::vector<std::uint32_t>{});
    EXPECT_EQ(sound_channel(0).sound().get(), 0u);
    EXPECT_EQ(sound_channel(0).group().get(), kNoSoundGroup);
    EXPECT_EQ(waiting(0), std::vector<std::int32_t>{72});
    EXPECT_EQ(kPendingChannelRequests.get(), 1);
    EXPECT_EQ(sound_effect(71).next_allowed().get(), c.next_allowed);
    serve();
    EXPECT_EQ(opened_names(), std::vector<std::string>{"E72.S2R"});
  }
}

TEST_F(SpaceSoundQueues, AScheduledEffectPlaysInTheFirstServiceAfterItsTimeHasPassed) {
  for (const std::int32_t id : {10, 11, 12}) streamed_effect(id, 8);
  // The start times 19990, 19991 and 19992 make channel 2 the one started last, and with no
  // channel free an effect can start only by taking over.
  for (std::int32_t n = 0; n < kSoundChannels; ++n)
    hold(n, loaded_sound(static_cast<std::uint32_t>(n)), kChannelLoadedSound,
         static_cast<std::int32_t>(kQueueClock - 10 + n), 1);
  game_call<GameFn::sound_schedule_effect>(10, 50, 0u);
  game_call<GameFn::sound_schedule_effect>(11, 0, 1u);
  game_call<GameFn::sound_schedule_effect>(12, 0, 1u);
  const std::vector<std::uint32_t> blocks = request_blocks(kDelayedSoundRequests.get());
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(SoundRequest(blocks[0]).due_time().get(), static_cast<std::int32_t>(kQueueClock + 50));
  EXPECT_EQ(SoundRequest(blocks[1]).take_over().get(), 1);

  // The due time must be strictly less than the clock: 11 and 12 fall due at 20000 and play at
  // 20001.
  serve();
  EXPECT_EQ(opened_entries(), std::vector<std::uint32_t>{}) << "not in the tick it falls due";
  advance_clock(1);
  serve();
  // Both due ones in order, each cutting off the channel started last.
  EXPECT_EQ(opened_names(), (std::vector<std::string>{"E11.S2R", "E12.S2R"}));
  // 11 cuts off channel 2 and so becomes the latest start itself, which makes 12 cut off the same
  // channel again.
  EXPECT_EQ(sound_channel(2).sound().get(), opened_entries().at(1));
  EXPECT_EQ(request_blocks(kDelayedSoundRequests.get()), std::vector<std::uint32_t>{blocks[0]});
  std::vector<std::uint32_t> freed;
  for (const FreeCall& free : g_shell_fakes.frees) freed.push_back(free.block);
  EXPECT_EQ(freed, (std::vector<std::uint32_t>{blocks[1], blocks[2]}));

  // 10 was scheduled without take-over, so it needs a free channel as well as a clock of 20051,
  // one past its due time of 20050.
  end_sound(loaded_sound(0));
  advance_clock(50);
  serve();
  EXPECT_EQ(opened_names().back(), "E10.S2R");
  EXPECT_EQ(kDelayedSoundRequests.get(), 0u);
}

TEST_F(SpaceSoundQueues, NothingIsTakenOrDroppedWhileThePlayersShipIsDestroyed) {
  streamed_effect(71, 8);
  streamed_effect(72, 8);
  sound_effect(72).next_allowed().set(static_cast<std::int32_t>(kQueueClock + 100));
  hold(0, loaded_sound(0), kChannelOwnStream, 0, 4);
  add_requests(0, {72, 71});
  end_sound(loaded_sound(0));
  game_call<GameFn::sound_schedule_effect>(71, 0, 0u);
  player_.flags().set(kShipDestroyed);
  advance_clock(10);
  // Both kinds of request are ready here: channel 0 has run out with two waiting, and the
  // scheduled 71 was due at 20000 with the clock at 20010. Only the destroyed flag holds them
  // back, while sound_service is still called.
  const std::vector<std::uint32_t> before = module_state();
  serve();
  EXPECT_EQ(module_state(), before);
  EXPECT_EQ(layer_calls_of(GameFn::sound_service).size(), 1u);

  // Then 72, not allowed yet, is dropped and the scheduled effect plays.
  player_.flags().set(0);
  // The channel's 71 keeps waiting, since dropping 72 was that channel's turn; the single stream
  // opened comes from the delayed list.
  serve();
  EXPECT_EQ(kPendingChannelRequests.get(), 1);
  EXPECT_EQ(opened_names(), (std::vector<std::string>{"E71.S2R"}));
  EXPECT_EQ(kDelayedSoundRequests.get(), 0u);
}

TEST_F(SpaceSoundQueues, AFailedAllocationQueuesNothingAndLeavesTheCount) {
  streamed_effect(71, 8);
  hold(0, loaded_sound(0), kChannelOwnStream, 0, 4);
  kSelectedSoundChannel.set(0);
  // A count other than zero shows that a failed request neither raises nor resets it.
  kPendingChannelRequests.set(3);
  g_shell_fakes.alloc_fails_for = [](std::uint32_t size) { return size == SoundRequest::kBytes; };
  const std::vector<std::uint32_t> before = module_state();
  game_call<GameFn::sound_queue_effect>(71, 0u);
  game_call<GameFn::sound_schedule_effect>(71, 0, 0u);
  EXPECT_EQ(module_state(), before);
}

TEST_F(SpaceSoundQueues, AfterEverythingStoppedTheServicesFindNothingAndChangeNothing) {
  streamed_effect(71, 8);
  hold(0, loaded_sound(0), kChannelOwnStream, 0, 4);
  add_requests(0, {71, 71});
  game_call<GameFn::sound_schedule_effect>(71, 0, 0u);
  game_call<GameFn::sound_play_effect_kind>(0u, 3u, 8, 0u, 0u);
  // Stopping everything leaves the count at 2, so the next service still looks through the
  // channels and has to find nothing to take.
  EXPECT_EQ(kPendingChannelRequests.get(), 2);
  advance_clock(10);
  clear_layer_calls();
  const std::vector<std::uint32_t> before = module_state();
  serve();
  EXPECT_EQ(module_state(), before);
  EXPECT_EQ(sound_calls(), (std::vector<RecordedCall>{{GameFn::sound_service, {}}}));
}

TEST_F(SpaceSoundQueues, TheChannelServiceRunsOnlyWhileRequestsAreCounted) {
  streamed_effect(71, 8);
  hold(0, loaded_sound(0), kChannelOwnStream, 0, 4);
  add_requests(0, {71});
  end_sound(loaded_sound(0));
  // The request is still on the channel, but a count of 0 makes the frame's service pass the
  // channels by.
  kPendingChannelRequests.set(0);
  serve();
  EXPECT_EQ(waiting(0), std::vector<std::int32_t>{71});
  // Called directly, the channel service does not look at the count before taking the request, so
  // it goes from 0 to -1.
  game_call<GameFn::sound_service_channels>();
  EXPECT_EQ(opened_names(), std::vector<std::string>{"E71.S2R"});
  EXPECT_EQ(kPendingChannelRequests.get(), -1);
}

TEST_F(SpaceSoundQueues, TellsWhetherAnEffectWaitsOnAChannel) {
  hold(1, loaded_sound(1), kChannelOwnStream, 0, 4);
  add_requests(1, {92, 93});
  struct WaitCase {
    std::int32_t id, channel;
    bool waiting;
  };
  // Channels -1 and 3 lie just outside the three and must answer false, as must channel 2, which
  // has no requests.
  const WaitCase cases[] = {{92, 1, true},  {93, 1, true},   {94, 1, false}, {92, 0, false},
                            {92, 2, false}, {92, -1, false}, {92, 3, false}};
  for (const WaitCase& c : cases)
    EXPECT_EQ(sound_effect_waiting(c.id, c.channel), c.waiting) << c.id << " on " << c.channel;
}

// Each entry point with its arguments.
struct EntryCall {
  const char* name;
  // Only the id varies. Take-over is on and the delay is 0, so neither a busy channel nor a later
  // due time explains why a call did nothing.
  void (*call)(std::int32_t id);
};

const EntryCall kEntryCalls[] = {
    {"play", [](std::int32_t id) { game_call<GameFn::sound_play_effect>(id, 1u); }},
    {"queue", [](std::int32_t id) { game_call<GameFn::sound_queue_effect>(id, 1u); }},
    {"schedule", [](std::int32_t id) { game_call<GameFn::sound_schedule_effect>(id, 0, 1u); }},
    {"stop", [](std::int32_t id) { game_call<GameFn::sound_stop_effect>(id); }},
};

TEST_F(SpaceSoundQueues, AnIdOutsideTheTableIsIgnoredByEveryEntryPoint) {
  // Group 0 equals the zero words written around the table below, so a stop that read one of them
  // as its group would match this channel and show up.
  hold(0, loaded_sound(0), kChannelOwnStream, 0, 0);
  kSelectedSoundChannel.set(0);
  // The words before and after the table, as groups and retrigger times.
  wr32(sound_effect(-1).address(), 0);
  wr32(sound_effect(kSoundEffects).address(), 0);
  clear_layer_calls();
  const std::vector<std::uint32_t> before = module_state();
  for (const EntryCall& entry : kEntryCalls)
    for (const std::int32_t id : {-1, 132, INT32_MIN, INT32_MAX}) {
      entry.call(id);
      EXPECT_EQ(layer_calls(), std::vector<RecordedCall>{}) << entry.name << " " << id;
      EXPECT_EQ(module_state(), before) << entry.name << " " << id;
    }
}

TEST_F(SpaceSoundQueues, WithSoundOffEveryEntryPointReturnsAtOnce) {
  streamed_effect(71, 8);
  hold(0, loaded_sound(0), kChannelOwnStream, 0, 8);
  add_requests(0, {71});
  end_sound(loaded_sound(0));
  game_call<GameFn::sound_schedule_effect>(71, 0, 0u);
  kSelectedSoundChannel.set(0);
  advance_clock(10);
  // Switched off last, because the calls that set up the requests would otherwise return at once
  // too. The ended channel and the overdue request leave both services work they would do with
  // sound on.
  wr8(kSoundEffectsOn, 0);
  clear_layer_calls();
  const std::vector<std::uint32_t> before = module_state();
  for (const EntryCall& entry : kEntryCalls) entry.call(71);
  for (std::uint32_t kind = 0; kind <= 6; ++kind)
    EXPECT_EQ(game_call<GameFn::sound_play_effect_kind>(sound_effect(71).name().get(), kind, 8, 1u,
                                                        0x7000u),
              0u);
  game_call<GameFn::sound_stop_effect_group>(8);
  serve();
  game_call<GameFn::sound_service_channels>();
  game_call<GameFn::sound_service_delayed>();
  game_call<GameFn::sound_effects_noop>();
  game_call<GameFn::sound_effects_noop2>();
  EXPECT_EQ(layer_calls(), std::vector<RecordedCall>{});
  EXPECT_EQ(module_state(), before);
}

}  // namespace
