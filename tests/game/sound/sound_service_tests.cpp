/*
 * Checks what a pass of the sound service does with the active list: which queued entries get a
 * voice, which wait and which are dropped. Sounds are loaded and played through the layer's own
 * code, where a play runs a pass at once, while the driver is faked. The tests mark handles done
 * or stop sounds, then read entry states, the list and the recorded starts. The last two look at
 * the pass itself: its guard against being entered twice and the caller's registers it must keep.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/sound_entry.h"
#include "game/sound/voice_slots.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/sound/sound_layer_test.h"
#include "tests/game/support/shell_service_fakes.h"

namespace {

using SoundService = SoundLayerTest;

}  // namespace

// The drop takes the second entry off the list but leaves its state queued; stopping it is what
// brings it back to loaded.
TEST_F(SoundService, ASecondSoundOfTheSameNameIsDroppedWhileTheFirstSounds) {
  const SoundEntry first(load("DOOR.S2R", counting_sound(0x100)));
  const SoundEntry second(load("DOOR.S2R", counting_sound(0x100)));
  play(first.address());
  ASSERT_EQ(first.state().get(), SoundState::sounding);
  play(second.address());
  EXPECT_EQ(second.state().get(), SoundState::queued);
  EXPECT_EQ(active_sounds(), (std::vector<std::uint32_t>{first.address()}));
  EXPECT_EQ(driver_.started.size(), 1u);
  game_call<GameFn::sound_stop>(second.address());
  EXPECT_EQ(second.state().get(), SoundState::loaded);
}

// A looping sound of the same name does not cause a drop: the newcomer stays queued at the head of
// the list, and the first pass after the loop stops gives it a voice.
TEST_F(SoundService, ASoundOfTheNameOfALoopingOneWaitsOnTheListUntilTheLoopStops) {
  const SoundEntry looping(load("DOOR.S2R", counting_sound(0x100), 0, 1));
  const SoundEntry other(load("DOOR.S2R", counting_sound(0x100)));
  play(looping.address());
  ASSERT_EQ(looping.state().get(), SoundState::looping);
  play(other.address());
  service();
  EXPECT_EQ(other.state().get(), SoundState::queued);
  EXPECT_EQ(active_sounds(), (std::vector<std::uint32_t>{other.address(), looping.address()}));
  game_call<GameFn::sound_stop>(looping.address());
  service();
  EXPECT_EQ(other.state().get(), SoundState::sounding);
  EXPECT_EQ(driver_.started.size(), 2u);
}

TEST_F(SoundService, AFifthStartStopsTheFinishedEntriesForAFreeSlotOrIsDropped) {
  const struct {
    const char* what;
    std::vector<bool> finished;  // of the four sounding entries
    bool fifth_starts;
  } cases[] = {
      {"none finished", {false, false, false, false}, false},
      {"all finished", {true, true, true, true}, true},
      // The one started last lies right behind the fifth on the list: the
      // service's walk finds its node given back.
      {"one finished", {false, false, false, true}, true},
      {"another one finished", {false, true, false, false}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts over with all slots free, an empty list and handles from 0x20. The fakes
    // reach `driver_` through the fixture, so they see the new value.
    poke_sound_layer_ready();
    wr32(kActiveSounds, 0);
    driver_ = {};
    std::vector<SoundEntry> sounding;
    for (int i = 0; i < 4; ++i) {
      sounding.emplace_back(load("SOUND" + std::to_string(i) + ".S2R", counting_sound(0x100)));
      play(sounding.back().address());
    }
    ASSERT_EQ(free_slots(), 0u);
    for (std::size_t i = 0; i < sounding.size(); ++i)
      if (c.finished[i]) driver_.done.insert(handle_of(sounding[i]));

    // Three halves and more, so that it still has data after its start.
    const SoundEntry fifth(load("FIFTH.S2R", counting_sound(0x28000)));
    // What a walk that took a given-back node for an entry would find there:
    // a state that starts a voice.
    wr8(SoundEntry(0).address() + 92, static_cast<std::uint8_t>(SoundState::queued_looping));
    // Taken after the write above, so that only the play itself can make the comparison below
    // fail.
    const Bytes low_memory = peek_bytes(0, SoundEntry::kHeaderBytes);
    play(fifth.address());
    EXPECT_EQ(peek_bytes(0, SoundEntry::kHeaderBytes), low_memory);
    EXPECT_TRUE(g_service_fakes.prints.empty());

    // Every finished entry goes back to loaded, not just one whose slot the fifth needs.
    for (std::size_t i = 0; i < sounding.size(); ++i)
      EXPECT_EQ(sounding[i].state().get(), c.finished[i] ? SoundState::loaded : SoundState::sounding)
          << "entry " << i;
    // For want of a slot the fifth goes back to loaded, whereas a drop for its name would leave it
    // queued.
    if (!c.fifth_starts) {
      EXPECT_EQ(fifth.state().get(), SoundState::loaded);
      EXPECT_EQ(fifth.voice().get(), -1);
      EXPECT_EQ(driver_.started.size(), 4u);
      for (const std::uint32_t entry : active_sounds()) EXPECT_NE(entry, fifth.address());
      continue;
    }
    ASSERT_EQ(fifth.state().get(), SoundState::sounding);
    EXPECT_EQ(driver_.started.size(), 5u);
    const std::vector<std::uint32_t> active = active_sounds();
    EXPECT_EQ(std::count(active.begin(), active.end(), fifth.address()), 1)
        << "it stays on the list";
    // The next pass refills the record that the driver gave back.
    report(0, handle_of(fifth));
    service();
    EXPECT_EQ(voice_slot(voice_slot_of(fifth)).first().in_use().get(),
              static_cast<std::int32_t>(voice_slot_of(fifth)));
    // This is the sound's whole length: the refill took the last of the data.
    EXPECT_EQ(fifth.consumed().get(), 0x28000);
  }
}

TEST_F(SoundService, APassFromInsideAPassReturnsAtOnce) {
  int passes_inside = 0;
  recorder_.fake(GameFn::set_busy_cursor, 1);
  // Runs in the middle of the outer pass, with the entry about to get its voice. An inner pass
  // that did any work could start the voice again, and the count would go past 1.
  recorder_.fake(GameFn::sound_start_voice, 2, [&passes_inside](const RecordedCall&) {
    EXPECT_EQ(rd32(kSoundServiceBusy), 1u);
    game_call<GameFn::sound_service>();
    ++passes_inside;
    return 0u;
  });
  const SoundEntry entry(load("DOOR.S2R", counting_sound(0x100)));
  game_call<GameFn::sound_play>(entry.address(), 0x7FFFu);
  EXPECT_EQ(passes_inside, 1);
  EXPECT_EQ(recorder_.calls_of(GameFn::set_busy_cursor),
            (std::vector<RecordedCall>{{GameFn::set_busy_cursor, {2}}}))
      << "the inner pass does not even raise the busy cursor";
  // The flag must be down again, or every later pass would return at once.
  EXPECT_EQ(rd32(kSoundServiceBusy), 0u);
}

TEST_F(SoundService, APassKeepsEveryRegisterAndFlagOfItsCaller) {
  // A neighbour that changes registers and flags, as game code does.
  recorder_.fake(GameFn::set_busy_cursor, 1, [](const RecordedCall&) {
    g_cpu.ebx = g_cpu.esi = g_cpu.edi = g_cpu.ebp = 0;
    g_cpu.CF = g_cpu.ZF = g_cpu.SF = g_cpu.OF = g_cpu.PF = g_cpu.AF = g_cpu.DF = 0;
    g_cpu.es = 0;
    return 0u;
  });
  const SoundEntry entry(load("LONG.S2R", counting_sound(0x28000)));
  // Queued and listed by hand, because `sound_play` would run a pass of its own before the
  // registers are prepared.
  entry.state().set(SoundState::queued);
  wr32(kActiveSounds, game_call<GameFn::list_push>(0u, entry.address()));

  poison_general_registers();
  // The flags are 1 where the fake clears them, and es is 0x28 against its 0, so a value that the
  // pass fails to put back shows. The snapshot has to follow these writes.
  g_cpu.CF = g_cpu.ZF = g_cpu.SF = g_cpu.OF = g_cpu.PF = g_cpu.AF = g_cpu.DF = 1;
  g_cpu.es = 0x28;
  const GuestCpuState before = g_cpu;
  game_call<GameFn::sound_service>();

  EXPECT_EQ(entry.state().get(), SoundState::sounding) << "the pass did its work";
  expect_general_registers(g_cpu, before);
  EXPECT_EQ(g_cpu.esp, before.esp);
  EXPECT_EQ(guest_flags_image(g_cpu), guest_flags_image(before));
  EXPECT_EQ(g_cpu.es, before.es);
}
